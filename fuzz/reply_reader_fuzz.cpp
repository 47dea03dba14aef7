// libFuzzer target for the gateway reply reader; built and run by scripts/fuzz.
#include "fuzz/ReplyCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks how many values a row must hold, the rest is the reply.
    const int minValues = data[0] % 8;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string problem = ReplyInconsistency(text, minValues);
    if (!problem.empty()) {
        std::fprintf(stderr, "inconsistent reading (minValues %d): %s\n", minValues,
                     problem.c_str());
        std::abort();
    }
    return 0;
}
