#include "GridFilter.h"

#include "ByteWords.h"
#include "StringTable.h"
#include "TextColumn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__GNUC__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {
inline char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

bool Fail(QString* error, const char* message) {
    if (error)
        *error = QString::fromLatin1(message);
    return false;
}

// True when the term's characters from the second on match at, folded.
inline bool RestMatches(const char16_t* at, const char16_t* term, qsizetype termLength) {
    for (qsizetype k = 1; k < termLength; ++k)
        if (FoldAscii(at[k]) != term[k])
            return false;
    return true;
}

#if defined(__GNUC__)
// Eight code units at a time (SSE2 or NEON through the compiler's vector types): a start is a
// candidate when its first two units, folded, equal the term's first two.
using Lanes = std::uint16_t __attribute__((vector_size(16)));
using LaneMask = std::int16_t __attribute__((vector_size(16)));
constexpr qsizetype LaneCount = 8;

inline Lanes Splat(char16_t unit) {
    const std::uint16_t u = unit;
    return Lanes{u, u, u, u, u, u, u, u};
}

inline Lanes FoldedLanes(const char16_t* at) {
    Lanes units;
    std::memcpy(&units, at, sizeof units);
    const Lanes upper = reinterpret_cast<Lanes>((units - Splat(u'A')) < Splat(26));
    return units + (upper & Splat(0x20));
}

// True when the whole term matches at a start from at up to lastVectorStart, leaving at on it;
// otherwise leaves at where the scalar scan goes on.
inline bool VectorScan(const char16_t*& at, const char16_t* lastVectorStart, const char16_t* term,
                       qsizetype termLength) {
    const Lanes first = Splat(term[0]);
    const Lanes second = Splat(term[1]);
    for (; at <= lastVectorStart; at += LaneCount) {
        const LaneMask hits = (FoldedLanes(at) == first) & (FoldedLanes(at + 1) == second);
        std::uint64_t halves[2];
        std::memcpy(halves, &hits, sizeof halves);
        if ((halves[0] | halves[1]) == 0)
            continue;
        for (qsizetype lane = 0; lane < LaneCount; ++lane)
            if (hits[lane] && RestMatches(at + lane, term, termLength)) {
                at += lane;
                return true;
            }
    }
    return false;
}

#if defined(__x86_64__) || defined(__i386__)
// Code elsewhere in the process (painting, here) can leave the upper halves of the AVX registers
// dirty; SSE instructions then run several times slower until they are cleared. vzeroupper keeps
// the 128-bit halves the code above works in.
inline void ClearUpperVectorState() {
    static const bool hasAvx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    if (hasAvx)
        asm volatile("vzeroupper");
}
#else
inline void ClearUpperVectorState() {}
#endif
#endif

} // namespace

FoldedSearchTerm::FoldedSearchTerm(const QString& term) : folded_(term) {
    for (QChar& c : folded_)
        c = QChar(FoldAscii(c.unicode()));
}

bool FoldedSearchTerm::FoundIn(QStringView text) const {
    return Find(text) >= 0;
}

qsizetype FoldedSearchTerm::Find(QStringView text) const {
    const qsizetype termLength = folded_.size();
    if (termLength == 0)
        return 0;
    if (text.size() < termLength)
        return -1;
    const char16_t* term = QStringView(folded_).utf16();
    const char16_t* const begin = text.utf16();
    const char16_t* at = begin;
    const char16_t* const lastStart = at + (text.size() - termLength);
#if defined(__GNUC__)
    // Each vector step reads the units of LaneCount starts plus one.
    if (termLength >= 2 && text.size() >= LaneCount + termLength - 1) {
        ClearUpperVectorState();
        if (VectorScan(at, lastStart - (LaneCount - 1), term, termLength))
            return at - begin;
    }
#endif
    const char16_t first = term[0];
    for (; at <= lastStart; ++at)
        if (FoldAscii(*at) == first && RestMatches(at, term, termLength))
            return at - begin;
    return -1;
}

