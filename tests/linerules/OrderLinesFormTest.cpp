// The new-order form's order lines: fitting mode, merging, the line panel and deleting.
#include "support/AppFixture.h"

#include "common/StringTable.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/StringGridModel.h"
#include "shell/Unit1.h"
#include "tools/devgateway/JsonRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "support/QStringPrint.h"

using Line = std::vector<QString>;

// This is the longest lens name, 30 characters, which widens the name column to 360 pixels.
static const QString kName30 = "Lentila Asferica 1.74 UV420 BL";

// ItemId, name, stock, side code; row i of the catalogue has IDXProdus i.
static const char* const kLenses[][4] = {
    {"20011", "Lentila Progresiva 1.67 HMC", "12.000", "L"},
    {"20012", "Lentila Monofocala 1.5 HC", "3.000", "R"},
    {"20013", "Lentila Bifocala 1.6", "0.500", ""},
    {"20014", "Lentila Asferica 1.74 UV420 BL", "5.000", " r "},
};

// Each lens becomes a row of seven fields in this order: ItemId, "LM", name, an empty text, "594"
// joined to the ItemId, the stock as a number, and the side code.
static std::string ProductReply() {
    JsonRows rows;
    for (const auto& lens : kLenses)
        rows.Row()
            .Text(lens[0])
            .Text("LM")
            .Text(lens[1])
            .Text("")
            .Text(std::string("594") + lens[0])
            .Number(lens[2])
            .Text(lens[3]);
    return rows.Finish();
}

// Reads each grid row through its table, so whole lines can be compared.
static std::vector<Line> Lines(const StringGrid* grid) {
    std::vector<Line> lines;
    for (int row = 0; row < grid->RowCount(); ++row)
        lines.push_back(grid->Table().Row(row));
    return lines;
}

static std::vector<int> ColumnWidths(const StringGrid* grid) {
    std::vector<int> widths;
    for (int col = 0; col < grid->ColCount(); ++col)
        widths.push_back(grid->ColWidth(col));
    return widths;
}

// These lines match what the form writes for lenses 20011, 20013 and 20012. The stock shows as the
// whole part of the catalogue number, so "12.000" reads "12" and "0.500" reads "0".
static const Line kStangLine{"20011", "Lentila Progresiva 1.67 HMC", "1", "Stang", "0", "12"};
static const Line kNoSideLine{"20013", "Lentila Bifocala 1.6", "4", "N/A", "2", "0"};
static const Line kDreptLine{"20012", "Lentila Monofocala 1.5 HC", "2", "Drept", "1", "3"};

