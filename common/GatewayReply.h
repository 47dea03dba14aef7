#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A gateway reply: a JSON array of rows, each row an array of scalars read by position as text
// (strings unescaped, numbers exactly as written, true/false/null as those words).
class GatewayReply {
public:
    // Reads the reply text. Every row must hold at least minValues values (the highest position
    // the caller reads, plus one). On failure Ok() is false and the rows read before the bad row
    // stay available.
    static GatewayReply Read(std::string_view text, int minValues);
    // The same, taking the text over instead of copying it: a large reply is then held once.
    static GatewayReply ReadTaking(std::string&& text, int minValues);

    bool Ok() const { return ok_; }
    const QString& Error() const { return error_; }
    int RowCount() const;
    int ValueCount(int row) const;
    std::string_view RawValue(int row, int position) const; // UTF-8 text of the value
    QString Value(int row, int position) const;

private:
    struct Span {
        uint32_t start;
        uint32_t end;
    };

    static GatewayReply ReadOwnText(GatewayReply reply, int minValues);
    // Reads text_, which holds the reply's text and then the parser's padding.
    void ReadRows(int minValues);

    bool ok_ = false;
    QString error_;
    // The reply's own copy of the text, padded for simdjson; every value is a span of it, and an
    // escaped string is unescaped in place (never longer than as written). simdjson takes no
    // document of 4 GiB or more, so 32-bit offsets are enough.
    std::string text_;
    std::vector<Span> values_;
    std::vector<uint32_t> rowStarts_; // index into values_ of each row, plus the end
};