bool FoldedSearchTerm::BeginsWith(QStringView text) const {
    const qsizetype termLength = folded_.size();
    if (text.size() < termLength)
        return false;
    if (termLength == 0)
        return true;
    const char16_t* term = QStringView(folded_).utf16();
    const char16_t* at = text.utf16();
    return FoldAscii(*at) == term[0] && RestMatches(at, term, termLength);
}

namespace {
// The widest vector read, in units: the text carries this many separators past its end.
constexpr size_t TextPadding = 32;

// A catalogue's cells are mostly ASCII: they are looked at a word at a time.
inline bool IsAscii(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    std::uint64_t any = 0;
    for (; end - at >= 8; at += 8)
        any |= LoadWord(at);
    unsigned char tail = 0;
    for (; at < end; ++at)
        tail |= static_cast<unsigned char>(*at);
    return (any & (0x80 * kEachByte)) == 0 && tail < 0x80;
}

// ASCII bytes with "A".."Z" turned to "a".."z".
inline std::uint64_t FoldAsciiWord(std::uint64_t word) {
    const std::uint64_t aboveZ = word + (0x7F - 'Z') * kEachByte; // high bit: byte > 'Z'
    const std::uint64_t fromA = word + (0x80 - 'A') * kEachByte;  // high bit: byte >= 'A'
    const std::uint64_t upper = (fromA & ~aboveZ) & (0x80 * kEachByte);
    return word | (upper >> 2);
}

template <class Unit> inline Unit* AppendFoldedAscii(std::string_view text, Unit* out) {
    const char* at = text.data();
    const char* const end = at + text.size();
    if constexpr (sizeof(Unit) == 1) {
        for (; end - at >= 8; at += 8, out += 8) {
            const std::uint64_t folded = FoldAsciiWord(LoadWord(at));
            std::memcpy(out, &folded, sizeof folded);
        }
    }
    for (; at < end; ++at)
        *out++ = Unit(FoldAscii(static_cast<unsigned char>(*at)));
    return out;
}

// Vector operations over units of one width: Bits gives one set bit per equal unit, at the
// unit's first byte.
#if defined(__GNUC__) && defined(__SSE2__)
#define LENSORDERS_X86_SCAN 1
// Clang will not pass 256-bit vectors between the shared scan templates outside an AVX function;
// its builds (the fuzz targets) scan with SSE2.
#if !defined(__clang__)
#define LENSORDERS_AVX2_SCAN 1
#endif
template <class Unit> struct Sse2 {
    using Vector = __m128i;
    static constexpr size_t Lanes = 16 / sizeof(Unit);
    static Vector Splat(Unit u) {
        if constexpr (sizeof(Unit) == 1)
            return _mm_set1_epi8(static_cast<char>(u));
        else
            return _mm_set1_epi16(static_cast<short>(u));
    }
    static Vector Load(const Unit* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static Vector Equal(Vector a, Vector b) {
        if constexpr (sizeof(Unit) == 1)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    }
    static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static std::uint32_t Bits(Vector v) {
        const std::uint32_t bits = static_cast<std::uint32_t>(_mm_movemask_epi8(v));
        return sizeof(Unit) == 1 ? bits : bits & 0x5555u;
    }
};

#if defined(LENSORDERS_AVX2_SCAN)
// The AVX2 functions return and take 256-bit vectors between each other only, all inlined into
// the one AVX2 entry point; the ABI note GCC makes about them does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class Unit> struct Avx2 {
    using Vector = __m256i;
    static constexpr size_t Lanes = 32 / sizeof(Unit);
    __attribute__((target("avx2"))) static Vector Splat(Unit u) {
        if constexpr (sizeof(Unit) == 1)
            return _mm256_set1_epi8(static_cast<char>(u));
        else
            return _mm256_set1_epi16(static_cast<short>(u));
    }
    __attribute__((target("avx2"))) static Vector Load(const Unit* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    __attribute__((target("avx2"))) static Vector Equal(Vector a, Vector b) {
        if constexpr (sizeof(Unit) == 1)
            return _mm256_cmpeq_epi8(a, b);
        else
            return _mm256_cmpeq_epi16(a, b);
    }
    __attribute__((target("avx2"))) static Vector And(Vector a, Vector b) {
        return _mm256_and_si256(a, b);
    }
    __attribute__((target("avx2"))) static std::uint32_t Bits(Vector v) {
        const std::uint32_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
        return sizeof(Unit) == 1 ? bits : bits & 0x55555555u;
    }
};
#endif
#else
template <class Unit> struct OneUnit {
    using Vector = Unit;
    static constexpr size_t Lanes = 1;
    static Vector Splat(Unit u) { return u; }
    static Vector Load(const Unit* at) { return *at; }
    static Vector Equal(Vector a, Vector b) { return a == b; }
    static Vector And(Vector a, Vector b) { return a & b; }
    static std::uint32_t Bits(Vector v) { return v ? 1u : 0u; }
};
#endif

inline unsigned LowestBit(std::uint32_t bits) {
#if defined(__GNUC__)
    return static_cast<unsigned>(__builtin_ctz(bits));
#else
    unsigned bit = 0;
    while (!(bits & 1u)) {
        bits >>= 1;
        ++bit;
    }
    return bit;
#endif
}

// The row of the block that holds position at, from row on: hits mostly come a few rows apart,
// so those are looked at before halving the rest.
inline size_t RowAt(const std::uint32_t* starts, size_t rowCount, size_t row, size_t at) {
    for (int step = 0; step < 8; ++step, ++row)
        if (starts[row + 1] > at)
            return row;
    return static_cast<size_t>(std::upper_bound(starts + row + 1, starts + rowCount + 1, at) -
                               starts) -
           1;
}

// True when the units between the first and the last match; most terms are a few units long, too
// short for a call to memcmp to pay.
template <class Unit> inline bool MiddleMatches(const Unit* at, const Unit* term, size_t length) {
    for (size_t k = 1; k + 1 < length; ++k)
        if (at[k] != term[k])
            return false;
    return true;
}

// Appends the rows of the block with a cell that holds term (no separator in it, length >= 1).
// A start is a candidate when its unit equals the term's first and the unit length - 1 on equals
// its last; only candidates are compared in full, and a row stops being scanned at its first hit.
template <class Ops, bool OneUnitTerm, class Unit>
inline void ScanBlock(const Unit* text, const std::uint32_t* starts, const std::int32_t* numbers,
                      size_t rowCount, const Unit* term, size_t length, std::vector<int>& rows) {
    const size_t end = starts[rowCount];
    if (end < length)
        return;
    const size_t lastStart = end - length;
    const typename Ops::Vector first = Ops::Splat(term[0]);
    const typename Ops::Vector last = Ops::Splat(term[length - 1]);
    size_t row = 0;
    size_t at = 0;
    while (at <= lastStart) {
#if defined(__GNUC__)
        // The scan waits on memory: asking for the text a little ahead keeps more of it coming.
        __builtin_prefetch(text + at + 1024);
#endif
        typename Ops::Vector hits = Ops::Equal(Ops::Load(text + at), first);
        if constexpr (!OneUnitTerm)
            hits = Ops::And(hits, Ops::Equal(Ops::Load(text + at + length - 1), last));
        std::uint32_t bits = Ops::Bits(hits);
        size_t next = at + Ops::Lanes;
        while (bits) {
            const size_t start = at + LowestBit(bits) / sizeof(Unit);
            if (start > lastStart)
                return;
            if (MiddleMatches(text + start, term, length)) {
                row = RowAt(starts, rowCount, row, start);
                rows.push_back(numbers[row]);
                next = starts[++row];
                break;
            }
            bits &= bits - 1;
        }
        at = next;
    }
}

template <class Ops, class Unit>
inline void ScanWith(const Unit* text, const std::uint32_t* starts, const std::int32_t* numbers,
                     size_t rowCount, const Unit* term, size_t length, std::vector<int>& rows) {
    if (length == 1)
        ScanBlock<Ops, true>(text, starts, numbers, rowCount, term, length, rows);
    else
        ScanBlock<Ops, false>(text, starts, numbers, rowCount, term, length, rows);
}

template <class Unit>
using ScanFunction = void (*)(const Unit*, const std::uint32_t*, const std::int32_t*, size_t,
                              const Unit*, size_t, std::vector<int>&);

#if defined(LENSORDERS_X86_SCAN)
template <class Unit>
void ScanSse2(const Unit* text, const std::uint32_t* starts, const std::int32_t* numbers,
              size_t rowCount, const Unit* term, size_t length, std::vector<int>& rows) {
    ClearUpperVectorState();
    ScanWith<Sse2<Unit>>(text, starts, numbers, rowCount, term, length, rows);
}

#if defined(LENSORDERS_AVX2_SCAN)
template <class Unit>
__attribute__((target("avx2"), flatten)) void
ScanAvx2(const Unit* text, const std::uint32_t* starts, const std::int32_t* numbers,
         size_t rowCount, const Unit* term, size_t length, std::vector<int>& rows) {
    ScanWith<Avx2<Unit>>(text, starts, numbers, rowCount, term, length, rows);
}
#pragma GCC diagnostic pop

template <class Unit> ScanFunction<Unit> PickScan() {
    static const ScanFunction<Unit> scan = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? &ScanAvx2<Unit> : &ScanSse2<Unit>;
    }();
    return scan;
}
#else
template <class Unit> ScanFunction<Unit> PickScan() {
    return &ScanSse2<Unit>;
}
#endif
#else
template <class Unit> ScanFunction<Unit> PickScan() {
    return &ScanWith<OneUnit<Unit>, Unit>;
}
#endif

// Appends the rows of the block with at least one cell: what an empty term is found in.
void RowsWithCells(const UnitBuffer<std::uint32_t>& starts, const UnitBuffer<std::int32_t>& numbers,
                   std::vector<int>& rows) {
    for (size_t row = 0; row < numbers.size(); ++row)
        if (starts[row + 1] > starts[row])
            rows.push_back(numbers[row]);
}
} // namespace

