// The new-order form: opening it, the shop choice, the product search and the pick list.
#include "support/AppFixture.h"
#include "support/ComboTesting.h"

#include "common/Assertion.h"
#include "orders/Unit3.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/FormHost.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/StringGridModel.h"
#include "shell/Unit1.h"
#include "state/AppState.h"
#include "tools/devgateway/JsonRows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QValidator>

#include <functional>
#include <vector>

namespace {
// One catalogue row as the fake gateway returns it. The fields are C strings, so the list below is
// built from literals.
struct Product {
    const char* itemId;
    const char* name;
    const char* stock;
    const char* side;
};

// Catalogue row i gets row number i; the stock keeps the text before its ".".
const std::vector<Product> Lenses{
    {"20011", "Lentila Progresiva 1.67 HMC", "12.000", "L"},
    {"20012", "LENTILA MONOFOCALA 1.5 HC", "3.000", "R"},
    {"20013", "Lentilă Ușoară 1.6 SHMC", "0.500", ""},
    {"", "          Rama fara cod          ", "7.000", ""},
    {"30077", "ȘABLON ÎNTREȚINERE", "477.000", ""},
};

// The product reply: ItemId, code, name, -, barcode, stock, side.
std::string ProductReply(const std::vector<Product>& products) {
    // Each product becomes one row of seven values in the order named above. The barcode is "594"
    // followed by the ItemId, so the row without an ItemId gets just "594". The stock goes in as a
    // number, not as text.
    JsonRows rows;
    for (const Product& p : products)
        rows.Row()
            .Text(p.itemId)
            .Text("LM")
            .Text(p.name)
            .Text("")
            .Text(std::string("594") + p.itemId)
            .Number(p.stock)
            .Text(p.side);
    return rows.Finish();
}

// Matches as the type-ahead compares: only "A" to "Z" fold.
QStringList Containing(const QStringList& items, const QString& term) {
    // Folds only ASCII capitals, by adding 32 to the code unit, so letters such as 'Ș' or 'Ă' keep
    // their case. For example "UȘOARĂ" folds to "uȘoarĂ" and so does not contain "ușoară".
    auto fold = [](QString text) {
        for (QChar& c : text)
            if (c >= 'A' && c <= 'Z')
                c = QChar(c.unicode() + 32);
        return text;
    };
    // Keeps every matching item in source order, duplicates included.
    QStringList matches;
    for (const QString& item : items)
        if (fold(item).contains(fold(term)))
            matches << item;
    return matches;
}

// Types each character as a key with its text, so letters with diacritics arrive as typed.
void Type(QWidget* widget, const QString& text) {
    // Each QChar is one click with Key_unknown and the character as its text, so no key code is
    // needed per letter. A character outside the BMP would arrive as two surrogate events.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Reads one column from top to bottom. The tests use it to compare the shown rows by ItemId.
QStringList Column(const StringGrid* grid, int col) {
    QStringList cells;
    for (int row = 0; row < grid->RowCount(); ++row)
        cells << grid->Cells(col, row);
    return cells;
}

// true marks a hidden column. The values follow column order so they compare directly with the
// expected vectors.
std::vector<bool> HiddenColumns(const StringGrid* grid) {
    std::vector<bool> hidden;
    for (int col = 0; col < grid->ColCount(); ++col)
        hidden.push_back(!grid->ColumnVisible(col));
    return hidden;
}

// Widths in column order, hidden columns included.
std::vector<int> ColumnWidths(const StringGrid* grid) {
    std::vector<int> widths;
    for (int col = 0; col < grid->ColCount(); ++col)
        widths.push_back(grid->ColWidth(col));
    return widths;
}
// The ways a text reaches a field other than by keys, each replacing the field's whole text.
struct TextPath {
    const char* what;
    // Must leave the field holding exactly the given text, whatever it held before.
    std::function<void(QLineEdit*, const QString&)> replaceText;
};

// Returns null when the widget has no accessible interface or the interface has no editable-text
// part. Callers assert on the result before using it.
QAccessibleEditableTextInterface* EditableText(QLineEdit* edit) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit);
    return field ? field->editableTextInterface() : nullptr;
}

