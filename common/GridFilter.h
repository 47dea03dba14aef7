#pragma once

#include <QString>
#include <QStringView>

#include "UnitBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
//
// Rows whose folded units all fit in a byte (ASCII and Latin-1, î and â among them)
// are kept one byte a unit, the others (ă, ș, ț) two; a search scans each block and merges the
// rows back into table order.
class FoldedRows {
    template <class Unit> struct Block {
        // Folded cells, each followed by the separator; ends with a few more so that a vector
        // read near the end stays inside.
        UnitBuffer<Unit> text;
        UnitBuffer<std::uint32_t> starts; // where each row begins in text, then the end
        UnitBuffer<std::int32_t> rows;    // the table's number for each row
    };

public:
    // No cell text is cut by it: a term that holds it is filtered cell by cell instead.
    static constexpr char16_t Separator = u'\0';

    // Fills the folded text row by row, e.g. while a reply is read.
    class Builder {
    public:
        // Hints only: how many rows are coming and their cells' bytes, with one more for each cell.
        void Reserve(int rows, size_t textBytes);
        // The row's cells as UTF-8; invalid sequences read as QString::fromUtf8 reads them.
        void AddRow(const std::string_view* cells, int count);
        std::shared_ptr<const FoldedRows> Finish();

    private:
        friend class FoldedRows;
        void FinishInto(FoldedRows& rows);

        Block<std::uint8_t> narrow_;
        Block<char16_t> wide_;
        int rowCount_ = 0;
        bool fits_ = true;         // false once a block outgrows 32-bit offsets
        UnitBuffer<char16_t> row_; // the row being folded when it holds more than ASCII
        QString decoded_;
    };

    explicit FoldedRows(const StringTable& table);

    int RowCount() const { return rowCount_; }
    // False when the term holds the separator; otherwise appends the numbers of the rows with a
    // cell that contains term, in order, each once.
    bool Search(const FoldedSearchTerm& term, std::vector<int>& rows) const;

private:
    FoldedRows() = default;

    Block<std::uint8_t> narrow_;
    Block<char16_t> wide_;
    int rowCount_ = 0;
    bool fits_ = true;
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
