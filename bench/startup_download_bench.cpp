// The reference-data downloads against a substitute gateway with a large catalogue: the start-up
// download from showing the main menu to the enabled menu, and the one of "Comanda Noua", which
// keeps the old catalogue until the product reply is read. Beside them, what they are measured
// against: reading the same product reply and filling the tables from it on a fresh thread.
// The gateway runs as a separate process, so its data do not count, and has built its replies
// before any clock starts.
//
// Memory counters: reply_MB the product reply's size, resident_MB the resident memory after the
// download, peak_MB the highest resident memory during it, and peak_over_after_in_replies
// (peak - after) / reply; held_MB and peak_over_held_in_replies the same once the allocator has
// given back the memory it keeps free.

#include "common/GatewayExchange.h"
#include "common/StringTable.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormHost.h"
#include "shell/AppState.h"
#include "shell/ReferenceData.h"
#include "shell/SettingsFile.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tools/devgateway/SampleData.h"

#include "tests/support/GatewayProcess.h"

#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

// One gateway at a time, for the catalogue size asked for; its product reply is fetched once,
// which also has the gateway build it.
struct Gateway {
    int products = -1;
    std::unique_ptr<GatewayProcess> process;
    std::string productReply;
};

const Gateway* GatewayFor(benchmark::State& state) {
    static Gateway gateway;
    const int products = static_cast<int>(state.range(0));
    if (gateway.products != products) {
        gateway.process.reset();
        gateway.productReply = {};
        gateway.process = std::make_unique<GatewayProcess>(products);
        gateway.products = products;
        if (!gateway.process->Address().isEmpty()) {
            GatewayExchange exchange(gateway.process->Address());
            const QString agent = QString::fromStdString(SampleData::Standard().agents[0].id);
            exchange.Get("client", {{"AgentId", agent}}, true);
            exchange.Get("agenti", {}, true);
            gateway.productReply = exchange.Get("produs", {{"UserId", agent}}, true);
        }
    }
    if (gateway.productReply.empty()) {
        state.SkipWithError("the substitute gateway did not start");
        return nullptr;
    }
    return &gateway;
}

// What the application finds around it: settings that point at the gateway, in a home of their
// own, and the demo's printer and scanner, quickly found.
struct Surroundings {
    explicit Surroundings(const Gateway& gateway) {
        qputenv("HOME", home.path().toUtf8());
        QDir(home.path()).mkpath("Documents");
        SettingsFile settings;
        settings.WriteString("url", gateway.process->Address());
        settings.WriteString("idAgent",
                             QString::fromStdString(SampleData::Standard().agents[0].id));
        devices->SetDiscoveryDuration(5);
    }

    FormHost* ShowMenu() {
        FormHost* host = CreateApplicationForms(
            new BluetoothLE(std::make_unique<SimulatedBackend>(devices.get())),
            new BluetoothLE(std::make_unique<SimulatedBackend>(devices.get())));
        host->show();
        Form1->Show();
        return host;
    }

    QTemporaryDir home;
    std::unique_ptr<SimulatedDevices> devices = SimulatedDevices::Demo();
};

void WaitForDownload() {
    while (Form1->DownloadRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct MemoryFigures {
    double peak = 0;
    double after = 0;
    double held = 0;
    void Take() {
        after = StatusMegabytes("VmRSS");
        peak = StatusMegabytes("VmHWM");
        malloc_trim(0);
        held = StatusMegabytes("VmRSS");
    }
    void Report(benchmark::State& state, const Gateway& gateway) const {
        const double reply = double(gateway.productReply.size()) / (1024.0 * 1024.0);
        state.counters["reply_MB"] = reply;
        state.counters["resident_MB"] = after;
        state.counters["peak_MB"] = peak;
        state.counters["held_MB"] = held;
        state.counters["peak_over_after_in_replies"] = (peak - after) / reply;
        state.counters["peak_over_held_in_replies"] = (peak - held) / reply;
    }
};

void StartupDownload(benchmark::State& state) {
    const Gateway* gateway = GatewayFor(state);
    if (!gateway)
        return;
    Surroundings surroundings(*gateway);
    MemoryFigures memory;
    for (auto _ : state) {
        ResetAppState();
        ResetPeakResident();
        const auto started = Clock::now();
        FormHost* host = surroundings.ShowMenu();
        WaitForDownload();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        memory.Take();
        const bool ok =
            Form1->Button1->isEnabled() && App().ProductCatalogue.RowCount() == gateway->products;
        WaitForTasks();
        CloseAllMessages();
        delete host;
        if (!ok) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    memory.Report(state, *gateway);
}

// The agent has searched the pick list of an earlier order, so it shows some rows of the old
// catalogue while the new one arrives (those it shows it keeps, as it must).
void NewOrderDownload(benchmark::State& state) {
    const Gateway* gateway = GatewayFor(state);
    if (!gateway)
        return;
    Surroundings surroundings(*gateway);
    ResetAppState();
    std::unique_ptr<FormHost> host(surroundings.ShowMenu());
    WaitForDownload();
    MemoryFigures memory;
    for (auto _ : state) {
        Form3->Edit4->setText("Progresiva 1.67 Foto");
        Form3->Edit4Typing();
        ResetPeakResident();
        const auto started = Clock::now();
        Form1->Button1Click();
        WaitForDownload();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        memory.Take();
        if (!Form3->isVisible() || App().ProductCatalogue.RowCount() != gateway->products) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    WaitForTasks();
    CloseAllMessages();
    host.reset();
    memory.Report(state, *gateway);
}

// What the download's task does with the product reply, on a thread that has read nothing
// before, as a pool thread that has just started, and from the same start as the downloads:
// the memory earlier iterations freed given back, so its pages are faulted in again.
void ReadAndFillProducts(benchmark::State& state) {
    const Gateway* gateway = GatewayFor(state);
    if (!gateway)
        return;
    for (auto _ : state) {
        malloc_trim(0);
        std::string reply = gateway->productReply;
        StringTable catalogue;
        QStringList barcodes;
        QStringList products;
        double seconds = 0;
        std::thread([&] {
            const auto started = Clock::now();
            GatewayExchange exchange(QString{});
            FillProductRows(exchange.Read(std::move(reply), kProductRowValues), catalogue, barcodes,
                            products);
            seconds = std::chrono::duration<double>(Clock::now() - started).count();
        }).join();
        state.SetIterationTime(seconds);
        if (catalogue.RowCount() != gateway->products) {
            state.SkipWithError("the reply was not read");
            break;
        }
    }
}

// Each size's downloads next to the reading they are measured against, in one run.
void RegisterSizes() {
    for (const int products : {100000, 500000})
        for (const auto& [name, run] : {std::pair{"StartupDownload", &StartupDownload},
                                        std::pair{"NewOrderDownload", &NewOrderDownload},
                                        std::pair{"ReadAndFillProducts", &ReadAndFillProducts}})
            benchmark::RegisterBenchmark(name, run)->Arg(products)->UseManualTime()->Unit(
                benchmark::kMillisecond);
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterSizes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