// The tests that loop over this list run every path in turn against the same field.
const std::vector<TextPath> TextWithoutKeys{
    {"input-method commit",
     [](QLineEdit* edit, const QString& text) {
         // Selecting all first makes the commit replace the whole text instead of inserting it at
         // the cursor.
         edit->selectAll();
         // An input-method event carrying only a commit string. No key event reaches the field.
         QInputMethodEvent commit;
         commit.setCommitString(text);
         QApplication::sendEvent(edit, &commit);
     }},
    {"paste",
     [](QLineEdit* edit, const QString& text) {
         // Goes through the system clipboard, so it overwrites whatever the clipboard held.
         QGuiApplication::clipboard()->setText(text);
         edit->selectAll();
         edit->paste();
     }},
    {"accessible setText",
     [](QLineEdit* edit, const QString& text) {
         QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit);
         // An ASSERT inside this void lambda returns only from the lambda. The caller's later
         // EXPECTs still run and report as well.
         ASSERT_TRUE(field);
         // Sets the Value text through the accessibility interface rather than through the widget.
         field->setText(QAccessible::Value, text);
     }},
    {"accessible replaceText",
     [](QLineEdit* edit, const QString& text) {
         ASSERT_TRUE(EditableText(edit));
         // Replaces from 0 to the current length in one call. The length is read before the call.
         EditableText(edit)->replaceText(0, int(edit->text().size()), text);
     }},
    {"accessible deleteText and insertText",
     [](QLineEdit* edit, const QString& text) {
         ASSERT_TRUE(EditableText(edit));
         // Two calls, so the field is empty in between and the form sees an empty text before the
         // new one.
         EditableText(edit)->deleteText(0, int(edit->text().size()));
         EditableText(edit)->insertText(0, text);
     }},
};
} // namespace

class NewOrderFormTest : public AppFixture {
protected:
    // An ASSERT in SetUp keeps the test body from running if the first download never finishes.
    void SetUp() override {
        StartApplication();
        ASSERT_TRUE(WaitForDownload());
    }

    // "Comanda Noua" on the main menu: the download, then the reset form.
    void OpenNewOrderForm() {
        // Opening downloads the catalogue, so any "id=produs" reply must be set before this click.
        // OpenWithLenses relies on that order.
        Form1->Button1->click();
        ASSERT_TRUE(WaitForDownload());
        // Later steps need the form to be shown; otherwise they would drive a hidden form.
        ASSERT_TRUE(Form3->IsShown());
    }

    void OpenWithLenses() {
        // The reply is keyed by "id=produs", so the form's product request receives the Lenses
        // rows.
        gateway.SetReply("id=produs", {.body = ProductReply(Lenses)});
        ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
        // Choosing the first shop enables the product search. Without it Edit4 stays disabled and
        // Search would type into a disabled field.
        ComboEdit1()->SetItemIndex(0);
        ASSERT_TRUE(Form3->Edit4->isEnabled());
    }

    // Replaces the product search text by typing it.
    void Search(const QString& text) {
        // Selecting all first makes the typed characters replace the old search text.
        Form3->Edit4->selectAll();
        Type(Form3->Edit4, text);
        // If the form rewrote the text during typing, the later expectations would test the wrong
        // term.
        ASSERT_EQ(Form3->Edit4->text(), text);
    }

    // Clicks the centre of a row's name cell, column 1. Column 0 is hidden and has no area to
    // click.
    void ClickPickRow(int row) {
        StringGrid* list = Form3->StringGrid2;
        // The pick list takes its room in the layout once shown.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Waits until the cell's centre lies inside the viewport. The grid has no final
            // geometry right after it is shown.
            return list->viewport()->rect().contains(
                list->visualRect(list->Model()->index(row, 1)).center());
        }));
        // The centre point is computed again after the wait, from the laid-out geometry.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->Model()->index(row, 1)).center());
    }

    ComboEdit* ComboEdit1() const { return Form3->ComboEdit1; }
    // The editable line of the shop combo. Keys go here, while ComboEdit1 reports the items, the
    // index and the open state.
    QLineEdit* CustomerEdit() const { return Form3->ComboEdit1->lineEdit(); }
};

