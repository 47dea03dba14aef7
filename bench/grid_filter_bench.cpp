// One keystroke of the product search: the filter over a 100,000-row catalogue and the refresh
// of the visible pick list, painted once.
#include "common/GridFilter.h"
#include "common/StringTable.h"
#include "platform/ui/GridFiltering.h"
#include "platform/ui/RowColouring.h"
#include "platform/ui/StringGrid.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {
constexpr int CatalogueRows = 100000;

// ItemId, name, stock, row number, side: names mix makers, materials, indices and powers the way
// a lens catalogue does, so a term matches a realistic share of rows.
const StringTable& Catalogue() {
    static const StringTable table = [] {
        const std::array<const char*, 6> makers{"Essilor",    "Hoya",   "Zeiss",
                                                "Rodenstock", "Shamir", "Nikon"};
        const std::array<const char*, 5> kinds{"Monofocal", "Progresiv", "Office", "Bifocal",
                                               "Sport"};
        const std::array<const char*, 4> indices{"1.50", "1.60", "1.67", "1.74"};
        const std::array<const char*, 4> coats{"AR", "Blue Control", "Hidrofob", "Fotocromatic"};
        const std::array<const char*, 3> sides{"L", "R", ""};
        StringTable catalogue(5, 0);
        catalogue.Reserve(CatalogueRows);
        for (int i = 0; i < CatalogueRows; ++i) {
            const double sphere = -8.0 + 0.25 * (i % 65);
            const QString name =
                QString("%1 %2 %3 %4 SPH %5 CYL -%6 D%7")
                    .arg(makers[i % makers.size()], kinds[(i / 7) % kinds.size()],
                         indices[(i / 3) % indices.size()], coats[(i / 11) % coats.size()])
                    .arg(sphere, 0, 'f', 2)
                    .arg(0.25 * (i % 9), 0, 'f', 2)
                    .arg(60 + 5 * (i % 3));
            catalogue.AppendRow({QString::number(4000000 + i * 7), name, QString::number(i % 97),
                                 QString::number(i), sides[i % sides.size()]});
        }
        return catalogue;
    }();
    return table;
}

const std::array<const char*, 4> Terms{
    "4069993",              // rare: one ItemId
    "zeiss progresiv 1.67", // a few hundred rows
    "sph",                  // every row
    "",                     // the emptied search shows all rows
};

void FilterTable(benchmark::State& state) {
    const QString term = Terms[state.range(0)];
    const StringTable& source = Catalogue();
    StringTable dest(5, 0);
    for (auto _ : state) {
        FilterStringTable(term, &dest, &source);
        benchmark::DoNotOptimize(dest.RowCount());
    }
    state.SetLabel(QString("'%1' %2 rows").arg(term).arg(dest.RowCount()).toStdString());
}

void FilterPickList(benchmark::State& state) {
    const QString term = Terms[state.range(0)];
    const StringTable& source = Catalogue();
    StringGrid grid;
    grid.resize(800, 600);
    grid.SetHeaders({"IDAdrticol", "Denumire", "Stoc", "IDXProdus", "Side"});
    grid.SetColumnVisible(0, false);
    grid.SetColumnVisible(3, false);
    grid.SetColumnVisible(4, false);
    grid.SetRowHeight(25);
    grid.SetCellPainter(OddRowBandPainter(&grid));
    grid.show();
    for (auto _ : state) {
        FilterStringGrid(term, &grid, &source);
        grid.viewport()->repaint();
    }
    state.SetLabel(QString("'%1' %2 rows").arg(term).arg(grid.RowCount()).toStdString());
}
} // namespace

BENCHMARK(FilterTable)->DenseRange(0, Terms.size() - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterPickList)->DenseRange(0, Terms.size() - 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
