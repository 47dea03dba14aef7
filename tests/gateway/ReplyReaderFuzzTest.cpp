// The reply reader on random and damaged replies, checked against simdjson's own parser.
#include "fuzz/ReplyCheck.h"

#include <gtest/gtest.h>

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

class Mutator {
public:
    // The same seed always gives the same sequence of cases, so a failing case number can be
    // replayed.
    explicit Mutator(unsigned seed) : rng_(seed) {}

    // A uniform index in [0, n-1]. It gives 0 when n is 0, so an empty text still yields a valid
    // position.
    size_t Below(size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_);
    }

    std::string Random() {
        static constexpr char kAlphabet[] =
            "[]{},:\"\\ 0123456789.-+eEtrufalsn\x01\x7F\xC3\xA2\xFF";
        // Up to 63 bytes. About one in four is any byte, and the rest come from an alphabet of
        // JSON punctuation, digits, the letters of true, false and null, and a few control and
        // high bytes. sizeof minus 1 leaves out the literal's terminating NUL.
        std::string text(Below(64), '\0');
        for (char& c : text)
            c = Below(4) == 0 ? static_cast<char>(Below(256))
                              : kAlphabet[Below(sizeof kAlphabet - 1)];
        return text;
    }

    std::string Mutate(std::string text) {
        static constexpr char kInserts[] = {'[', ']',  '{',    '}',    '"',    '\\', ',',
                                            ':', '\0', '\xFF', '\xC3', '\xED', 'u',  '0'};
        // One to four edits per case, each at a position from 0 to the text's length.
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
                // kInserts is a plain initializer list with no terminator, so all 14 entries can
                // be chosen.
                text.insert(at, 1, kInserts[Below(sizeof kInserts)]);
                break;
            case 3: // delete a stretch
                // std::string::erase stops at the end, so a count that runs past it removes only
                // what is there.
                text.erase(at, Below(8));
                break;
            default: // repeat a stretch
                // Copies up to 16 bytes from a random start and inserts them, repeating brackets,
                // quotes or escapes. On an empty text both positions are 0 and nothing is added.
                text.insert(at, text.substr(Below(text.size()), Below(16)));
            }
        }
        return text;
    }

private:
    std::mt19937 rng_;
};

} // namespace

// Many random and damaged replies: the reader never crashes, and agrees with simdjson's own
// validating parser about which texts are replies.
TEST(ReplyReaderFuzz, RandomAndMutatedRepliesReadConsistently) {
    Mutator mutator(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Every fifth case is random text, and the rest are mutated seeds.
        const bool random = i % 5 == 0;
        const std::string text =
            random ? mutator.Random() : mutator.Mutate(kSeeds[mutator.Below(kSeeds.size())]);
        const int minValues = static_cast<int>(mutator.Below(4));
        SCOPED_TRACE(testing::Message() << "case " << i << ", minValues " << minValues << ": "
                                        << testing::PrintToString(text));
        // An empty result means the reader and the reference parser agreed on this text.
        ASSERT_EQ(ReplyInconsistency(text, minValues), "");
    }
}
