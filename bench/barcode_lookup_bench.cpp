// A scanned code looked up in the barcodes of a 100,000-product catalogue: a code that no
// product holds walks every entry, the worst case of each scan.
#include "common/StringTable.h"
#include "orders/BarcodeRules.h"
#include "tools/devgateway/SampleData.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {
constexpr int CatalogueRows = 100000;

struct Catalogue {
    StringTable rows{5, 0};
    QStringList barcodes;
};

// The substitute gateway's lenses: EAN-13 codes, every 25th product with a second one.
const Catalogue& SampleCatalogue() {
    static const Catalogue catalogue = [] {
        Catalogue c;
        const SampleData data = SampleData::WithProducts(CatalogueRows);
        c.rows.Reserve(CatalogueRows);
        for (size_t i = 0; i < data.products.size(); ++i) {
            const SampleProduct& p = data.products[i];
            c.rows.AppendRow({QString::fromStdString(p.itemId), QString::fromStdString(p.name), "1",
                              QString::number(i), QString::fromStdString(p.side)});
            c.barcodes.append(QString::fromStdString(p.barcodes));
        }
        return c;
    }();
    return catalogue;
}

void CodeNotFound(benchmark::State& state) {
    const Catalogue& catalogue = SampleCatalogue();
    const QString code = QStringLiteral("5901234123457");
    StringTable order(6, 0);
    for (auto _ : state) {
        const ScanResult result =
            AddScannedProduct(order, code, false, catalogue.barcodes, catalogue.rows);
        benchmark::DoNotOptimize(result);
    }
    if (AddScannedProduct(order, code, false, catalogue.barcodes, catalogue.rows).outcome !=
        ScanOutcome::NotFound)
        state.SkipWithError("the code was found");
}
BENCHMARK(CodeNotFound)->Unit(benchmark::kMillisecond);

void LastProductFound(benchmark::State& state) {
    const Catalogue& catalogue = SampleCatalogue();
    const QString code = catalogue.barcodes.back().left(13);
    for (auto _ : state) {
        StringTable order(6, 0);
        const ScanResult result =
            AddScannedProduct(order, code, false, catalogue.barcodes, catalogue.rows);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(LastProductFound)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
