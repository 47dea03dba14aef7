// "STOC" on the main menu to the shown stock form, with a 100,000-row stock reply from the
// substitute gateway (a separate process): the request, reading the reply, both grids, the title
// and the form's first paint.

#include "history/Unit5.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormHost.h"
#include "platform/ui/StringGrid.h"
#include "shell/SettingsFile.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "state/AppState.h"
#include "tools/devgateway/SampleData.h"

#include "BenchmarkMain.h"
#include "tools/harness/GatewayProcess.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>

namespace {
// The generated catalogue holds exactly this many products in stock at 125,205 products.
constexpr int kProducts = 125205;
constexpr int kStockRows = 100000;

// Sleeps between events rather than spinning, so the waiting takes no core from the work.
template <class Done> void RunEventsUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void StockDownloadToShownForm(benchmark::State& state) {
    for (auto _ : state) {
        Form5->Close();
        const auto started = std::chrono::steady_clock::now();
        Form1->Button4->click();
        RunEventsUntil([] { return !Form1->StockDownloadRunning(); });
        QCoreApplication::processEvents(); // the form's first paint
        const auto ended = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
        if (!Form5->IsShown() || Form5->StringGrid1->RowCount() != kStockRows ||
            Form5->StockMirror.RowCount() != kStockRows) {
            state.SkipWithError("the stock download failed or had another row count");
            break;
        }
    }
    state.counters["rows"] = Form5->StockMirror.RowCount();
}
BENCHMARK(StockDownloadToShownForm)->UseManualTime()->Unit(benchmark::kMillisecond);

// The application, started against the gateway, with its start-up download done.
struct Application {
    GatewayProcess gateway{kProducts};
    QTemporaryDir home;
    std::unique_ptr<SimulatedDevices> devices = SimulatedDevices::Demo();
    std::unique_ptr<FormHost> host;

    bool Start() {
        if (gateway.Address().isEmpty() || !home.isValid())
            return false;
        qputenv("HOME", home.path().toUtf8());
        QDir(home.path()).mkpath("Documents");
        SettingsFile settings;
        settings.WriteString("url", gateway.Address());
        settings.WriteString("idAgent",
                             QString::fromStdString(SampleData::Standard().agents[0].id));
        devices->SetDiscoveryDuration(5);
        host.reset(CreateApplicationForms(
            new BluetoothLE(std::make_unique<SimulatedBackend>(devices.get())),
            new BluetoothLE(std::make_unique<SimulatedBackend>(devices.get()))));
        host->resize(1024, 768);
        host->show();
        Form1->Show();
        RunEventsUntil([] { return !Form1->DownloadRunning(); });
        return Form1->Button4->isEnabled();
    }
    ~Application() {
        WaitForTasks();
        CloseAllMessages();
        host.reset();
    }
};
} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, []() -> std::shared_ptr<void> {
        auto application = std::make_shared<Application>();
        if (!application->Start())
            return nullptr;
        return application;
    });
}
