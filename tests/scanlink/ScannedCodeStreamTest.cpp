#include "shell/ScannedCodeStream.h"

#include <gtest/gtest.h>

#include "support/QStringPrint.h"

namespace {

enum class Kind { Packet, Error, Pause, Disconnect };

struct Step {
    Kind kind;
    QByteArray bytes;
};

Step P(const QByteArray& bytes) {
    return {Kind::Packet, bytes};
}
const Step kError{Kind::Error, {}};
const Step kPause{Kind::Pause, {}};
const Step kDisconnect{Kind::Disconnect, {}};

// The codes a scanner's notifications give, a pause standing for TailWaitMs without a packet.
QStringList Codes(const std::vector<Step>& steps) {
    ScannedCodeStream stream;
    QStringList codes;
    for (const Step& step : steps) {
        switch (step.kind) {
        case Kind::Packet:
            codes += stream.Add(step.bytes);
            break;
        case Kind::Error:
            stream.Lose();
            break;
        case Kind::Pause:
            if (const std::optional<QString> code = stream.TailTimedOut())
                codes += *code;
            break;
        case Kind::Disconnect:
            stream.Drop();
            break;
        }
    }
    return codes;
}

} // namespace

TEST(ScannedCodeStream, CutsCodesFromTheNotifications) {
    const QByteArray longCode(ScannedCodeStream::MaxCodeBytes, 'a');
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList codes;
    } cases[] = {
        {"lower case and CR LF", {P("ab12cd\r\n")}, {"AB12CD"}},
        {"a tab inside", {P("59\t41\r\n")}, {"5941"}},
        {"letters beyond a to z kept",
         {P("m\xC4\x83rci-\xC3\xA9\r\n")},
         {QString::fromUtf8("M\xC4\x83RCI-\xC3\xA9")}},
        {"one byte per packet", {P("a"), P("b"), P("1"), P("\r"), P("\n")}, {"AB1"}},
        {"CR and LF in two packets", {P("abc\r"), P("\ndef\r\n")}, {"ABC", "DEF"}},
        {"CR LF alone", {P("\r\n"), P("\n"), P("\r")}, {}},
        // Tabs alone clean to nothing, as blank lines do.
        {"tabs alone", {P("\t\t\r\n"), P("12\r\n")}, {"12"}},
        {"a tail of tabs alone", {P("\t"), kPause, P("34"), kPause}, {"34"}},
        {"two codes in a packet", {P("abc\r\ndef\r\n")}, {"ABC", "DEF"}},
        {"two codes ended by LF alone", {P("abc\ndef\n")}, {"ABC", "DEF"}},
        {"a letter split over two packets",
         {P("x\xC4"), P("\x82y\r\n")},
         {QString::fromUtf8("X\xC4\x82Y")}},
        {"bad bytes",
         {P("a\xFF"
            "b\r\n")},
         {QString::fromUtf8("A\xEF\xBF\xBD"
                            "B")}},
        {"no terminator: the pause ends the code", {P("123"), P("456"), kPause}, {"123456"}},
        {"a pause without a tail gives nothing", {kPause, P("12\r\n"), kPause}, {"12"}},
        {"after an ended code a tail waits for its end",
         {P("111\r\n"), P("222"), kPause, P("3\r\n")},
         {"111", "2223"}},
        {"an error mid-code loses the whole code",
         {P("12"), kError, P("34\r\n"), P("56\r\n")},
         {"56"}},
        {"an error mid-code without terminators",
         {P("12"), kError, P("34"), kPause, P("56"), kPause},
         {"56"}},
        {"a disconnect drops the partial code", {P("12"), kDisconnect, P("34\r\n")}, {"34"}},
        {"a code of the longest length", {P(longCode), P("\r\n")}, {QString(longCode.toUpper())}},
        {"a longer one is dropped whole", {P(longCode), P("b"), P("cd\r\n"), P("ok\r\n")}, {"OK"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(c.steps), c.codes) << c.name;
}

TEST(ScannedCodeStream, OnlyAnUnendedTailWaitsForThePause) {
    ScannedCodeStream stream;
    EXPECT_FALSE(stream.TailWaits());
    stream.Add("12");
    EXPECT_TRUE(stream.TailWaits());
    stream.Add("3\r\n");
    EXPECT_FALSE(stream.TailWaits());
    // This scanner ends its codes: a tail now waits for its end, however long.
    stream.Add("45");
    EXPECT_FALSE(stream.TailWaits());
    EXPECT_EQ(stream.TailTimedOut(), std::nullopt);
}
