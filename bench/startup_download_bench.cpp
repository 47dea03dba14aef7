// Start-up of the main menu against a substitute gateway with a large catalogue: from showing the
// menu to the enabled menu, with the resident memory of the application afterwards. The gateway
// runs as a separate process so its data do not count.

#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormHost.h"
#include "shell/AppState.h"
#include "shell/SettingsFile.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tools/devgateway/SampleData.h"

#include "GatewayProcess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>

namespace {
constexpr int kProducts = 100000;

double ResidentMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(status.readAll());
    const auto match = QRegularExpression(R"(VmRSS:\s+(\d+) kB)").match(text);
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

void StartupDownload(benchmark::State& state) {
    static GatewayProcess gateway(kProducts);
    if (gateway.Address().isEmpty()) {
        state.SkipWithError("the substitute gateway did not start");
        return;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QDir(home.path()).mkpath("Documents");
    SettingsFile settings;
    settings.WriteString("url", gateway.Address());
    settings.WriteString("idAgent", QString::fromStdString(SampleData::Standard().agents[0].id));
    auto devices = SimulatedDevices::Demo();
    devices->SetDiscoveryDuration(5);

    double resident = 0;
    for (auto _ : state) {
        ResetAppState();
        const auto started = std::chrono::steady_clock::now();
        FormHost* host = CreateApplicationForms(
            new BluetoothLE(std::make_unique<SimulatedBackend>(devices.get())),
            new BluetoothLE(std::make_unique<SimulatedBackend>(devices.get())));
        host->show();
        Form1->Show();
        while (Form1->DownloadRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const auto ended = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
        if (!Form1->Button1->isEnabled() || App().ProductCatalogue.RowCount() != kProducts) {
            state.SkipWithError("the download failed");
            delete host;
            break;
        }
        resident = ResidentMegabytes();
        WaitForTasks();
        CloseAllMessages();
        delete host;
    }
    state.counters["resident_MB"] = resident;
}
BENCHMARK(StartupDownload)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
