// The order list form: today's view, searches, the refresh, filters and the waiting panel.
#include "OrderReplies.h"
#include "support/AppFixture.h"
#include "tools/harness/GatewayProcess.h"

#include "common/Assertion.h"
#include "common/GatewayExchange.h"
#include "common/LocalClock.h"
#include "history/OrderList.h"
#include "history/Unit4.h"
#include "history/Unit6.h"
#include "orders/Unit3.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormHost.h"
#include "platform/ui/StringGrid.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "state/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <iostream>

#include "support/QStringPrint.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// The fixed day 2024-03-05 is what every view is expected to send as both StartDate and EndDate.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 22, 13));
// A details reply of two lines.
const std::string kTwoLines = R"([["1","Lentila A","1.000","D"],["2","Lentila B","1.000","S"]])";

// The order list of a started application, with the clock fixed at kNow.
class OrderListFormTest : public AppFixture {
protected:
    // The clock lambda reads the member now on each call, so a test can move the application to
    // another day by assigning it. The agent is the first agent in the gateway's sample data, and
    // it is expected back as UserId.
    void SetUp() override {
        SetApplicationClock([this] { return now; });
        StartApplication();
        ASSERT_TRUE(WaitForStartup());
        agent = gateway.Data().agents.front().id;
    }
    // The clock is reset only after the application is torn down, so the fixed time does not reach
    // later tests.
    void TearDown() override {
        TearDownApplication();
        SetApplicationClock({});
    }

    // With hold set, the gateway keeps the request unanswered until ReleaseHeld, so a test can act
    // while a view or search is still in flight.
    void Reply(const char* operation, std::string body, int status = 200, bool hold = false) {
        gateway.SetReply(operation, {.status = status, .body = std::move(body), .hold = hold});
    }

