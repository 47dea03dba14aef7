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

int ColumnWidthFor(int longestCell, const QString& header) {
    return PixelsPerCharacter * std::max(longestCell, static_cast<int>(header.size()));
}

std::vector<int> AutoColumnWidths(const StringTable& table, const QStringList& headers) {
    const int colCount = std::max(table.ColCount(), static_cast<int>(headers.size()));
    std::vector<int> longest(colCount, 0);
    for (int row = 0; row < table.RowCount(); ++row) {
        const std::vector<QString>& cells = table.Row(row);
        for (int col = 0; col < table.ColCount(); ++col)
            longest[col] = std::max(longest[col], TrimmedLength(cells[col]));
    }
    std::vector<int> widths(colCount);
    for (int col = 0; col < colCount; ++col)
        widths[col] = ColumnWidthFor(longest[col], headers.value(col));
    return widths;
}
