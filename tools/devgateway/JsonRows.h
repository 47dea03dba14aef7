#pragma once

#include <string>
#include <string_view>

// Writes a gateway reply: a JSON array of rows, each an array of scalars.
class JsonRows {
public:
    JsonRows& Row();                      // starts the next row
    JsonRows& Text(std::string_view s);   // a string value; bad UTF-8 becomes U+FFFD
    JsonRows& Number(std::string_view n); // as written; a string when n is no JSON number
    JsonRows& Null();
    std::string Finish(); // closes the array and hands over the text

private:
    std::string out_ = "[";
    bool inRow_ = false;
    bool firstRow_ = true;
    bool firstValue_ = true;
    void Separate();
};

// Appends s as a quoted JSON string: quotes, backslashes and control characters escaped, valid
// UTF-8 kept as it is, every byte of an invalid sequence replaced by U+FFFD.
void AppendJsonString(std::string& out, std::string_view s);

// True for the text of a JSON number (RFC 8259): "12.000", "-0.5", "1e3"; not "012", ".5", "".
bool IsJsonNumber(std::string_view s);