    // A null request fails at once instead of waiting. The 10000 ms wait here is not scaled,
    // unlike the ScaledMs waits.
    static bool Applied(const std::shared_ptr<const OrderListRequest>& request) {
        return request && QTest::qWaitFor([request] { return request->applied; }, 10000);
    }
    // "Vizualizare Comenzi", then its view's result.
    static void OpenList() {
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        ASSERT_TRUE(Form4->IsShown());
        ASSERT_TRUE(Applied(ViewTask));
    }
    static void Search() {
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        ASSERT_TRUE(Applied(SearchTask));
    }
    // Waits for this exact number of held requests, not at least this many.
    bool WaitHeld(int count) {
        return QTest::qWaitFor([&] { return gateway.HeldCount() == count; }, 10000);
    }
    // Clicks in viewport coordinates at the centre of the row's order-number cell.
    static void Tap(int row) {
        StringGrid* grid = Form4->StringGrid1;
        const QRect cell = grid->visualRect(grid->model()->index(row, kColOrderNo));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static bool DetailsShown() {
        return QTest::qWaitFor([] { return Form6->IsShown(); }, ScaledMs(10000));
    }
    // Resizes the screen, as turning the device does, and waits until the list follows.
    void Turn(int width, int height) {
        host->resize(width, height);
        // Waits until the form has taken the new screen size before any geometry is checked.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Form4->size() == QSize(width, height); }, ScaledMs(5000)));
    }

    std::vector<GatewayRequest> Views() const { return gateway.RequestsFor("id=view"); }
    std::vector<GatewayRequest> Searches() const { return gateway.RequestsFor("id=search"); }

    static QStringList Column(int col) {
        QStringList cells;
        for (int row = 0; row < Form4->StringGrid1->RowCount(); ++row)
            cells << Form4->StringGrid1->Cells(col, row);
        return cells;
    }
    // Numbered(3) gives ZU7-0, ZU7-1, ZU7-2, and Numbered(300, 0, "ZD7-") gives ZD7-0 through
    // ZD7-299, matching the numbers ManyOrders produces.
    static QStringList Numbered(int count, int first = 0, const QString& prefix = "ZU7-") {
        QStringList numbers;
        for (int i = first; i < first + count; ++i)
            numbers << prefix + QString::number(i);
        return numbers;
    }
    static QStringList Items(const QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    QDateTime now = kNow;
    std::string agent;
};

} // namespace

TEST_F(OrderListFormTest, OpeningAsksForTodaysOrdersOfTheAgentAndShowsThem) {
    Reply("id=view", ManyOrders(3));
    ASSERT_NO_FATAL_FAILURE(OpenList());

    const auto views = Views();
    ASSERT_EQ(views.size(), 1u);
    // The view goes out as a GET with the agent and today's date as both ends of the range.
    EXPECT_EQ(views[0].target, "/test_json/test_exec_procMSSQL.php?id=view&UserId=" + agent +
                                   "&StartDate=2024-03-05&EndDate=2024-03-05");
    EXPECT_EQ(Column(kColOrderNo), Numbered(3));
    EXPECT_EQ(App().OrderListMirror, Form4->StringGrid1->Table());
    EXPECT_TRUE(App().OrdersViewMode);
    EXPECT_FALSE(App().OrdersSearchMode);
    EXPECT_TRUE(Form4->Timer2->isActive());
    EXPECT_FALSE(Form4->Panel6->isVisible());
    EXPECT_EQ(Form4->DateEdit1->date(), kNow.date());
    EXPECT_EQ(Form4->DateEdit2->date(), kNow.date());
    EXPECT_EQ(Items(Form4->ComboBox1), App().ShopClientList);
    EXPECT_EQ(Form4->ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(Form4->ComboBox1->accessibleName(), "Nume Client:");
    EXPECT_EQ(Form4->Edit2->accessibleName(), "Nr. Comanda:");
    EXPECT_EQ(Form4->Edit3->accessibleName(), "Filtreaza:");
    EXPECT_EQ(Form4->CheckBox1->accessibleName(), "Interval:");
    EXPECT_EQ(Form4->StringGrid1->accessibleName(), "StringGrid1");
    // The grid shows the list's columns only, under their headers.
    for (int col = 0; col < kOrderListColumns; ++col) {
        EXPECT_EQ(Form4->StringGrid1->Header(col), OrderListHeaders()[col]);
        // Columns 6, 7, 8 and all from 10 on stay hidden; the rest are shown.
        const bool hidden = col == 6 || col == 7 || col == 8 || col >= 10;
        EXPECT_EQ(Form4->StringGrid1->ColumnVisible(col), !hidden) << col;
    }
}

TEST_F(OrderListFormTest, AnEmptyAgentStillAsksWithAnEmptyUserId) {
    // Clearing Form2->Edit4 leaves no agent, yet the view is still sent with UserId present and
    // empty.
    Form2->Edit4->clear();
    ASSERT_NO_FATAL_FAILURE(OpenList());
    ASSERT_EQ(Views().size(), 1u);
    EXPECT_EQ(Views()[0].params, (Params{{"id", "view"},
                                         {"UserId", ""},
                                         {"StartDate", "2024-03-05"},
                                         {"EndDate", "2024-03-05"}}));
}

// An unchecked interval sends both dates as "null", and so does no chosen client or an empty order
// number. A client item without a code sends an empty ClientId rather than "null". The start and
// end dates go as set, even when reversed.
TEST_F(OrderListFormTest, SearchSendsTheCriteriaOnTheScreen) {
    Reply("id=view", ManyOrders(2));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    // The second item has no code.
    SetComboItems(Form4->ComboBox1, {"5027.Oculus Med SRL", "Client fara cod"});
    struct Case {
        bool interval;
        QDate start;
        QDate end;
        int client;
        const char* docNo;
        Params sent; // after "UserId"
    } cases[] = {
        {false,
         QDate(2024, 1, 2),
         QDate(2024, 2, 3),
         -1,
         "",
         {{"StartDate", "null"}, {"EndDate", "null"}, {"ClientId", "null"}, {"DocNo", "null"}}},
        {true,
         QDate(2024, 1, 2),
         QDate(2024, 2, 3),
         0,
         "ZU7",
         {{"StartDate", "2024-01-02"},
          {"EndDate", "2024-02-03"},
          {"ClientId", "5027"},
          {"DocNo", "ZU7"}}},
        // A start after the end goes as shown.
        {true,
         QDate(2024, 3, 9),
         QDate(2024, 3, 1),
         1,
         "20240305",
         {{"StartDate", "2024-03-09"},
          {"EndDate", "2024-03-01"},
          {"ClientId", ""},
          {"DocNo", "20240305"}}},
    };
    for (const Case& c : cases) {
        Form4->CheckBox1->setChecked(c.interval);
        Form4->DateEdit1->setDate(c.start);
        Form4->DateEdit2->setDate(c.end);
        Form4->ComboBox1->setCurrentIndex(c.client);
        Form4->Edit2->setText(c.docNo);
        // Clearing the requests leaves exactly this case's search in Searches().
        gateway.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(Search());
        const auto searches = Searches();
        ASSERT_EQ(searches.size(), 1u);
        Params expected{{"id", "search"}, {"UserId", agent}};
        expected.insert(expected.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(searches[0].params, expected) << c.docNo;
        EXPECT_TRUE(Views().empty());
        // Fields 0 and 3 of the expected tail are StartDate and DocNo, which the globals must also
        // hold after the search.
        EXPECT_EQ(SearchStartDate.toStdString(), c.sent[0].second);
        EXPECT_EQ(SearchDocNo.toStdString(), c.sent[3].second);
    }
    EXPECT_TRUE(App().OrdersSearchMode);
    EXPECT_FALSE(App().OrdersViewMode);
}

TEST_F(OrderListFormTest, OrderNumberTakesOnlyItsPrefixLettersAndDigits) {
    Form4->Edit2->clear();
    // From "x-Zu7-0a5d" the leading "x" and both dashes are dropped, leaving "Zu70a5d".
    QTest::keyClicks(Form4->Edit2, "x-Zu7-0a5d");
    EXPECT_EQ(Form4->Edit2->text(), "Zu70a5d");
}

// A view shows all 301 rows, while a search stops at 300. The mirror holds the same 300, not the
// full reply.
TEST_F(OrderListFormTest, SearchShowsTheFirst300RowsAndAViewAllOfThem) {
    Reply("id=view", ManyOrders(301));
    Reply("id=search", ManyOrders(301, "ZD7-"));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    EXPECT_EQ(Column(kColOrderNo), Numbered(301));
    ASSERT_NO_FATAL_FAILURE(Search());
    EXPECT_EQ(Column(kColOrderNo), Numbered(300, 0, "ZD7-"));
    EXPECT_EQ(App().OrderListMirror.RowCount(), 300);
    EXPECT_EQ(App().OrderListMirror, Form4->StringGrid1->Table());
}

TEST_F(OrderListFormTest, AnEmptyReplyEmptiesTheListAndAViewStillArmsTheRefresh) {
    Reply("id=view", ManyOrders(4));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    // An empty array is a valid reply: the search empties the list and the mirror and leaves the
    // refresh off.
    Reply("id=search", "[]");
    ASSERT_NO_FATAL_FAILURE(Search());
    EXPECT_EQ(Form4->StringGrid1->RowCount(), 0);
    EXPECT_EQ(App().OrderListMirror.RowCount(), 0);
    EXPECT_FALSE(Form4->Timer2->isActive());

    Reply("id=view", "[]");
    // The combo is emptied first, so the later item check shows that even an empty view refills it
    // from ShopClientList.
    SetComboItems(Form4->ComboBox1, {});
    ASSERT_NO_FATAL_FAILURE(OpenList());
    EXPECT_EQ(Form4->StringGrid1->RowCount(), 0);
    EXPECT_EQ(Items(Form4->ComboBox1), App().ShopClientList);
    EXPECT_FALSE(App().ShopClientList.isEmpty());
    EXPECT_TRUE(Form4->Timer2->isActive());
    EXPECT_TRUE(OpenMessages().isEmpty());
}

// A 404 on a view is accepted when its body is valid JSON, so "[]" empties the list without a
// message, while an HTML body fails. A 404 on a search fails whatever its body, and the three rows
// stay.
TEST_F(OrderListFormTest, A404IsAReplyForAViewOnly) {
    struct Case {
        bool search;
        std::string body;
        bool fails;
    } cases[] = {
        {false, "[]", false},
        {false, "<html><body>404 Not Found</body></html>", true},
        {true, "[]", true},
        {true, ManyOrders(2), true},
    };
    for (const Case& c : cases) {
        Reply("id=view", ManyOrders(3));
        ASSERT_NO_FATAL_FAILURE(OpenList());
        Reply(c.search ? "id=search" : "id=view", c.body, 404);
        if (c.search) {
            ASSERT_NO_FATAL_FAILURE(Search());
        } else {
            // Calling the tick handler directly runs one refresh at once, without waiting for the
            // timer's interval.
            Form4->Timer2Timer();
            ASSERT_TRUE(Applied(ViewTask));
        }
        EXPECT_EQ(OpenMessages(), c.fails ? QStringList{kGatewayFailure} : QStringList{}) << c.body;
        EXPECT_EQ(Form4->StringGrid1->RowCount(), c.fails ? 3 : 0) << c.body;
        CloseAllMessages();
        gateway.ClearReplies();
    }
}

TEST_F(OrderListFormTest, ABadReplyOrNoGatewayFailsAndKeepsListMirrorAndClientChoice) {
    // The gateway is started only to get an address and then stopped, so nothing answers there and
    // the "down" case fails to connect.
    DevGateway down;
    ASSERT_TRUE(down.Start());
    const QString downAddress = QString::fromStdString(down.Address());
    down.Stop();
    // This row has 16 values, fewer than a list row needs, which makes the first case's reply
    // unreadable.
    ReplyOrder shortRow{.orderNo = "ZU7-9", .values = 16};
    struct Case {
        const char* what;
        std::string body; // empty: the gateway is down
    } cases[] = {
        {"16 values", "[" + ReplyRow({.orderNo = "ZU7-8"}, 0) + "," + ReplyRow(shortRow, 1) + "]"},
        {"object", R"({"rows":[]})"},
        {"truncated", ManyOrders(3).substr(0, 120)},
        {"down", ""},
    };
    const QString server = Form2->Edit5->text();
    for (const bool search : {false, true}) {
        for (const Case& c : cases) {
            Reply("id=view", ManyOrders(3));
            // The server address is put back each round, because the "down" case pointed it
            // elsewhere.
            Form2->Edit5->setText(server);
            ASSERT_NO_FATAL_FAILURE(OpenList());
            Form4->ComboBox1->setCurrentIndex(1);
            const StringTable shown = Form4->StringGrid1->Table();
            // The "down" case is the only one whose name starts with 'd'.
            if (*c.what == 'd')
                Form2->Edit5->setText(downAddress);
            else
                Reply(search ? "id=search" : "id=view", c.body);
            // A failed search still hides the waiting panel and leaves its progress at 100.
            if (search) {
                ASSERT_NO_FATAL_FAILURE(Search());
                EXPECT_FALSE(Form4->Panel6->isVisible()) << c.what;
                EXPECT_FALSE(Form4->Timer1->isActive()) << c.what;
                EXPECT_EQ(Form4->ProgressBar1->value(), 100) << c.what;
            } else {
                // The panel is shown before a refresh tick to check that a failed view leaves it
                // as it was.
                Form4->Panel6->show();
                Form4->Timer2Timer();
                ASSERT_TRUE(Applied(ViewTask));
                EXPECT_TRUE(Form4->Panel6->isVisible()) << c.what;
            }
            // In both modes a failure shows one gateway message and leaves the grid, mirror,
            // client list and client choice as they were, with the refresh off.
            EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure}) << c.what << search;
            EXPECT_EQ(Form4->StringGrid1->Table(), shown) << c.what;
            EXPECT_EQ(App().OrderListMirror, shown) << c.what;
            EXPECT_EQ(Items(Form4->ComboBox1), App().ShopClientList) << c.what;
            EXPECT_EQ(Form4->ComboBox1->currentIndex(), 1) << c.what;
            EXPECT_FALSE(Form4->Timer2->isActive()) << c.what;
            CloseAllMessages();
            gateway.ClearReplies();
        }
    }
}

// Views are counted as follows: the opening view is 1 and the direct tick is 2. The held tick is
// 3, and a second tick while it is held turns the refresh off and sends nothing, so the count
// stays at 3 after 50 ms. Releasing the held view starts the waiting tick's view as the 4th, which
// reads the moved clock and asks for 2024-03-06.
TEST_F(OrderListFormTest, TheRefreshRepeatsTheViewOneAtATimeAndFollowsTheDay) {
    Reply("id=view", ManyOrders(2));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    Form4->Timer2Timer();
    EXPECT_TRUE(Form4->Timer2->isActive());
    ASSERT_TRUE(Applied(ViewTask));
    EXPECT_EQ(Views().size(), 2u);

    // A tick while the view is held waits for its result, with the refresh off.
    Reply("id=view", ManyOrders(3), 200, true);
    Form4->Timer2Timer();
    ASSERT_TRUE(WaitHeld(1));
    const auto held = ViewTask;
    Form4->Timer2Timer();
    EXPECT_FALSE(Form4->Timer2->isActive());
    QTest::qWait(50);
    EXPECT_EQ(Views().size(), 3u);
    now = QDateTime(QDate(2024, 3, 6), QTime(0, 0, 4));
    Reply("id=view", ManyOrders(4));
    gateway.ReleaseHeld();
    // The held view must be applied before its waiting tick starts the next view.
    ASSERT_TRUE(Applied(held));
    // The waiting tick's view has started, asking for the new day.
    EXPECT_NE(ViewTask, held);
    EXPECT_TRUE(Form4->Timer2->isActive());
    ASSERT_TRUE(Applied(ViewTask));
    const auto views = Views();
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[3].params, (Params{{"id", "view"},
                                       {"UserId", agent},
                                       {"StartDate", "2024-03-06"},
                                       {"EndDate", "2024-03-06"}}));
    EXPECT_EQ(Form4->StringGrid1->RowCount(), 4);
}

