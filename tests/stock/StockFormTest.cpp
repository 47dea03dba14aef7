// The stock form: the dated stock download, its panel, failures, the filter, a new download.
#include "support/AppFixture.h"

#include "common/GatewayExchange.h"
#include "common/LocalClock.h"
#include "common/StringTable.h"
#include "history/Unit5.h"
#include "orders/Unit3.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormHost.h"
#include "platform/ui/StringGrid.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/QStringPrint.h"

namespace {

using Rows = std::vector<std::vector<QString>>;

// A stock reply with one row per (name, quantity), each given as the JSON text to send.
std::string StockReply(const std::vector<std::pair<std::string, std::string>>& rows) {
    // StockReply builds a JSON array of six-value rows: an id counted up from 1, three fixed
    // strings around the name, and the quantity last. Name and quantity are pasted in as raw JSON,
    // so a case can send a quoted string, a bare number or null. For example, {{"\"A\"", "1"}}
    // gives one row whose third value is the string A and whose sixth is the number 1.
    std::string text = "[";
    int id = 1;
    for (const auto& [name, quantity] : rows) {
        // The comma goes before every row but the first. A size above 1 means something already
        // follows the opening bracket.
        if (text.size() > 1)
            text += ",";
        text += "[\"" + std::to_string(id++) + "\",\"LM\"," + name + ",\"BUC\",\"Depozit\"," +
                quantity + "]";
    }
    return text + "]";
}

// The status defaults to 200, so most cases pass only the body.
CannedReply Canned(std::string body, int status = 200) {
    return CannedReply{.status = status, .body = std::move(body)};
}

// Rows are copied into plain vectors so that EXPECT_EQ can compare whole tables and print them on
// failure.
Rows RowsOf(const StringTable& table) {
    Rows rows;
    for (int row = 0; row < table.RowCount(); ++row)
        rows.push_back(table.Row(row));
    return rows;
}
// This is what the grid shows now, after any filter.
Rows GridRows() {
    return RowsOf(Form5->StringGrid1->Table());
}
// StockMirror keeps every downloaded row, and the filter narrows the grid from it. The filter
// tests below check that it never shrinks.
Rows MirrorRows() {
    return RowsOf(Form5->StockMirror);
}

// The four main-menu buttons, in order. kOnlySettings is the state a failed stock download leaves,
// in which only the third button stays enabled.
std::vector<bool> MenuEnabled() {
    return {Form1->Button1->isEnabled(), Form1->Button2->isEnabled(), Form1->Button3->isEnabled(),
            Form1->Button4->isEnabled()};
}
const std::vector<bool> kAllEnabled{true, true, true, true};
const std::vector<bool> kOnlySettings{false, false, true, false};

// The time is fixed at 09:30 so that only the date changes between taps. The title shows the date
// as day.month.year.
QDateTime On(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(9, 30));
}

// The rows mix a number, a quoted quantity, a name in small letters and a fractional quantity, so
// the filter cases can tell them apart.
const std::string kFourRows = StockReply({{"\"Lentila Blue 1.5\"", "12.000"},
                                          {"\"Rama Titan\"", "\"7\""},
                                          {"\"lentila clear\"", "0.500"},
                                          {"\"Snur 17\"", "3.000"}});
// This is what reaches the grid from kFourRows. The quoted "7" loses its quotes, and numbers keep
// their written decimals.
const Rows kFourRowsShown{{"Lentila Blue 1.5", "12.000"},
                          {"Rama Titan", "7"},
                          {"lentila clear", "0.500"},
                          {"Snur 17", "3.000"}};

class StockFormTest : public AppFixture {
protected:
    // The clock is pinned before start-up, so the first title date is known. Later menu checks
    // compare against a start-up that left all four buttons enabled.
    void SetUp() override {
        SetClock(On(2024, 3, 5));
        StartApplication();
        ASSERT_TRUE(WaitForStartup());
        ASSERT_EQ(MenuEnabled(), kAllEnabled);
    }
    // Passing an empty function removes the clock override, so the next test starts from its own
    // SetClock.
    void TearDown() override {
        TearDownApplication();
        SetApplicationClock({});
    }

    static void SetClock(QDateTime now) {
        SetApplicationClock([now] { return now; });
    }

