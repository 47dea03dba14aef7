// One keystroke of the new-order form's product search over a 100,000-lens catalogue: the
// typing handler filters the catalogue into the pick list, which is then painted.
#include "common/GatewayExchange.h"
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
constexpr int CatalogueRows = 100000;

// The catalogue as the application holds it when the agent types: read from the substitute
// gateway by the start-up download and again by the one of "Comanda Noua", each of which
// empties the lists before it reads.
bool LoadCatalogue() {
    DevGateway gateway(SampleData::WithProducts(CatalogueRows));
    if (!gateway.Start())
        return false;
    AppState& app = App();
    for (int download = 0; download < 2; ++download) {
        app.ProductList.clear();
        app.ProductBarcodeList.clear();
        GatewayExchange exchange(QString::fromStdString(gateway.Address()));
        const std::string products = exchange.Get("produs", {{"UserId", "101"}}, true);
        FillProductRows(exchange.Read(products, kProductRowValues), app.ProductCatalogue,
                        app.ProductBarcodeList, app.ProductList);
        if (!exchange.Success())
            return false;
    }
    return app.ProductCatalogue.RowCount() == CatalogueRows;
}

const std::array<const char*, 4> Terms{
    "Sph",                  // the third character: every lens
    "HMC Blue",             // a coating: a sixth of the lenses
    "Progresiva 1.67 Foto", // about a thousand
    "110000",               // one ItemId
};

void ProductSearchKeystroke(benchmark::State& state) {
    const QString term = Terms[state.range(0)];
    Form3->Edit4->setText(term);
    Form3->Edit4Typing();
    QApplication::processEvents(); // the pick list takes its place in the form once
    for (auto _ : state) {
        Form3->Edit4Typing();
        Form3->StringGrid2->viewport()->repaint();
    }
    state.SetLabel(
        QString("'%1' %2 rows").arg(term).arg(Form3->StringGrid2->RowCount()).toStdString());
}
} // namespace

BENCHMARK(ProductSearchKeystroke)->DenseRange(0, Terms.size() - 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, []() -> std::shared_ptr<void> {
        auto host = std::make_shared<FormHost>();
        host->CreateForm<TForm3>();
        if (!LoadCatalogue())
            return nullptr;
        Form3->ResetForNewOrder();
        return host;
    });
}