TEST_F(OrderListFormTest, AFilterKeystrokeAndIesireStopTheRefresh) {
    std::vector<ReplyOrder> orders{
        {.orderNo = "ZU7-1"}, {.orderNo = "ZU7-2"}, {.orderNo = "ZU7-12"}};
    Reply("id=view", ReplyOf(orders));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    ASSERT_TRUE(Form4->Timer2->isActive());
    // Filtering is by substring: "7-1" keeps ZU7-1 and ZU7-12 but not ZU7-2. The first keystroke
    // also stops both timers.
    QTest::keyClicks(Form4->Edit3, "7-1");
    EXPECT_FALSE(Form4->Timer2->isActive());
    EXPECT_FALSE(Form4->Timer1->isActive());
    EXPECT_EQ(Column(kColOrderNo), (QStringList{"ZU7-1", "ZU7-12"}));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Form4->Edit3, Qt::Key_Backspace);
    // Deleting the term brings back all three rows, but the refresh stays off.
    EXPECT_EQ(Column(kColOrderNo), (QStringList{"ZU7-1", "ZU7-2", "ZU7-12"}));
    EXPECT_FALSE(Form4->Timer2->isActive());

    // A tick waiting for a held view is dropped by "Iesire": no view follows the held one.
    Form4->Timer2->start();
    Reply("id=view", ReplyOf(orders), 200, true);
    Form4->Timer2Timer();
    ASSERT_TRUE(WaitHeld(1));
    Form4->Timer2Timer();
    QTest::mouseClick(Form4->Button10, Qt::LeftButton);
    EXPECT_FALSE(Form4->IsShown());
    EXPECT_FALSE(Form4->Timer2->isActive());
    EXPECT_FALSE(Form4->Timer1->isActive());
    const auto held = ViewTask;
    gateway.ReleaseHeld();
    ASSERT_TRUE(Applied(held));
    QTest::qWait(50);
    EXPECT_EQ(ViewTask, held);
    // Only the opening view and the held one were sent, because "Iesire" dropped the waiting tick.
    EXPECT_EQ(Views().size(), 2u);
    // The view in flight while the list was hidden arms the refresh again.
    EXPECT_TRUE(Form4->Timer2->isActive());
}

