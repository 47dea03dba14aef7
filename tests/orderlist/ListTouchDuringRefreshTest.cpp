// Taps and scrolling on the order list while it refreshes.
#include "OrderReplies.h"
#include "support/AppFixture.h"

#include "common/LocalClock.h"
#include "history/OrderList.h"
#include "history/Unit4.h"
#include "history/Unit6.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/StringGridModel.h"
#include "shell/Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// The order list in view mode, refreshing every two seconds as it does for the agent.
class ListTouchDuringRefreshTest : public AppFixture {
protected:
    void SetUp() override {
        SetApplicationClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 22, 13)); });
        StartApplication();
        ASSERT_TRUE(WaitForStartup());
        gateway.SetReply("id=view", {.body = ManyOrders(60)});
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        ASSERT_TRUE(Form4->IsShown());
        ASSERT_TRUE(QTest::qWaitFor([] { return List()->RowCount() == 60; }, ScaledMs(10000)));
        ASSERT_TRUE(Form4->Timer2->isActive());
    }
    void TearDown() override {
        TearDownApplication();
        SetApplicationClock({});
    }

    static StringGrid* List() { return Form4->StringGrid1; }
    static QPoint CellCentre(int row) {
        return List()->visualRect(List()->Model()->index(row, kColClient)).center();
    }
    // Waits until the running refresh has refilled the list.
    static bool Refreshed() {
        QSignalSpy resets(List()->Model(), &QAbstractItemModel::modelReset);
        return QTest::qWaitFor([&] { return !resets.isEmpty(); }, ScaledMs(10000));
    }

    // The finger goes to the window itself, at the viewport point's place in it: a touch
    // given by its screen point alone is dropped where the window reaches past the offscreen
    // screen's edge.
    void Press(QPoint at) { QTest::touchEvent(Window(), finger).press(0, InWindow(at)); }
    void Release(QPoint at) { QTest::touchEvent(Window(), finger).release(0, InWindow(at)); }
    static QWindow* Window() { return List()->window()->windowHandle(); }
    static QPoint InWindow(QPoint at) { return List()->viewport()->mapTo(List()->window(), at); }

    QPointingDevice* finger = QTest::createTouchDevice();
};

} // namespace

TEST_F(ListTouchDuringRefreshTest, ATapHeldAcrossARefreshOpensTheOrderItTouched) {
    QSignalSpy clicks(List(), &StringGrid::CellClick);
    // A new order comes in at the top while the finger is down: the row under it changes.
    std::vector<ReplyOrder> orders{{.orderNo = "ZU7-NEW"}};
    for (int i = 0; i < 60; ++i)
        orders.push_back({.orderNo = "ZU7-" + std::to_string(i)});
    gateway.SetReply("id=view", {.body = ReplyOf(orders)});
    const QPoint moved = CellCentre(3);
    Press(moved);
    ASSERT_TRUE(Refreshed());
    Release(moved);
    QTest::qWait(100);
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_FALSE(Form6->IsShown());

    // The same rows again: the tap opens the order that was under the finger.
    ASSERT_TRUE(Refreshed());
    const QString orderNo = List()->Cells(kColOrderNo, 5);
    const QPoint kept = CellCentre(5);
    Press(kept);
    ASSERT_TRUE(Refreshed());
    Release(kept);
    ASSERT_TRUE(QTest::qWaitFor([] { return Form6->IsShown(); }, ScaledMs(10000)));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][1].toInt(), 5);
    EXPECT_EQ(List()->Cells(kColOrderNo, 5), orderNo);
    Form6->Button5->click();
}

TEST_F(ListTouchDuringRefreshTest, TheRefreshingListStaysWhereItIsScrolledFromTheSelectedRow) {
    List()->SetSelected(1);
    const int away = List()->RowHeight() * 15;
    List()->verticalScrollBar()->setValue(away);
    ASSERT_TRUE(Refreshed());
    ASSERT_TRUE(Refreshed());
    EXPECT_EQ(List()->verticalScrollBar()->value(), away);
    EXPECT_EQ(List()->Selected(), 1);
}

TEST_F(ListTouchDuringRefreshTest, TwentyTapsWhileItRefreshesOpenTwentyDetails) {
    // The list searches on the way back from the details, and a search still under way when it
    // is left lands on the next view. With the view's rows it leaves the row under the finger as
    // it was; other rows would rightly end the tap.
    gateway.SetReply("id=search", {.body = ManyOrders(60)});
    for (int tap = 0; tap < 20; ++tap) {
        SCOPED_TRACE(tap);
        if (!Form4->IsShown()) {
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            ASSERT_TRUE(Form4->IsShown());
        }
        // Refills come every few milliseconds, so the finger meets them at every phase.
        Form4->Timer2->setInterval(15);
        ASSERT_TRUE(QTest::qWaitFor([] { return Form4->Timer2->isActive(); }, ScaledMs(10000)));
        ASSERT_TRUE(Refreshed());
        const int row = 2 + tap % 5;
        const QString orderNo = List()->Cells(kColOrderNo, row);
        const QPoint at = CellCentre(row) + QPoint(tap % 7, 0); // no double tap of the last one
        Press(at);
        QTest::qWait(tap * 3 % 40);
        Release(at);
        ASSERT_TRUE(QTest::qWaitFor([] { return Form6->IsShown(); }, ScaledMs(10000)));
        EXPECT_TRUE(Form6->Label4->text().contains(orderNo)) << orderNo.toStdString();
        Form6->Button5->click(); // back to the list, which then shows a search
        ASSERT_TRUE(QTest::qWaitFor([] { return Form4->IsShown(); }, ScaledMs(10000)));
        Form4->Button10->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form4->IsShown(); }, ScaledMs(10000)));
    }
}