void FoldedRows::Builder::Reserve(int rows, size_t textBytes) {
    // Most rows are expected to fit in a byte a unit; the others grow their block as they come.
    const size_t count = size_t(std::max(rows, 0));
    narrow_.text.reserve(narrow_.text.size() + textBytes + TextPadding);
    narrow_.starts.reserve(narrow_.starts.size() + count + 1);
    narrow_.rows.reserve(narrow_.rows.size() + count);
}

// Folds cell into out, which has room for one unit per byte, and returns the end; nullptr when the
// cell holds a sequence other than one of two bytes (those are decoded by Qt instead).
inline char16_t* FoldTwoByteUtf8(std::string_view cell, char16_t* out, char16_t& widest) {
    const auto* at = reinterpret_cast<const unsigned char*>(cell.data());
    const auto* const end = at + cell.size();
    while (at < end) {
        if (end - at >= 8) {
            std::uint64_t word = LoadWord(reinterpret_cast<const char*>(at));
            if ((word & (0x80 * kEachByte)) == 0) {
                word = FoldAsciiWord(word);
                for (int k = 0; k < 8; ++k)
                    *out++ = static_cast<char16_t>((word >> (8 * k)) & 0xFF);
                at += 8;
                continue;
            }
        }
        const unsigned char lead = *at;
        if (lead < 0x80) {
            *out++ = FoldAscii(lead);
            ++at;
        } else if (lead >= 0xC2 && lead < 0xE0 && end - at >= 2 && (at[1] & 0xC0) == 0x80) {
            const auto unit = static_cast<char16_t>(((lead & 0x1F) << 6) | (at[1] & 0x3F));
            widest = std::max(widest, unit);
            *out++ = unit;
            at += 2;
        } else {
            return nullptr;
        }
    }
    return out;
}

