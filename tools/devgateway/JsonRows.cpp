/*
 * Builds JSON text as an array of arrays holding strings, numbers and nulls, for the gateway's row
 * replies. Row() closes any open row and opens the next one, each value call adds a comma when
 * needed through Separate(), and Finish() closes the last row and the outer array and returns the
 * buffer. Text escapes quotes, backslashes and control characters, and replaces bytes that are not
 * valid UTF-8.
 */
#include "JsonRows.h"

#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when it is not one (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF).
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    size_t n;
    // Lead bytes E0, ED, F0 and F4 narrow this range, which is how overlong forms, surrogates and
    // values past the limit are excluded.
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // A sequence cut off by the end of s counts as invalid.
    if (i + n > s.size() || b(1) < lo || b(1) > hi)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(k) < 0x80 || b(k) > 0xBF)
            return 0;
    return n;
}

} // namespace

void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else if (c >= 0x80) {
            const size_t n = Utf8Length(s, i);
            // An invalid byte becomes one fixed replacement sequence, and the scan moves on by one
            // byte, so each bad byte yields one replacement.
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
                continue;
            }
            out.append(s.substr(i, n));
            i += n;
            continue;
        } else {
            out += char(c);
        }
        ++i;
    }
    out += '"';
}

// Accepts only JSON's number grammar: "2.000" and "-0.5e3" pass, while "02", "1.", "+1" and ".5"
// fail.
bool IsJsonNumber(std::string_view s) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    const bool leadingZero = i < s.size() && s[i] == '0';
    const size_t whole = digits();
    if (whole == 0 || (leadingZero && whole > 1))
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == s.size();
}

void JsonRows::Separate() {
    // A value with no open row starts one, so calling Text before Row still yields a row.
    if (!inRow_)
        Row();
    if (!firstValue_)
        out_ += ',';
    firstValue_ = false;
}

JsonRows& JsonRows::Row() {
    if (inRow_)
        out_ += ']';
    if (!firstRow_)
        out_ += ',';
    out_ += '[';
    firstRow_ = false;
    firstValue_ = true;
    inRow_ = true;
    return *this;
}

JsonRows& JsonRows::Text(std::string_view s) {
    Separate();
    AppendJsonString(out_, s);
    return *this;
}

JsonRows& JsonRows::Number(std::string_view n) {
    if (!IsJsonNumber(n))
        return Text(n);
    Separate();
    out_ += n;
    return *this;
}

JsonRows& JsonRows::Null() {
    Separate();
    out_ += "null";
    return *this;
}

std::string JsonRows::Finish() {
    if (inRow_)
        out_ += ']';
    out_ += ']';
    inRow_ = false;
    // Returns the buffer by move rather than copying it.
    return std::move(out_);
}
