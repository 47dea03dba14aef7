#pragma once

#include "StringTable.h"

#include <QString>
#include <QStringList>

// A coded item is "code.name": the code is the text before the first ".", empty when there is no
// "."; the name is the text after that ".".
QString CodedItem(const QString& code, const QString& name);
QString CodedItemCode(const QString& item);
QString CodedItemName(const QString& item);

// The coded items of a table's first rows, one per row, made from its code and name columns
// when asked for. Copies share the table's cells: a list of a large catalogue holds no text of
// its own.
class CodedItemList {
public:
    CodedItemList() = default;
    CodedItemList(StringTable table, int codeColumn, int nameColumn, int count);

    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    QString at(int i) const;
    QString operator[](int i) const { return at(i); }
    void clear() { *this = CodedItemList(); }

    QStringList ToStringList() const;

private:
    StringTable table_;
    int codeColumn_ = 0;
    int nameColumn_ = 0;
    int count_ = 0;
};