void FoldedRows::Builder::AddRow(const std::string_view* cells, int count) {
    const int number = rowCount_++;
    size_t length = 0;
    bool ascii = true;
    for (int col = 0; col < count; ++col) {
        length += cells[col].size() + 1;
        ascii = ascii && IsAscii(cells[col]);
    }
    if (ascii) {
        // UTF-8 and its folded text have the same units here: no decoding.
        narrow_.starts.push_back(static_cast<std::uint32_t>(narrow_.text.size()));
        narrow_.rows.push_back(number);
        std::uint8_t* out = narrow_.text.Grow(length);
        for (int col = 0; col < count; ++col) {
            out = AppendFoldedAscii(cells[col], out);
            *out++ = std::uint8_t(Separator);
        }
        fits_ = fits_ && narrow_.text.size() + TextPadding <= UINT32_MAX;
        return;
    }
    // A UTF-8 sequence gives at most one UTF-16 unit per byte.
    row_.resize(length);
    char16_t* out = row_.data();
    char16_t widest = 0;
    for (int col = 0; col < count; ++col) {
        const std::string_view cell = cells[col];
        char16_t* const cellStart = out;
        out = FoldTwoByteUtf8(cell, cellStart, widest);
        if (!out) {
            decoded_ = TextOfUtf8(cell); // as the table shows the cell
            out = cellStart;
            for (const QChar c : std::as_const(decoded_)) {
                const char16_t unit = FoldAscii(c.unicode());
                widest = std::max(widest, unit);
                *out++ = unit;
            }
        }
        *out++ = Separator;
    }
    const size_t units = static_cast<size_t>(out - row_.data());
    const auto append = [&](auto& block) {
        block.starts.push_back(static_cast<std::uint32_t>(block.text.size()));
        block.rows.push_back(number);
        std::copy(row_.data(), row_.data() + units, block.text.Grow(units));
        fits_ = fits_ && block.text.size() + TextPadding <= UINT32_MAX;
    };
    if (widest < 256)
        append(narrow_);
    else
        append(wide_);
}

