/*
 * Turns each a to z of the copied string into A to Z and leaves every other character as it is.
 */
#include "AsciiCase.h"

QString AsciiUpper(QString text) {
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return text;
}
