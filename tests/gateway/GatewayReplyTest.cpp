// Gateway replies: rows read whole or streamed, bad rows, and the exchange's success flag.
#include "common/GatewayReply.h"
#include "common/GatewayExchange.h"

#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>; // UTF-8 value texts

// Copies every row into plain byte strings through RawValue and checks that Value gives the same
// text at each position. On a failed reply this yields only the rows read before the bad one,
// which is what the failing cases list.
Rows AllRows(const GatewayReply& reply) {
    Rows rows;
    for (int r = 0; r < reply.RowCount(); ++r) {
        // The row is added before its values are read, so a row with no values, as in "[[]]",
        // still shows up as one empty vector.
        auto& row = rows.emplace_back();
        for (int p = 0; p < reply.ValueCount(r); ++p) {
            row.emplace_back(reply.RawValue(r, p));
            // Value() is the same text as UTF-16 (QString::fromUtf8 would drop a leading
            // byte-order mark, so compare the other way).
            EXPECT_EQ(reply.Value(r, p).toUtf8().toStdString(), row.back());
        }
    }
    return rows;
}

// Outcome of one streaming read: the status ReadRows returns (its ok, error and rows are checked
// below) and the values the callback was handed.
struct Streamed {
    ReplyStatus status;
    Rows rows;
};

// The rows as the streaming reader hands them on.
Streamed StreamedRows(std::string text, int minValues) {
    Streamed streamed;
    // The copy lets the check after ReadRows confirm that the streaming reader leaves the text it
    // is given unchanged, unlike ReadTaking, which pads a body in place.
    const std::string before = text;
    // The callback runs once per accepted row. Each value is copied out during the call, so the
    // test keeps nothing that points into the StreamedRow.
    streamed.status = GatewayReply::ReadRows(text, minValues, [&](const StreamedRow& row) {
        auto& values = streamed.rows.emplace_back();
        for (int p = 0; p < row.ValueCount(); ++p) {
            values.emplace_back(row.RawValue(p));
            EXPECT_EQ(row.Value(p).toUtf8().toStdString(), values.back());
        }
        // Asking for the position one past the last value must read empty, the same out-of-range
        // rule the whole-reply reader keeps.
        EXPECT_TRUE(row.RawValue(row.ValueCount()).empty());
    });
    EXPECT_EQ(text, before) << "the text is left as it was received";
    return streamed;
}

} // namespace