TEST_F(NewOrderFormTest, CreationAndOpeningSetUpTheForm) {
    gateway.SetReply("id=produs", {.body = ProductReply(Lenses)});
    ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
    const AppState& app = App();

    // IDXProdus is hidden yet keeps its width of 64. The order grid starts with no rows at all.
    EXPECT_EQ(Form3->StringGrid1->Headers(),
              (QStringList{"ItemId", "Nume Lentila", "Cant", "St/Dr", "IDXProdus", "Stoc"}));
    EXPECT_EQ(HiddenColumns(Form3->StringGrid1),
              (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_EQ(ColumnWidths(Form3->StringGrid1), (std::vector<int>{84, 140, 112, 70, 64, 64}));
    EXPECT_EQ(Form3->StringGrid1->RowHeight(), 25);
    EXPECT_TRUE(Form3->StringGrid1->ReadOnly());
    EXPECT_EQ(Form3->StringGrid1->RowCount(), 0);
    EXPECT_EQ(Form3->StringGrid2->Headers(),
              (QStringList{"IDAdrticol", "Denumire", "Stoc", "IDXProdus", "Side"}));
    EXPECT_EQ(HiddenColumns(Form3->StringGrid2),
              (std::vector<bool>{true, false, false, true, true}));
    EXPECT_FALSE(Form3->StringGrid2->isVisible());
    EXPECT_EQ(Form3->StringGrid3->Headers(),
              (QStringList{"IDAdrticol", "Denumire", "Cant", "St/Dr", "IDXProdus", "Stoc"}));
    EXPECT_EQ(HiddenColumns(Form3->StringGrid3),
              (std::vector<bool>{true, false, false, false, true, false}));

    // The pick list is measured over the whole catalogue, trimmed cells against the headers.
    EXPECT_EQ(ColumnWidths(Form3->StringGrid2), (std::vector<int>{120, 324, 48, 108, 48}));

    // All shops are listed, none is chosen and the text is empty.
    EXPECT_EQ(ComboEdit1()->Items(), app.ShopList);
    EXPECT_FALSE(app.ShopList.isEmpty());
    EXPECT_EQ(ComboEdit1()->ItemIndex(), -1);
    EXPECT_TRUE(ComboEdit1()->Text().isEmpty());
    QStringList products;
    for (int i = 0; i < Form3->ComboBox2->count(); ++i)
        products << Form3->ComboBox2->itemText(i);
    // ComboBox2 holds the application's product names in the same order. There are five because
    // Lenses has five rows.
    EXPECT_EQ(products, app.ProductList.ToStringList());
    EXPECT_EQ(products.size(), 5);
    EXPECT_EQ(Form3->ComboBox2->currentIndex(), -1);
    QStringList frames;
    for (int i = 0; i < Form3->ComboBox1->count(); ++i)
        frames << Form3->ComboBox1->itemText(i);
    EXPECT_EQ(frames,
              (QStringList{"1.Shell", "2.Metal", "3.Combi", "5.Rimless", "6.Nylor", "7.SPX",
                           "8.Kevlar", "9.Optyl", "11.Pinfeel", "12.Pin-change", "13.Titan"}));
    EXPECT_EQ(Form3->ComboBox1->currentIndex(), -1);

    // Before a shop is chosen, the scan flag is off and the search, quantity, fitting switch,
    // frame type and side choices are all disabled.
    EXPECT_FALSE(app.ScanToNewOrder);
    EXPECT_FALSE(Form3->Button8->isVisible());
    EXPECT_FALSE(Form3->Button8->isEnabled());
    for (QWidget* off : std::initializer_list<QWidget*>{
             Form3->Edit4, Form3->Edit1, Form3->CheckBox1, Form3->ComboBox1, Form3->Label5,
             Form3->RadioButton1, Form3->RadioButton2})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    for (QWidget* hidden : std::initializer_list<QWidget*>{Form3->Panel1, Form3->Panel2,
                                                           Form3->Panel3, Form3->idxRow})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QWidget* shown : std::initializer_list<QWidget*>{Form3->Panel7, Form3->Panel14,
                                                          Form3->Button4, Form3->Button6})
        EXPECT_TRUE(shown->isVisible() && shown->isEnabled()) << shown->objectName().toStdString();
    EXPECT_FALSE(Form3->RadioButton1->isChecked() || Form3->RadioButton2->isChecked());
    EXPECT_TRUE(Form3->Label12->text().isEmpty());
    // Timer2 has a 200 ms interval but is not running when the form opens.
    EXPECT_EQ(Form3->Timer2->interval(), 200);
    EXPECT_FALSE(Form3->Timer2->isActive());

    // Digits only in both quantity fields.
    for (QLineEdit* quantity : {Form3->Edit1, Form3->Edit3}) {
        // ASSERT ends the loop for a field without a validator; otherwise validate would be called
        // through null.
        ASSERT_TRUE(quantity->validator()) << quantity->objectName().toStdString();
        const struct {
            const char* text;
            bool accepted;
        } inputs[] = {{"0123456789", true}, {"1a", false}, {"-1", false}, {" 1", false}};
        for (const auto& input : inputs) {
            // validate takes a modifiable text and position, so each input is copied into locals
            // first. Only Acceptable counts as accepted, and " 1" shows that blanks are refused.
            QString text = input.text;
            int pos = 0;
            EXPECT_EQ(quantity->validator()->validate(text, pos) == QValidator::Acceptable,
                      input.accepted)
                << input.text;
        }
    }

    // Each grid's accessible name equals its object name.
    EXPECT_EQ(ComboEdit1()->accessibleName(), "Alege Client:");
    EXPECT_EQ(Form3->Edit4->accessibleName(), "Alege Produs");
    EXPECT_EQ(Form3->Edit1->accessibleName(), "Cant");
    for (StringGrid* grid : {Form3->StringGrid1, Form3->StringGrid2, Form3->StringGrid3})
        EXPECT_EQ(grid->accessibleName(), grid->objectName());

    // Sending disables the order-entry area and the bottom bar; "OK" must stay usable.
    Form3->Panel7->setEnabled(false);
    Form3->Panel14->setEnabled(false);
    // Button9 stays enabled with both panels disabled, so it lies outside them. Label9 sits in
    // Panel3, which this test does not disable.
    EXPECT_TRUE(Form3->Button9->isEnabled());
    EXPECT_EQ(Form3->Label9->text(), "Asteptati...");
    EXPECT_EQ(Form3->Label9->parentWidget(), Form3->Panel3);
    EXPECT_EQ(Form3->Button4->parentWidget(), Form3->Panel14);
}

TEST_F(NewOrderFormTest, TypedCustomerTextFiltersTheShopsAndOpensTheListFromTheThirdCharacter) {
    ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
    const QStringList shops = App().ShopList;
    // Needs more than one shop containing "opt", so each further character visibly narrows the
    // list.
    ASSERT_GT(Containing(shops, "opt").size(), 1);
    CustomerEdit()->setFocus();

    // Two characters already filter but do not open the list. The lower-case term checks that case
    // does not matter.
    QTest::keyClicks(CustomerEdit(), "OP");
    EXPECT_EQ(ComboEdit1()->Items(), Containing(shops, "op"));
    EXPECT_FALSE(ComboEdit1()->DroppedDown());
    QTest::keyClick(CustomerEdit(), 't');
    // The drop-down opens on the third character, possibly after a turn of the event loop, hence
    // the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ComboEdit1()->DroppedDown(); }));
    EXPECT_EQ(ComboEdit1()->Items(), Containing(shops, "opt"));
    // DropDownCount stays at the number of all shops, not the number of matches.
    EXPECT_EQ(ComboEdit1()->DropDownCount(), shops.size());

    // The open list has the keyboard: its keys still edit the text and go on filtering.
    QWindow* popup = ComboEdit1()->view()->window()->windowHandle();
    ASSERT_TRUE(popup);
    QTest::keyClick(popup, 'i');
    EXPECT_EQ(ComboEdit1()->Text(), "OPti");
    EXPECT_EQ(ComboEdit1()->Items(), Containing(shops, "opti"));
    EXPECT_TRUE(ComboEdit1()->DroppedDown());
    EXPECT_EQ(CustomerEdit()->cursorPosition(), 4);
    // After the first Backspace "OPt" still has three characters and the list stays open. The
    // second leaves two, and the list closes.
    QTest::keyClick(popup, Qt::Key_Backspace);
    EXPECT_TRUE(ComboEdit1()->DroppedDown());
    QTest::keyClick(popup, Qt::Key_Backspace);
    EXPECT_EQ(ComboEdit1()->Text(), "OP");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ComboEdit1()->DroppedDown(); }));
    EXPECT_EQ(ComboEdit1()->Items(), Containing(shops, "op"));

    // A text that no shop contains leaves no item; the row count stays that of all shops.
    QTest::keyClicks(CustomerEdit(), "qz");
    EXPECT_EQ(ComboEdit1()->Text(), "OPqz");
    EXPECT_TRUE(ComboEdit1()->Items().isEmpty());
    EXPECT_EQ(ComboEdit1()->DropDownCount(), shops.size());
    // Emptying the text restores all shops, leaves none chosen and keeps the search disabled.
    CustomerEdit()->selectAll();
    QTest::keyClick(CustomerEdit(), Qt::Key_Backspace);
    EXPECT_EQ(ComboEdit1()->Items(), shops);
    EXPECT_EQ(ComboEdit1()->ItemIndex(), -1);
    EXPECT_FALSE(Form3->Edit4->isEnabled());
}

