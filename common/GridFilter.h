#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class StringTable;

// A filter text folded once, tested against many cells. Only "A".."Z" fold (to "a".."z"); letters
// with diacritics, digits, punctuation and blanks compare as they are, and nothing is trimmed.
class FoldedSearchTerm {
public:
    explicit FoldedSearchTerm(const QString& term);

    bool IsEmpty() const { return folded_.isEmpty(); }
    // True when text contains the term anywhere; compares UTF-16 code units in place.
    bool FoundIn(QStringView text) const;
    // Where text first contains the term (0 for an empty term), -1 when nowhere.
    qsizetype Find(QStringView text) const;
    QStringView Folded() const { return folded_; }
    // True when text begins with the term (so an empty term begins every text).
    bool BeginsWith(QStringView text) const;

private:
    QString folded_;
};

// A table's cells folded as a filter term is, laid out one after another with a separator after
// each cell, so that a keystroke over a large catalogue scans one block of memory instead of
// visiting every cell on the heap. Built once per fill of the table; the table drops it on any
// change, so a filter only ever sees one that matches its rows.
class FoldedRows {
public:
    // No cell text is cut by it: a term that holds it is filtered cell by cell instead.
    static constexpr char16_t Separator = u'\0';

    explicit FoldedRows(const StringTable& table);

    int RowCount() const { return static_cast<int>(rowStarts_.size()) - 1; }
    QStringView Text() const { return text_; }
    // False when the term holds the separator; otherwise appends the numbers of the rows with a
    // cell that contains term, in order, each once.
    bool Search(const FoldedSearchTerm& term, std::vector<int>& rows) const;

private:
    QString text_;
    std::vector<qsizetype> rowStarts_; // where each row begins in text_, then its length
};

// Builds the table's folded search text and hands it to the table.
void AttachSearchText(StringTable& table);

// What a filter call reports for a missing table, source first.
inline constexpr char NoSourceMessage[] = "No source is defined";
inline constexpr char NoDestMessage[] = "No dest is defined";

// Rebuilds dest from the rows of source that contain searchTerm in any column (all rows when the
// term is empty), each row once, in source order, with all of its cells. The source is not
// changed. A missing table changes nothing and returns false with its message in *error:
// the source is checked first.
bool FilterStringTable(const QString& searchTerm, StringTable* dest, const StringTable* source,
                       QString* error = nullptr);
