#include "CodedItem.h"

QString CodedItem(const QString& code, const QString& name) {
    return code + u'.' + name;
}

QString CodedItemCode(const QString& item) {
    const qsizetype dot = item.indexOf(u'.');
    return dot < 0 ? QString() : item.left(dot);
}

QString CodedItemName(const QString& item) {
    const qsizetype dot = item.indexOf(u'.');
    return dot < 0 ? item : item.mid(dot + 1);
}
