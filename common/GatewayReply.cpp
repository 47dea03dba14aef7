#include "GatewayReply.h"

#include "ByteWords.h"
#include "TextColumn.h"
#include "platform/http/HttpClient.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The reader hands a number on as written, so it must check the grammar itself: simdjson
// only checks a number when it converts it.
bool IsJsonNumber(std::string_view t) {
    size_t i = 0;
    const size_t n = t.size();
    auto digits = [&] {
        const size_t from = i;
        while (i < n && IsDigit(t[i]))
            ++i;
        return i > from;
    };
    if (i < n && t[i] == '-')
        ++i;
    if (i < n && t[i] == '0')
        ++i;
    else if (!(i < n && t[i] != '0' && digits()))
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

bool IsJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A raw token runs up to the next structural character and so may end in blanks.
std::string_view TrimJsonSpace(std::string_view t) {
    while (!t.empty() && IsJsonSpace(t.back()))
        t.remove_suffix(1);
    return t;
}

QString JsonError(simdjson::error_code code) {
    return QStringLiteral("not valid JSON: %1")
        .arg(QString::fromUtf8(simdjson::error_message(code)));
}

QString RowError(size_t row, const QString& what) {
    return QStringLiteral("row %1: %2").arg(row).arg(what);
}

// The parser keeps its buffers between replies: reused, they spare a fresh allocation per
// reply, which costs more in page faults than the parse itself. After a larger reply they shrink
// back to this, so a pool thread does not hold a large catalogue's worth for good, unless a
// download keeps them for its next reply.
constexpr size_t kKeptParserCapacity = size_t(1) << 20;

simdjson::ondemand::parser& ThreadParser() {
    thread_local simdjson::ondemand::parser parser;
    return parser;
}

thread_local int parserKeepers = 0;

void ShrinkThreadParser() {
    if (parserKeepers > 0)
        return;
    simdjson::ondemand::parser& parser = ThreadParser();
    if (parser.capacity() > kKeptParserCapacity)
        if (parser.allocate(kKeptParserCapacity)) {
            // It then holds nothing, which is also fine: the next reply allocates.
        }
}

// Given back however the reading ends.
struct ShrinkAfterReading {
    ~ShrinkAfterReading() { ShrinkThreadParser(); }
};

// The one reading of the JSON rules. The sink takes each value of a row as it is read:
// Value(text, at) for one that is its own text in the reply, starting at `at`, and
// Unescaped(text, at) for a string whose unescaped text is in the parser (until the parser
// reads again) and goes to `at` in the text once written over its escaped form. Then EndRow(count)
// for a complete, valid row, or DropRow() for a bad one, which ends the reading. Appends the
// parser's padding to text.
template <class Sink>
ReplyStatus ParseDocument(const char* base, size_t from, size_t length, size_t capacity,
                          int minValues, int rowsBefore, Sink& sink);

template <class Sink>
ReplyStatus ParseInPieces(char* base, size_t from, size_t length, size_t capacity, int minValues,
                          Sink& sink);

// A reply longer than this may be read a piece of rows at a time (see ParseInPieces).
constexpr size_t kPieceBytes = (size_t(1) << 20) - (size_t(64) << 10);

template <class Sink>
ReplyStatus ParseRows(std::string& text, int minValues, Sink& sink, bool inPieces = false) {
    using namespace simdjson;
    ReplyStatus status;
    // A gateway script saved with a byte-order mark sends it first (RFC 8259 lets a reader
    // skip it).
    const size_t from =
        std::string_view(text).starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
    const size_t length = text.size() - from;
    if (length == 0) {
        status.error = QStringLiteral("empty reply");
        return status;
    }
    if (text.size() > std::numeric_limits<uint32_t>::max() - SIMDJSON_PADDING) {
        status.error = QStringLiteral("reply too large");
        return status;
    }
    // simdjson reads up to SIMDJSON_PADDING bytes past the end of the text. The HTTP client
    // leaves room for them, so a received reply is not copied here.
    static_assert(HttpClient::kBodySlack >= SIMDJSON_PADDING);
    text.append(SIMDJSON_PADDING, '\0');
    if (inPieces && length > 2 * kPieceBytes)
        return ParseInPieces(text.data(), from, length, text.size(), minValues, sink);
    return ParseDocument(text.data(), from, length, text.size(), minValues, 0, sink);
}

// Parses the JSON document of length bytes at base + from (with capacity - from bytes readable
// from there) as a reply; rowsBefore rows were read before it, for the messages.
template <class Sink>
ReplyStatus ParseDocument(const char* base, size_t from, size_t length, size_t capacity,
                          int minValues, int rowsBefore, Sink& sink) {
    using namespace simdjson;
    ReplyStatus status;
    const padded_string_view json(base + from, length, capacity - from);

    ondemand::parser& parser = ThreadParser();
    ondemand::document doc;
    if (const auto code = parser.iterate(json).get(doc)) {
        status.error = JsonError(code);
        return status;
    }
    ondemand::array rows;
    if (const auto code = doc.get_array().get(rows)) {
        status.error =
            code == INCORRECT_TYPE ? QStringLiteral("reply is not an array") : JsonError(code);
        return status;
    }

    const char* const end = base + from + length;
    // Most replies hold no escapes at all; one search ahead serves every string up to the next.
    auto findEscape = [end](const char* at) {
        const void* found = std::memchr(at, '\\', static_cast<size_t>(end - at));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* nextEscape = findEscape(base + from);

    for (auto rowResult : rows) {
        auto badRow = [&](const QString& why) {
            sink.DropRow();
            status.error = RowError(static_cast<size_t>(rowsBefore + status.rows), why);
            return status;
        };
        ondemand::array row;
        if (const auto code = rowResult.get_array().get(row))
            return badRow(code == INCORRECT_TYPE ? QStringLiteral("not an array")
                                                 : JsonError(code));
        int count = 0;
        // Checked per value without building a message; the message is made once, on failure.
        error_code code = SUCCESS;
        const char* fault = nullptr;
        for (auto valueResult : row) {
            ondemand::value value;
            if ((code = valueResult.get(value)))
                break;
            const std::string_view token = TrimJsonSpace(value.raw_json_token());
            const auto at = static_cast<uint32_t>(token.data() - base);
            switch (token.empty() ? '\0' : token.front()) {
            case '"':
                // Stage one has checked the UTF-8 and the control characters already, so a
                // string without escapes is its own text. It must still be consumed: simdjson
                // skips a string it was not asked for as if it were a key, ":" and all.
                if (nextEscape < token.data())
                    nextEscape = findEscape(token.data());
                if (nextEscape >= token.data() + token.size() && token.size() >= 2 &&
                    token.back() == '"') {
                    ondemand::raw_json_string raw;
                    if ((code = value.get_raw_json_string().get(raw)))
                        break;
                    sink.Value(std::string_view(token.data() + 1, token.size() - 2), at + 1);
                } else {
                    std::string_view unescaped;
                    if ((code = value.get_string().get(unescaped)))
                        break;
                    sink.Unescaped(unescaped, at + 1);
                }
                break;
            case '[':
            case '{':
                fault = "a value is not a scalar";
                break;
            case 't':
            case 'f':
            case 'n':
                if (token != "true" && token != "false" && token != "null")
                    code = T_ATOM_ERROR;
                else
                    sink.Value(token, at);
                break;
            default:
                if (!IsJsonNumber(token))
                    code = NUMBER_ERROR;
                else
                    sink.Value(token, at);
            }
            if (code || fault)
                break;
            ++count;
        }
        if (code || fault)
            return badRow(code ? JsonError(code) : QString::fromUtf8(fault));
        if (count < minValues)
            return badRow(QStringLiteral("%1 values, %2 needed").arg(count).arg(minValues));
        sink.EndRow(count);
        ++status.rows;
    }
    // Iteration stops at the array's end; anything after it is not part of a valid document.
    if (!doc.current_location().error()) {
        status.error = QStringLiteral("not valid JSON: text after the reply");
        return status;
    }
    status.ok = true;
    return status;
}

// Whether text holds a control character (below U+0020), which may only stand escaped in a
// string.
bool HoldsControlBytes(const char* from, const char* to) {
    const char* at = from;
    uint64_t found = 0;
    for (; to - at >= 8; at += 8) {
        const uint64_t word = LoadWord(at);
        // The high bit of each byte below 0x20 (for ASCII bytes; others have their own set).
        found |= (word - 0x20 * kEachByte) & ~word;
    }
    return (found & (0x80 * kEachByte)) != 0 ||
           std::any_of(at, to, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The quotes in [from, to) that open or close a string, read from outside strings: all of them
// but those an odd run of backslashes escapes.
size_t StringQuotes(const char* from, const char* to) {
    size_t quotes = 0;
    const char* at = from;
    for (; to - at >= 8; at += 8)
        quotes += static_cast<size_t>(CountHighBits(ZeroBytes(LoadWord(at) ^ ('"' * kEachByte))));
    quotes += static_cast<size_t>(std::count(at, to, '"'));
    for (at = from;
         at < to && (at = static_cast<const char*>(std::memchr(at, '\\', size_t(to - at))));) {
        const char* const run = at;
        while (at < to && *at == '\\')
            ++at;
        if ((at - run) % 2 == 1 && at < to && *at == '"')
            --quotes;
    }
    return quotes;
}

// Where a reply read in pieces is cut: each piece ends with the row that ends first past
// kPieceBytes from the piece's start, and the next starts after the "," that follows. No cut for a
// reply read whole: a short one, and one whose whole-text checks (its bytes, its end) do not all
// pass, so that a reply the parser refuses as a whole is refused as a whole, rows and all.
struct PieceCut {
    size_t close; // the byte after the piece's last "]"
    size_t comma; // the "," before the next piece's first row
};

std::vector<PieceCut> PieceCuts(const char* base, size_t open, size_t end) {
    if (end - open <= 2 * kPieceBytes || base[end - 1] != ']' ||
        HoldsControlBytes(base + open, base + end) ||
        !simdjson::validate_utf8(base + open, end - open))
        return {};
    std::vector<PieceCut> cuts;
    size_t from = open + 1; // outside strings
    while (end - from > 2 * kPieceBytes) {
        const char* at = base + from + kPieceBytes;
        bool inString = StringQuotes(base + from, at) % 2 == 1;
        // A run of backslashes that ends here escapes what follows when it is odd.
        const char* run = at;
        while (run > base + from && run[-1] == '\\')
            --run;
        if (inString && (at - run) % 2 == 1)
            ++at;
        const char* close = nullptr;
        for (; at < base + end && !close; ++at) {
            if (inString) {
                if (*at == '\\')
                    ++at;
                else if (*at == '"')
                    inString = false;
            } else if (*at == '"') {
                inString = true;
            } else if (*at == ']') {
                const char* next = at + 1;
                while (next < base + end && *next == ' ')
                    ++next;
                if (next < base + end && *next == ',') {
                    close = at + 1;
                    at = next;
                }
            }
        }
        if (!close)
            break;
        cuts.push_back({size_t(close - base), size_t(at - 1 - base)});
        from = size_t(at - base);
    }
    // The rest must close its strings, or the parser refuses the whole reply.
    if (StringQuotes(base + from, base + end) % 2 == 1)
        return {};
    return cuts;
}

// A large reply read a piece of rows at a time, each piece parsed as an array of its own: the
// parser's index (four bytes for every bracket, comma and value, a few times the reply's size)
// stays the size of a piece, and its buffers stay warm from one piece to the next. The byte
// before a piece becomes "[" and the one after its last row "]" while it is parsed; both are
// put back. A bad row ends the reading as in the whole reply, the rows before it handed on.
template <class Sink>
ReplyStatus ParseInPieces(char* base, size_t from, size_t length, size_t capacity, int minValues,
                          Sink& sink) {
    size_t start = from;
    while (start < from + length && IsJsonSpace(base[start]))
        ++start;
    const std::vector<PieceCut> cuts =
        base[start] == '[' ? PieceCuts(base, start, from + length) : std::vector<PieceCut>();
    if (cuts.empty())
        return ParseDocument(base, from, length, capacity, minValues, 0, sink);
    int rows = 0;
    for (size_t piece = 0;; ++piece) {
        const bool last = piece == cuts.size();
        const size_t close = last ? 0 : cuts[piece].close;
        const char openWas = base[start];
        const char closeWas = last ? 0 : base[close];
        base[start] = '[';
        if (!last)
            base[close] = ']';
        ReplyStatus status = ParseDocument(base, start, (last ? from + length : close + 1) - start,
                                           capacity, minValues, rows, sink);
        base[start] = openWas;
        if (!last)
            base[close] = closeWas;
        rows += status.rows;
        status.rows = rows;
        if (last || !status.ok)
            return status;
        start = cuts[piece].comma;
    }
}

} // namespace

QString StreamedRow::Value(int position) const {
    return TextOfUtf8(RawValue(position));
}

KeepReplyParser::KeepReplyParser() {
    ++parserKeepers;
}

KeepReplyParser::~KeepReplyParser() {
    --parserKeepers;
    ShrinkThreadParser();
}

namespace {

// Gathers a row's values and hands the row on once it is known to be good.
class RowStream {
public:
    explicit RowStream(const GatewayReply::RowSink& onRow) : onRow_(onRow) {}

    void Value(std::string_view text, uint32_t) { values_.push_back(text); }
    void Unescaped(std::string_view text, uint32_t) { values_.push_back(text); }
    void EndRow(int count) {
        onRow_(StreamedRow(values_.data(), count));
        values_.clear();
        ++handedOn_;
    }
    void DropRow() { values_.clear(); }
    int HandedOn() const { return handedOn_; }

private:
    const GatewayReply::RowSink& onRow_;
    std::vector<std::string_view> values_;
    int handedOn_ = 0;
};

} // namespace

ReplyStatus GatewayReply::ReadRows(std::string& text, int minValues, const RowSink& onRow) {
    const size_t size = text.size();
    RowStream stream(onRow);
    ReplyStatus status;
    {
        const ShrinkAfterReading shrink;
        try {
            status = ParseRows(text, minValues, stream, true);
        } catch (const std::bad_alloc&) {
            status = {false, QStringLiteral("reply too large"), stream.HandedOn()};
        }
    }
    text.resize(size);
    return status;
}

GatewayReply GatewayReply::Read(std::string_view text, int minValues) {
    GatewayReply reply;
    try {
        reply.text_.reserve(text.size() + simdjson::SIMDJSON_PADDING);
        reply.text_.assign(text);
    } catch (const std::bad_alloc&) {
        reply.rowStarts_.push_back(0);
        reply.error_ = QStringLiteral("reply too large");
        return reply;
    }
    return ReadOwnText(std::move(reply), minValues);
}

GatewayReply GatewayReply::ReadTaking(std::string&& text, int minValues) {
    GatewayReply reply;
    reply.text_ = std::move(text);
    return ReadOwnText(std::move(reply), minValues);
}

GatewayReply GatewayReply::ReadOwnText(GatewayReply reply, int minValues) {
    reply.rowStarts_.push_back(0);
    const ShrinkAfterReading shrink;
    try {
        reply.IndexRows(minValues);
    } catch (const std::bad_alloc&) {
        // Rows and values may be out of step here; keep none.
        reply.ok_ = false;
        reply.values_.clear();
        reply.rowStarts_.assign(1, 0);
        reply.error_ = QStringLiteral("reply too large");
    }
    return reply;
}

// Keeps every value as a span of the reply's text. Works on spans of its own, handed to the
// reply at the end, so the reply is not reached through for every value.
class GatewayReply::Indexer {
public:
    explicit Indexer(size_t length) : length_(length) { rowStarts_.push_back(0); }

    void Value(std::string_view text, uint32_t at) {
        values_.push_back({at, at + static_cast<uint32_t>(text.size())});
    }
    void Unescaped(std::string_view text, uint32_t at) {
        unescaped_.push_back({values_.size(), text});
        Value(text, at);
    }
    void EndRow(int) {
        rowStarts_.push_back(static_cast<uint32_t>(values_.size()));
        unescapedKept_ = unescaped_.size();
        if (rowStarts_.size() == kSampleRows + 1)
            ReserveByTheFirstRows();
    }
    // A bad row leaves nothing of itself behind.
    void DropRow() {
        values_.resize(rowStarts_.back());
        unescaped_.resize(unescapedKept_);
    }
    // Once the text is no longer being parsed, unescaped strings are written over their escaped
    // form (never longer than it); then the reply takes the spans.
    void Finish(GatewayReply& reply) {
        for (const Pending& u : unescaped_)
            std::memcpy(reply.text_.data() + values_[u.value].start, u.text.data(), u.text.size());
        reply.values_ = std::move(values_);
        reply.rowStarts_ = std::move(rowStarts_);
    }

private:
    // The first rows tell how many values and rows the whole text holds, near enough to make
    // room for them once instead of growing step by step, copying as it goes.
    static constexpr size_t kSampleRows = 64;
    void ReserveByTheFirstRows() {
        const size_t read = values_.empty() ? 0 : values_.back().end;
        if (read == 0)
            return;
        const double scale = 1.125 * double(length_) / double(read);
        // Never more than the text could hold: a value takes a character and the "," or "]"
        // after it.
        values_.reserve(std::min(size_t(double(values_.size()) * scale), length_ / 2 + 1));
        rowStarts_.reserve(std::min(size_t(double(kSampleRows) * scale), length_ / 2 + 2));
    }

    struct Pending {
        size_t value;
        std::string_view text;
    };
    size_t length_;
    std::vector<Span> values_;
    std::vector<uint32_t> rowStarts_;
    std::vector<Pending> unescaped_;
    size_t unescapedKept_ = 0;
};

void GatewayReply::IndexRows(int minValues) {
    // The spans take the room the first rows ask for: a reservation for the most values the
    // text could hold would be a fresh mapping, faulted in again, for every reply.
    Indexer indexer(text_.size());
    const ReplyStatus status = ParseRows(text_, minValues, indexer);
    indexer.Finish(*this);
    ok_ = status.ok;
    error_ = status.error;
}

int GatewayReply::RowCount() const {
    return rowStarts_.empty() ? 0 : static_cast<int>(rowStarts_.size() - 1);
}

int GatewayReply::ValueCount(int row) const {
    if (row < 0 || row >= RowCount())
        return 0;
    return static_cast<int>(rowStarts_[row + 1] - rowStarts_[row]);
}

std::string_view GatewayReply::RawValue(int row, int position) const {
    if (position < 0 || position >= ValueCount(row))
        return {};
    const Span span = values_[rowStarts_[row] + position];
    return std::string_view(text_).substr(span.start, span.end - span.start);
}

QString GatewayReply::Value(int row, int position) const {
    return TextOfUtf8(RawValue(row, position));
}
