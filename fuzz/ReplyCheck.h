#pragma once

// Checks one reading of a reply for consistency; shared by the fuzz-style test and the libFuzzer
// target. Header-only, and free of <ranges>, so clang can build it against libstdc++.

#include "common/GatewayReply.h"

#include <simdjson.h>

#include <optional>
#include <string>
#include <vector>

// What simdjson's validating parser makes of the text: the rows when it is an array of arrays
// of scalars; nothing to compare with when it cannot take a number that is valid JSON (too
// large for a double), since the reader keeps numbers as written.
struct ReplyReference {
    bool comparable = false;
    bool arrayOfRows = false;
    std::vector<std::vector<std::optional<std::string>>> rows; // strings and words; numbers: none
};

inline ReplyReference ReadReplyReference(std::string_view text) {
    ReplyReference ref;
    // The reader skips one leading byte-order mark, as RFC 8259 lets it; simdjson does not.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const auto code = parser.parse(text.data(), text.size()).get(root);
    if (code == simdjson::NUMBER_ERROR || code == simdjson::NUMBER_OUT_OF_RANGE)
        return ref;
    ref.comparable = true;
    simdjson::dom::array rows;
    if (code || root.get_array().get(rows))
        return ref;
    for (simdjson::dom::element row : rows) {
        simdjson::dom::array values;
        if (row.get_array().get(values))
            return ref;
        auto& texts = ref.rows.emplace_back();
        for (simdjson::dom::element value : values) {
            switch (value.type()) {
            case simdjson::dom::element_type::ARRAY:
            case simdjson::dom::element_type::OBJECT:
                return ref;
            case simdjson::dom::element_type::STRING:
                texts.emplace_back(std::string(std::string_view(value)));
                break;
            case simdjson::dom::element_type::BOOL:
                texts.emplace_back(bool(value) ? "true" : "false");
                break;
            case simdjson::dom::element_type::NULL_VALUE:
                texts.emplace_back("null");
                break;
            default:
                texts.emplace_back(std::nullopt);
            }
        }
    }
    ref.arrayOfRows = true;
    return ref;
}

// Empty when the reading is consistent, else what is wrong with it.
inline std::string ReplyInconsistency(std::string_view text, int minValues) {
    const GatewayReply reply = GatewayReply::Read(text, minValues);
    if (reply.Error().isEmpty() != reply.Ok())
        return "Ok() and Error() disagree";
    size_t valueBytes = 0;
    for (int r = 0; r < reply.RowCount(); ++r) {
        if (reply.ValueCount(r) < minValues)
            return "row " + std::to_string(r) + " kept with too few values";
        for (int p = 0; p < reply.ValueCount(r); ++p) {
            const std::string_view raw = reply.RawValue(r, p);
            valueBytes += raw.size();
            // Every value is valid UTF-8, so it survives the trip through QString unchanged.
            if (reply.Value(r, p).toUtf8().toStdString() != raw)
                return "value " + std::to_string(r) + "," + std::to_string(p) + " is not UTF-8";
        }
    }
    // Unescaping and trimming only ever shorten the text.
    if (valueBytes > text.size())
        return "values longer than the text";

    // The streamed rows are the kept rows, value for value, and end the same way.
    std::string streamedText(text);
    int streamed = 0;
    bool sameRows = true;
    const ReplyStatus status =
        GatewayReply::ReadRows(streamedText, minValues, [&](const StreamedRow& row) {
            bool same =
                streamed < reply.RowCount() && row.ValueCount() == reply.ValueCount(streamed);
            for (int p = 0; same && p < row.ValueCount(); ++p)
                same = row.RawValue(p) == reply.RawValue(streamed, p) &&
                       row.Value(p) == reply.Value(streamed, p);
            sameRows = sameRows && same;
            ++streamed;
        });
    if (!sameRows || streamed != reply.RowCount() || status.rows != streamed)
        return "streamed rows differ from the kept rows";
    if (status.ok != reply.Ok() || status.error != reply.Error())
        return "the streamed reading ends otherwise: " + status.error.toStdString();
    if (streamedText != text)
        return "the streamed text was changed";

    const ReplyReference ref = ReadReplyReference(text);
    if (!ref.comparable)
        return {};
    bool expectOk = ref.arrayOfRows;
    for (const auto& row : ref.rows)
        expectOk = expectOk && static_cast<int>(row.size()) >= minValues;
    if (reply.Ok() != expectOk)
        return std::string(reply.Ok() ? "read" : "refused") +
               " unlike simdjson's parser: " + reply.Error().toStdString();
    if (!expectOk)
        return {};
    if (reply.RowCount() != static_cast<int>(ref.rows.size()))
        return "row count differs from simdjson's parser";
    for (int r = 0; r < reply.RowCount(); ++r) {
        if (reply.ValueCount(r) != static_cast<int>(ref.rows[r].size()))
            return "value count of row " + std::to_string(r) + " differs";
        for (int p = 0; p < reply.ValueCount(r); ++p)
            if (ref.rows[r][p] && reply.RawValue(r, p) != *ref.rows[r][p])
                return "value " + std::to_string(r) + "," + std::to_string(p) + " differs";
    }
    return {};
}