// Each case gives a text, the fewest values a row may have, whether it reads and which rows come
// out. On failure, the rows before the bad one are kept. For "short row" with minValues 3, the
// first row has 3 values and is kept, the second has only 2 and fails the read, and the third is
// never reached. A string left open ("truncated inside a string") keeps no rows even though a
// complete row comes before it, while "unclosed" keeps its one complete row.
TEST(GatewayReply, ReadsRowsOrFailsKeepingTheRowsBeforeTheBadOne) {
    struct Case {
        const char* name;
        std::string text;
        int minValues;
        bool ok;
        Rows rows;
    } cases[] = {
        {"no rows", "[]", 2, true, {}},
        {"blank around", " \r\n[ ]\t", 0, true, {}},
        {"empty row", "[[]]", 0, true, {{}}},
        {"rows",
         R"([["1","Optica Dacia"],["2","Vest"]])",
         2,
         true,
         {{"1", "Optica Dacia"}, {"2", "Vest"}}},
        {"extra values", R"([["1","a","b"]])", 1, true, {{"1", "a", "b"}}},
        {"numbers as written",
         "[[3.500, \"3.500\", -0.50e+10, 0, 12 , 1E2]]",
         6,
         true,
         {{"3.500", "3.500", "-0.50e+10", "0", "12", "1E2"}}},
        {"big numbers as written",
         "[[123456789012345678901234567890, 1e400]]",
         2,
         true,
         {{"123456789012345678901234567890", "1e400"}}},
        {"words", "[[null,true,false,\"null\"]]", 4, true, {{"null", "true", "false", "null"}}},
        {"escapes",
         R"([["a\"b","c\\d","\u0103","\ud83d\ude00","x\/y\n\t"]])",
         5,
         true,
         {{"a\"b", "c\\d", "ă", "😀", "x/y\n\t"}}},
        {"raw UTF-8", "[[\"Lentilă ș\"]]", 1, true, {{"Lentilă ș"}}},
        {"NUL inside a string", R"([["a\u0000b"]])", 1, true, {{std::string("a\0b", 3)}}},
        {"byte-order mark", "\xEF\xBB\xBF[[\"1\"]]", 1, true, {{"1"}}},
        {"byte-order mark then blank", "\xEF\xBB\xBF\n[]", 0, true, {}},
        {"byte-order marks starting values",
         "[[\"\xEF\xBB\xBF\", \"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\\\"b\"]]",
         2,
         true,
         {{"\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF"
                           "a\"b"}}},

        {"empty text", "", 0, false, {}},
        {"byte-order mark alone", "\xEF\xBB\xBF", 0, false, {}},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[]", 0, false, {}},
        {"byte-order mark inside", "[\xEF\xBB\xBF[\"1\"]]", 1, false, {}},
        {"object", R"({"rows":[["1"]]})", 0, false, {}},
        {"bare string", R"("[[1]]")", 0, false, {}},
        {"bare number", "42", 0, false, {}},
        {"HTML error page", "<html><body><h1>404 Not Found</h1></body></html>", 0, false, {}},
        {"truncated inside a string", R"([["1","A"],["2","Opt)", 2, false, {}},
        {"truncated after a comma", R"([["1","A"],["2",)", 2, false, {}},
        {"unclosed", R"([["1","A"])", 2, false, {{"1", "A"}}},
        {"short row", R"([["1","A","x"],["2","B"],["3","C","y"]])", 3, false, {{"1", "A", "x"}}},
        {"row not an array", R"([["1"],"2"])", 1, false, {{"1"}}},
        {"nested array value", R"([["1"],["2",["3"]]])", 1, false, {{"1"}}},
        {"object value", R"([["1",{"a":2}]])", 1, false, {}},
        {"missing comma", R"([["1"],["2" "3"]])", 1, false, {{"1"}}},
        {"key inside a row", R"([["1"],["a":"b"]])", 1, false, {{"1"}}},
        {"key and comma inside a row", R"([["a":, ["b"]]])", 1, false, {}},
        {"trailing comma", R"([["1",],["2"]])", 1, false, {}},
        {"text after the reply", R"([["1"]] [["2"]])", 1, false, {{"1"}}},
        {"extra bracket", R"([["1"]]])", 1, false, {{"1"}}},
        {"bad number", "[[\"1\"],[12abc]]", 1, false, {{"1"}}},
        {"leading zero", "[[01]]", 1, false, {}},
        {"bare dot", "[[.5]]", 1, false, {}},
        {"bad word", "[[nul]]", 1, false, {}},
        {"capital word", "[[True]]", 1, false, {}},
        {"unpaired surrogate", R"([["\ud800"]])", 1, false, {}},
        {"bad escape", R"([["\x41"]])", 1, false, {}},
        {"control character", "[[\"a\x01\"]]", 1, false, {}},
        {"invalid UTF-8", "[[\"\xC3\x28\"]]", 1, false, {}},
        {"stray high byte", "[[\"ok\"],[\"\xFF\"]]", 1, false, {}},
        {"overlong UTF-8", "[[\"\xC0\xAF\"]]", 1, false, {}},
        {"short first row", R"([["1"],["2","B"]])", 2, false, {}},
        {"short last row", R"([["1","A"],["2","B"],["3"]])", 2, false, {{"1", "A"}, {"2", "B"}}},
        {"escapes before and in a bad row",
         R"([["a\"b","\u0103"],["c\"d",["e"]]])",
         2,
         false,
         {{"a\"b", "ă"}}},
        {"byte-order mark starting a value of a bad row",
         "[[\"\xEF\xBB\xBF"
         "a\"],[\"\xEF\xBB\xBF"
         "b\",nul]]",
         1,
         false,
         {{"\xEF\xBB\xBF"
           "a"}}},
    };
    // Every case is read three ways (whole from the text, taking over a copy, and streamed), and
    // all three must agree on success, error text and rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GatewayReply reply = GatewayReply::Read(c.text, c.minValues);
        EXPECT_EQ(reply.Ok(), c.ok) << reply.Error().toStdString();
        // Error is empty exactly when the read succeeds: a failure always carries a reason and a
        // success never does.
        EXPECT_EQ(reply.Error().isEmpty(), c.ok);
        EXPECT_EQ(AllRows(reply), c.rows);
        // A received body is taken over and padded in place; it reads the same.
        const GatewayReply taken = GatewayReply::ReadTaking(std::string(c.text), c.minValues);
        EXPECT_EQ(taken.Ok(), c.ok);
        EXPECT_EQ(taken.Error(), reply.Error());
        EXPECT_EQ(AllRows(taken), c.rows);
        // Streamed, the same rows are handed on, and nothing of the bad row.
        const Streamed streamed = StreamedRows(c.text, c.minValues);
        EXPECT_EQ(streamed.status.ok, c.ok);
        EXPECT_EQ(streamed.status.error, reply.Error());
        EXPECT_EQ(streamed.rows, c.rows);
        // The status counts the rows handed on. On failure that is the number of good rows before
        // the bad one, e.g. 2 for "short last row".
        EXPECT_EQ(streamed.status.rows, static_cast<int>(c.rows.size()));
    }
}

