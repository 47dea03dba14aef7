#pragma once

#include <cstdint>
#include <cstring>

// Text eight bytes at a time in a 64-bit word, for scans of large replies and catalogues.
inline constexpr std::uint64_t kEachByte = 0x0101010101010101ull;

inline std::uint64_t LoadWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The high bit of each zero byte of word.
inline std::uint64_t ZeroBytes(std::uint64_t word) {
    const std::uint64_t low = 0x7F * kEachByte;
    return ~(((word & low) + low) | word | low);
}

// How many bytes have their high bit set in a word of high bits.
inline int CountHighBits(std::uint64_t highBits) {
    return static_cast<int>((((highBits >> 7) * kEachByte) >> 56));
}