// While a view is held, "Cauta" shows the panel at 0% and does not send the search until the
// view's result is in. The tick that was waiting for the view is dropped instead of sending a
// second view.
TEST_F(OrderListFormTest, CautaDuringAHeldViewSearchesAfterTheViewsRowsAndThenRepeats) {
    Reply("id=view", ManyOrders(2), 200, true);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    ASSERT_TRUE(WaitHeld(1));
    Form4->Timer2Timer(); // waits for the held view
    Reply("id=search", ManyOrders(5, "ZD7-"), 200, true);
    Form4->Edit2->setText("ZD7");
    QTest::mouseClick(Form4->Button1, Qt::LeftButton);
    EXPECT_TRUE(Form4->Panel6->isVisible());
    EXPECT_EQ(Form4->ProgressBar1->value(), 0);
    QTest::qWait(50);
    EXPECT_TRUE(Searches().empty());

    gateway.ReleaseHeld();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Searches().size() == 1 && gateway.HeldCount() == 1; }));
    // The search is at the gateway; the view's rows are already on the screen.
    EXPECT_EQ(Column(kColOrderNo), Numbered(2));
    // The view's result re-armed the refresh while the search was still at the gateway.
    EXPECT_TRUE(Form4->Timer2->isActive());
    gateway.ReleaseHeld();
    ASSERT_TRUE(Applied(SearchTask));
    EXPECT_EQ(Column(kColOrderNo), Numbered(5, 0, "ZD7-"));
    EXPECT_FALSE(Form4->Panel6->isVisible());
    EXPECT_EQ(Form4->ProgressBar1->value(), 100);
    EXPECT_EQ(Views().size(), 1u); // the waiting tick was dropped

    gateway.ClearReplies();
    Reply("id=search", ManyOrders(1, "ZD7-"));
    // In search mode a tick repeats the last search with the same criteria, DocNo "ZD7" included,
    // instead of sending a view.
    Form4->Timer2Timer();
    EXPECT_TRUE(Form4->Timer2->isActive());
    ASSERT_TRUE(Applied(SearchTask));
    const auto searches = Searches();
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[1].params, searches[0].params);
    EXPECT_EQ(searches[1].params.back(), (std::pair<std::string, std::string>{"DocNo", "ZD7"}));
    EXPECT_EQ(Views().size(), 1u);
    EXPECT_EQ(Form4->StringGrid1->RowCount(), 1);
}

