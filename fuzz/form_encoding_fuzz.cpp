// libFuzzer target for the percent- and form-encoders: what they write holds only their own
// alphabet and the substitute gateway's decoder (PHP's reading) gives back every value exactly.
// The input is names and values in turn, split at zero bytes.
#include "fuzz/FuzzInput.h"

#include "common/GatewayExchange.h"
#include "tools/devgateway/FormDecoding.h"

#include <string>

namespace {

// Letters, digits and - . _ ~ may appear in a query value without an escape.
bool Unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool HexDigit(char c) {
    // Only upper-case hex digits pass, so an escape written as "%2f" fails the check.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Every "%" starts an upper-case "%XX"; every other character passes keep.
template <class Keep> bool OnlyEscapesAnd(const std::string& text, Keep keep) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // "%4" at the end fails because fewer than two characters follow, while "%41" passes
            // and the loop skips its two digits.
            if (i + 2 >= text.size() || !HexDigit(text[i + 1]) || !HexDigit(text[i + 2]))
                return false;
            i += 2;
        } else if (!keep(text[i])) {
            return false;
        }
    }
    return true;
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = FuzzText(data, size);
    std::vector<QString> parts;
    size_t start = 0;
    // The <= lets a trailing zero byte, or an empty input, still yield a last empty part: "a\0b\0"
    // gives "a", "b" and "".
    while (start <= input.size()) {
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view part = input.substr(start, end - start);
        // fromUtf8 replaces invalid bytes, so each part is valid text that reencodes to a single
        // known UTF-8 form.
        parts.push_back(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())));
        start = end + 1;
    }
    GatewayParams fields;
    // Parts are paired as name and value; an odd last part gets no field but is still tested as a
    // query value below.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        fields.emplace_back(parts[i], parts[i + 1]);

    const std::string body = FormEncode(fields);
    FuzzCheck(OnlyEscapesAnd(body,
                             [](char c) {
                                 // In a form body '~' must be escaped and '*' may stand bare, and
                                 // besides escapes only '+', '&' and '=' may appear.
                                 return (Unreserved(c) && c != '~') || c == '*' || c == '+' ||
                                        c == '&' || c == '=';
                             }),
              "form body holds only its alphabet");
    const DecodedPairs decoded = DecodePairs(body);
    // One pair per field means no name or value leaked a bare '&' or '=' that would split it.
    FuzzCheck(decoded.size() == fields.size(), "one decoded pair per field");
    for (size_t i = 0; i < fields.size(); ++i) {
        FuzzCheck(decoded[i].first == Utf8(fields[i].first), "field name round trip");
        FuzzCheck(decoded[i].second == Utf8(fields[i].second), "field value round trip");
    }

    for (const QString& value : parts) {
        const std::string escaped = PercentEncode(value);
        FuzzCheck(OnlyEscapesAnd(escaped, Unreserved), "query value holds only unreserved");
        // The "v=" prefix makes the decoder read exactly one pair whose value is the escaped text.
        const DecodedPairs query = DecodePairs("v=" + escaped);
        FuzzCheck(query.size() == 1 && query[0].second == Utf8(value), "query value round trip");
    }
    return 0;
}