TEST_F(NewOrderFormTest, ChoosingAShopEnablesTheOrderAndClearingItDisablesTheSearch) {
    ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
    CustomerEdit()->setFocus();
    QTest::keyClicks(CustomerEdit(), "opt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ComboEdit1()->DroppedDown(); }));
    // Item 1 of the filtered list is read before the pick, so the expected text does not depend on
    // how choosing changes the items.
    const QString shop = ComboEdit1()->Items().at(1);
    ASSERT_TRUE(PickFromList(ComboEdit1(), 1));
    EXPECT_EQ(ComboEdit1()->ItemIndex(), 1);
    EXPECT_EQ(ComboEdit1()->Text(), shop);
    EXPECT_TRUE(Form3->CheckBox1->isEnabled());
    EXPECT_TRUE(Form3->Edit4->isEnabled());
    EXPECT_TRUE(Form3->Edit1->isEnabled());
    // Choosing a shop turns ScanToNewOrder on.
    EXPECT_TRUE(App().ScanToNewOrder);

    // A fitting order with its frame type, as the fitting switch leaves it.
    Form3->CheckBox1->setChecked(true);
    Form3->ComboBox1->setEnabled(true);
    Form3->ComboBox1->setCurrentIndex(3);
    Form3->Edit1->setEnabled(false);

    // Clearing the shop resets the fitting switch and frame type, enables the quantity field again
    // and disables the search. ScanToNewOrder stays on.
    CustomerEdit()->selectAll();
    QTest::keyClick(CustomerEdit(), Qt::Key_Backspace);
    EXPECT_EQ(ComboEdit1()->ItemIndex(), -1);
    EXPECT_FALSE(Form3->CheckBox1->isChecked());
    EXPECT_FALSE(Form3->CheckBox1->isEnabled());
    EXPECT_FALSE(Form3->ComboBox1->isEnabled());
    EXPECT_EQ(Form3->ComboBox1->currentIndex(), -1);
    EXPECT_FALSE(Form3->Edit4->isEnabled());
    EXPECT_TRUE(Form3->Edit1->isEnabled());
    EXPECT_TRUE(App().ScanToNewOrder);
}

// On a phone letters come as input-method commits, paste and voice control replace the text:
// each must filter the shops and let go of the shop the field no longer names.
TEST_F(NewOrderFormTest, CustomerTextWithoutKeysFiltersAndUnchoosesTheShop) {
    ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
    const QStringList shops = App().ShopList;
    // Each path starts from a chosen shop, so the test can see that shop become unchosen.
    for (const TextPath& path : TextWithoutKeys) {
        SCOPED_TRACE(path.what);
        CustomerEdit()->setFocus();
        // Picks position 2 of whatever list the previous path left.
        ASSERT_TRUE(PickFromList(ComboEdit1(), 2));
        ASSERT_TRUE(Form3->Edit4->isEnabled());

        // The mixed-case "opT" must filter like "opt", unchoose the shop and disable the search.
        path.replaceText(CustomerEdit(), "opT");
        EXPECT_EQ(ComboEdit1()->Text(), "opT");
        EXPECT_EQ(ComboEdit1()->Items(), Containing(shops, "opt"));
        EXPECT_EQ(ComboEdit1()->ItemIndex(), -1);
        EXPECT_FALSE(Form3->Edit4->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ComboEdit1()->DroppedDown(); }));

        // A single character still filters, but the list closes; the wait covers a deferred close.
        path.replaceText(CustomerEdit(), "o");
        EXPECT_EQ(ComboEdit1()->Items(), Containing(shops, "o"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ComboEdit1()->DroppedDown(); }));
    }
}