// A view result refills the client combo from ShopClientList. The choice follows its item text to
// a new index, and becomes -1 once that item is gone.
TEST_F(OrderListFormTest, AClientChosenInViewModeSurvivesAViewResult) {
    ASSERT_NO_FATAL_FAILURE(OpenList());
    ASSERT_GT(Form4->ComboBox1->count(), 3);
    // Index 3 is checked by the assertion above to exist.
    Form4->ComboBox1->setCurrentIndex(3);
    const QString chosen = Form4->ComboBox1->currentText();
    Form4->Timer2Timer();
    ASSERT_TRUE(Applied(ViewTask));
    EXPECT_EQ(Form4->ComboBox1->currentIndex(), 3);

    // Refilled with other items, the choice follows its item, or goes when the item does.
    App().ShopClientList.prepend("5999.Client nou");
    Form4->Timer2Timer();
    ASSERT_TRUE(Applied(ViewTask));
    EXPECT_EQ(Items(Form4->ComboBox1), App().ShopClientList);
    EXPECT_EQ(Form4->ComboBox1->currentText(), chosen);
    App().ShopClientList.removeAll(chosen);
    Form4->Timer2Timer();
    ASSERT_TRUE(Applied(ViewTask));
    EXPECT_EQ(Form4->ComboBox1->currentIndex(), -1);
}

TEST_F(OrderListFormTest, AViewResultDuringADownloadLeavesTheClientChoiceAsItIs) {
    ASSERT_NO_FATAL_FAILURE(OpenList());
    Form4->ComboBox1->setCurrentIndex(1);
    const QStringList items = Items(Form4->ComboBox1);
    // The download from a gateway of its own: ThreadSanitizer then sees a read of the list.
    ASSERT_TRUE(UseGatewayProcess());
    // The client download is held at the separate gateway process, so the view result arrives
    // while the download is still running.
    ASSERT_TRUE(process->Hold("id=client"));
    Form1->Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return process->HeldCount() == 1; }, 10000));
    Form4->Timer2Timer();
    ASSERT_TRUE(Applied(ViewTask));
    // During the download the combo keeps its items and its chosen index.
    EXPECT_EQ(Items(Form4->ComboBox1), items);
    EXPECT_EQ(Form4->ComboBox1->currentIndex(), 1);
    ASSERT_TRUE(process->ReleaseHeld());
    ASSERT_TRUE(WaitForDownload());
}

// The N/A filter keeps the two rows sent with only 18 and 17 values. It drops the row invoiced "1"
// and the row with default values. Lower and upper case terms behave the same.
TEST_F(OrderListFormTest, FilterNAKeepsTheRowsNotKnownAsInvoiced) {
    std::vector<ReplyOrder> orders{{.orderNo = "ZU7-1", .values = 18},
                                   {.orderNo = "ZU7-2", .invoiced = "1"},
                                   {.orderNo = "ZU7-3", .values = 17},
                                   {.orderNo = "ZU7-4"}};
    Reply("id=view", ReplyOf(orders));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    for (const char* term : {"n/a", "N/A"}) {
        Form4->Edit3->clear();
        QTest::keyClicks(Form4->Edit3, term);
        EXPECT_EQ(Column(kColOrderNo), (QStringList{"ZU7-1", "ZU7-3"})) << term;
    }
}