TEST(GatewayReply, ReadsALongRowAndManyRows) {
    // Builds a first row of 1000 strings "v0" to "v999" and then 1000 one-number rows "[0.25]" to
    // "[999.25]", 1001 rows in all.
    std::string text = "[[";
    for (int i = 0; i < 1000; ++i)
        text += (i ? ",\"v" : "\"v") + std::to_string(i) + '"';
    text += "]";
    for (int i = 0; i < 1000; ++i)
        text += ",[" + std::to_string(i) + ".25]";
    text += "]";

    const GatewayReply reply = GatewayReply::Read(text, 1);
    ASSERT_TRUE(reply.Ok()) << reply.Error().toStdString();
    ASSERT_EQ(reply.RowCount(), 1001);
    ASSERT_EQ(reply.ValueCount(0), 1000);
    EXPECT_EQ(reply.Value(0, 999), "v999");
    // Row 1000 is the last numeric row, built from i = 999, and its number comes back as the text
    // it was written as.
    EXPECT_EQ(reply.Value(1000, 0), "999.25");
}

// A reply of several megabytes is streamed a piece of rows at a time; the pieces are cut between
// rows, never inside a string that looks like a row's end, and it reads as the whole reply does,
// up to and including a bad row far into it.
TEST(GatewayReply, ALargeReplyStreamsAsTheWholeReplyReads) {
    // Each row holds a number, a string and one of six strings that contain "]", "],[" or escapes
    // inside the quotes. A reader that cut pieces on raw bytes would split inside a string. Every
    // fifth row ends with " ] , " to put blanks around the separators. For i = 5 the row is
    // [5,"Lentila 5",""] followed by " ] , ".
    auto rowText = [](int i) {
        static const char* const kTricky[] = {R"("a],[b")",    R"("q\"],[\"")", R"("\\")",
                                              R"("\u0103],")", R"("]")",        R"("")"};
        return "[" + std::to_string(i) + ",\"Lentila " + std::to_string(i % 977) + "\"," +
               kTricky[i % 6] + (i % 5 == 0 ? " ] , " : "],");
    };
    // Starts with a byte-order mark and an open bracket. Rows are appended until the text reaches
    // 6 MiB (6 << 20 bytes), and rows counts them.
    std::string good = "\xEF\xBB\xBF[";
    int rows = 0;
    while (good.size() < (size_t(6) << 20))
        good += rowText(rows++);
    good.back() = ' ';
    const std::string whole = good + "]";
    const size_t middle = good.size() / 2;
    // One past the first ",[" at or after the middle: the splice point where the bad-row cases
    // insert their row.
    const size_t rowStart = good.find(",[", middle) + 1;
    struct Case {
        const char* name;
        std::string text;
    } const cases[] = {
        {"whole", whole},
        {"short row far in", good.substr(0, rowStart) + "[1]," + good.substr(rowStart) + "]"},
        {"nested value far in",
         good.substr(0, rowStart) + "[1,[2],3]," + good.substr(rowStart) + "]"},
        {"bad number near the end", good + ",[1,2,01]]"},
        {"text after the reply", whole + " x"},
        {"not closed", good},
        {"a line break", whole + "\n"},
        {"a string left open", good + R"(["1",2,"3]])"},
    };
    // No fixed expectation here. The whole read is the reference, and the streamed read must match
    // it in success, error text, rows and row count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GatewayReply reply = GatewayReply::Read(c.text, 3);
        const Streamed streamed = StreamedRows(c.text, 3);
        EXPECT_EQ(streamed.status.ok, reply.Ok());
        EXPECT_EQ(streamed.status.error, reply.Error());
        EXPECT_EQ(streamed.rows, AllRows(reply));
        EXPECT_EQ(streamed.status.rows, reply.RowCount());
    }
    // Every appended row is read from the whole reply.
    EXPECT_EQ(GatewayReply::Read(whole, 3).RowCount(), rows);
}

TEST(GatewayReply, OutOfRangePositionsReadEmpty) {
    const GatewayReply reply = GatewayReply::Read(R"([["a","b"]])", 2);
    ASSERT_TRUE(reply.Ok());
    // Positions just past the last value and negative ones in row 0, and rows 1 and -1, which do
    // not exist.
    for (auto [row, position] : {std::pair{0, 2}, {0, -1}, {1, 0}, {-1, 0}}) {
        EXPECT_TRUE(reply.RawValue(row, position).empty()) << row << "," << position;
        EXPECT_TRUE(reply.Value(row, position).isEmpty());
        // Row 0 is mapped to 1, so ValueCount is asked only of rows that do not exist (1 and -1),
        // which must count 0.
        EXPECT_EQ(reply.ValueCount(row == 0 ? 1 : row), 0);
    }
    // A default-constructed reply is not ok, has no rows, and reads empty.
    const GatewayReply none;
    EXPECT_FALSE(none.Ok());
    EXPECT_EQ(none.RowCount(), 0);
    EXPECT_TRUE(none.Value(0, 0).isEmpty());
}