void FoldedRows::Builder::FinishInto(FoldedRows& rows) {
    const auto close = [](auto& block) {
        block.starts.push_back(static_cast<std::uint32_t>(block.text.size()));
        std::fill_n(block.text.Grow(TextPadding), TextPadding, Separator);
        // A catalogue is held for a long time: a generous reserve is given back.
        block.text.shrink_to_fit();
        block.starts.shrink_to_fit();
        block.rows.shrink_to_fit();
    };
    close(narrow_);
    close(wide_);
    rows.narrow_ = std::move(narrow_);
    rows.wide_ = std::move(wide_);
    rows.rowCount_ = rowCount_;
    rows.fits_ = fits_;
    *this = Builder();
}

std::shared_ptr<const FoldedRows> FoldedRows::Builder::Finish() {
    std::shared_ptr<FoldedRows> rows(new FoldedRows());
    FinishInto(*rows);
    return rows;
}

FoldedRows::FoldedRows(const StringTable& table) {
    const int rowCount = table.RowCount();
    const int colCount = table.ColCount();
    size_t textBytes = 0;
    for (int row = 0; row < rowCount; ++row)
        for (int col = 0; col < colCount; ++col)
            textBytes += table.CellUtf8(col, row).size() + 1;
    Builder builder;
    builder.Reserve(rowCount, textBytes);
    std::vector<std::string_view> cells(static_cast<size_t>(colCount));
    for (int row = 0; row < rowCount; ++row) {
        for (int col = 0; col < colCount; ++col)
            cells[col] = table.CellUtf8(col, row);
        builder.AddRow(cells.data(), colCount);
    }
    builder.FinishInto(*this);
}

