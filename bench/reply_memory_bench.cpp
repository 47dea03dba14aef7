// The memory a reader takes for a large reply of one-character cells: a reply of about 50 MB,
// each row with just the values the reader needs, taken over as a received body and read into
// the reader's result, which is then held. "rowsonly" reads the stock reply's rows and keeps
// nothing: what the reading itself costs.
//
// Counters: reply_MB the reply's size; baseline_MB, peak_MB and resident_MB the resident memory
// with the received reply, at its highest while it is read and with the result held;
// peak_over_reply the highest resident memory while it is read and its result held, over the
// resident memory with the received reply, in replies; peak_with_text_over_reply the same counting
// the reply's own text; result_over_reply what the result alone holds once the reply is gone.

#include "common/CodedItem.h"
#include "common/GatewayExchange.h"
#include "common/StringTable.h"
#include "history/OrderDetails.h"
#include "history/OrderList.h"
#include "platform/http/HttpClient.h"
#include "shell/ReferenceData.h"
#include "shell/StockReply.h"

#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace {
using Clock = std::chrono::steady_clock;

// What a reader keeps of a reply, and how many rows; rows is -1 when the reply was refused.
struct Held {
    std::shared_ptr<const void> result;
    int rows = -1;
};

template <class Result> Held Holding(const GatewayExchange& exchange, Result result, int rows) {
    return {std::make_shared<const Result>(std::move(result)), exchange.Success() ? rows : -1};
}

Held ReadStock(std::string&& reply) {
    GatewayExchange exchange(QString{});
    StringTable rows = StockRows(exchange, std::move(reply));
    const int count = rows.RowCount();
    return Holding(exchange, std::move(rows), count);
}

Held ReadOrderList(std::string&& reply) {
    GatewayExchange exchange(QString{});
    OrderListReading reading =
        ReadOrderListTable(exchange, std::move(reply), std::numeric_limits<int>::max());
    const int count = reading.table.RowCount();
    return Holding(exchange, std::move(reading), count);
}

// The reading alone, as a measure for the others: every row handed on and dropped.
Held ReadOnly(std::string&& reply) {
    GatewayExchange exchange(QString{});
    const ReplyStatus status = exchange.ReadRows(std::move(reply), 1, [](const StreamedRow&) {});
    return Holding(exchange, 0, status.rows);
}

Held ReadDetails(std::string&& reply) {
    GatewayExchange exchange(QString{});
    StringTable lines = OrderDetailsTable(exchange, std::move(reply), "40017", "2");
    const int count = lines.RowCount();
    return Holding(exchange, std::move(lines), count);
}

struct Products {
    StringTable catalogue;
    TextList barcodes;
    CodedItemList items;
};

Held ReadProducts(std::string&& reply) {
    GatewayExchange exchange(QString{});
    Products products;
    FillProductRows(exchange, std::move(reply), products.catalogue, products.barcodes,
                    products.items);
    const int count = products.catalogue.RowCount();
    return Holding(exchange, std::move(products), count);
}

// One reader: a reply row of one-character cells with the fewest values it takes (short
// numbers where the gateway sends numbers), and how it reads a reply.
struct Reader {
    const char* name;
    const char* row;
    Held (*read)(std::string&& reply);
};

const Reader kReaders[] = {
    {"products", R"([1,"a","a","a","a",1,"a"])", ReadProducts},
    {"stock", R"([1,"a","a","a","a",1])", ReadStock},
    {"orderlist", R"([1,1,"a","a","a","a","a","a","a","a","a","a","a","a","a","a","a"])",
     ReadOrderList},
    {"details", R"(["a","a",1,"a"])", ReadDetails},
    {"rowsonly", R"([1,"a","a","a","a",1])", ReadOnly},
};

// The rows joined into a reply of about `bytes`, with the room the HTTP client leaves after a
// received body.
std::string Reply(std::string_view row, int rows) {
    std::string text;
    text.reserve(size_t(rows) * (row.size() + 1) + 1 + HttpClient::kBodySlack);
    text += '[';
    for (int i = 0; i < rows; ++i) {
        if (i)
            text += ',';
        text += row;
    }
    text += ']';
    return text;
}

void ReplyMemory(benchmark::State& state, const Reader& reader, size_t bytes) {
    const int rows = static_cast<int>(bytes / (std::string_view(reader.row).size() + 1));
    double replyMB = 0;
    double peak = 0;
    double baseline = 0;
    double after = 0;
    for (auto _ : state) {
        std::string reply = Reply(reader.row, rows);
        replyMB = double(reply.size()) / (1024.0 * 1024.0);
        ResetPeakResident();
        baseline = StatusMegabytes("VmRSS");
        const auto started = Clock::now();
        Held held = reader.read(std::move(reply));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        peak = StatusMegabytes("VmHWM");
        // What the allocator keeps free from one reader to the next is not the result's.
        malloc_trim(0);
        after = StatusMegabytes("VmRSS");
        if (held.rows != rows) {
            state.SkipWithError("the reply was not read");
            return;
        }
    }
    state.counters["reply_MB"] = replyMB;
    state.counters["baseline_MB"] = baseline;
    state.counters["peak_MB"] = peak;
    state.counters["resident_MB"] = after;
    state.counters["peak_over_reply"] = (peak - baseline) / replyMB;
    state.counters["peak_with_text_over_reply"] = (peak - baseline + replyMB) / replyMB;
    state.counters["result_over_reply"] = (after - baseline + replyMB) / replyMB;
}

// Each reader at the size measured and at a small one that keeps the test run short.
void RegisterReaders() {
    for (const auto& [size, bytes] :
         {std::pair{"50MB", size_t(50) << 20}, {"2MB", size_t(2) << 20}})
        for (const Reader& reader : kReaders)
            benchmark::RegisterBenchmark(
                (std::string("ReplyMemory/") + reader.name + "/" + size).c_str(),
                [&reader, bytes = bytes](benchmark::State& state) {
                    ReplyMemory(state, reader, bytes);
                })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterReaders();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
