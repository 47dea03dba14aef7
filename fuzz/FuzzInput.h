#pragma once

// Small helpers shared by the fuzz targets. Header-only and free of <ranges>, so clang can build
// them against libstdc++.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Stops the run with what went wrong; libFuzzer and the corpus replay both report an abort.
[[noreturn]] inline void FuzzFailure(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

inline void FuzzCheck(bool holds, const char* what) {
    if (!holds)
        FuzzFailure(what);
}

inline std::string_view FuzzText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
