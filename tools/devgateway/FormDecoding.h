#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

using DecodedPairs = std::vector<std::pair<std::string, std::string>>;

// Splits "a=1&b=2" into decoded pairs, in order; "+" is a blank, as PHP reads both the query
// string and a form body. Empty parts are skipped; a part without "=" has an empty value.
DecodedPairs DecodePairs(std::string_view s);
