/*
 * Trims blanks and control characters from both ends of UTF-16 or UTF-8 text and returns a view
 * into the text it was given.
 */
#include "TextTrim.h"

static bool IsBlankOrControl(QChar c) {
    // Only the space counts as a blank here, while the UTF-8 version below counts every byte up to
    // 0x20.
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

// In UTF-8 a control character is one byte (U+0000..U+001F, U+007F) or C2 followed by 80..9F.
static size_t BlankOrControlBytesAt(std::string_view utf8, size_t i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte <= 0x20 || byte == 0x7F)
        return 1;
    // A C1 control is two bytes, C2 followed by 80..9F. A lone C2, or one at the end, trims
    // nothing.
    if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F)
        return 2;
    return 0;
}

std::string_view TrimBlanksAndControls(std::string_view utf8) {
    size_t first = 0;
    while (first < utf8.size()) {
        const size_t bytes = BlankOrControlBytesAt(utf8, first);
        if (bytes == 0)
            break;
        first += bytes;
    }
    size_t last = utf8.size();
    while (last > first) {
        if (BlankOrControlBytesAt(utf8, last - 1) == 1)
            --last;
        else if (last - first >= 2 && BlankOrControlBytesAt(utf8, last - 2) == 2)
            last -= 2;
        else
            break;
    }
    return utf8.substr(first, last - first);
}