// The new-order form opened on the four lenses with a shop chosen.
class OrderLinesFormTest : public AppFixture {
protected:
    void SetUp() override {
        // The reply is set before StartApplication so it is in place for each download the fixture
        // waits on. The fixture then waits until BluetoothLE1 stops discovering, closes the
        // start-up message, opens Form3 through Form1->Button1 and a download, and chooses shop 0,
        // which must enable the search field Edit4.
        gateway.SetReply("id=produs", {.body = ProductReply()});
        StartApplication();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }));
        CloseAllMessages(); // no printer is set: the start-up lookup says so
        Form1->Button1->click();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(Form3->IsShown());
        Form3->ComboEdit1->SetItemIndex(0);
        ASSERT_TRUE(Form3->Edit4->isEnabled());
    }

    // Searches for the ItemId and taps the one row found, as the agent does.
    void Pick(const char* itemId) {
        // selectAll makes the typed ItemId replace the previous search. The list must then show
        // exactly one row, and the click waits until that row's centre is inside the viewport,
        // since a click outside it would miss.
        Form3->Edit4->selectAll();
        QTest::keyClicks(Form3->Edit4, itemId);
        StringGrid* list = Form3->StringGrid2;
        ASSERT_EQ(list->RowCount(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Visible(list, 0); }));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->Model()->index(0, 1)).center());
        // The tap on the row must have set PickedItemId to the searched ItemId.
        ASSERT_EQ(PickedItemId, itemId);
    }

    // Picks, types the quantity (unless it is locked), chooses a side and taps "Add".
    void Add(const char* itemId, const char* quantity, QRadioButton* side = nullptr) {
        ASSERT_NO_FATAL_FAILURE(Pick(itemId));
        // Edit1 holds the quantity; fitting mode disables it at "1", so typing is skipped then.
        if (Form3->Edit1->isEnabled()) {
            Form3->Edit1->clear();
            QTest::keyClicks(Form3->Edit1, quantity);
        }
        if (side)
            side->click();
        // Button6 is tapped even when no side was chosen, so that case reaches the rules too.
        Form3->Button6->click();
    }

    void SetLines(const std::vector<Line>& lines) {
        // Replaces the whole table with the given six-column lines, bypassing the add rules, so a
        // test can start from any order, even one the form would refuse.
        StringTable table(6, 0);
        for (const Line& line : lines)
            table.AppendRow(line);
        Form3->StringGrid1->SetTable(table);
    }

    void TapLine(int row) {
        StringGrid* grid = Form3->StringGrid1;
        // The tap lands on column 1 of the row, once that cell's centre is on screen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Visible(grid, row); }));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->Model()->index(row, 1)).center());
    }

    // One message on screen with this text; closes it.
    static void ExpectMessage(const QString& text) {
        // Requires exactly one message with exactly this text; closing it keeps it out of the next
        // check.
        EXPECT_EQ(OpenMessages(), QStringList{text});
        CloseAllMessages();
    }

    static bool Visible(StringGrid* grid, int row) {
        return grid->isVisible() && grid->viewport()->rect().contains(
                                        grid->visualRect(grid->Model()->index(row, 1)).center());
    }

    // These are the controls that an open line panel disables, Edit1 included.
    static std::vector<QWidget*> LockedControls() {
        return {Form3->StringGrid1, Form3->Button4,    Form3->Button5,      Form3->Button6,
                Form3->CheckBox1,   Form3->ComboEdit1, Form3->RadioButton1, Form3->RadioButton2,
                Form3->ComboBox1,   Form3->Button8,    Form3->Edit1};
    }
};

