#pragma once

#include <QString>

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

    bool Ok() const { return ok_; }
    const QString& Error() const { return error_; }
    int RowCount() const;
    int ValueCount(int row) const;
    std::string_view RawValue(int row, int position) const; // UTF-8 text of the value
    QString Value(int row, int position) const;

private:
    void ReadRows(std::string_view text, int minValues);

    bool ok_ = false;
    QString error_;
    std::string text_;                // value texts, back to back
    std::vector<size_t> valueStarts_; // offsets into text_, plus one past the end
    std::vector<size_t> rowStarts_;   // index into valueStarts_ of each row, plus the end
};
