/*
 * Sizes grid columns from text length. Blanks and control characters are trimmed from both ends of
 * each cell, and UTF-8 cells are counted in UTF-16 units so they match QString lengths. The larger
 * of a column's longest cell and its header's length, times PixelsPerCharacter, gives the column's
 * width.
 */
#include "ColumnWidth.h"

#include "StringTable.h"

#include <algorithm>

int TrimmedLength(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return static_cast<int>(end - begin);
}

int TrimmedLength(std::string_view utf8) {
    size_t begin = 0;
    size_t end = utf8.size();
    while (begin < end && static_cast<unsigned char>(utf8[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(utf8[end - 1]) <= 0x20)
        --end;
    // UTF-16 units: one per sequence, two for a sequence of four bytes.
    int units = 0;
    // A unit is counted for each byte that is not a continuation byte (10xxxxxx). A lead byte of
    // F0 or above adds one more unit for the surrogate pair, so "é" (C3 A9) counts 1 and a
    // four-byte emoji counts 2.
    for (size_t i = begin; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

int ColumnWidthFor(int longestCell, const QString& header) {
    return PixelsPerCharacter * std::max(longestCell, static_cast<int>(header.size()));
}

std::vector<int> AutoColumnWidths(const StringTable& table, const QStringList& headers) {
    // Columns that only the headers have keep a longest cell of 0, so the header length alone sets
    // their width; headers.value gives an empty header to table columns that have none.
    const int colCount = std::max(table.ColCount(), static_cast<int>(headers.size()));
    std::vector<int> longest(colCount, 0);
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int col = 0; col < table.ColCount(); ++col)
            longest[col] = std::max(longest[col], TrimmedLength(table.CellUtf8(col, row)));
    }
    std::vector<int> widths(colCount);
    for (int col = 0; col < colCount; ++col)
        widths[col] = ColumnWidthFor(longest[col], headers.value(col));
    return widths;
}