    // A completed tap on "STOC", as a finger makes it, and the wait for its result.
    static bool TapStock() {
        // A full click is a press followed by a release. Only the release starts the download; the
        // press shows the panel.
        QTest::mouseClick(Form1->Button4, Qt::LeftButton);
        return WaitForStock();
    }
    static bool WaitForStock() {
        // Polls for up to 10 s until no stock download runs. It returns false on timeout.
        return QTest::qWaitFor([] { return !Form1->StockDownloadRunning(); }, 10000);
    }

    // After a download ends, whether it succeeded or failed, the panel is hidden, the bar is left
    // at 100 and the timer is stopped.
    static void ExpectPanelEnded() {
        EXPECT_FALSE(Form1->Panel2->isVisible());
        EXPECT_EQ(Form1->ProgressBar1->value(), 100);
        EXPECT_FALSE(Form1->Timer1->isActive());
    }

    // Types into the filter field as the agent does, one key at a time.
    static void Type(const QString& text) { QTest::keyClicks(Form5->Edit1, text); }
    // Select-all and one Backspace make an edit the way a user makes it, so the filter reacts as
    // it does to typing.
    static void EmptyFilter() {
        Form5->Edit1->selectAll();
        QTest::keyClick(Form5->Edit1, Qt::Key_Backspace);
    }
};

} // namespace

// Before any download the grid holds one blank row while the mirror holds none.
TEST_F(StockFormTest, FormStartsEmpty) {
    EXPECT_EQ(Form5->Label2->text(), "Stoc la data:");
    EXPECT_EQ(Form5->Label2->font().pointSize(), 20);
    EXPECT_EQ(Form5->Label1->text(), "Filtreaza");
    EXPECT_EQ(Form5->Label1->buddy(), Form5->Edit1);
    EXPECT_EQ(Form5->Edit1->accessibleName(), "Filtreaza");
    EXPECT_TRUE(Form5->Edit1->text().isEmpty());
    EXPECT_EQ(Form5->StringGrid1->accessibleName(), "StringGrid1");
    EXPECT_EQ(Form5->Button1->text(), "Iesire");
    EXPECT_EQ(Form5->Button1->height(), 50);

    StringGrid* grid = Form5->StringGrid1;
    EXPECT_EQ(GridRows(), (Rows{{"", ""}}));
    EXPECT_EQ(grid->Headers(), (QStringList{"Nume Articol", "Cant"}));
    EXPECT_EQ(grid->RowHeight(), 25);
    EXPECT_EQ(grid->ColWidth(0), 350);
    // Comparing against a fresh two-column grid shows that only column 0 is given its own width.
    StringGrid fresh;
    fresh.SetColCount(2);
    EXPECT_EQ(grid->ColWidth(1), fresh.ColWidth(1));
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_EQ(Form5->StockMirror.ColCount(), 2);
    EXPECT_EQ(Form5->StockMirror.RowCount(), 0);
}

TEST_F(StockFormTest, TapShowsTheDatedStockInReplyOrder) {
    // The Live settings at the tap, percent-encoded.
    Form2->Edit4->setText("10 1&x");
    ASSERT_TRUE(TapStock());

    // The space and ampersand set in Edit4 before the tap must reach the UserId value as %20 and
    // %26.
    const auto requests = gateway.RequestsFor("id=stoc");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/test_json/test_exec_procMSSQL.php?id=stoc&UserId=10%201%26x");
    ASSERT_TRUE(Form5->IsShown());
    EXPECT_EQ(Form5->Label2->text(), "Stoc la data: 05.03.2024");
    ExpectPanelEnded();
    EXPECT_EQ(MenuEnabled(), kAllEnabled);
    EXPECT_TRUE(OpenMessages().isEmpty());

    // The substitute gateway lists the products in stock with three decimals.
    Rows expected;
    // The expected rows come from the gateway's sample data, in its order. A product is kept when
    // atoi of its stock text is not zero.
    for (const SampleProduct& p : gateway.Data().products)
        if (std::atoi(p.stock.c_str()) != 0)
            expected.push_back({QString::fromStdString(p.name), QString::fromStdString(p.stock)});
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(GridRows(), expected);
    EXPECT_EQ(MirrorRows(), expected);
}