TEST_F(NewOrderFormTest, ProductSearchFromTheThirdCharacterMatchesAnyColumnWithAsciiFolding) {
    ASSERT_NO_FATAL_FAILURE(OpenWithLenses());
    const struct {
        const char* term;
        QStringList itemIds; // of the rows shown, in catalogue order; none: the list is hidden
    } cases[] = {
        {"lentila", {"20011", "20012"}},
        {"LENTILA", {"20011", "20012"}},
        {"lEnTiL", {"20011", "20012", "20013"}},
        {"hmc", {"20011", "20013"}},
        {"ușoară", {"20013"}},
        {"UȘOARĂ", {}},
        {"ȘABLON", {"30077"}},
        {"șablon", {}},
        {"Sablon", {}},
        {"477", {"30077"}},                   // stock
        {"001", {"20011", "20012", "20013"}}, // ItemId
        {"Rama", {""}},
        {"HC ", {}}, // the text is not trimmed
        {"zzz", {}},
    };
    // "lentila" matches 20011 and 20012 through ASCII folding but not 20013, whose name has 'ă'.
    // "lEnTiL" matches all three. Capital 'Ș' and 'Ă' never fold. "Rama" matches the row without
    // an ItemId, so its column 0 cell is "".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        Search(QString::fromUtf8(c.term));
        EXPECT_EQ(Column(Form3->StringGrid2, 0), c.itemIds);
        // The list is shown exactly when there are matches.
        EXPECT_EQ(Form3->StringGrid2->isVisible(), !c.itemIds.isEmpty());
    }

    // Below three characters the list hides and keeps its rows and selection.
    Search("lentila");
    // The selection at row 1 must survive, because a two-character text hides the list without
    // searching.
    Form3->StringGrid2->SetSelected(1);
    Search("le");
    EXPECT_FALSE(Form3->StringGrid2->isVisible());
    EXPECT_EQ(Column(Form3->StringGrid2, 0), (QStringList{"20011", "20012"}));
    EXPECT_EQ(Form3->StringGrid2->Selected(), 1);
}

