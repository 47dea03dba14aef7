// The scanned code stream: codes cut from the scanner's notifications, pauses and tails.
#include "shell/ScannedCodeStream.h"

#include <gtest/gtest.h>

#include "support/QStringPrint.h"

#include <cstddef>
#include <vector>

namespace {

// Packet feeds Add, Lost only calls Lose and never passes its bytes on, Pause stands for the tail
// timer firing, and Disconnect calls Drop.
enum class Kind { Packet, Lost, Pause, Disconnect };

struct Step {
    Kind kind;
    QByteArray bytes;
};

using Steps = std::vector<Step>;

Step P(const QByteArray& bytes) {
    return {Kind::Packet, bytes};
}
// A literal's every byte, NULs included.
template <std::size_t N> Step P(const char (&bytes)[N]) {
    return P(QByteArray(bytes, N - 1));
}
// What the scanner sent in a notification that came with an error status.
Step Lost(const QByteArray& bytes) {
    return {Kind::Lost, bytes};
}
const Step kPause{Kind::Pause, {}};
const Step kDisconnect{Kind::Disconnect, {}};

// Times and operator+ build long step lists, such as eight 512-byte packets followed by CR LF.
Steps Times(int count, const Step& step) {
    return Steps(count, step);
}
Steps operator+(Steps steps, const Steps& more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// The codes a scanner's notifications give, read as the link reads them: a pause stands for
// TailWaitMs without a notification, and the tail timer only runs while a tail waits.
QStringList Codes(const Steps& steps, int packetSize) {
    ScannedCodeStream stream;
    // The full-packet length: in the cases, a packet of exactly this size, or of 20 bytes on a
    // larger link, may be continued by the next one.
    stream.SetPacketSize(packetSize);
    QStringList codes;
    for (const Step& step : steps) {
        switch (step.kind) {
        case Kind::Packet:
            codes += stream.Add(step.bytes);
            break;
        case Kind::Lost:
            stream.Lose();
            break;
        case Kind::Pause:
            // TailTimedOut is called only while a tail waits, matching a timer that is not running
            // otherwise; a pause with nothing waiting yields no code.
            if (stream.TailWaits())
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

// Twenty bytes fill a packet at the smallest size; k20Up is their cleaned, upper-case form.
const QByteArray k20 = "abcdefghij0123456789";
const QString k20Up = QString::fromLatin1(k20.toUpper());
// Digits only, so cleaning leaves it unchanged and QString(k182) is the expected code.
const QByteArray k182(182, '7');
// 4096 = 8 * 512 fills MaxCodeBytes with full packets.
const QByteArray k512(512, 'a');

} // namespace

TEST(ScannedCodeStream, CutsCodesFromTheNotifications) {
    // Exactly the longest accepted code; one more byte gets the whole code dropped.
    const QByteArray longCode(ScannedCodeStream::MaxCodeBytes, 'a');
    struct Case {
        const char* name;
        Steps steps;
        QStringList codes;
        // Cases needing a larger link set 182 or 512 here.
        int packetSize = ScannedCodeStream::SmallestPacketBytes;
    } cases[] = {
        // Cleaning
        {"lower case and CR LF", {P("ab12cd\r\n")}, {"AB12CD"}},
        {"a tab inside", {P("59\t41\r\n")}, {"5941"}},
        {"letters beyond a to z kept",
         {P("m\xC4\x83rci-\xC3\xA9\r\n")},
         {QString::fromUtf8("M\xC4\x83RCI-\xC3\xA9")}},
        {"a letter split over two packets",
         {P("0123456789abcdefghx\xC4"), P("\x82y")},
         {QString::fromUtf8("0123456789ABCDEFGHX\xC4\x82Y")}},
        {"bad bytes",
         {P("a\xFF"
            "b\r\n")},
         {QString::fromUtf8("A\xEF\xBF\xBD"
                            "B")}},

        // A final NUL
        {"a NUL-terminated code", {P("abc123\0")}, {"ABC123"}},
        {"NUL-terminated codes back to back", {P("abc\0"), P("def\0")}, {"ABC", "DEF"}},
        {"a NUL ends a code also from a scanner that ends codes with CR LF",
         {P("111\r\n"), P("222\0"), P("333\r\n")},
         {"111", "222", "333"}},
        {"only one final NUL is dropped", {P("ab\0\0")}, {QStringLiteral("AB") + QChar(u'\0')}},
        {"a 20-byte packet ending with NUL is a whole code",
         {P("0123456789abcdefghi\0"), P("next")},
         {"0123456789ABCDEFGHI", "NEXT"}},

        // Codes without CR or LF
        {"two short codes back to back", {P("123"), P("456")}, {"123", "456"}},
        {"two codes ending with a tab", {P("123\t"), P("456\t")}, {"123", "456"}},
        {"one byte per packet", {P("a"), P("b"), P("1")}, {"A", "B", "1"}},
        {"a 20-byte packet and its tail", {P(k20), P("uv"), P("w")}, {k20Up + "UV", "W"}},
        {"a 20-byte packet, a NUL-terminated tail", {P(k20), P("uv\0")}, {k20Up + "UV"}},
        {"a code over three packets", {P(k20), P(k20), P("x")}, {k20Up + k20Up + "X"}},
        {"a packet of the link's size and its tail",
         {P(k182), P("end")},
         {QString(k182 + "END")},
         182},
        {"a 20-byte packet on a larger link", {P(k20), P("uv")}, {k20Up + "UV"}, 182},
        {"a 21-byte packet on a larger link is whole",
         {P(k20 + "x"), P("uv")},
         {k20Up + "X", "UV"},
         182},
        {"a full packet, then the pause", {P(k20), kPause, P("next")}, {k20Up, "NEXT"}},
        {"a full link packet, then the pause", {P(k182), kPause}, {QString(k182)}, 182},
        {"a pause without a tail gives nothing", {kPause, P("12\r\n"), kPause}, {"12"}},
        // Tabs alone clean to nothing, as blank lines do.
        {"a tab alone", {P("\t"), P("34")}, {"34"}},

        // Codes ended by CR or LF
        {"two codes in a packet", {P("abc\r\ndef\r\n")}, {"ABC", "DEF"}},
        {"two codes ended by LF alone", {P("abc\ndef\n")}, {"ABC", "DEF"}},
        {"blank lines between", {P("abc\r\n\r\n\ndef\n")}, {"ABC", "DEF"}},
        {"tabs alone", {P("\t\t\r\n"), P("12\r\n")}, {"12"}},
        {"CR LF alone", {P("\r\n"), P("\n"), P("\r")}, {}},
        {"CR and LF in two packets", {P("abc\r"), P("\n"), P("def\r"), P("\n")}, {"ABC", "DEF"}},
        {"CR in one packet, LF and a code in the next",
         {P("abc\r"), P("\ndef\r\n")},
         {"ABC", "DEF"}},
        {"CR LF alone ends a full packet", {P(k20), P("\r\n")}, {k20Up}},
        {"a CR LF scanner's code in two short packets",
         {P("111\r\n"), P("22"), P("3\r\n")},
         {"111", "223"}},
        {"a CR LF scanner's tail waits beyond the pause",
         {P("111\r\n"), P("222"), kPause, P("3\r\n")},
         {"111", "2223"}},
        {"the tail of a packet that ended a code", {P("111\r\n22"), P("3\r\n")}, {"111", "223"}},
        {"a CR LF scanner, one byte per packet",
         {P("x\r\n"), P("a"), P("b"), P("1"), P("\r"), P("\n")},
         {"X", "AB1"}},

        // Empty notifications
        {"an empty notification", {P("")}, {""}},
        {"a lone NUL", {P("\0")}, {""}},
        {"an empty notification between codes",
         {P("12\r\n"), P(""), P("34\r\n")},
         {"12", "", "34"}},
        {"an empty notification ends a full packet", {P(k20), P(""), P("x")}, {k20Up, "X"}},
        {"a lone NUL ends a full packet", {P(k20), P("\0"), P("x")}, {k20Up, "X"}},

        // Lost notifications
        {"lost with no code in progress", {Lost("123"), P("456")}, {"456"}},
        {"lost between short codes", {P("111"), Lost("222"), P("333")}, {"111", "333"}},
        {"lost after a CR", {P("abc\r"), Lost("\n"), P("def\r\n")}, {"ABC", "DEF"}},
        {"lost mid-code, the code skipped to its last packet",
         {P(k20), Lost(k20), P(k20), P("tail"), P("next")},
         {"NEXT"}},
        {"lost mid-code, the pause ends the skipping",
         {P(k20), Lost(k20), kPause, P("next")},
         {"NEXT"}},
        {"lost mid-code, a CR LF scanner",
         {P("0\r\n"), P("12"), Lost("34"), P("56"), kPause, P("78\r\n"), P("9\r\n")},
         {"0", "9"}},
        {"an empty notification ends a lost code", {P(k20), Lost("x"), P(""), P("y")}, {"Y"}},

        // Disconnects
        {"a disconnect drops the partial code", {P(k20), kDisconnect, P("34")}, {"34"}},
        {"a disconnect drops a lost code", {P(k20), Lost(k20), kDisconnect, P("34")}, {"34"}},
        {"the next scanner may not end its codes",
         {P("a\r\n"), kDisconnect, P("12"), P("34")},
         {"A", "12", "34"}},

        // The longest code
        {"a short packet of the longest length",
         {P(longCode), P("b")},
         {QString(longCode.toUpper()), "B"}},
        {"a code of the longest length",
         Times(8, P(k512)) + Steps{P("\r\n")},
         {QString(longCode.toUpper())},
         512},
        {"a longer one is dropped whole", Times(8, P(k512)) + Steps{P("b"), P("ok")}, {"OK"}, 512},
        {"a longer one from a CR LF scanner is dropped whole",
         {P("0\r\n"), P(longCode), P("b"), P("cd\r\n"), P("ok\r\n")},
         {"0", "OK"}},
    };
    // Codes starts a fresh stream for each case, so no state leaks between cases; the name is
    // printed on failure.
    for (const Case& c : cases)
        EXPECT_EQ(Codes(c.steps, c.packetSize), c.codes) << c.name;
}

// The link runs its tail timer only while a tail waits: one not started would leave a full
// packet's code unread.
TEST(ScannedCodeStream, OnlyATailThatMayContinueWaitsForThePause) {
    ScannedCodeStream stream;
    // "12" is shorter than a packet and ends at once, so nothing waits.
    EXPECT_FALSE(stream.TailWaits());
    stream.Add("12");
    EXPECT_FALSE(stream.TailWaits());
    stream.Add(k20);
    // A full 20-byte packet may continue, so its tail waits.
    EXPECT_TRUE(stream.TailWaits());
    stream.Add("3");
    // "3" completes the code, and the wait ends.
    EXPECT_FALSE(stream.TailWaits());
    stream.Lose();
    EXPECT_FALSE(stream.TailWaits());
    stream.Add(k20);
    stream.Lose();
    // A lost piece in the middle of a code also waits: the pause ends the skipping.
    EXPECT_TRUE(stream.TailWaits());
    // A skipped code times out with no code, and then nothing waits.
    EXPECT_EQ(stream.TailTimedOut(), std::nullopt);
    EXPECT_FALSE(stream.TailWaits());
    // This scanner ends its codes: a tail now waits for its end, however long.
    stream.Add("3\r\n");
    stream.Add(k20);
    // Once a packet ended with CR LF, a full packet waits for its line end instead of the pause.
    EXPECT_FALSE(stream.TailWaits());
    EXPECT_EQ(stream.TailTimedOut(), std::nullopt);
}
