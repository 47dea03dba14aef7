// The string grid: its model, cells, selection, shading, filtering and touch scrolling.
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
#include <QTimer>

#include <gtest/gtest.h>

namespace {
StringTable Numbered(int colCount, int rowCount) {
    StringTable table(colCount, rowCount);
    for (int row = 0; row < rowCount; ++row)
        for (int col = 0; col < colCount; ++col)
            table.SetCell(col, row, QString("r%1c%2").arg(row).arg(col));
    return table;
}

// The rows with a new one above them, as a new order comes in at the top of the list.
StringTable WithNewRowOnTop(const StringTable& rows) {
    StringTable table(rows.ColCount(), 0);
    table.AppendRow({"new"});
    for (int row = 0; row < rows.RowCount(); ++row)
        table.AppendRowOf(rows, row);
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
    // The centre of a cell as the grid shows it now.
    QPoint CellCentre(int row, int col = 1) const {
        return grid.visualRect(grid.Model()->index(row, col)).center();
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
    // Refills the grid with rows from the event loop, as a refresh timer does, once for each
    // table, and waits until it has.
    bool RefillFromTheEventLoop(const std::vector<StringTable>& tables) {
        QSignalSpy resets(grid.Model(), &QAbstractItemModel::modelReset);
        for (const StringTable& table : tables)
            QTimer::singleShot(0, &grid, [this, table] { grid.SetTable(table); });
        return QTest::qWaitFor(
            [&] { return resets.size() == static_cast<qsizetype>(tables.size()); });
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

TEST(StringGrid, OddRowsKeepTheTextAndSelectionOfEvenRows) {
    StringGrid grid;
    grid.resize(300, 200);
    StringTable rows(2, 6);
    for (int row = 0; row < rows.RowCount(); ++row)
        rows.SetRow(row, {"Lentila HMC", "12"});
    grid.SetTable(rows);
    grid.SetColWidths({120, 60});
    grid.setShowGrid(false);
    grid.SetCellPainter(OddRowBandPainter(&grid));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // Rows away from the top, where the pointer of earlier tests may rest and light a row up.
    const int even = 2;
    const int odd = 3;
    auto cell = [&](int row) { return grid.visualRect(grid.Model()->index(row, 0)); };
    auto darkest = [&](const QImage& image, int row) {
        QColor dark = Qt::white;
        const QRect rect = cell(row);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.lightness() < dark.lightness())
                    dark = c;
        return dark;
    };
    // Clear of the text, at the cell's right end.
    auto ground = [&](const QImage& image, int row) {
        return image.pixelColor(cell(row).right() - 2, cell(row).center().y());
    };
    const QImage plain = grid.viewport()->grab().toImage();
    EXPECT_NE(ground(plain, odd), ground(plain, even));
    EXPECT_EQ(darkest(plain, odd), darkest(plain, even));
    EXPECT_EQ(darkest(plain, odd), grid.palette().color(QPalette::Text));

    // A selected row looks the same in either kind of row (but for the edge that the style
    // blends with what lies under the cell).
    grid.SetSelected(odd);
    const QImage oddSelected = grid.viewport()->grab().toImage();
    grid.SetSelected(even);
    const QImage evenSelected = grid.viewport()->grab().toImage();
    auto inside = [&](int row) { return cell(row).adjusted(1, 1, -1, -1); };
    EXPECT_EQ(oddSelected.copy(inside(odd)), evenSelected.copy(inside(even)));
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

TEST_F(TouchGridTest, ATapHeldAcrossARefillCountsWhileItsRowKeepsItsCells) {
    const StringTable rows = grid.Table();
    auto with = [&](const std::function<void(StringTable&)>& change) {
        StringTable table = rows;
        change(table);
        return table;
    };
    struct Case {
        const char* refill;
        std::function<std::vector<StringTable>(int row)> tables;
        bool tap;
    } cases[] = {
        {"the same rows again", [&](int) { return std::vector{rows}; }, true},
        {"a row added at the end",
         [&](int) { return std::vector{with([](StringTable& t) { t.AppendRow({"new"}); })}; },
         true},
        {"another row changed",
         [&](int row) {
             return std::vector{with([&](StringTable& t) { t.SetCell(2, row + 1, "changed"); })};
         },
         true},
        {"a new row at the top", [&](int) { return std::vector{WithNewRowOnTop(rows)}; }, false},
        {"a cell of the row changed",
         [&](int row) {
             return std::vector{with([&](StringTable& t) { t.SetCell(0, row, "changed"); })};
         },
         false},
        {"the row changed and changed back",
         [&](int row) {
             return std::vector{with([&](StringTable& t) { t.SetCell(2, row, "changed"); }), rows};
         },
         false},
        {"the rows cut before it", [&](int row) { return std::vector{StringTable(3, row)}; },
         false},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refill);
        grid.SetTable(rows);
        QSignalSpy clicks(&grid, &StringGrid::CellClick);
        // A spot no other press used: a second press there would be the second of a double
        // tap, which the scroller swallows.
        const QPoint at = CellCentre(row, 0);
        QTest::touchEvent(&grid, finger).press(0, at, grid.viewport());
        ASSERT_TRUE(RefillFromTheEventLoop(c.tables(row)));
        QTest::touchEvent(&grid, finger).release(0, at, grid.viewport());
        if (c.tap) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.size() == 1; }));
            EXPECT_EQ(clicks[0][0].toInt(), 0);
            EXPECT_EQ(clicks[0][1].toInt(), row);
            EXPECT_EQ(grid.Selected(), row);
        } else {
            QTest::qWait(50);
            EXPECT_EQ(clicks.size(), 0);
        }
        ASSERT_TRUE(ScrollerAtRest());
        ++row;
    }
}

