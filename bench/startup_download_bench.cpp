// The reference-data downloads against a substitute gateway with a large catalogue: the start-up
// download from showing the main menu to the enabled menu, and the one of "Comanda Noua", which
// keeps the old catalogue until the product reply is read. Beside them, what they are measured
// against: reading the same product reply and filling the tables from it on a fresh thread, and
// the floor: one GET of the product reply on a bare libcurl handle into a buffer of its known
// size, then simdjson visiting every value of it, as the reply reader's RawIteration does.
// The gateway runs as a separate process, so its data do not count, and has built its replies
// before any clock starts.
//
// Memory counters: reply_MB the product reply's size, resident_MB the resident memory after the
// download, peak_MB the highest resident memory during it, and peak_over_after_in_replies
// (peak - after) / reply; held_MB and peak_over_held_in_replies the same once the allocator has
// given back the memory it keeps free.
//
// Heap counters (the allocator's figures: chunks in use plus its mapped large blocks), per
// product: held_B_per_product the heap in use once the download is applied minus the heap in use
// before the application's forms were created, so it counts the forms and everything the download
// keeps; for NewOrderDownload the forms were created once, before its first download, and the
// figure is taken after the last one, with the new-order form open as the agent left it (the
// rows its pick list keeps of the old catalogue included). values_B_per_product what those
// products' values themselves take: the UTF-8 bytes of the item id, name, barcode, stock and side
// in the reply, and the digits of the row number, which the catalogue keeps as text.

#include "common/CodedItem.h"
#include "common/GatewayExchange.h"
#include "common/GatewayReply.h"
#include "common/StringTable.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormHost.h"
#include "shell/ReferenceData.h"
#include "shell/SettingsFile.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "state/AppState.h"
#include "tools/devgateway/SampleData.h"

#include "tools/harness/GatewayProcess.h"

#include "ResidentMemory.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <simdjson.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

double HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd);
}

QString Agent() {
    return QString::fromStdString(SampleData::Standard().agents[0].id);
}

// The bytes of the values the application keeps of each product, on average.
double ValueBytesPerProduct(const std::string& productReply) {
    const GatewayReply reply = GatewayReply::Read(productReply, kProductRowValues);
    size_t bytes = 0;
    for (int row = 0; row < reply.RowCount(); ++row) {
        for (const int position : {0, 2, 4, 5, 6})
            bytes += reply.RawValue(row, position).size();
        bytes += std::to_string(row).size();
    }
    return reply.RowCount() > 0 ? double(bytes) / reply.RowCount() : 0;
}

// One gateway at a time, for the catalogue size asked for; its product reply is fetched once,
// which also has the gateway build it.
struct Gateway {
    int products = -1;
    std::unique_ptr<GatewayProcess> process;
    std::string productReply;
    double valueBytesPerProduct = 0;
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
            exchange.AllowLargeReplies();
            const QString agent = Agent();
            exchange.Get("client", {{"AgentId", agent}}, true);
            exchange.Get("agenti", {}, true);
            gateway.productReply = exchange.Get("produs", {{"UserId", agent}}, true);
            gateway.valueBytesPerProduct = ValueBytesPerProduct(gateway.productReply);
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
        settings.WriteString("idAgent", Agent());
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
    double heapBefore = 0; // before the forms were created
    double heapAfter = 0;  // once the download is applied
    void Take() {
        heapAfter = HeapInUse();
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
        state.counters["held_B_per_product"] = (heapAfter - heapBefore) / gateway.products;
        state.counters["values_B_per_product"] = gateway.valueBytesPerProduct;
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
        memory.heapBefore = HeapInUse();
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
    MemoryFigures memory;
    memory.heapBefore = HeapInUse();
    std::unique_ptr<FormHost> host(surroundings.ShowMenu());
    WaitForDownload();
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
        TextList barcodes;
        CodedItemList products;
        double seconds = 0;
        std::thread([&] {
            const auto started = Clock::now();
            GatewayExchange exchange(QString{});
            FillProductRows(exchange, std::move(reply), catalogue, barcodes, products);
            seconds = std::chrono::duration<double>(Clock::now() - started).count();
        }).join();
        state.SetIterationTime(seconds);
        if (catalogue.RowCount() != gateway->products) {
            state.SkipWithError("the reply was not read");
            break;
        }
    }
}

size_t AppendBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The least a download can take: the product reply fetched and every value of it visited.
void Floor(benchmark::State& state) {
    const Gateway* gateway = GatewayFor(state);
    if (!gateway)
        return;
    const std::string url =
        QueryAddress(gateway->process->Address(), "produs", {{"UserId", Agent()}});
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        std::string body;
        body.reserve(gateway->productReply.size() + simdjson::SIMDJSON_PADDING);
        const auto started = Clock::now();
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        size_t touched = 0;
        simdjson::ondemand::document doc;
        const bool read = code == CURLE_OK && body.size() == gateway->productReply.size() &&
                          !parser.iterate(body.data(), body.size(), body.capacity()).get(doc);
        if (read) {
            for (auto row : doc.get_array()) {
                for (auto value : row.get_array()) {
                    touched += value.raw_json_token().value_unsafe().size();
                }
            }
        }
        benchmark::DoNotOptimize(touched);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        if (!read) {
            state.SkipWithError("the product reply was not fetched");
            break;
        }
    }
}

// Each size's downloads next to the reading they are measured against, in one run.
void RegisterSizes() {
    for (const int products : {100000, 500000})
        for (const auto& [name, run] :
             {std::pair{"StartupDownload", &StartupDownload},
              std::pair{"NewOrderDownload", &NewOrderDownload},
              std::pair{"ReadAndFillProducts", &ReadAndFillProducts}, std::pair{"Floor", &Floor}})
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