// Screen readers and voice control write the field through the accessibility interface, phones
// through input-method commits: every text the form did not write itself searches.
TEST_F(NewOrderFormTest, ProductSearchTextWithoutKeysSearchesToo) {
    ASSERT_NO_FATAL_FAILURE(OpenWithLenses());
    for (const TextPath& path : TextWithoutKeys) {
        SCOPED_TRACE(path.what);
        // Whatever the path, "hmc" matches 20011 and 20013 and "hm" hides the list. "șablon"
        // matches nothing, since 'Ș' does not fold, and leaves zero rows.
        path.replaceText(Form3->Edit4, "hmc");
        ASSERT_EQ(Form3->Edit4->text(), "hmc");
        EXPECT_EQ(Column(Form3->StringGrid2, 0), (QStringList{"20011", "20013"}));
        EXPECT_TRUE(Form3->StringGrid2->isVisible());
        path.replaceText(Form3->Edit4, "hm");
        EXPECT_FALSE(Form3->StringGrid2->isVisible());
        path.replaceText(Form3->Edit4, "șablon");
        EXPECT_FALSE(Form3->StringGrid2->isVisible());
        EXPECT_EQ(Form3->StringGrid2->RowCount(), 0);
    }

    // The form's own writes are no search: the pick's name, and the emptying after "Add".
    Search("lentila");
    // Writing the picked name into the field runs no search, so the two "lentila" rows remain.
    ASSERT_NO_FATAL_FAILURE(ClickPickRow(1));
    EXPECT_EQ(Form3->StringGrid2->RowCount(), 2);
    Search("lentila");
    Form3->StringGrid2->SetSelected(0);
    // With row 0 selected and a quantity of 1, Add puts one row in the order grid and empties the
    // search. The emptying runs no search, and the list stays visible.
    Form3->Edit1->setText("1");
    Form3->Button6->click();
    ASSERT_EQ(Form3->StringGrid1->RowCount(), 1);
    EXPECT_TRUE(Form3->Edit4->text().isEmpty());
    EXPECT_TRUE(Form3->StringGrid2->isVisible());
}

TEST_F(NewOrderFormTest, APickFillsTheSearchAndAFurtherKeyFiltersAgainKeepingThePick) {
    ASSERT_NO_FATAL_FAILURE(OpenWithLenses());
    Search("lentila");
    ASSERT_NO_FATAL_FAILURE(ClickPickRow(1));
    EXPECT_EQ(Form3->Edit4->text(), "LENTILA MONOFOCALA 1.5 HC");
    EXPECT_EQ(PickedItemId, "20012");
    // 20012 is at index 1 of Lenses, so the picked index is "1".
    EXPECT_EQ(PickedProductIndex, "1");
    EXPECT_FALSE(Form3->StringGrid2->isVisible());
    EXPECT_EQ(Form3->StringGrid2->Selected(), 1);
    EXPECT_EQ(Form3->StringGrid2->RowCount(), 2); // writing the name ran no search

    // Backspace at the end leaves "LENTILA MONOFOCALA 1.5 H", which counts as typed, so a search
    // runs. It matches only 20012 and clears the selection, while the picked values stay.
    Form3->Edit4->end(false);
    QTest::keyClick(Form3->Edit4, Qt::Key_Backspace);
    EXPECT_TRUE(Form3->StringGrid2->isVisible());
    EXPECT_EQ(Column(Form3->StringGrid2, 0), QStringList{"20012"});
    EXPECT_EQ(Form3->StringGrid2->Selected(), -1);
    EXPECT_EQ(PickedItemId, "20012");
    EXPECT_EQ(PickedProductIndex, "1");

    // A row without an ItemId is no product.
    Search("Rama");
    ASSERT_NO_FATAL_FAILURE(ClickPickRow(0));
    // The field gets the trimmed name. The list stays visible and the previous pick is kept.
    EXPECT_EQ(Form3->Edit4->text(), "Rama");
    EXPECT_TRUE(Form3->StringGrid2->isVisible());
    EXPECT_EQ(PickedItemId, "20012");
    EXPECT_EQ(PickedProductIndex, "1");
}

