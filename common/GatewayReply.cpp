#include "GatewayReply.h"

#include <simdjson.h>

#include <new>

namespace {

using simdjson::ondemand::json_type;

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

} // namespace

GatewayReply GatewayReply::Read(std::string_view text, int minValues) {
    GatewayReply reply;
    reply.valueStarts_.push_back(0);
    reply.rowStarts_.push_back(0);
    try {
        reply.ReadRows(text, minValues);
    } catch (const std::bad_alloc&) {
        reply.ok_ = false;
        reply.error_ = QStringLiteral("reply too large");
    }
    return reply;
}

void GatewayReply::ReadRows(std::string_view text, int minValues) {
    using namespace simdjson;
    if (text.empty()) {
        error_ = QStringLiteral("empty reply");
        return;
    }
    // simdjson reads up to SIMDJSON_PADDING bytes past the end; the copy provides them.
    const padded_string json(text);
    ondemand::parser parser;
    ondemand::document doc;
    if (const auto code = parser.iterate(json).get(doc))
        return void(error_ = JsonError(code));
    json_type type;
    if (const auto code = doc.type().get(type))
        return void(error_ = JsonError(code));
    if (type != json_type::array) {
        error_ = QStringLiteral("reply is not an array");
        return;
    }
    ondemand::array rows;
    if (const auto code = doc.get_array().get(rows))
        return void(error_ = JsonError(code));

    text_.reserve(text.size());
    size_t rowIndex = 0;
    for (auto rowResult : rows) {
        // A bad row leaves nothing of itself behind.
        const size_t valuesBefore = valueStarts_.size();
        const size_t textBefore = text_.size();
        auto dropRow = [&](const QString& why) {
            valueStarts_.resize(valuesBefore);
            text_.resize(textBefore);
            error_ = RowError(rowIndex, why);
        };
        ondemand::value row;
        json_type rowType;
        if (auto code = rowResult.get(row); code || (code = row.type().get(rowType)))
            return dropRow(JsonError(code));
        if (rowType != json_type::array)
            return dropRow(QStringLiteral("not an array"));
        ondemand::array values;
        if (const auto code = row.get_array().get(values))
            return dropRow(JsonError(code));

        int count = 0;
        for (auto valueResult : values) {
            ondemand::value value;
            json_type valueType;
            if (auto code = valueResult.get(value); code || (code = value.type().get(valueType)))
                return dropRow(JsonError(code));
            std::string_view piece;
            switch (valueType) {
            case json_type::string:
                if (const auto code = value.get_string().get(piece))
                    return dropRow(JsonError(code));
                break;
            case json_type::number:
                piece = TrimJsonSpace(value.raw_json_token());
                if (!IsJsonNumber(piece))
                    return dropRow(JsonError(NUMBER_ERROR));
                break;
            case json_type::boolean:
            case json_type::null:
                piece = TrimJsonSpace(value.raw_json_token());
                if (piece != "true" && piece != "false" && piece != "null")
                    return dropRow(
                        JsonError(valueType == json_type::null ? N_ATOM_ERROR : T_ATOM_ERROR));
                break;
            default: // array, object
                return dropRow(QStringLiteral("value %1 is not a scalar").arg(count));
            }
            text_.append(piece);
            valueStarts_.push_back(text_.size());
            ++count;
        }
        if (count < minValues)
            return dropRow(QStringLiteral("%1 values, %2 needed").arg(count).arg(minValues));
        rowStarts_.push_back(valueStarts_.size() - 1);
        ++rowIndex;
    }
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
    const size_t index = rowStarts_[row] + position;
    return std::string_view(text_).substr(valueStarts_[index],
                                          valueStarts_[index + 1] - valueStarts_[index]);
}

QString GatewayReply::Value(int row, int position) const {
    const std::string_view raw = RawValue(row, position);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}
