#pragma once

#include <QStringList>
#include <QStringView>

#include <string_view>
#include <vector>

class StringTable;

// Pixels per character of a column's widest text.
constexpr int PixelsPerCharacter = 12;

// Characters of text once leading and trailing blanks and control characters (up to U+0020)
// are removed.
int TrimmedLength(QStringView text);
// The same, of UTF-8 text, counted in UTF-16 units as the text shows.
int TrimmedLength(std::string_view utf8);

// The width of a column whose longest trimmed cell has longestCell characters: the longer of
// that and its header decides.
int ColumnWidthFor(int longestCell, const QString& header);

// One width per column (of the table or of the headers, whichever has more), hidden columns
// included; a table without rows gives the header widths.
std::vector<int> AutoColumnWidths(const StringTable& table, const QStringList& headers);
