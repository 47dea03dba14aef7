#include "platform/ui/StringGrid.h"
#include "common/Assertion.h"
#include "common/StringTable.h"
#include "platform/ui/GridFiltering.h"
#include "platform/ui/RowColouring.h"
#include "platform/ui/StringGridModel.h"

#include <QAbstractItemModelTester>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
StringTable Numbered(int colCount, int rowCount) {
    StringTable table(colCount, rowCount);
    for (int row = 0; row < rowCount; ++row)
        for (int col = 0; col < colCount; ++col)
            table.SetCell(col, row, QString("r%1c%2").arg(row).arg(col));
    return table;
}
} // namespace

TEST(StringGrid, ModelPassesTheModelTester) {
    StringGrid grid;
    QAbstractItemModelTester tester(grid.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetHeaders({"A", "B", "C"});
    grid.SetRowCount(4);
    grid.SetCells(1, 2, "x");
    grid.SetTable(Numbered(3, 50));
    grid.SetRowCount(10);
    grid.SetColCount(5);
    grid.SetColCount(2);
    grid.SetTable(StringTable(2, 0));
    grid.SetRowCount(3);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColCount(), 2);
}

TEST(StringGrid, CellsHeadersAndReadOnly) {
    StringGrid grid;
    grid.SetHeaders({"ItemId", "Nume Lentila"});
    grid.SetRowCount(2);
    grid.SetCells(1, 1, "Lentila");
    // Outside the grid: nothing is written and an empty text is read.
    grid.SetCells(2, 1, "lost");
    grid.SetCells(0, 5, "lost");
    EXPECT_EQ(grid.Cells(1, 1), "Lentila");
    EXPECT_EQ(grid.Cells(2, 1), "");
    EXPECT_EQ(grid.Cells(-1, 0), "");
    EXPECT_EQ(grid.Model()->headerData(1, Qt::Horizontal).toString(), "Nume Lentila");
    EXPECT_EQ(grid.Headers(), (QStringList{"ItemId", "Nume Lentila"}));

    const QModelIndex cell = grid.Model()->index(0, 0);
    EXPECT_TRUE(grid.Model()->setData(cell, "typed"));
    grid.SetReadOnly(true);
    EXPECT_FALSE(grid.Model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.Model()->setData(cell, "refused"));
    EXPECT_EQ(grid.Cells(0, 0), "typed");
}

TEST(StringGrid, RowCountKeepsTheSelectedRowWhileItExists) {
    struct Case {
        int rows;
        int selected;
        int newRows;
        int expected;
    } cases[] = {
        {5, 2, 3, 2}, {5, 2, 2, -1}, {5, 4, 10, 4}, {5, 0, 0, -1}, {5, -1, 3, -1}, {5, 0, 1, 0},
    };
    for (const auto& c : cases) {
        StringGrid grid;
        grid.SetColCount(2);
        grid.SetRowCount(c.rows);
        grid.SetSelected(c.selected);
        ASSERT_EQ(grid.Selected(), c.selected);
        grid.SetRowCount(c.newRows);
        EXPECT_EQ(grid.Selected(), c.expected) << c.rows << " " << c.selected << " " << c.newRows;
    }
}

TEST(StringGrid, ColumnLayoutSurvivesRefills) {
    StringGrid grid;
    grid.SetHeaders({"IDAdrticol", "Denumire", "Stoc"});
    grid.SetColumnVisible(0, false);
    grid.SetColWidths({96, 140, 112});
    grid.SetRowHeight(25);
    grid.SetTable(Numbered(3, 100));
    grid.SetTable(Numbered(3, 0));
    grid.SetColCount(4);
    EXPECT_FALSE(grid.ColumnVisible(0));
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_EQ(grid.ColWidth(0), 96);
    EXPECT_EQ(grid.columnWidth(1), 140);
    EXPECT_EQ(grid.columnWidth(2), 112);
    EXPECT_TRUE(grid.ColumnVisible(3));
    EXPECT_EQ(grid.Header(1), "Denumire");
    EXPECT_EQ(grid.RowHeight(), 25);
    grid.SetColumnVisible(0, true);
    EXPECT_EQ(grid.columnWidth(0), 96);
}

