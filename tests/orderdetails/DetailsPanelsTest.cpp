// The order details' fitting and waiting panels keep to the centre on a resize.
#include "orderlist/OrderReplies.h"
#include "support/AppFixture.h"

#include "history/OrderList.h"
#include "history/Unit4.h"
#include "history/Unit6.h"
#include "platform/ui/FormHost.h"
#include "platform/ui/StringGrid.h"
#include "shell/Unit1.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The details of an order that can take the fitting service, opened from the list.
class DetailsPanelsTest : public AppFixture {
protected:
    void SetUp() override {
        StartApplication();
        ASSERT_TRUE(WaitForStartup());
        gateway.SetReply("id=view", {.body = ReplyOf({{.orderNo = "ZU7-1", .invoiced = "1"}})});
        gateway.SetReply(
            "id=detalii",
            {.body = R"([["1","Lentila A","1.000","D"],["2","Lentila B","1.000","S"]])"});
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return ViewTask && ViewTask->applied; }, ScaledMs(10000)));
        StringGrid* grid = Form4->StringGrid1;
        const QRect cell = grid->visualRect(grid->model()->index(0, kColOrderNo));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(QTest::qWaitFor([] { return Form6->IsShown(); }, ScaledMs(10000)));
        ASSERT_TRUE(Form6->Button2->isVisible());
    }
    void TearDown() override { TearDownApplication(); }

    // Resizes the screen, as turning the device does, and waits until the details follow.
    void Turn(const QSize& size) {
        host->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form6->size() == size; }, ScaledMs(5000)));
    }
    static bool Centred(const QWidget* panel) {
        const QPoint off = panel->geometry().center() - Form6->rect().center();
        return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
    }

    const QSize turns[3] = {{768, 1024}, {1024, 768}, {1280, 800}};
};

} // namespace

// The fitting panel, the fitting request's waiting panel and its result keep to the centre
// when the screen is resized or turned.
TEST_F(DetailsPanelsTest, TheFittingAndWaitingPanelsStayCentredOnResize) {
    QTest::mouseClick(Form6->Button2, Qt::LeftButton);
    ASSERT_TRUE(Form6->Panel4->isVisible());
    for (const QSize& turn : turns) {
        ASSERT_NO_FATAL_FAILURE(Turn(turn));
        EXPECT_TRUE(Centred(Form6->Panel4)) << turn.width() << "x" << turn.height();
        EXPECT_EQ(Form6->Panel4->size(), QSize(433, 137));
    }

    gateway.SetReply("idPOST=addmontaj", {.body = R"([["Comanda facturata"]])", .hold = true});
    Form6->ComboBox3->setCurrentIndex(0);
    QTest::mouseClick(Form6->Button3, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }, ScaledMs(10000)));
    ASSERT_TRUE(Form6->Panel7->isVisible());
    for (const QSize& turn : turns) {
        ASSERT_NO_FATAL_FAILURE(Turn(turn));
        EXPECT_TRUE(Centred(Form6->Panel7)) << turn.width() << "x" << turn.height();
        EXPECT_EQ(Form6->Panel7->size(), QSize(322, 97));
    }

    // The refusal widens the panel about its centre; it stays there on the next turns.
    gateway.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Form6->Label10->text().isEmpty(); }, ScaledMs(10000)));
    ASSERT_EQ(Form6->Panel7->width(), 520);
    for (const QSize& turn : turns) {
        ASSERT_NO_FATAL_FAILURE(Turn(turn));
        EXPECT_TRUE(Centred(Form6->Panel7)) << turn.width() << "x" << turn.height();
    }
}
