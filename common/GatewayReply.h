#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One row of a reply as the streaming reader hands it on. It and its values are valid only
// during the call that receives it.
class StreamedRow {
public:
    StreamedRow(const std::string_view* values, int count) : values_(values), count_(count) {}

    int ValueCount() const { return count_; }
    // UTF-8 text of the value; empty past the end.
    std::string_view RawValue(int position) const {
        return position >= 0 && position < count_ ? values_[position] : std::string_view();
    }
    QString Value(int position) const;

private:
    const std::string_view* values_;
    int count_;
};

// How a streamed reply ended: ok, or why not, and how many rows were handed on.
struct ReplyStatus {
    bool ok = false;
    QString error;
    int rows = 0;
};

// While one is alive on a thread, the thread's reply parser keeps the buffers it has grown to,
// so the replies of one download do not fault them in again one by one. Without one, the parser
// gives back what a large reply made it take; so does the last guard of a thread when it goes.
// Made and destroyed on the same thread.
class KeepReplyParser {
public:
    KeepReplyParser();
    ~KeepReplyParser();
    KeepReplyParser(const KeepReplyParser&) = delete;
    KeepReplyParser& operator=(const KeepReplyParser&) = delete;
};

// A gateway reply: a JSON array of rows, each row an array of scalars read by position as text
// (strings unescaped, numbers exactly as written, true/false/null as those words).
class GatewayReply {
public:
    using RowSink = std::function<void(const StreamedRow&)>;

    // Reads the reply row by row without keeping it: each complete, valid row goes to onRow in
    // reply order. Every row must hold at least minValues values (the highest position the
    // caller reads, plus one). A bad row ends the reading: the rows before it have been handed
    // on, nothing of it is. text is the received body; the parser's padding is appended to it
    // while it is read (the HTTP client leaves room for it) and taken off again.
    static ReplyStatus ReadRows(std::string& text, int minValues, const RowSink& onRow);

    // Reads the whole reply into rows kept by position. On failure Ok() is false and the rows
    // read before the bad row stay available.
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

    class Indexer;

    static GatewayReply ReadOwnText(GatewayReply reply, int minValues);
    // Reads text_ into the spans.
    void IndexRows(int minValues);

    bool ok_ = false;
    QString error_;
    // The reply's own copy of the text, padded for simdjson; every value is a span of it, and an
    // escaped string is unescaped in place (never longer than as written). simdjson takes no
    // document of 4 GiB or more, so 32-bit offsets are enough.
    std::string text_;
    std::vector<Span> values_;
    std::vector<uint32_t> rowStarts_; // index into values_ of each row, plus the end
};