// Two names times six quantities give twelve rows. Diacritics, escaped inner quotes, surrounding
// blanks, null and an exponent all come out as the JSON wrote them, with strings unquoted.
TEST_F(StockFormTest, ValuesArriveUntouched) {
    struct Case {
        std::string json;
        QString shown;
    } names[] = {{"\"Lentilă Șină ȚĂÎÂ ășțăî\"", "Lentilă Șină ȚĂÎÂ ășțăî"},
                 {"\"  Rama \\\"X\\\"  \"", "  Rama \"X\"  "}},
      quantities[] = {{"\"12\"", "12"},   {"12.000", "12.000"}, {"\"0.500\"", "0.500"},
                      {"\" 3 \"", " 3 "}, {"null", "null"},     {"-2.5e3", "-2.5e3"}};
    std::vector<std::pair<std::string, std::string>> reply;
    Rows expected;
    for (const Case& name : names)
        for (const Case& quantity : quantities) {
            reply.emplace_back(name.json, quantity.json);
            expected.push_back({name.shown, quantity.shown});
        }
    // A 404 is read like any reply.
    for (int status : {200, 404}) {
        SCOPED_TRACE(status);
        gateway.SetReply("id=stoc", Canned(StockReply(reply), status));
        // Form5 is closed before each tap, so IsShown proves that this tap opened it again.
        Form5->Close();
        ASSERT_TRUE(TapStock());
        ASSERT_TRUE(Form5->IsShown());
        EXPECT_EQ(GridRows(), expected);
        EXPECT_EQ(MirrorRows(), expected);
        EXPECT_TRUE(OpenMessages().isEmpty());
    }
}

TEST_F(StockFormTest, PressShowsThePanelAndOnlyTheTapDownloads) {
    ASSERT_EQ(Form1->size(), QSize(1024, 768));
    QTest::mousePress(Form1->Button4, Qt::LeftButton);
    EXPECT_TRUE(Form1->Panel2->isVisible());
    // The panel is centred in the 1024x768 window: (1024-220)/2 = 402 and (768-70)/2 = 349.
    EXPECT_EQ(Form1->Panel2->geometry(), QRect(402, 349, 220, 70));
    EXPECT_EQ(Form1->ProgressBar1->height(), 10);
    EXPECT_EQ(Form1->ProgressBar1->value(), 0);
    EXPECT_TRUE(Form1->Timer1->isActive());
    // The 50 ms wait gives a press-started download time to show, and none does.
    QTest::qWait(50);
    EXPECT_FALSE(Form1->StockDownloadRunning());
    EXPECT_TRUE(gateway.RequestsFor("id=stoc").empty());

    QTest::mouseRelease(Form1->Button4, Qt::LeftButton);
    ASSERT_TRUE(WaitForStock());
    EXPECT_EQ(gateway.RequestsFor("id=stoc").size(), 1u);
    EXPECT_TRUE(Form5->IsShown());
    ExpectPanelEnded();
}

TEST_F(StockFormTest, PressReleasedOffTheButtonHidesThePanel) {
    // The release at (-20, -20) lands outside the button, so no click happens.
    const QPoint off(-20, -20);
    QTest::mousePress(Form1->Button4, Qt::LeftButton);
    QTest::mouseRelease(Form1->Button4, Qt::LeftButton, {}, off);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->Panel2->isVisible(); }, 2000));
    EXPECT_FALSE(Form1->Timer1->isActive());
    QTest::qWait(50);
    EXPECT_TRUE(gateway.RequestsFor("id=stoc").empty());
    EXPECT_FALSE(Form5->IsShown());
}

TEST_F(StockFormTest, PressReleasedOffLeavesTheRunningDownloadsPanel) {
    // "Comanda Noua", then an earlier "STOC" tap, held at the gateway.
    for (const char* held : {"id=produs", "id=stoc"}) {
        SCOPED_TRACE(held);
        gateway.SetReply(held, CannedReply{.hold = true, .useOwnReply = true});
        if (std::string(held) == "id=produs")
            Form1->Button1->click();
        else
            QTest::mouseClick(Form1->Button4, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }));

        QTest::mousePress(Form1->Button4, Qt::LeftButton);
        QTest::mouseRelease(Form1->Button4, Qt::LeftButton, {}, QPoint(-20, -20));
        QTest::qWait(50);
        EXPECT_TRUE(Form1->Panel2->isVisible());
        EXPECT_TRUE(Form1->Timer1->isActive());

        gateway.ReleaseHeld();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(WaitForStock());
        ExpectPanelEnded();
        // The replies are cleared and both forms closed, so the next round starts from the
        // gateway's own data. Only the second round taps "STOC", which is why one stock request is
        // expected in all.
        gateway.ClearReplies();
        Form3->Close();
        Form5->Close();
    }
    EXPECT_EQ(gateway.RequestsFor("id=stoc").size(), 1u);
}

