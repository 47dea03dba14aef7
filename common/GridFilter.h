#pragma once

#include <QString>
#include <QStringView>

class StringTable;

// A filter text folded once, tested against many cells. Only "A".."Z" fold (to "a".."z"); letters
// with diacritics, digits, punctuation and blanks compare as they are, and nothing is trimmed.
class FoldedSearchTerm {
public:
    explicit FoldedSearchTerm(const QString& term);

    bool IsEmpty() const { return folded_.isEmpty(); }
    // True when text contains the term anywhere; compares UTF-16 code units in place.
    bool FoundIn(QStringView text) const;
    // True when text begins with the term (so an empty term begins every text).
    bool BeginsWith(QStringView text) const;

private:
    QString folded_;
};

// What a filter call reports for a missing table, source first.
inline constexpr char NoSourceMessage[] = "No source is defined";
inline constexpr char NoDestMessage[] = "No dest is defined";

// Rebuilds dest from the rows of source that contain searchTerm in any column (all rows when the
// term is empty), each row once, in source order, with all of its cells. The source is not
// changed. A missing table changes nothing and returns false with its message in *error:
// the source is checked first.
bool FilterStringTable(const QString& searchTerm, StringTable* dest, const StringTable* source,
                       QString* error = nullptr);
