#include "TextTrim.h"

static bool IsBlankOrControl(QChar c) {
    return c == u' ' || c.category() == QChar::Other_Control;
}

QStringView TrimBlanksAndControls(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}