TEST_F(OrderListFormTest, ReseteazaClearsTheCriteriaOnly) {
    Reply("id=view", ManyOrders(3));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    QTest::keyClicks(Form4->Edit3, "ZU7-2");
    Form4->CheckBox1->setChecked(true);
    Form4->DateEdit1->setDate(QDate(2023, 1, 1));
    Form4->DateEdit2->setDate(QDate(2023, 2, 1));
    Form4->ComboBox1->setCurrentIndex(0);
    Form4->Edit2->setText("ZU");
    gateway.ClearRequests();

    // "Reseteaza" resets the interval, the dates to today, the client and the order number. It
    // leaves the filter text and the filtered rows as they are and sends nothing.
    QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    EXPECT_FALSE(Form4->CheckBox1->isChecked());
    EXPECT_EQ(Form4->DateEdit1->date(), kNow.date());
    EXPECT_EQ(Form4->DateEdit2->date(), kNow.date());
    EXPECT_EQ(Form4->ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(Form4->Edit2->text().isEmpty());
    EXPECT_EQ(Form4->Edit3->text(), "ZU7-2");
    EXPECT_EQ(Column(kColOrderNo), QStringList{"ZU7-2"});
    EXPECT_TRUE(App().OrdersViewMode);
    QTest::qWait(50);
    EXPECT_TRUE(gateway.Requests().empty());
}

TEST_F(OrderListFormTest, IesireLeavesTheRowsFilteredAndTheNextOpeningLoadsToday) {
    Reply("id=view", ManyOrders(12));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    // Of ZU7-0 to ZU7-11, "ZU7-1" keeps ZU7-1, ZU7-10 and ZU7-11.
    QTest::keyClicks(Form4->Edit3, "ZU7-1");
    QTest::mouseClick(Form4->Button10, Qt::LeftButton);
    EXPECT_FALSE(Form4->IsShown());
    // Leaving clears the filter's text but leaves the grid holding the filtered rows.
    EXPECT_TRUE(Form4->Edit3->text().isEmpty());
    EXPECT_EQ(Column(kColOrderNo), (QStringList{"ZU7-1", "ZU7-10", "ZU7-11"}));

    Reply("id=view", ManyOrders(2), 200, true);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    ASSERT_TRUE(WaitHeld(1));
    // Opening the list again empties the grid at once, while the mirror still holds the previous
    // 12 rows until the new view is applied.
    EXPECT_EQ(Form4->StringGrid1->RowCount(), 0);
    EXPECT_EQ(App().OrderListMirror.RowCount(), 12);
    gateway.ReleaseHeld();
    ASSERT_TRUE(Applied(ViewTask));
    EXPECT_EQ(Column(kColOrderNo), Numbered(2));
}

TEST_F(OrderListFormTest, AnOrderSentFromTheNewOrderFormIsListed) {
    Form1->Button1->click();
    ASSERT_TRUE(WaitForDownload());
    ASSERT_TRUE(Form3->IsShown());
    // The first client is chosen, and one line of the first sample product, quantity 2, is put in
    // the order grid before sending.
    Form3->ComboEdit1->SetItemIndex(0);
    const SampleProduct lens = gateway.Data().products.front();
    StringTable lines(6, 0);
    lines.AppendRow({QString::fromStdString(lens.itemId), QString::fromStdString(lens.name), "2",
                     "", "0", "0"});
    Form3->StringGrid1->SetTable(lines);
    QTest::mouseClick(Form3->Button4, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return Form3->Button9->isEnabled(); }, 10000));
    ASSERT_EQ(Form3->Label10->text(), "Comanda s-a transmis cu SUCCESS....");
    QTest::mouseClick(Form3->Button9, Qt::LeftButton);
    const SampleOrder sent = gateway.Data().orders.back();

    ASSERT_NO_FATAL_FAILURE(OpenList());
    const QStringList numbers = Column(kColOrderNo);
    // The row is found by the new order's number rather than a fixed position, because today's
    // list also holds the sample orders.
    const int row = static_cast<int>(numbers.indexOf(QString::fromStdString(sent.orderNo)));
    ASSERT_GE(row, 0) << sent.orderNo;
    EXPECT_EQ(Form4->StringGrid1->Cells(kColOrderDate, row), "2024-03-05");
    EXPECT_EQ(Form4->StringGrid1->Cells(kColDocumentId, row), QString::fromStdString(sent.docId));
}

TEST_F(OrderListFormTest, PrintedAndOddRowsAreDrawnOverTheShownColumnsOnly) {
    std::vector<ReplyOrder> orders;
    for (int i = 0; i < 6; ++i)
        orders.push_back({.orderNo = "ZU7-" + std::to_string(i),
                          .client = i == 3 ? "Oftalmo Dobrogea SRL" : "Oculus Med SRL",
                          .printed = i == 0 || i == 1 || i == 4 ? "1" : "0"});
    Reply("id=view", ReplyOf(orders));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    StringGrid* grid = Form4->StringGrid1;
    QTest::qWait(20);
    // The screenshot is saved in the working directory and its path is printed, so the drawn rows
    // can be looked at.
    const QString shot = QDir::current().filePath("orderlist-rows.png");
    ASSERT_TRUE(Form4->grab().save(shot));
    std::cout << "screenshot: " << shot.toStdString() << '\n';

    EXPECT_EQ(grid->ColWidth(kColClient), 12 * 20);
    EXPECT_EQ(grid->ColWidth(kColOrderNo), 12 * 11);
    EXPECT_EQ(grid->ColWidth(kColInvoiced), 12 * 8);
    for (int col : OrderListHiddenColumns())
        EXPECT_TRUE(grid->isColumnHidden(col)) << col;

    const QImage image = grid->viewport()->grab().toImage();
    // Right in the "Client" cell, clear of its text, and right of the last shown column.
    auto inCell = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, kColClient));
        // Sampled 4 pixels inside the cell's right edge, at the vertical centre, to stay clear of
        // the text.
        return image.pixelColor(cell.right() - 4, cell.center().y());
    };
    auto pastTheList = [&](int row) {
        const QRect last = grid->visualRect(grid->model()->index(row, kColLabStatus));
        // Sampled 12 pixels right of the last shown column, where no row colour should reach.
        return image.pixelColor(last.right() + 12, last.center().y());
    };
    const QColor plain = inCell(2);
    const QColor odd = inCell(3);
    const QColor printed = inCell(0);
    const QColor printedOdd = inCell(1);
    EXPECT_EQ(inCell(4), printed);
    EXPECT_EQ(inCell(5), odd);
    EXPECT_NE(odd, plain);
    // A printed row is clearly green: its green channel is more than 40 above its red.
    EXPECT_GT(printed.green(), printed.red() + 40);
    // Grey over green: lighter than green alone, still greener than grey.
    EXPECT_GT(printedOdd.red(), printed.red());
    EXPECT_GT(printedOdd.green(), printedOdd.red());
    // Every row matches plain row 2 past the list, so the row colours end at the last shown
    // column.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(pastTheList(row), pastTheList(2)) << row;
}

