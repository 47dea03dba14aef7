// One keystroke of the new-order form's product search over catalogues of 100,000 and 500,000
// lenses: the typing handler filters the catalogue into the pick list, which is then painted.
// Beside each, the floor it is measured against: one pass of the filter's matching routine over
// the catalogue's folded text, counting hits.
#include "common/GatewayExchange.h"
#include "common/GridFilter.h"
#include "orders/Unit3.h"
#include "platform/ui/FormHost.h"
#include "platform/ui/StringGrid.h"
#include "shell/AppState.h"
#include "shell/ReferenceData.h"
#include "tools/devgateway/DevGateway.h"
#include "tools/devgateway/SampleData.h"

#include "BenchmarkMain.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <array>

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

void ProductSearchScan(benchmark::State& state) {
    if (!HaveCatalogue(state))
        return;
    const FoldedSearchTerm term(Terms[state.range(1)]);
    const FoldedRows* folded = App().ProductCatalogue.SearchText().get();
    if (!folded) {
        state.SkipWithError("the catalogue has no search text");
        return;
    }
    const QStringView text = folded->Text();
    const qsizetype step = std::max<qsizetype>(term.Folded().size(), 1);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (qsizetype at = 0, found; at < text.size() && (found = term.Find(text.sliced(at))) >= 0;
             at += found + step)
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