// A four-row tap on 4 March is followed by an empty array on 5 March. The form still opens, and
// the title takes the new date.
TEST_F(StockFormTest, EmptyArrayOpensTheFormWithNoRowsUnderTheNewDate) {
    gateway.SetReply("id=stoc", Canned(kFourRows));
    SetClock(On(2024, 3, 4));
    ASSERT_TRUE(TapStock());
    Form5->Close();

    gateway.SetReply("id=stoc", Canned("[]"));
    SetClock(On(2024, 3, 5));
    ASSERT_TRUE(TapStock());
    ASSERT_TRUE(Form5->IsShown());
    EXPECT_EQ(Form5->Label2->text(), "Stoc la data: 05.03.2024");
    EXPECT_TRUE(GridRows().empty());
    EXPECT_TRUE(MirrorRows().empty());
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(MenuEnabled(), kAllEnabled);

    // With no rows, filtering leaves the grid empty.
    Type("l");
    EXPECT_TRUE(GridRows().empty());
    EmptyFilter();
    EXPECT_TRUE(GridRows().empty());
}

namespace {
struct Failure {
    const char* name;
    int status;
    std::string body; // empty with status 0: the gateway is down
};

class StockFailureTest : public StockFormTest, public ::testing::WithParamInterface<Failure> {};

// A good row ahead of the bad one must not reach either grid.
const Failure kFailures[] = {
    {"GatewayDown", 0, ""},
    {"EmptyBody", 200, ""},
    {"HtmlNotFound", 404, "<html><body><h1>404 Not Found</h1></body></html>"},
    {"JsonObject", 200, R"({"rows":[["1","LM","Rama","BUC","D","1.000"]]})"},
    {"TruncatedJson", 200, R"([["1","LM","Rama","BUC","D","1.000"],["2","LM","Le)"},
    {"RowOfFiveValues", 200,
     R"([["1","LM","Rama","BUC","D","1.000"],["2","LM","Lent","BUC","D"]])"},
};
} // namespace

// A good download on 4 March comes first, then the failing one on 5 March. The test expects
// exactly one message, only the third button enabled, the form left closed, and the title and both
// tables still from 4 March.
TEST_P(StockFailureTest, ShowsTheMessageAndKeepsTheEarlierRows) {
    gateway.SetReply("id=stoc", Canned(kFourRows));
    SetClock(On(2024, 3, 4));
    ASSERT_TRUE(TapStock());
    Form5->Close();

    const Failure& failure = GetParam();
    // Status 0 stops the gateway, so the request cannot connect. Any other status sends the body
    // with that status.
    if (failure.status == 0)
        gateway.Stop();
    else
        gateway.SetReply("id=stoc", Canned(failure.body, failure.status));
    SetClock(On(2024, 3, 5));
    ASSERT_TRUE(TapStock());

    EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure});
    ExpectPanelEnded();
    EXPECT_EQ(MenuEnabled(), kOnlySettings);
    EXPECT_FALSE(Form5->IsShown());
    EXPECT_EQ(Form5->Label2->text(), "Stoc la data: 04.03.2024");
    EXPECT_EQ(GridRows(), kFourRowsShown);
    EXPECT_EQ(MirrorRows(), kFourRowsShown);
}