TEST_F(OrderListFormTest, TheListsFilterNeedsBothGridsAndSizesItsFirstGridOnAnEmptyTerm) {
    Reply("id=view", ManyOrders(3));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    const StringTable& mirror = App().OrderListMirror;
    StringGrid other;
    StringGrid* list = Form4->StringGrid1;
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the
    // AssertionFailure type.
    EXPECT_THROW(
        try {
            // With both grid-side pointers null after the destination, the call is refused with
            // "No source is defined".
            Form4->FilterStringGrid("", list, nullptr, nullptr);
        } catch (const AssertionFailure& e) {
            EXPECT_STREQ(e.what(), "No source is defined");
            throw;
        },
        AssertionFailure);
    EXPECT_THROW(
        try {
            // With only the third argument null, the call is refused with "No dest is defined",
            // and the grid passed first is left empty.
            Form4->FilterStringGrid("", &other, nullptr, &mirror);
        } catch (const AssertionFailure& e) {
            EXPECT_STREQ(e.what(), "No dest is defined");
            throw;
        },
        AssertionFailure);
    EXPECT_EQ(other.RowCount(), 0);
    // Using the list as both grids narrows it to the one row containing "ZU7-1".
    Form4->FilterStringGrid("ZU7-1", list, list, &mirror);
    EXPECT_EQ(list->RowCount(), 1);
    // An empty term fills the first grid with all three mirror rows, and the list goes back to the
    // mirror's rows.
    Form4->FilterStringGrid("", &other, list, &mirror);
    EXPECT_EQ(other.RowCount(), 3);
    EXPECT_EQ(list->Table(), mirror);
}

// A "Cauta" that waits for a view belongs to that visit of the list: after "Iesire" or a new
// opening from the menu the list shows today's orders and refreshes them, and the old search
// is never sent.
TEST_F(OrderListFormTest, ACautaWaitingForAViewEndsWithIesireOrANewOpening) {
    // Each round starts with a held view and a "Cauta" that waits for it. The round then either
    // leaves and reopens the list, or opens it again from the menu while it is still shown.
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "Iesire" : "new opening");
        gateway.ClearRequests();
        Reply("id=view", ManyOrders(2), 200, true);
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        ASSERT_TRUE(WaitHeld(1));
        const auto held = ViewTask;
        Reply("id=search", ManyOrders(5, "ZD7-"));
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        Reply("id=view", ManyOrders(3));
        if (leave) {
            QTest::mouseClick(Form4->Button10, Qt::LeftButton);
            ASSERT_FALSE(Form4->IsShown());
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        } else {
            // The menu handler is called directly, because the list still covers the menu button.
            Form1->Button2Click();
        }
        ASSERT_TRUE(Applied(ViewTask));
        gateway.ReleaseHeld();
        ASSERT_TRUE(Applied(held));
        // The refresh goes on in view mode: its next view shows today's orders again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Views().size() >= 3 && ViewTask->applied; },
                                    ScaledMs(10000)));
        EXPECT_TRUE(Searches().empty());
        EXPECT_EQ(Column(kColOrderNo), Numbered(3));
        EXPECT_TRUE(App().OrdersViewMode);
        EXPECT_FALSE(App().OrdersSearchMode);
        EXPECT_TRUE(Form4->Timer2->isActive());
        QTest::mouseClick(Form4->Button10, Qt::LeftButton);
    }
}