bool FoldedRows::Search(const FoldedSearchTerm& term, std::vector<int>& rows) const {
    const QStringView folded = term.Folded();
    if (folded.contains(QChar(Separator)) || !fits_)
        return false;
    const size_t first = rows.size();
    const size_t length = size_t(folded.size());
    const char16_t* wideTerm = folded.utf16();
    const bool narrowTerm =
        std::all_of(wideTerm, wideTerm + length, [](char16_t unit) { return unit < 256; });
    if (length == 0) {
        RowsWithCells(narrow_.starts, narrow_.rows, rows);
    } else if (narrowTerm && !narrow_.rows.empty()) {
        std::uint8_t bytes[64];
        std::vector<std::uint8_t> longTerm;
        std::uint8_t* narrowed = bytes;
        if (length > sizeof bytes) {
            longTerm.resize(length);
            narrowed = longTerm.data();
        }
        std::copy(wideTerm, wideTerm + length, narrowed);
        PickScan<std::uint8_t>()(narrow_.text.data(), narrow_.starts.data(), narrow_.rows.data(),
                                 narrow_.rows.size(), narrowed, length, rows);
    }
    if (wide_.rows.empty())
        return true;
    // The narrow block's rows are already in place when the wide block has none; otherwise the
    // two lists, each in table order, are merged from the back so that nothing is copied twice.
    const bool merge = rows.size() != first;
    std::vector<int> wideRows;
    std::vector<int>& wideOut = merge ? wideRows : rows;
    if (length == 0)
        RowsWithCells(wide_.starts, wide_.rows, wideOut);
    else
        PickScan<char16_t>()(wide_.text.data(), wide_.starts.data(), wide_.rows.data(),
                             wide_.rows.size(), wideTerm, length, wideOut);
    if (merge && !wideRows.empty()) {
        const size_t narrowEnd = rows.size();
        rows.resize(narrowEnd + wideRows.size());
        const int* const narrowBegin = rows.data() + first;
        int* narrow = rows.data() + narrowEnd;
        int* out = rows.data() + rows.size();
        for (const int* wide = wideRows.data() + wideRows.size(); wide != wideRows.data();)
            *--out = (narrow != narrowBegin && narrow[-1] > wide[-1]) ? *--narrow : *--wide;
    }
    return true;
}

void AttachSearchText(StringTable& table) {
    table.SetSearchText(std::make_shared<const FoldedRows>(table));
}

bool FilterStringTable(const QString& searchTerm, StringTable* dest, const StringTable* source,
                       QString* error) {
    if (!source)
        return Fail(error, NoSourceMessage);
    if (!dest)
        return Fail(error, NoDestMessage);
    if (dest == source) {
        const StringTable rows = *source; // shares the rows, copies no cell
        return FilterStringTable(searchTerm, dest, &rows, error);
    }
    // The target keeps extra columns of its own but never has fewer than the source; with the
    // same columns it shows the source's rows without copying them.
    const int colCount = std::max(dest->ColCount(), source->ColCount());
    const bool view = colCount == source->ColCount();
    const FoldedSearchTerm term(searchTerm);
    const int rowCount = source->RowCount();
    if (term.IsEmpty() && view) {
        *dest = *source;
        return true;
    }
    std::vector<int> rows;
    const FoldedRows* text = source->SearchText().get();
    if (term.IsEmpty()) {
        rows.resize(rowCount);
        for (int row = 0; row < rowCount; ++row)
            rows[row] = row;
    } else if (!text || text->RowCount() != rowCount || !text->Search(term, rows)) {
        for (int row = 0; row < rowCount; ++row) {
            for (int col = 0; col < source->ColCount(); ++col)
                if (term.FoundIn(source->Cell(col, row))) {
                    rows.push_back(row);
                    break;
                }
        }
    }
    if (view) {
        dest->ViewRowsOf(*source, std::move(rows));
        return true;
    }
    // The rows go into dest's own storage, which keeps the capacity of the previous call.
    dest->Clear();
    dest->SetColCount(colCount);
    dest->Reserve(static_cast<int>(rows.size()));
    for (int row : rows)
        dest->AppendRowOf(*source, row);
    return true;
}
