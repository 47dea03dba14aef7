// The order list's refill after a result: the rows its task read from 1,000 reply rows of 19
// values, into the mirror and the grid (one model reset), and the 13 column widths measured
// again.
#include "common/GatewayExchange.h"
#include "history/OrderList.h"
#include "history/Unit4.h"
#include "platform/ui/FormHost.h"
#include "platform/ui/StringGrid.h"
#include "state/AppState.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
constexpr int Rows = 1000;

// Builds a JSON array of Rows rows with 19 values each, varied by index. For example, row 7 gets
// 40007 and time 10:17:13; as 7 is not a multiple of 3, its client is Optiplus Vision SRL. As an
// odd row, it gets "DA" and "6", and the value after the numbers is null.
std::string Reply() {
    std::string text = "[";
    for (int i = 0; i < Rows; ++i) {
        const std::string n = std::to_string(i);
        if (i)
            text += ',';
        text += "[\"" + std::to_string(40000 + i) + "\",\"2\",\"ZU7-20240305" + n + "\",\"CMZ" + n +
                "\",\"2024-03-05 10:" + std::to_string(10 + i % 50) + ":13\",\"Lansata\",\"" +
                (i % 3 ? "Optiplus Vision SRL" : "Oculus Med SRL") +
                "\",\"Optica Brasov Centrul Civic " + n + "\",\"" + (i % 2 ? "DA" : "NU") +
                "\",\"" + (i % 2 ? "6" : "NULL") + "\",\"" + (i % 5 ? "0" : "1") +
                "\",\"10231\",\"5012\",\"2.000\",null,\"7\",\"In lucru la laborator\",\"" +
                (i % 4 ? "0" : "1") + "\",\"FZ" + n + "\"]";
    }
    return text + "]";
}

// Lives in the object that RunBenchmarks keeps until the benchmarks have run, so the form and the
// rows outlast every iteration.
struct Prepared {
    FormHost host;
    StringTable rows;
};
// Set in main's prepare step before any benchmark runs.
Prepared* prepared = nullptr;

void FillOrderList(benchmark::State& state) {
    TForm4* form = Form4;
    for (auto _ : state) {
        // Each iteration refills the list from the same 1,000 rows, so every pass does the same
        // work.
        form->FillOrderList(prepared->rows);
        benchmark::DoNotOptimize(form->StringGrid1->ColWidth(kColClient));
    }
    // Checked outside the timed loop: both the grid and App().OrderListMirror must end with all
    // 1,000 rows.
    if (form->StringGrid1->RowCount() != Rows || App().OrderListMirror.RowCount() != Rows)
        state.SkipWithError("the list was not filled");
    // Reports throughput in rows filled, 1,000 for each iteration.
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(FillOrderList)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {
        auto state = std::make_shared<Prepared>();
        state->host.CreateForm<TForm4>();
        GatewayExchange exchange("127.0.0.1:1");
        // The rows are read once here from the built text, so the benchmark times only the fill.
        state->rows = ReadOrderListTable(exchange, Reply(), Rows).table;
        prepared = state.get();
        // A failed read or a short table returns null, which makes RunBenchmarks end with 1 before
        // any benchmark runs.
        return exchange.Success() && state->rows.RowCount() == Rows ? state : nullptr;
    });
}