TEST(StringGrid, ClickReportsTheCellAndSelectsItsRow) {
    StringGrid grid;
    grid.resize(400, 300);
    grid.SetTable(Numbered(3, 5));
    grid.SetColumnVisible(0, false);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicks(&grid, &StringGrid::CellClick);
    const QRect cell = grid.visualRect(grid.Model()->index(3, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    EXPECT_EQ(clicks[0][1].toInt(), 3);
    EXPECT_EQ(grid.Selected(), 3);
}

namespace {
// A grid of many rows on screen, and a finger to touch it with.
class TouchGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.resize(300, 200);
        grid.SetTable(Numbered(3, 200));
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // The centre of a row's cell as the grid shows it now.
    QPoint CellCentre(int row) const {
        return grid.visualRect(grid.Model()->index(row, 1)).center();
    }
    // A finger put down at from and moved in small steps to to before it is lifted (points of
    // the viewport).
    void Drag(QPoint from, QPoint to) {
        QTest::touchEvent(&grid, finger).press(0, from, grid.viewport());
        constexpr int steps = 12;
        for (int step = 1; step <= steps; ++step) {
            QTest::qWait(15);
            QTest::touchEvent(&grid, finger)
                .move(0, from + (to - from) * step / steps, grid.viewport());
        }
        QTest::touchEvent(&grid, finger).release(0, to, grid.viewport());
    }
    void Tap(QPoint at) {
        QTest::touchEvent(&grid, finger).press(0, at, grid.viewport());
        QTest::qWait(20);
        QTest::touchEvent(&grid, finger).release(0, at, grid.viewport());
    }
    bool ScrollerAtRest() {
        QScroller* scroller = QScroller::scroller(grid.viewport());
        return QTest::qWaitFor([&] { return scroller->state() == QScroller::Inactive; });
    }

    StringGrid grid;
    QPointingDevice* finger = QTest::createTouchDevice();
};
} // namespace

TEST_F(TouchGridTest, FingerDragScrollsAndSelectsNothing) {
    QSignalSpy clicks(&grid, &StringGrid::CellClick);
    const QPoint low(100, 150);
    const QPoint high(100, 30);
    Drag(low, high);
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid.Selected(), -1);
    EXPECT_EQ(clicks.size(), 0);

    ASSERT_TRUE(ScrollerAtRest());
    const int scrolled = grid.verticalScrollBar()->value();
    const int row = grid.indexAt(high).row();
    ASSERT_GT(row, 3);
    Tap(high);
    // The scroller may hold a press back until it knows the finger does not drag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.size() == 1; }));
    EXPECT_EQ(clicks[0][1].toInt(), row);
    EXPECT_EQ(grid.Selected(), row);
    EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled);

    // A drag leaves the row chosen by the last tap as it was.
    ASSERT_TRUE(ScrollerAtRest());
    Drag(high, low);
    EXPECT_LT(grid.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(grid.Selected(), row);
    QTest::qWait(50);
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(TouchGridTest, OnlyAPressAndReleaseOnOneCellIsATap) {
    QSignalSpy clicks(&grid, &StringGrid::CellClick);
    // A mouse pressed on one row and let go on another, as a finger slides without scrolling.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, CellCentre(1));
    EXPECT_EQ(grid.Selected(), -1);
    QTest::mouseMove(grid.viewport(), CellCentre(3));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, CellCentre(3));
    EXPECT_EQ(grid.Selected(), -1);
    EXPECT_EQ(clicks.size(), 0);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2));
    EXPECT_EQ(grid.Selected(), 2);
    ASSERT_EQ(clicks.size(), 1);
    // A double tap: press, release, the second press as a double click, release.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(4));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(4));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, CellCentre(4));
    EXPECT_EQ(grid.Selected(), 4);
    EXPECT_EQ(clicks.size(), 3);
}