TEST(GatewayExchange, ABadReplyClearsTheSuccessFlag) {
    const auto ignore = [](const StreamedRow&) {};
    struct Read {
        const char* how;
        std::function<bool(GatewayExchange&, const char*)> read;
    } reads[] = {
        {"kept", [](GatewayExchange& e, const char* text) { return e.Read(text, 2).Ok(); }},
        {"streamed",
         [&](GatewayExchange& e, const char* text) { return e.ReadRows(text, 2, ignore).ok; }},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.how);
        // Only Read and ReadRows are used, and both take the text directly, so the address is only
        // needed to build the exchange.
        GatewayExchange exchange("127.0.0.1:1");
        EXPECT_TRUE(r.read(exchange, "[[\"1\",\"A\"]]"));
        EXPECT_TRUE(exchange.Success());
        // [["1"]] has one value against a minimum of 2, so this read fails.
        EXPECT_FALSE(r.read(exchange, "[[\"1\"]]"));
        EXPECT_FALSE(exchange.Success());
        // The exchange keeps the reader's own error text as LastError.
        EXPECT_EQ(exchange.LastError(), GatewayReply::Read("[[\"1\"]]", 2).Error());
        // Once cleared it stays cleared.
        EXPECT_TRUE(r.read(exchange, "[]"));
        EXPECT_FALSE(exchange.Success());
    }
}

TEST(GatewayExchange, StreamsAReplyInTheReceivedText) {
    std::string text = R"([["1","ZU7-0"],["2","ZU7-1\"x"],["3","ZU7-2"]])";
    // As the HTTP client leaves a body: room for the parser's padding after it.
    text.reserve(text.size() + HttpClient::kBodySlack);
    // The buffer's address is taken before the text is moved in, so the callback can tell whether
    // a value points into it.
    const auto received = reinterpret_cast<std::uintptr_t>(text.data());
    const size_t size = text.size();
    GatewayExchange exchange("127.0.0.1:1");
    std::vector<std::string> orderNos;
    const ReplyStatus status = exchange.ReadRows(std::move(text), 2, [&](const StreamedRow& row) {
        const std::string_view orderNo = row.RawValue(1);
        orderNos.emplace_back(orderNo);
        // A string without escapes is read where it was received.
        const auto at = reinterpret_cast<std::uintptr_t>(orderNo.data());
        // Only values with no quote are checked. "ZU7-1\"x" holds an escape, so its decoded text
        // may lie outside the received buffer.
        if (orderNo.find('"') == std::string_view::npos) {
            EXPECT_GE(at, received);
            EXPECT_LT(at, received + size);
        }
    });
    EXPECT_TRUE(status.ok);
    EXPECT_EQ(status.rows, 3);
    EXPECT_EQ(orderNos, (std::vector<std::string>{"ZU7-0", "ZU7-1\"x", "ZU7-2"}));
}

TEST(KeepReplyParser, RepliesReadUnderItReadAlike) {
    // Large enough that without the guard the parser would give its buffers back in between.
    std::string large = "[";
    for (int i = 0; i < 200000; ++i)
        large += (i ? ",[\"" : "[\"") + std::to_string(i) + "\"]";
    large += "]";
    const GatewayReply before = GatewayReply::Read(large, 1);
    {
        // Two guards alive at once: keeping the parser must work when the guards are nested.
        const KeepReplyParser keep;
        const KeepReplyParser nested;
        // Switches from the large reply to a small one with an escape and back, so a kept parser
        // is reused across sizes. Each read must match ReadTaking and the streamed rows.
        for (const std::string& text : {large, std::string(R"([["a\"b"]])"), large}) {
            const GatewayReply reply = GatewayReply::Read(text, 1);
            ASSERT_TRUE(reply.Ok());
            EXPECT_EQ(AllRows(reply), AllRows(GatewayReply::ReadTaking(std::string(text), 1)));
            EXPECT_EQ(StreamedRows(text, 1).rows, AllRows(reply));
        }
    }
    // Once both guards are gone, reading again gives the same rows as the read made before any
    // guard.
    EXPECT_EQ(AllRows(GatewayReply::Read(large, 1)), AllRows(before));
}
