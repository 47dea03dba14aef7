#include "GatewayReply.h"

#include "platform/http/HttpClient.h"

#include <QStringDecoder>

#include <simdjson.h>

#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF"; // U+FEFF in UTF-8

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

// A raw token runs up to the next structural character and so may end in blanks.
std::string_view TrimJsonSpace(std::string_view t) {
    while (!t.empty() &&
           (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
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
// back to this, so a pool thread does not hold a large catalogue's worth for good.
constexpr size_t kKeptParserCapacity = size_t(1) << 20;

simdjson::ondemand::parser& ThreadParser() {
    thread_local simdjson::ondemand::parser parser;
    return parser;
}

void ShrinkThreadParser() {
    simdjson::ondemand::parser& parser = ThreadParser();
    if (parser.capacity() > kKeptParserCapacity)
        if (parser.allocate(kKeptParserCapacity)) {
            // It then holds nothing, which is also fine: the next reply allocates.
        }
}

} // namespace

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
    try {
        reply.ReadRows(minValues);
        ShrinkThreadParser();
    } catch (const std::bad_alloc&) {
        ShrinkThreadParser();
        // Rows and values may be out of step here; keep none.
        reply.ok_ = false;
        reply.values_.clear();
        reply.rowStarts_.assign(1, 0);
        reply.error_ = QStringLiteral("reply too large");
    }
    return reply;
}

void GatewayReply::ReadRows(int minValues) {
    using namespace simdjson;
    // A gateway script saved with a byte-order mark sends it first (RFC 8259 lets a reader
    // skip it).
    const size_t from =
        std::string_view(text_).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    const size_t length = text_.size() - from;
    if (length == 0) {
        error_ = QStringLiteral("empty reply");
        return;
    }
    if (text_.size() > std::numeric_limits<uint32_t>::max() - SIMDJSON_PADDING) {
        error_ = QStringLiteral("reply too large");
        return;
    }
    // simdjson reads up to SIMDJSON_PADDING bytes past the end of the text. The HTTP client
    // leaves room for them, so a received reply is not copied here.
    static_assert(HttpClient::kBodySlack >= SIMDJSON_PADDING);
    text_.append(SIMDJSON_PADDING, '\0');
    const padded_string_view json(text_.data() + from, length, text_.size() - from);

    ondemand::parser& parser = ThreadParser();
    ondemand::document doc;
    if (const auto code = parser.iterate(json).get(doc)) {
        error_ = JsonError(code);
        return;
    }
    ondemand::array rows;
    if (const auto code = doc.get_array().get(rows)) {
        error_ = code == INCORRECT_TYPE ? QStringLiteral("reply is not an array") : JsonError(code);
        return;
    }

    const char* const base = text_.data();
    const char* const end = base + from + length;
    auto offset = [base](const char* at) { return static_cast<uint32_t>(at - base); };
    // Most replies hold no escapes at all; one search ahead serves every string up to the next.
    auto findEscape = [end](const char* from) {
        const void* found = std::memchr(from, '\\', static_cast<size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* nextEscape = findEscape(base + from);
    // Unescaped strings live in the parser until the text is no longer being parsed; only then
    // are they written over their escaped form.
    struct Unescaped {
        size_t value;
        std::string_view text;
    };
    std::vector<Unescaped> unescaped;
    // Every value takes at least one character and the "," or "]" after it, so this never
    // grows: a large reply gets no trail of outgrown buffers, and the pages of the part never
    // used are never touched.
    std::vector<Span>& spans = values_;
    spans.reserve(length / 2 + 1);

    size_t rowIndex = 0;
    for (auto rowResult : rows) {
        // A bad row leaves nothing of itself behind.
        const size_t valuesBefore = spans.size();
        const size_t unescapedBefore = unescaped.size();
        auto dropRow = [&](const QString& why) {
            spans.resize(valuesBefore);
            unescaped.resize(unescapedBefore);
            error_ = RowError(rowIndex, why);
        };
        ondemand::array values;
        if (const auto code = rowResult.get_array().get(values)) {
            dropRow(code == INCORRECT_TYPE ? QStringLiteral("not an array") : JsonError(code));
            break;
        }
        int count = 0;
        // Checked per value without building a message; the message is made once, on failure.
        error_code code = SUCCESS;
        const char* fault = nullptr;
        for (auto valueResult : values) {
            ondemand::value value;
            if ((code = valueResult.get(value)))
                break;
            const std::string_view token = TrimJsonSpace(value.raw_json_token());
            Span span{offset(token.data()), offset(token.data() + token.size())};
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
                    span = {span.start + 1, span.end - 1};
                } else {
                    std::string_view string;
                    if ((code = value.get_string().get(string)))
                        break;
                    unescaped.push_back({spans.size(), string});
                    span = {span.start + 1, span.start + 1 + static_cast<uint32_t>(string.size())};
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
                break;
            default:
                if (!IsJsonNumber(token))
                    code = NUMBER_ERROR;
            }
            if (code || fault)
                break;
            spans.push_back(span);
            ++count;
        }
        if (code || fault) {
            dropRow(code ? JsonError(code) : QString::fromUtf8(fault));
            break;
        }
        if (count < minValues) {
            dropRow(QStringLiteral("%1 values, %2 needed").arg(count).arg(minValues));
            break;
        }
        rowStarts_.push_back(static_cast<uint32_t>(spans.size()));
        ++rowIndex;
    }
    for (const Unescaped& u : unescaped)
        std::memcpy(text_.data() + spans[u.value].start, u.text.data(), u.text.size());
    if (!error_.isEmpty())
        return;
    // Iteration stops at the array's end; anything after it is not part of a valid document.
    if (!doc.current_location().error()) {
        error_ = QStringLiteral("not valid JSON: text after the reply");
        return;
    }
    ok_ = true;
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
    const std::string_view raw = RawValue(row, position);
    const QByteArrayView bytes(raw.data(), static_cast<qsizetype>(raw.size()));
    // QString::fromUtf8 drops a leading byte-order mark; at the start of a value it is text.
    if (raw.starts_with(kByteOrderMark)) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}