TEST_F(NewOrderFormTest, ReopeningAfterAnOrderResetsItAndTheSameShopCanBeChosenAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenWithLenses());
    // Picks 30077, index 4 of Lenses. The form is then left with a search text, the fitting switch
    // on, two order rows and the scan flag set.
    Search("ȘABLON");
    ASSERT_NO_FATAL_FAILURE(ClickPickRow(0));
    Search("lentila");
    Form3->CheckBox1->setChecked(true);
    Form3->StringGrid1->SetTable(StringTable(6, 2));
    App().ScanToNewOrder = true;

    // "Iesire" closes the form and leaves everything as it is.
    Form3->Button5->click();
    EXPECT_FALSE(Form3->IsShown());
    EXPECT_EQ(Form3->StringGrid1->RowCount(), 2);
    EXPECT_EQ(Form3->Edit4->text(), "lentila");
    // The shop index 0 chosen by OpenWithLenses is still in place after closing.
    EXPECT_EQ(ComboEdit1()->ItemIndex(), 0);

    // The reopening gets an empty catalogue.
    gateway.SetReply("id=produs", {.body = "[]"});
    ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
    EXPECT_EQ(Form3->StringGrid1->RowCount(), 0);
    EXPECT_TRUE(ComboEdit1()->Text().isEmpty());
    EXPECT_TRUE(Form3->Edit4->text().isEmpty());
    EXPECT_EQ(ComboEdit1()->ItemIndex(), -1);
    EXPECT_EQ(ComboEdit1()->Items(), App().ShopList);
    EXPECT_FALSE(Form3->Edit1->isEnabled());
    EXPECT_FALSE(App().ScanToNewOrder);
    EXPECT_EQ(Form3->ComboBox2->count(), 0);
    // An empty catalogue leaves the header widths.
    EXPECT_EQ(ColumnWidths(Form3->StringGrid2), (std::vector<int>{120, 96, 48, 108, 48}));
    // The fitting switch is off until a shop is chosen; left as they were: the pick list's rows
    // and the picked product.
    EXPECT_FALSE(Form3->CheckBox1->isChecked());
    EXPECT_FALSE(Form3->CheckBox1->isEnabled());
    // The rows from the last "lentila" search and the ȘABLON pick survive the reopening.
    EXPECT_EQ(Column(Form3->StringGrid2, 0), (QStringList{"20011", "20012"}));
    EXPECT_EQ(PickedItemId, "30077");
    EXPECT_EQ(PickedProductIndex, "4");

    // The shop of the last order, chosen again, is a choice like any other.
    QTest::keyClick(CustomerEdit(), Qt::Key_Return);
    EXPECT_FALSE(Form3->Edit1->isEnabled());
    CustomerEdit()->setFocus();
    QTest::keyClicks(CustomerEdit(), "opt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ComboEdit1()->DroppedDown(); }));
    // The first filtered item must be shop 0, the shop chosen before closing. Choosing the same
    // index again must still enable the search and set the scan flag.
    ASSERT_EQ(App().ShopList.indexOf(ComboEdit1()->Items().first()), 0);
    ASSERT_TRUE(PickFromList(ComboEdit1(), 0));
    EXPECT_EQ(ComboEdit1()->ItemIndex(), 0);
    EXPECT_TRUE(Form3->Edit4->isEnabled());
    EXPECT_TRUE(App().ScanToNewOrder);
}

// Rows of the last catalogue stay in the pick list, but none is shown or picked on opening.
TEST_F(NewOrderFormTest, OpeningHidesThePickListAndClearsItsPickedRow) {
    ASSERT_NO_FATAL_FAILURE(OpenWithLenses());
    Search("lentila");
    ASSERT_TRUE(Form3->StringGrid2->isVisible());
    // The form is closed while the list is shown; reopening must hide it.
    Form3->Button5->click();
    ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
    EXPECT_FALSE(Form3->StringGrid2->isVisible());

    ComboEdit1()->SetItemIndex(0);
    Search("lentila");
    ASSERT_NO_FATAL_FAILURE(ClickPickRow(1));
    ASSERT_EQ(Form3->StringGrid2->Selected(), 1);
    Form3->Button5->click();
    ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
    // Opening clears the selected row but keeps the rows.
    EXPECT_EQ(Form3->StringGrid2->Selected(), -1);
    EXPECT_EQ(Column(Form3->StringGrid2, 0), (QStringList{"20011", "20012"}));
    // "Add" has no pick to take.
    ComboEdit1()->SetItemIndex(0);
    Form3->Edit1->setText("2");
    // With no row selected, Add adds nothing to the order grid.
    Form3->Button6->click();
    EXPECT_EQ(Form3->StringGrid1->RowCount(), 0);
}

