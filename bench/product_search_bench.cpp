// One keystroke of the new-order form's product search over catalogues of 100,000 and 500,000
// lenses: the typing handler filters the catalogue into the pick list, which is then painted.
// Beside each, the floor it is measured against: a plain SSE2 scan over the catalogue's cells
// folded into one UTF-16 text, counting hits.
#include "common/GatewayExchange.h"
#include "common/GridFilter.h"
#include "common/StringTable.h"
#include "orders/Unit3.h"
#include "platform/ui/FormHost.h"
#include "platform/ui/StringGrid.h"
#include "shell/ReferenceData.h"
#include "state/AppState.h"
#include "tools/devgateway/DevGateway.h"
#include "tools/devgateway/SampleData.h"

#include "BenchmarkMain.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The catalogue as the application holds it when the agent types: read from the substitute
// gateway by the start-up download and again by the one of "Comanda Noua", each of which
// empties the lists before it reads.
bool LoadCatalogue(int catalogueRows) {
    DevGateway gateway(SampleData::WithProducts(catalogueRows));
    if (!gateway.Start())
        return false;
    AppState& app = App();
    for (int download = 0; download < 2; ++download) {
        app.ProductList.clear();
        app.ProductBarcodeList.clear();
        GatewayExchange exchange(QString::fromStdString(gateway.Address()));
        exchange.AllowLargeReplies();
        std::string products = exchange.Get("produs", {{"UserId", "101"}}, true);
        FillProductRows(exchange, std::move(products), app.ProductCatalogue, app.ProductBarcodeList,
                        app.ProductList);
        if (!exchange.Success())
            return false;
    }
    return app.ProductCatalogue.RowCount() == catalogueRows;
}

// Loads a catalogue of the benchmark's size unless the one loaded already has it.
bool HaveCatalogue(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    if (App().ProductCatalogue.RowCount() == rows)
        return true;
    Form3->Edit4->clear();
    Form3->Edit4Typing();
    if (LoadCatalogue(rows)) {
        Form3->ResetForNewOrder();
        return true;
    }
    state.SkipWithError("the catalogue did not load");
    return false;
}

const std::array<const char*, 4> Terms{
    "Sph",                  // the third character: every lens
    "HMC Blue",             // a coating: a sixth of the lenses
    "Progresiva 1.67 Foto", // about a thousand
    "110000",               // one ItemId
};

void ProductSearchKeystroke(benchmark::State& state) {
    if (!HaveCatalogue(state))
        return;
    const QString term = Terms[state.range(1)];
    Form3->Edit4->setText(term);
    Form3->Edit4Typing();
    QApplication::processEvents(); // the pick list takes its place in the form once
    for (auto _ : state) {
        Form3->Edit4Typing();
        Form3->StringGrid2->viewport()->repaint();
    }
    state.SetLabel(QString("'%1' over %2: %3 rows")
                       .arg(term)
                       .arg(state.range(0))
                       .arg(Form3->StringGrid2->RowCount())
                       .toStdString());
}

// The catalogue's cells folded as the search folds them (only A..Z), each followed by a NUL, as
// UTF-16: the plain layout the reference scan runs over.
std::u16string FoldedCells(const StringTable& table) {
    std::u16string text;
    for (int row = 0; row < table.RowCount(); ++row)
        for (const QString& cell : table.Row(row)) {
            for (const QChar c : cell) {
                const char16_t unit = c.unicode();
                text.push_back(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
            }
            text.push_back(u'\0');
        }
    return text;
}

// Where text holds term at or after from, text.size() when nowhere: eight starts a step, each a
// candidate when its unit equals the term's first and the one length - 1 on equals its last.
size_t NextHit(std::u16string_view text, std::u16string_view term, size_t from) {
    const size_t length = term.size();
    if (text.size() < length)
        return text.size();
    const size_t lastStart = text.size() - length;
    size_t at = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(static_cast<short>(term.front()));
    const __m128i last = _mm_set1_epi16(static_cast<short>(term.back()));
    for (; at + 8 <= lastStart + 1; at += 8) {
        const auto load = [&](size_t k) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + k));
        };
        unsigned bits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                _mm_cmpeq_epi16(load(at), first), _mm_cmpeq_epi16(load(at + length - 1), last)))) &
            0x5555u;
        for (; bits; bits &= bits - 1) {
            const size_t start = at + static_cast<size_t>(__builtin_ctz(bits)) / 2;
            if (length <= 2 || std::memcmp(text.data() + start + 1, term.data() + 1,
                                           (length - 2) * sizeof(char16_t)) == 0)
                return start;
        }
    }
#endif
    for (; at <= lastStart; ++at)
        if (text[at] == term.front() && text.compare(at, length, term) == 0)
            return at;
    return text.size();
}

void ProductSearchScan(benchmark::State& state) {
    if (!HaveCatalogue(state))
        return;
    const FoldedSearchTerm term(Terms[state.range(1)]);
    const std::u16string text = FoldedCells(App().ProductCatalogue);
    const std::u16string_view folded(term.Folded().utf16(), size_t(term.Folded().size()));
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (size_t at = NextHit(text, folded, 0); at < text.size();
             at = NextHit(text, folded, at + folded.size()))
            ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(QString("'%1' over %2: %3 hits")
                       .arg(term.Folded())
                       .arg(state.range(0))
                       .arg(hits)
                       .toStdString());
}

// Each size's keystrokes next to its scans, so that the ratios come from one run and each
// catalogue is downloaded once.
void RegisterSizes() {
    for (const int rows : {100000, 500000})
        for (const auto& [name, run] :
             {std::pair{"ProductSearchKeystroke", &ProductSearchKeystroke},
              std::pair{"ProductSearchScan", &ProductSearchScan}})
            for (int term = 0; term < static_cast<int>(Terms.size()); ++term)
                benchmark::RegisterBenchmark(name, run)
                    ->Args({rows, term})
                    ->Unit(benchmark::kMillisecond);
}
} // namespace

int main(int argc, char** argv) {
    RegisterSizes();
    return RunBenchmarks(argc, argv, []() -> std::shared_ptr<void> {
        auto host = std::make_shared<FormHost>();
        host->CreateForm<TForm3>();
        return host;
    });
}
