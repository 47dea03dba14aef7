/*
 * Joins and splits "code.name" items, and builds a list's items on demand from two columns of a
 * StringTable it holds, so a list keeps only the table, two column numbers and a count.
 */
#include "CodedItem.h"

#include <algorithm>

QString CodedItem(const QString& code, const QString& name) {
    return code + u'.' + name;
}

QString CodedItemCode(const QString& item) {
    const qsizetype dot = item.indexOf(u'.');
    // Only the first dot splits: "AB.x.y" gives code "AB" and name "x.y", while "ABC" gives an
    // empty code and the name "ABC".
    return dot < 0 ? QString() : item.left(dot);
}

QString CodedItemName(const QString& item) {
    const qsizetype dot = item.indexOf(u'.');
    return dot < 0 ? item : item.mid(dot + 1);
}

CodedItemList::CodedItemList(StringTable table, int codeColumn, int nameColumn, int count)
    : table_(std::move(table)), codeColumn_(codeColumn), nameColumn_(nameColumn),
      count_(std::clamp(count, 0, table_.RowCount())) {}

QString CodedItemList::at(int i) const {
    return CodedItem(table_.Cell(codeColumn_, i), table_.Cell(nameColumn_, i));
}

QStringList CodedItemList::ToStringList() const {
    QStringList items;
    items.reserve(count_);
    for (int i = 0; i < count_; ++i)
        items.append(at(i));
    return items;
}