TEST_F(OrderLinesFormTest, FittingSwitchLocksTheQuantityOrIsRefusedFromThreeLines) {
    const QString first = "Atentie, aceasta comanda nu poate contine mai mult de doua produse.\n";
    const struct {
        int lines;
        QString message; // empty: the switch goes on
    } cases[] = {
        {0, ""},
        {1, ""},
        {2, ""},
        {3, first + "Stergeti cel putin 1 produse din comanda..."},
        {4, first + "Stergeti cel putin 2 produse din comanda..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Each case starts from that many copies of one side line, a quantity of "7" and frame
        // type 2. When the switch goes on, the quantity becomes "1" and locks while the frame type
        // stays. When the switch is refused, the box stays unticked, the quantity is cleared, the
        // frame type resets to -1 and the lines are untouched.
        SetLines(std::vector<Line>(c.lines, kStangLine));
        Form3->Edit1->setText("7");
        Form3->ComboBox1->setCurrentIndex(2);
        Form3->CheckBox1->click();
        const bool on = c.message.isEmpty();
        EXPECT_EQ(Form3->CheckBox1->isChecked(), on);
        EXPECT_EQ(Form3->Edit1->text(), on ? "1" : "");
        EXPECT_EQ(Form3->Edit1->isEnabled(), !on);
        EXPECT_EQ(Form3->ComboBox1->currentIndex(), on ? 2 : -1);
        for (QWidget* w : std::initializer_list<QWidget*>{Form3->ComboBox1, Form3->Label5,
                                                          Form3->RadioButton1, Form3->RadioButton2})
            EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
        if (!on) {
            ExpectMessage(c.message);
            continue;
        }
        EXPECT_TRUE(OpenMessages().isEmpty());
        // Ticking the switch adds or removes no line.
        EXPECT_EQ(Lines(Form3->StringGrid1).size(), size_t(c.lines));

        // Unticking clears the fitting state, the side buttons included.
        Form3->RadioButton2->click();
        Form3->CheckBox1->click();
        EXPECT_TRUE(Form3->Edit1->text().isEmpty());
        EXPECT_TRUE(Form3->Edit1->isEnabled());
        EXPECT_EQ(Form3->ComboBox1->currentIndex(), -1);
        for (QWidget* w : std::initializer_list<QWidget*>{Form3->ComboBox1, Form3->Label5,
                                                          Form3->RadioButton1, Form3->RadioButton2})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(Form3->RadioButton2->isChecked());
    }
}

TEST_F(OrderLinesFormTest, FittingModeTakesTwoLinesEachWithASide) {
    Form3->CheckBox1->click();
    ASSERT_TRUE(Form3->CheckBox1->isChecked());

    // "Stang" for a right lens goes in as "Drept" after the correction.
    ASSERT_NO_FATAL_FAILURE(Add("20012", "", Form3->RadioButton1));
    // Lens 20012 has code "R", so choosing RadioButton1 ends as Drept with this notice, and the
    // locked quantity "1" is used.
    ExpectMessage("Atentie, aceasta lentila este pentru ANOU Dreapta\n"
                  "Se va adauga in comanda pentru ANOU DR");
    EXPECT_EQ(Lines(Form3->StringGrid1),
              (std::vector<Line>{{"20012", "Lentila Monofocala 1.5 HC", "1", "Drept", "1", "3"}}));
    // Ready for the next product: the quantity stays locked at "1".
    EXPECT_TRUE(Form3->Edit4->text().isEmpty());
    EXPECT_EQ(Form3->StringGrid2->Selected(), -1);
    EXPECT_FALSE(Form3->RadioButton1->isChecked() || Form3->RadioButton2->isChecked());
    EXPECT_EQ(Form3->Edit1->text(), "1");
    EXPECT_FALSE(Form3->Edit1->isEnabled());
    // With no pick, "Add" does nothing at all.
    Form3->Button6->click();
    EXPECT_EQ(Form3->StringGrid1->RowCount(), 1);
    EXPECT_TRUE(OpenMessages().isEmpty());

    // The same product again needs a side and then is a line of its own.
    ASSERT_NO_FATAL_FAILURE(Add("20012", ""));
    // Nothing was chosen since the last add, so the refusal keeps the pick and the search text.
    // Choosing RadioButton2 and tapping Add again is enough to complete it.
    ExpectMessage("Atentie, pentru acest tip de comanda trebuie ales ANOUL de montaj");
    EXPECT_EQ(Form3->StringGrid1->RowCount(), 1);
    EXPECT_EQ(Form3->Edit4->text(), "Lentila Monofocala 1.5 HC");
    Form3->RadioButton2->click();
    Form3->Button6->click();
    EXPECT_TRUE(OpenMessages().isEmpty());
    // The repeat lands as a second line, not a merge; it uses the catalogue name because the
    // search text is that name.
    EXPECT_EQ(Lines(Form3->StringGrid1).at(1),
              (Line{"20012", "Lentila Monofocala 1.5 HC", "1", "Drept", "1", "3"}));

    ASSERT_NO_FATAL_FAILURE(Add("20013", "", Form3->RadioButton1));
    // A third product is refused for the count. Unlike after an add that succeeds, the chosen side
    // stays checked.
    ExpectMessage("Atentie, aceata comanda cu MONTAJ nu poate contine mai mult de doua "
                  "articole....");
    EXPECT_EQ(Form3->StringGrid1->RowCount(), 2);
    EXPECT_TRUE(Form3->RadioButton1->isChecked());
}

// The next order starts as a normal one, not ticked with its sides and frame types locked away.
TEST_F(OrderLinesFormTest, ReopeningAfterAFittingOrderUnticksTheSwitch) {
    // Builds a one-line fitting order with frame type 2, then taps Button5 and reopens the form
    // through Form1->Button1.
    Form3->CheckBox1->click();
    Form3->ComboBox1->setCurrentIndex(2);
    ASSERT_NO_FATAL_FAILURE(Add("20011", "", Form3->RadioButton1));
    ASSERT_EQ(Form3->StringGrid1->RowCount(), 1);
    ASSERT_TRUE(OpenMessages().isEmpty());
    Form3->Button5->click();
    Form1->Button1->click();
    ASSERT_TRUE(WaitForDownload());
    ASSERT_TRUE(Form3->IsShown());

    // No shop is chosen yet: the switch is off and cannot be ticked.
    EXPECT_FALSE(Form3->CheckBox1->isChecked());
    EXPECT_FALSE(Form3->CheckBox1->isEnabled());
    EXPECT_EQ(Form3->ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(Form3->Edit1->text().isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{Form3->ComboBox1, Form3->Label5, Form3->Edit1,
                                                      Form3->RadioButton1, Form3->RadioButton2})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Choosing the shop enables the switch, still unticked, and the quantity. A normal add of
    // 20013 with quantity 4 then gives the line with no side.
    Form3->ComboEdit1->SetItemIndex(0);
    EXPECT_TRUE(Form3->CheckBox1->isEnabled());
    EXPECT_FALSE(Form3->CheckBox1->isChecked());
    EXPECT_TRUE(Form3->Edit1->isEnabled());
    ASSERT_NO_FATAL_FAILURE(Add("20013", "4"));
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(Lines(Form3->StringGrid1), std::vector<Line>{kNoSideLine});
}

TEST_F(OrderLinesFormTest, NormalModeMergesByItemIdAndWidensTheColumns) {
    ASSERT_NO_FATAL_FAILURE(Add("20011", "3"));
    EXPECT_TRUE(Form3->Edit1->text().isEmpty());
    EXPECT_TRUE(Form3->Edit1->isEnabled());
    // Widths fit 12 pixels per character: the 27-character name of 20011 gives 324, and adding the
    // 30-character kName30 later makes it 360.
    EXPECT_EQ(ColumnWidths(Form3->StringGrid1), (std::vector<int>{72, 324, 48, 60, 108, 48}));
    // 20011 is merged twice: 3 + 2 + 0 = 5. Its code "L" gives Stang in normal mode.
    ASSERT_NO_FATAL_FAILURE(Add("20011", "2"));
    ASSERT_NO_FATAL_FAILURE(Add("20011", "0"));
    ASSERT_NO_FATAL_FAILURE(Add("20013", "1"));
    // The side code " r " counts as "R".
    ASSERT_NO_FATAL_FAILURE(Add("20014", "2"));
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(Lines(Form3->StringGrid1),
              (std::vector<Line>{{"20011", "Lentila Progresiva 1.67 HMC", "5", "Stang", "0", "12"},
                                 {"20013", "Lentila Bifocala 1.6", "1", "N/A", "2", "0"},
                                 {"20014", kName30, "2", "Drept", "3", "5"}}));
    EXPECT_EQ(ColumnWidths(Form3->StringGrid1), (std::vector<int>{72, 360, 48, 60, 108, 48}));

    // A sum beyond 32 bits is an error that leaves the order and the entry fields alone.
    Form3->StringGrid1->SetCells(2, 1, "2147483647");
    // SetCells put the int maximum into the quantity of the 20013 line, so adding 1 to it
    // overflows. The message appears, the lines equal this copy, and the entry fields, pick
    // included, stay as they were so the add can be retried.
    const std::vector<Line> before = Lines(Form3->StringGrid1);
    ASSERT_NO_FATAL_FAILURE(Add("20013", "1"));
    ExpectMessage("Cantitate invalida: suma 2147483647 + 1 iese din intervalul -2147483648 ... "
                  "2147483647.");
    EXPECT_EQ(Lines(Form3->StringGrid1), before);
    EXPECT_EQ(Form3->Edit1->text(), "1");
    EXPECT_EQ(Form3->Edit4->text(), "Lentila Bifocala 1.6");
    EXPECT_EQ(Form3->StringGrid2->Selected(), 0);
}

TEST_F(OrderLinesFormTest, PanelOnASideLineLocksTheQuantityAndIesireChangesNothing) {
    Form3->CheckBox1->click();
    // Fitting mode with a Stang line and a no-side line. Choosing RadioButton2 before the tap lets
    // the test show that the panel takes no side from it.
    SetLines({kStangLine, kNoSideLine});
    const std::vector<int> widths = ColumnWidths(Form3->StringGrid1);
    // The side chosen beside "Add" is one of the group's four buttons.
    Form3->RadioButton2->click();

    // Tapping row 0 opens Panel1 and stores the row in the hidden idxRow. Every control of
    // LockedControls() is disabled while Edit4 stays enabled. The panel shows product 0, the
    // quantity "1" locked because the line has a side, and RadioButton3 for Stang.
    ASSERT_NO_FATAL_FAILURE(TapLine(0));
    ASSERT_TRUE(Form3->Panel1->isVisible());
    EXPECT_EQ(Form3->Panel1->size(), QSize(370, 170));
    // Centred to the pixel that integer halving allows.
    EXPECT_LE((Form3->Panel1->geometry().center() - Form3->rect().center()).manhattanLength(), 2);
    EXPECT_EQ(Form3->idxRow->text(), "0");
    EXPECT_FALSE(Form3->idxRow->isVisible());
    for (QWidget* locked : LockedControls())
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    EXPECT_TRUE(Form3->Edit4->isEnabled());
    EXPECT_EQ(Form3->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(Form3->Edit3->text(), "1");
    EXPECT_FALSE(Form3->Edit3->isEnabled());
    EXPECT_TRUE(Form3->RadioButton3->isChecked());
    EXPECT_FALSE(Form3->RadioButton2->isChecked());
    EXPECT_TRUE(Form3->RadioButton4->isEnabled());

    // RadioButton4 is chosen and then Button3 tapped: the panel closes with the lines and widths
    // unchanged, so the new side is dropped.
    Form3->RadioButton4->click();
    EXPECT_FALSE(Form3->RadioButton3->isChecked());
    Form3->Button3->click();
    EXPECT_FALSE(Form3->Panel1->isVisible());
    EXPECT_EQ(Lines(Form3->StringGrid1), (std::vector<Line>{kStangLine, kNoSideLine}));
    EXPECT_EQ(ColumnWidths(Form3->StringGrid1), widths);
    // Back to fitting entry; the side chosen before is not restored.
    for (QWidget* unlocked : LockedControls())
        EXPECT_EQ(unlocked->isEnabled(), unlocked != Form3->Edit1)
            << unlocked->objectName().toStdString();
    // Fitting mode keeps Edit1 locked at "1", which is why it alone stayed disabled in the loop
    // above.
    EXPECT_EQ(Form3->Edit1->text(), "1");
    EXPECT_FALSE(Form3->RadioButton1->isChecked() || Form3->RadioButton2->isChecked());

    // A line whose ItemId is empty opens nothing.
    SetLines({{"", "Rama", "1", "N/A", "2", "0"}});
    // With an empty ItemId the tap opens no panel and leaves Add enabled.
    ASSERT_NO_FATAL_FAILURE(TapLine(0));
    EXPECT_FALSE(Form3->Panel1->isVisible());
    EXPECT_TRUE(Form3->Button6->isEnabled());
}

TEST_F(OrderLinesFormTest, ModificaRewritesTheLineButKeepsItsStock) {
    SetLines({kStangLine, kNoSideLine});
    const std::vector<int> widths = ColumnWidths(Form3->StringGrid1);

    // No side in normal mode: the sides stay off and the quantity is editable.
    ASSERT_NO_FATAL_FAILURE(TapLine(1));
    // Row 1 has product index 2 and quantity 4, and the panel shows both.
    EXPECT_EQ(Form3->idxRow->text(), "1");
    EXPECT_EQ(Form3->ComboBox2->currentIndex(), 2);
    EXPECT_EQ(Form3->Edit3->text(), "4");
    EXPECT_TRUE(Form3->Edit3->isEnabled());
    EXPECT_FALSE(Form3->RadioButton3->isEnabled() || Form3->RadioButton4->isEnabled());
    EXPECT_FALSE(Form3->RadioButton3->isChecked() || Form3->RadioButton4->isChecked());

    // Choosing product 3 and quantity 6 and tapping Button1 rewrites the line with 20014's ItemId,
    // name and index 3, while the old stock "0" stays.
    Form3->ComboBox2->setCurrentIndex(3);
    Form3->Edit3->clear();
    QTest::keyClicks(Form3->Edit3, "6");
    Form3->Button1->click();
    EXPECT_FALSE(Form3->Panel1->isVisible());
    EXPECT_EQ(Lines(Form3->StringGrid1),
              (std::vector<Line>{kStangLine, {"20014", kName30, "6", "N/A", "3", "0"}}));
    EXPECT_EQ(ColumnWidths(Form3->StringGrid1), widths);
    EXPECT_TRUE(Form3->Edit1->isEnabled());
    EXPECT_FALSE(Form3->RadioButton1->isEnabled() || Form3->ComboBox1->isEnabled());

    // In fitting mode a line without a side can get one.
    Form3->CheckBox1->click();
    // Once the switch is ticked, the same line opens with its sides enabled. RadioButton4 gives it
    // Drept, and closing returns to fitting entry with the switch still ticked and the quantity
    // locked.
    ASSERT_NO_FATAL_FAILURE(TapLine(1));
    EXPECT_TRUE(Form3->RadioButton3->isEnabled() && Form3->RadioButton4->isEnabled());
    Form3->RadioButton4->click();
    Form3->Button1->click();
    EXPECT_EQ(Lines(Form3->StringGrid1).at(1), (Line{"20014", kName30, "6", "Drept", "3", "0"}));
    EXPECT_TRUE(Form3->CheckBox1->isChecked());
    EXPECT_TRUE(Form3->RadioButton1->isEnabled() && Form3->ComboBox1->isEnabled());
    EXPECT_FALSE(Form3->Edit1->isEnabled());
}

TEST_F(OrderLinesFormTest, StergeRemovesTheTappedLine) {
    const struct {
        int row;
        std::vector<Line> left;
    } cases[] = {
        {0, {kNoSideLine, kDreptLine}},
        {2, {kStangLine, kNoSideLine}},
    };
    for (const auto& c : cases) {
        // Each case sets three fresh lines and taps one; rows 0 and 2 cover the first and last
        // line. Button2 deletes the tapped line, closes the panel and enables the grid and Add
        // again.
        SCOPED_TRACE(c.row);
        SetLines({kStangLine, kNoSideLine, kDreptLine});
        ASSERT_NO_FATAL_FAILURE(TapLine(c.row));
        ASSERT_TRUE(Form3->Panel1->isVisible());
        Form3->Button2->click();
        EXPECT_FALSE(Form3->Panel1->isVisible());
        EXPECT_EQ(Lines(Form3->StringGrid1), c.left);
        EXPECT_TRUE(Form3->StringGrid1->isEnabled() && Form3->Button6->isEnabled());
    }
}