INSTANTIATE_TEST_SUITE_P(Replies, StockFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases are traced against kFourRowsShown. "r" misses only "Lentila Blue 1.5"/"12.000". "7"
// matches the quantity "7" and "Snur 17". "0.5" matches only "0.500". "clear " matches nothing,
// because "lentila clear" ends at the r.
TEST_F(StockFormTest, FilterNarrowsFromTheMirror) {
    gateway.SetReply("id=stoc", Canned(kFourRows));
    ASSERT_TRUE(TapStock());
    struct Case {
        const char* typed;
        std::vector<int> rows;
    } cases[] = {
        {"r", {1, 2, 3}},    // one character filters
        {"LENTILA", {0, 2}}, // small letters found in capitals and the other way round
        {"7", {1, 3}},       // quantities are searched as well as names
        {"0.5", {2}},        {"clear ", {}}, // a trailing blank counts
        {"lentila c", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from an empty filter, so it is matched on its own typed text. The
        // mirror stays at four rows throughout.
        EmptyFilter();
        Type(c.typed);
        Rows expected;
        for (int row : c.rows)
            expected.push_back(kFourRowsShown[row]);
        EXPECT_EQ(GridRows(), expected);
        EXPECT_EQ(MirrorRows(), kFourRowsShown);
    }
    EmptyFilter();
    EXPECT_EQ(GridRows(), kFourRowsShown);
    EXPECT_EQ(MirrorRows(), kFourRowsShown);
}

TEST_F(StockFormTest, NewDownloadReplacesEveryRowAndKeepsTheFilterText) {
    gateway.SetReply("id=stoc", Canned(kFourRows));
    ASSERT_TRUE(TapStock());
    Type("lenti");
    // "lenti" matches rows 0 and 2, whatever their case.
    EXPECT_EQ(GridRows().size(), 2u);
    QTest::mouseClick(Form5->Button1, Qt::LeftButton);

    gateway.SetReply("id=stoc", Canned(StockReply({{"\"Rama Lentix\"", "1.000"},
                                                   {"\"Lentila Nouă\"", "2.000"}})));
    ASSERT_TRUE(TapStock());
    const Rows fresh{{"Rama Lentix", "1.000"}, {"Lentila Nouă", "2.000"}};
    // Both new names contain "lenti", so the filter text is kept but still shows every new row.
    EXPECT_EQ(Form5->Edit1->text(), "lenti");
    EXPECT_EQ(GridRows(), fresh);
    EXPECT_EQ(MirrorRows(), fresh);

    // The next keystroke filters the new rows by the whole text.
    Type("l");
    EXPECT_EQ(GridRows(), (Rows{fresh[1]}));
}

// Iesire hides the form and returns to Form1. It keeps the title, the filter text and the filtered
// grid, where "rama" matches only row 1.
TEST_F(StockFormTest, IesireKeepsTheListAndStocAgainRefreshesIt) {
    gateway.SetReply("id=stoc", Canned(kFourRows));
    SetClock(On(2024, 3, 4));
    ASSERT_TRUE(TapStock());
    Type("rama");
    QTest::mouseClick(Form5->Button1, Qt::LeftButton);
    EXPECT_FALSE(Form5->IsShown());
    EXPECT_EQ(FormHost::Current()->TopForm(), Form1);
    EXPECT_EQ(Form5->Label2->text(), "Stoc la data: 04.03.2024");
    EXPECT_EQ(Form5->Edit1->text(), "rama");
    EXPECT_EQ(GridRows(), (Rows{kFourRowsShown[1]}));
    EXPECT_EQ(MirrorRows(), kFourRowsShown);

    // With no canned reply, the second tap gets the gateway's own data, which has more than four
    // rows. The grid equals the mirror even though "rama" is still typed.
    gateway.ClearReplies();
    SetClock(On(2024, 3, 5));
    ASSERT_TRUE(TapStock());
    EXPECT_TRUE(Form5->IsShown());
    EXPECT_EQ(Form5->Label2->text(), "Stoc la data: 05.03.2024");
    EXPECT_GT(GridRows().size(), 4u);
    EXPECT_EQ(GridRows(), MirrorRows());
    EXPECT_EQ(Form5->Edit1->text(), "rama");
}

// The first reply is held, and the menu stays enabled, so a second tap runs alongside it. Its four
// rows show first. Once released, the first tap's reply replaces them, two requests are counted,
// and the panel ends only then.
TEST_F(StockFormTest, EachOfTwoTapsAppliesWhenItsReplyComes) {
    gateway.SetReply("id=stoc", CannedReply{.hold = true, .useOwnReply = true});
    QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }));
    // No button is disabled while the first runs, so a second tap starts another download.
    EXPECT_EQ(MenuEnabled(), kAllEnabled);
    gateway.SetReply("id=stoc", Canned(kFourRows));
    QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return Form5->IsShown(); }));
    EXPECT_EQ(GridRows(), kFourRowsShown);
    EXPECT_TRUE(Form1->StockDownloadRunning());

    gateway.ReleaseHeld();
    ASSERT_TRUE(WaitForStock());
    EXPECT_EQ(gateway.RequestsFor("id=stoc").size(), 2u);
    EXPECT_GT(GridRows().size(), 4u);
    EXPECT_EQ(GridRows(), MirrorRows());
    ExpectPanelEnded();
}
