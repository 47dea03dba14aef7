/*
 * Splits a query string or form body at '&' into name and value pairs, decoding each with the HTTP
 * library's URL decoder.
 */
#include "FormDecoding.h"

#include <httplib.h>

DecodedPairs DecodePairs(std::string_view s) {
    DecodedPairs out;
    size_t start = 0;
    // The <= bound also handles the part after the last '&'. For example, "a=1&&b" gives (a,1) and
    // (b,""), with the empty middle part skipped.
    while (start <= s.size()) {
        size_t end = s.find('&', start);
        if (end == std::string_view::npos)
            end = s.size();
        const std::string_view part = s.substr(start, end - start);
        if (!part.empty()) {
            const size_t eq = part.find('=');
            const std::string name(part.substr(0, eq));
            const std::string value(eq == std::string_view::npos ? "" : part.substr(eq + 1));
            out.emplace_back(httplib::detail::decode_url(name, true),
                             httplib::detail::decode_url(value, true));
        }
        start = end + 1;
    }
    return out;
}