TEST_F(NewOrderFormTest, EveryGridShadesItsOddRowsOnToTheFormsEdge) {
    ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
    // The form spans the host's width, which is how far the last column's band reaches.
    ASSERT_EQ(Form3->width(), host->width());
    const QColor white(Qt::white);
    for (StringGrid* grid : {Form3->StringGrid1, Form3->StringGrid2, Form3->StringGrid3}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        // The grid's cell painter is called directly, with a 100 by 25 cell at the origin of an
        // image.
        const StringGrid::CellPainter& paint = grid->CellPainterHook();
        ASSERT_TRUE(paint);
        auto shade = [&](int col, int row, int x) {
            // The image is ten pixels wider than the form, so pixels past its edge can be checked.
            // The white fill shows where nothing was painted.
            QImage image(Form3->width() + 10, 30, QImage::Format_ARGB32);
            image.fill(white);
            QPainter painter(&image);
            paint(&painter, QRect(0, 0, 100, 25), col, row);
            painter.end();
            // Samples at y 10, inside the 25-pixel cell.
            return image.pixelColor(x, 10);
        };
        const QColor band = shade(1, 1, 50);
        // Odd rows get a band whose red lies halfway between 255 and 0xF2, within 1 for rounding.
        // Even rows 0 and 2 stay unpainted.
        EXPECT_NEAR(band.red(), (255 + 0xF2) / 2, 1);
        EXPECT_EQ(shade(1, 3, 50), band);
        EXPECT_EQ(shade(1, 0, 50), white);
        EXPECT_EQ(shade(1, 2, 50), white);
        // Only the last shown column's band runs on, up to the form's width.
        const int last = grid->LastVisibleColumn();
        // For another column, x 200 lies past the 100-wide cell and stays white.
        EXPECT_EQ(shade(1, 1, 200), white);
        // The last visible column's band reaches width - 1 and stops before width + 5.
        EXPECT_EQ(shade(last, 1, Form3->width() - 1), band);
        EXPECT_EQ(shade(last, 1, Form3->width() + 5), white);
        EXPECT_EQ(shade(last, 0, 200), white);
    }
}

TEST_F(NewOrderFormTest, FilterMethodsRefuseAMissingTargetOrSourceAndFilterListBoxes) {
    ASSERT_NO_FATAL_FAILURE(OpenNewOrderForm());
    const QStringList shops = App().ShopList;
    // A standalone list widget serves as the listbox target.
    QListWidget listBox;
    const struct {
        bool combo;
        bool source;
        const char* message;
    } missing[] = {{false, true, "No combobox is defined"},
                   {true, false, "No source is defined"},
                   {false, false, "No combobox is defined"}};
    for (const auto& c : missing) {
        SCOPED_TRACE(c.message);
        // A missing target or source throws AssertionFailure. The target is checked first, so with
        // both missing the message names the combobox.
        try {
            Form3->FilterComboBox("opt", c.combo ? ComboEdit1() : nullptr,
                                  c.source ? &shops : nullptr);
            ADD_FAILURE() << "no assertion failure";
        } catch (const AssertionFailure& failure) {
            EXPECT_STREQ(failure.what(), c.message);
        }
        // A refused call leaves the shop combo's items as they were.
        EXPECT_EQ(ComboEdit1()->Items(), shops);
        try {
            // A missing listbox gives "No listbox is defined". With only the source missing, the
            // source message is used.
            Form3->FilterListBox("opt", c.combo ? &listBox : nullptr, c.source ? &shops : nullptr);
            ADD_FAILURE() << "no assertion failure";
        } catch (const AssertionFailure& failure) {
            EXPECT_STREQ(failure.what(), c.combo ? c.message : "No listbox is defined");
        }
    }

    // Shown first, so the test can see the filter hide it when nothing matches.
    listBox.show();
    for (const char* term : {"OPT", "", "Bra", "zzz"}) {
        SCOPED_TRACE(term);
        Form3->FilterListBox(term, &listBox, &shops);
        QStringList items;
        for (int i = 0; i < listBox.count(); ++i)
            items << listBox.item(i)->text();
        // *term is false only for the empty term, which must bring back all shops. "zzz" must
        // empty the box and hide it.
        EXPECT_EQ(items, *term ? Containing(shops, term) : shops);
        EXPECT_EQ(listBox.isVisible(), !items.isEmpty());
    }
}