TEST_F(TouchGridTest, KeysDoNotMoveTheSelection) {
    grid.setFocus();
    QSignalSpy clicks(&grid, &StringGrid::CellClick);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2));
    ASSERT_EQ(grid.Selected(), 2);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
                        Qt::Key_Tab, Qt::Key_Space, Qt::Key_R})
        QTest::keyClick(&grid, key);
    QTest::keyClicks(&grid, "r7c1");
    EXPECT_EQ(grid.Selected(), 2);
    EXPECT_EQ(clicks.size(), 1);
}

TEST(StringGrid, OddRowsAreShadedOnToTheFormsEdge) {
    QWidget form;
    form.resize(500, 200);
    auto* grid = new StringGrid(&form);
    grid->setGeometry(0, 0, 500, 200);
    grid->SetTable(Numbered(2, 4));
    grid->SetColWidths({80, 80});
    grid->setShowGrid(false);
    grid->SetCellPainter(OddRowBandPainter(grid));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QImage image = grid->viewport()->grab().toImage();
    auto pixel = [&](int col, int row, int dx) {
        const QRect rect = grid->visualRect(grid->Model()->index(row, col));
        return image.pixelColor(rect.right() + dx, rect.center().y());
    };
    const QColor base = pixel(1, 0, 100);
    // Right of the last column, odd rows carry the band and even rows do not.
    EXPECT_EQ(pixel(1, 2, 100), base);
    const QColor band = pixel(1, 1, 100);
    EXPECT_NE(band, base);
    EXPECT_NEAR(band.red(), (base.red() + 0xF2) / 2, 2);
    EXPECT_EQ(pixel(1, 3, 100), band);
    // Inside a cell the band lies under the text; its edge shows the same blend.
    EXPECT_EQ(pixel(0, 1, -1), band);
    EXPECT_EQ(pixel(0, 2, -1), base);
}

TEST(StringGrid, FilterRefillsTheGrid) {
    StringTable source(2, 0);
    source.AppendRow({"1", "Lentila AR"});
    source.AppendRow({"2", "Rama"});
    source.AppendRow({"3", "lentila blue"});
    StringGrid grid;
    grid.SetHeaders({"ItemId", "Denumire"});
    QSignalSpy resets(grid.Model(), &QAbstractItemModel::modelReset);

    FilterStringGrid("LENTILA", &grid, &source);
    EXPECT_EQ(grid.Table().RowCount(), 2);
    EXPECT_EQ(grid.Cells(1, 1), "lentila blue");
    EXPECT_EQ(resets.size(), 1);

    // A non-empty filter leaves nothing selected, even when the selected row matches again.
    grid.SetSelected(0);
    FilterStringGrid("LENTILA", &grid, &source);
    EXPECT_EQ(grid.Selected(), -1);
    // An empty one keeps the selected row where it still exists.
    FilterStringGrid("", &grid, &source);
    grid.SetSelected(2);
    FilterStringGrid("", &grid, &source);
    EXPECT_EQ(grid.Selected(), 2);
    EXPECT_EQ(grid.Table(), source);
    source.DeleteRow(2);
    FilterStringGrid("", &grid, &source);
    EXPECT_EQ(grid.Selected(), -1);
}

TEST(StringGrid, FilterOfAMissingGridIsAnAssertionFailure) {
    StringTable source(2, 1);
    StringGrid grid;
    grid.SetTable(StringTable(2, 3));
    struct Case {
        StringGrid* dest;
        const StringTable* source;
        const char* message;
    } cases[] = {
        {nullptr, nullptr, "No source is defined"},
        {&grid, nullptr, "No source is defined"},
        {nullptr, &source, "No dest is defined"},
    };
    for (const auto& c : cases) {
        try {
            FilterStringGrid("a", c.dest, c.source);
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const AssertionFailure& failure) {
            EXPECT_STREQ(failure.what(), c.message);
        }
    }
    EXPECT_EQ(grid.RowCount(), 3);
}
