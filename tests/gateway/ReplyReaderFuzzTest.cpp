#include "common/GatewayReply.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kSeeds = {
    "[]",
    R"([["1","Optica Dacia","10","SC Dacia SRL"],["2","Optica Vest","11","Vest Optic"]])",
    R"([[10234,"LNS-0001","Lentila Organica 1.5 AR",null,"5941234567890",12.000,"L"]])",
    R"([[1,-0.5e+3,true,false,null,"a\"b\\c\u0103\ud83d\ude00"],[],["x"]])",
    "[ [ \"Lentilă ș\" , 3.500 ] ,\n [ \"\" ] ]",
};

// What a strict reader makes of the text: the rows when it is an array of arrays of scalars,
// none when it is valid JSON of another shape, and nothing to compare with when simdjson's own
// parser cannot take a number that is valid JSON (too large for a double).
struct Reference {
    bool comparable = false;
    bool arrayOfRows = false;
    std::vector<std::vector<std::optional<std::string>>> rows; // strings and words; numbers: none
};

Reference ReadReference(const std::string& text) {
    Reference ref;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const auto code = parser.parse(text).get(root);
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

class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}

    size_t Below(size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_);
    }

    std::string Random() {
        static constexpr char kAlphabet[] =
            "[]{},:\"\\ 0123456789.-+eEtrufalsn\x01\x7F\xC3\xA2\xFF";
        std::string text(Below(64), '\0');
        for (char& c : text)
            c = Below(4) == 0 ? static_cast<char>(Below(256))
                              : kAlphabet[Below(sizeof kAlphabet - 1)];
        return text;
    }

    std::string Mutate(std::string text) {
        static constexpr char kInserts[] = {'[', ']',  '{',    '}',    '"',    '\\', ',',
                                            ':', '\0', '\xFF', '\xC3', '\xED', 'u',  '0'};
        const int steps = 1 + static_cast<int>(Below(4));
        for (int s = 0; s < steps; ++s) {
            const size_t at = Below(text.size() + 1);
            switch (Below(5)) {
            case 0: // flip a byte
                if (at < text.size())
                    text[at] = static_cast<char>(text[at] ^ (1 << Below(8)));
                break;
            case 1: // truncate
                text.resize(at);
                break;
            case 2: // insert a troublesome byte
                text.insert(at, 1, kInserts[Below(sizeof kInserts)]);
                break;
            case 3: // delete a stretch
                text.erase(at, Below(8));
                break;
            default: // repeat a stretch
                text.insert(at, text.substr(Below(text.size()), Below(16)));
            }
        }
        return text;
    }

private:
    std::mt19937 rng_;
};

void CheckConsistent(const std::string& text, int minValues) {
    const GatewayReply reply = GatewayReply::Read(text, minValues);
    ASSERT_EQ(reply.Error().isEmpty(), reply.Ok());
    ASSERT_GE(reply.RowCount(), 0);
    size_t valueBytes = 0;
    for (int r = 0; r < reply.RowCount(); ++r) {
        ASSERT_GE(reply.ValueCount(r), minValues);
        for (int p = 0; p < reply.ValueCount(r); ++p) {
            const std::string_view raw = reply.RawValue(r, p);
            valueBytes += raw.size();
            // Every value is valid UTF-8, so it survives the trip through QString unchanged.
            ASSERT_EQ(reply.Value(r, p).toUtf8().toStdString(), raw);
        }
    }
    // Unescaping and trimming only ever shorten the text.
    ASSERT_LE(valueBytes, text.size());

    const Reference ref = ReadReference(text);
    if (!ref.comparable)
        return;
    bool expectOk = ref.arrayOfRows;
    for (const auto& row : ref.rows)
        expectOk = expectOk && static_cast<int>(row.size()) >= minValues;
    ASSERT_EQ(reply.Ok(), expectOk) << reply.Error().toStdString();
    if (!expectOk)
        return;
    ASSERT_EQ(reply.RowCount(), static_cast<int>(ref.rows.size()));
    for (int r = 0; r < reply.RowCount(); ++r) {
        ASSERT_EQ(reply.ValueCount(r), static_cast<int>(ref.rows[r].size()));
        for (int p = 0; p < reply.ValueCount(r); ++p)
            if (ref.rows[r][p])
                ASSERT_EQ(reply.RawValue(r, p), *ref.rows[r][p]);
    }
}

} // namespace

// Many random and damaged replies: the reader never crashes, and agrees with simdjson's own
// validating parser about which texts are replies.
TEST(ReplyReaderFuzz, RandomAndMutatedRepliesReadConsistently) {
    Mutator mutator(20240611);
    for (int i = 0; i < 20000; ++i) {
        const bool random = i % 5 == 0;
        const std::string text =
            random ? mutator.Random() : mutator.Mutate(kSeeds[mutator.Below(kSeeds.size())]);
        const int minValues = static_cast<int>(mutator.Below(4));
        SCOPED_TRACE(testing::Message() << "case " << i << ", minValues " << minValues << ": "
                                        << testing::PrintToString(text));
        CheckConsistent(text, minValues);
        if (HasFatalFailure())
            return;
    }
}