TEST_F(TouchGridTest, APressTheScrollerHoldsBackMeetsTheRowsTheFingerTouched) {
    // A mouse-driven scroller holds each press back until it knows the pointer does not drag.
    QScroller::grabGesture(grid.viewport(), QScroller::LeftMouseButtonGesture);
    const StringTable rows = grid.Table();
    const struct {
        const char* refill;
        StringTable table;
        bool tap;
    } cases[] = {
        {"a new row at the top", WithNewRowOnTop(rows), false},
        {"the same rows again", rows, true},
    };
    int row = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refill);
        grid.SetTable(rows);
        QSignalSpy clicks(&grid, &StringGrid::CellClick);
        const QPoint at = CellCentre(row, 2);
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(QScroller::scroller(grid.viewport())->state(), QScroller::Pressed);
        ASSERT_TRUE(RefillFromTheEventLoop({c.table}));
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(50);
        EXPECT_EQ(clicks.size(), c.tap ? 1 : 0);
        EXPECT_EQ(grid.Selected(), c.tap ? row : -1);
        ASSERT_TRUE(ScrollerAtRest());
        row += 2;
    }
}

TEST_F(TouchGridTest, ARefillKeepsTheScrollPositionAndItsReselectionNeverScrolls) {
    const StringTable rows = grid.Table();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2));
    ASSERT_EQ(grid.Selected(), 2);
    // The list refreshes all along, as the order list does in view mode.
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &grid, [&] { grid.SetTable(rows); });
    refresh.start(5);
    QSignalSpy resets(grid.Model(), &QAbstractItemModel::modelReset);
    auto refilled = [&](qsizetype times) {
        resets.clear();
        return QTest::qWaitFor([&] { return resets.size() >= times; });
    };

    // Scrolled away from the chosen row, the grid stays where it is.
    const int away = grid.RowHeight() * 100;
    grid.verticalScrollBar()->setValue(away);
    ASSERT_TRUE(refilled(3));
    EXPECT_EQ(grid.verticalScrollBar()->value(), away);
    // Nor when the grid comes back after refills while hidden.
    grid.hide();
    ASSERT_TRUE(refilled(3));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(refilled(1));
    EXPECT_EQ(grid.verticalScrollBar()->value(), away);
    // A finger drag scrolls on from there, and keeps the row chosen.
    Drag(QPoint(100, 160), QPoint(100, 20));
    ASSERT_TRUE(ScrollerAtRest());
    ASSERT_TRUE(refilled(3));
    const int dragged = grid.verticalScrollBar()->value();
    EXPECT_GT(dragged, away + grid.RowHeight() * 3);
    EXPECT_EQ(grid.Selected(), 2);
    ASSERT_TRUE(refilled(3));
    EXPECT_EQ(grid.verticalScrollBar()->value(), dragged);

    // A selection made on purpose still brings its row into view.
    grid.SetSelected(150);
    const int shown = grid.verticalScrollBar()->value();
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.Model()->index(150, 1))));
    ASSERT_TRUE(refilled(3));
    EXPECT_EQ(grid.verticalScrollBar()->value(), shown);
    EXPECT_EQ(grid.Selected(), 150);
}