// A view in flight when a row is tapped still fills the list, but leaves the refresh off behind
// the details, while they download and once they are shown.
TEST_F(OrderListFormTest, AViewInFlightAtATapLeavesTheRefreshOffBehindTheDetails) {
    // The list's server address is saved so it can be restored after pointing the details at the
    // second gateway.
    const QString server = Form2->Edit5->text();
    for (const bool downloading : {true, false}) {
        SCOPED_TRACE(downloading ? "opening" : "shown");
        Reply("id=view", ManyOrders(2));
        ASSERT_NO_FATAL_FAILURE(OpenList());
        // The running refresh sends the next view; the gateway holds it.
        Reply("id=view", ManyOrders(3), 200, true);
        ASSERT_TRUE(WaitHeld(1));
        const auto view = ViewTask;
        // The details come from a second gateway, so that they can be held on their own.
        DevGateway details;
        ASSERT_TRUE(details.Start());
        details.SetReply("id=detalii", {.body = kTwoLines, .hold = downloading});
        Form2->Edit5->setText(QString::fromStdString(details.Address()));
        // The tap happens while the refresh's view is still held at the main gateway.
        Tap(0);
        if (downloading)
            ASSERT_TRUE(QTest::qWaitFor([&] { return details.HeldCount() == 1; }, 10000));
        else
            ASSERT_TRUE(DetailsShown());
        gateway.ReleaseHeld();
        ASSERT_TRUE(Applied(view));
        EXPECT_EQ(Column(kColOrderNo), Numbered(3));
        // The held view has filled the list, but the refresh stays off behind the details.
        EXPECT_FALSE(Form4->Timer2->isActive());
        details.ReleaseHeld();
        ASSERT_TRUE(DetailsShown());
        EXPECT_FALSE(Form4->Timer2->isActive());
        EXPECT_TRUE(OpenMessages().isEmpty());

        // "Iesire" of the details searches with the list's criteria, as before.
        Form2->Edit5->setText(server);
        gateway.ClearReplies();
        QTest::mouseClick(Form6->Button5, Qt::LeftButton);
        ASSERT_TRUE(Applied(SearchTask));
        EXPECT_TRUE(App().OrdersSearchMode);
        QTest::mouseClick(Form4->Button10, Qt::LeftButton);
    }
}

// The waiting panel keeps to the centre when the screen is resized or turned: during a search,
// while hidden, and while a tapped row's details download.
TEST_F(OrderListFormTest, TheWaitingPanelStaysCentredOnResize) {
    Reply("id=view", ManyOrders(2));
    ASSERT_NO_FATAL_FAILURE(OpenList());
    QFrame* panel = Form4->Panel6;
    const struct {
        int width, height;
        QRect search; // the panel as "Cauta" shows it, 273 x 82
        QRect tap;    // the panel as a tap shows it, 220 x 70
    } turns[] = {{768, 1024, {248, 471, 273, 82}, {274, 477, 220, 70}},
                 {1024, 768, {376, 343, 273, 82}, {402, 349, 220, 70}},
                 {1280, 800, {504, 359, 273, 82}, {530, 365, 220, 70}}};

    // The search is held, so the panel stays up while the screen is turned.
    Reply("id=search", ManyOrders(2), 200, true);
    QTest::mouseClick(Form4->Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitHeld(1));
    for (const auto& t : turns) {
        ASSERT_NO_FATAL_FAILURE(Turn(t.width, t.height));
        EXPECT_EQ(panel->geometry(), t.search) << t.width << "x" << t.height;
    }
    gateway.ReleaseHeld();
    ASSERT_TRUE(Applied(SearchTask));
    ASSERT_TRUE(panel->isHidden());
    // Turned while hidden, it shows in the centre.
    ASSERT_NO_FATAL_FAILURE(Turn(768, 1024));
    QTest::mouseClick(Form4->Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitHeld(1));
    EXPECT_EQ(panel->geometry(), turns[0].search);
    gateway.ReleaseHeld();
    ASSERT_TRUE(Applied(SearchTask));

    // The details go through the same gateway and are held, so the tap's smaller panel stays up
    // while the screen is turned.
    Reply("id=detalii", kTwoLines, 200, true);
    Tap(0);
    ASSERT_TRUE(WaitHeld(1));
    ASSERT_TRUE(panel->isVisible());
    for (const auto& t : turns) {
        ASSERT_NO_FATAL_FAILURE(Turn(t.width, t.height));
        EXPECT_EQ(panel->geometry(), t.tap) << t.width << "x" << t.height;
    }
    gateway.ReleaseHeld();
    ASSERT_TRUE(DetailsShown());
}

// The last view and search give up their rows and text once their rows are shown, and a request
// holds the received text until it is read, then no more.
TEST_F(OrderListFormTest, TheLastViewAndSearchKeepNoReplyOnceTheirRowsAreShown) {
    Reply("id=view", ManyOrders(30));
    Reply("id=search", ManyOrders(20, "ZD7-"));
    // A request run directly outside the form reads its reply and then empties the received text.
    OrderListRequest direct;
    direct.server = Form2->Edit5->text();
    RunOrderListRequest(direct);
    // rulat marks that the request has run.
    ASSERT_TRUE(direct.rulat);
    EXPECT_EQ(direct.rows.RowCount(), 30);
    EXPECT_TRUE(direct.sJSON.empty());

    ASSERT_NO_FATAL_FAILURE(OpenList());
    const auto view = ViewTask;
    ASSERT_NO_FATAL_FAILURE(Search());
    EXPECT_EQ(Column(kColOrderNo), Numbered(20, 0, "ZD7-"));
    // A failed reply goes as well, with the rows read before its bad one.
    Reply("id=search", "[" + ReplyRow({.orderNo = "ZD7-9"}, 0) + R"(,["too short"]])");
    ASSERT_NO_FATAL_FAILURE(Search());
    ASSERT_EQ(OpenMessages(), QStringList{kGatewayFailure});
    for (const auto& request : {view, SearchTask}) {
        EXPECT_EQ(request->rows.RowCount(), 0);
        EXPECT_TRUE(request->sJSON.empty());
    }
    // dim_json still reads 30 for the view after its rows are released, so the count outlives the
    // rows.
    EXPECT_EQ(view->dim_json, 30);
}
