#include "GridFilter.h"

#include "StringTable.h"

#include <algorithm>

namespace {
inline char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

bool Fail(QString* error, const char* message) {
    if (error)
        *error = QString::fromLatin1(message);
    return false;
}
} // namespace

FoldedSearchTerm::FoldedSearchTerm(const QString& term) : folded_(term) {
    for (QChar& c : folded_)
        c = QChar(FoldAscii(c.unicode()));
}

bool FoldedSearchTerm::FoundIn(QStringView text) const {
    const qsizetype termLength = folded_.size();
    if (termLength == 0)
        return true;
    if (text.size() < termLength)
        return false;
    const char16_t* cell = text.utf16();
    const char16_t* term = QStringView(folded_).utf16();
    const char16_t first = term[0];
    const qsizetype lastStart = text.size() - termLength;
    for (qsizetype i = 0; i <= lastStart; ++i) {
        if (FoldAscii(cell[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < termLength && FoldAscii(cell[i + k]) == term[k])
            ++k;
        if (k == termLength)
            return true;
    }
    return false;
}

bool FilterStringTable(const QString& searchTerm, StringTable* dest, const StringTable* source,
                       QString* error) {
    if (!source)
        return Fail(error, NoSourceMessage);
    if (!dest)
        return Fail(error, NoDestMessage);
    // Built aside and moved in: dest may be the source itself, and a failure leaves it as it was.
    // The target keeps extra columns of its own but never has fewer than the source.
    StringTable result(std::max(dest->ColCount(), source->ColCount()), 0);
    const FoldedSearchTerm term(searchTerm);
    const int rowCount = source->RowCount();
    if (term.IsEmpty()) {
        result.Reserve(rowCount);
        for (int row = 0; row < rowCount; ++row)
            result.AppendRow(source->Row(row));
    } else {
        for (int row = 0; row < rowCount; ++row) {
            const std::vector<QString>& cells = source->Row(row);
            if (std::any_of(cells.begin(), cells.end(),
                            [&](const QString& cell) { return term.FoundIn(cell); }))
                result.AppendRow(cells);
        }
    }
    *dest = std::move(result);
    return true;
}
