#include "common/GatewayReply.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kProducts = 100000;

// A product reply as the gateway sends it: item id, code, lens name, group, barcode, stock, side.
std::string ProductReply() {
    static const char* const kMaterials[] = {"Organica", "Policarbonat", "Mineral", "Trivex"};
    static const char* const kIndices[] = {"1.50", "1.56", "1.60", "1.67", "1.74"};
    static const char* const kCoatings[] = {"AR Verde", "HMC", "Blue Cut", "Fotocromatica Gri",
                                            "Hidrofob"};
    static const char* const kSides[] = {"L", "R", ""};
    std::string text = "[";
    text.reserve(kProducts * 130);
    char row[256];
    for (int i = 0; i < kProducts; ++i) {
        const int sph = (i % 41) - 20; // -5.00 .. +5.00 in quarters
        std::snprintf(row, sizeof row,
                      "%s[%d,\"LNS-%06d\",\"Lentila %s %s %s SPH %+.2f CYL -0.%02d\",\"%s\","
                      "\"594%010d\",%d.%03d,\"%s\"]",
                      i ? "," : "", 100000 + i, i, kMaterials[i % 4], kIndices[i % 5],
                      kCoatings[i % 5], sph * 0.25, (i % 4) * 25, kMaterials[i % 4], i * 7, i % 60,
                      (i % 3) * 500, kSides[i % 3]);
        text += row;
    }
    text += "]";
    return text;
}

const std::string& Reply() {
    static const std::string text = ProductReply();
    return text;
}

// simdjson's own pace: every row and every value visited, each value's raw token touched.
void RawIteration(benchmark::State& state) {
    const simdjson::padded_string json(Reply());
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        size_t touched = 0;
        simdjson::ondemand::document doc = parser.iterate(json);
        for (auto row : doc.get_array()) {
            for (auto value : row.get_array()) {
                touched += value.raw_json_token().value_unsafe().size();
            }
        }
        benchmark::DoNotOptimize(touched);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Reply().size()));
}

// As a download reads its replies: the parser keeps its buffers from one to the next.
void GatewayReplyRead(benchmark::State& state) {
    const KeepReplyParser keep;
    for (auto _ : state) {
        const GatewayReply reply = GatewayReply::Read(Reply(), 7);
        if (!reply.Ok() || reply.RowCount() != kProducts)
            state.SkipWithError("product reply not read");
        benchmark::DoNotOptimize(reply.RawValue(kProducts - 1, 6));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Reply().size()));
}

} // namespace

BENCHMARK(RawIteration)->Unit(benchmark::kMillisecond);
BENCHMARK(GatewayReplyRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
