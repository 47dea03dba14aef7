#include "GridFilter.h"

#include "StringTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// A catalogue's texts lie scattered over the heap. Asking for all cells of a row before the
// first is compared lets their loads overlap instead of waiting for one after the other.
inline void AskForTexts(const std::vector<QString>& cells) {
#if defined(__GNUC__)
    for (const QString& cell : cells)
        __builtin_prefetch(cell.constData());
#else
    (void)cells;
#endif
}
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

FoldedRows::FoldedRows(const StringTable& table) {
    const int rowCount = table.RowCount();
    qsizetype length = 0;
    for (int row = 0; row < rowCount; ++row)
        for (const QString& cell : table.Row(row))
            length += cell.size() + 1;
    text_.resize(length);
    char16_t* out = reinterpret_cast<char16_t*>(text_.data());
    rowStarts_.reserve(size_t(rowCount) + 1);
    qsizetype at = 0;
    for (int row = 0; row < rowCount; ++row) {
        rowStarts_.push_back(at);
        for (const QString& cell : table.Row(row)) {
            for (const QChar c : cell)
                out[at++] = FoldAscii(c.unicode());
            out[at++] = Separator;
        }
    }
    rowStarts_.push_back(at);
}

bool FoldedRows::Search(const FoldedSearchTerm& term, std::vector<int>& rows) const {
    if (term.Folded().contains(QChar(Separator)))
        return false;
    const QStringView text(text_);
    qsizetype at = 0;
    auto rowEnd = rowStarts_.begin() + 1;
    while (at < text.size()) {
        const qsizetype found = term.Find(text.sliced(at));
        if (found < 0)
            break;
        // The match lies within one cell, so in the row whose end comes first after it; hits
        // are often in the next few rows, so look there before halving the rest.
        const qsizetype hit = at + found;
        auto probe = rowEnd;
        for (int step = 0; step < 4 && probe != rowStarts_.end() && *probe <= hit; ++step)
            ++probe;
        rowEnd = (probe == rowStarts_.end() || *probe > hit)
                     ? probe
                     : std::upper_bound(probe, rowStarts_.end(), hit);
        rows.push_back(static_cast<int>(rowEnd - rowStarts_.begin()) - 1);
        at = *rowEnd;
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
            const std::vector<QString>& cells = source->Row(row);
            AskForTexts(cells);
            if (std::any_of(cells.begin(), cells.end(),
                            [&](const QString& cell) { return term.FoundIn(cell); }))
                rows.push_back(row);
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
