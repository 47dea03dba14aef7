#include "platform/ui/WaitingPanel.h"

#include "support/TestTime.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
using Rows = WaitingPanel::Rows;

WaitingPanel::Setup SetupWith(Rows rows, bool restartEachStep) {
    return {.name = "Panel6",
            .labelName = "Label5",
            .timerName = "Timer1",
            .intervalMs = 200,
            .restartEachStep = restartEachStep,
            .rows = rows};
}
} // namespace

// The forms' members and the tests find the parts by name and owner; the timer is the form's.
TEST(WaitingPanel, PartsKeepTheFormsNamesAndOwners) {
    for (Rows rows : {Rows::Placed, Rows::Spaced, Rows::Tight}) {
        const int at = static_cast<int>(rows);
        QWidget form;
        auto* panel = new WaitingPanel(&form, SetupWith(rows, true));
        EXPECT_EQ(form.findChild<QFrame*>("Panel6", Qt::FindDirectChildrenOnly), panel) << at;
        EXPECT_EQ(panel->findChild<QLabel*>("Label5"), panel->Label()) << at;
        EXPECT_EQ(panel->Label()->text(), "Asteptati...") << at;
        EXPECT_EQ(panel->findChild<QProgressBar*>("ProgressBar1"), panel->Bar()) << at;
        EXPECT_EQ(panel->Bar()->parentWidget(), panel) << at;
        EXPECT_EQ(panel->Timer()->parent(), &form) << at;
        EXPECT_EQ(panel->Timer()->objectName(), "Timer1") << at;
        EXPECT_EQ(panel->Timer()->interval(), 200) << at;
        EXPECT_FALSE(panel->Timer()->isActive()) << at;

        QVBoxLayout* layout = panel->Layout();
        ASSERT_EQ(layout == nullptr, rows == Rows::Placed) << at;
        if (layout) {
            ASSERT_EQ(layout->count(), 2) << at;
            EXPECT_EQ(layout->itemAt(0)->widget(), panel->Label()) << at;
            EXPECT_EQ(layout->itemAt(1)->widget(), panel->Bar()) << at;
        }
    }
}

// A single-shot timer goes on only because each step starts it again; a repeating one is left
// as the form set it.
TEST(WaitingPanel, StepsWrapAfterNinetyAndRestartOnlyASingleShotTimer) {
    for (bool restart : {true, false}) {
        QWidget form;
        auto* panel = new WaitingPanel(&form, SetupWith(Rows::Spaced, restart));
        EXPECT_EQ(panel->Timer()->isSingleShot(), restart);
        panel->Bar()->setValue(80);
        panel->Step();
        EXPECT_EQ(panel->Bar()->value(), 90) << restart;
        EXPECT_EQ(panel->Timer()->isActive(), restart) << restart;
        panel->Step();
        EXPECT_EQ(panel->Bar()->value(), 0) << restart;

        // The timer steps the bar by itself, one step a tick, and a single-shot one goes on.
        QSignalSpy ticks(panel->Timer(), &QTimer::timeout);
        panel->Timer()->setInterval(1);
        panel->Timer()->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 3; }, ScaledMs(5000))) << restart;
        EXPECT_EQ(panel->Bar()->value(), ticks.size() * 10 % 100) << restart;
    }
}
