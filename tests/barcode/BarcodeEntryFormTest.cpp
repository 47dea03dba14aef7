// The new-order form's barcode panel: keyed and scanned codes, its working copy, the focus.
#include "support/AppFixture.h"

#include "orders/Unit3.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StringGrid.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "state/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "support/QStringPrint.h"

namespace {

using Line = std::vector<QString>;

// Copies every row of a grid's table into a plain vector. Two grids, or one grid before and after
// a step, can then be compared with a single EXPECT_EQ.
std::vector<Line> Lines(const StringGrid* grid) {
    std::vector<Line> lines;
    for (int row = 0; row < grid->RowCount(); ++row)
        lines.push_back(grid->Table().Row(row));
    return lines;
}

// The start of the message shown when the keyed-code gateway call fails. The 404 and
// stopped-gateway cases check that more text follows this prefix.
const QString kGatewayFailure =
    "Este o problema cu URL-ul de jSON. Verificati conexiunea de INTERNET...";

} // namespace

// The new-order form with a shop chosen, on the sample catalogue.
class BarcodeEntryTest : public AppFixture {
protected:
    // The ASSERTs stop a test at once if startup or the catalogue download never finishes, because
    // every test reads gateway.Data(). Picking shop 0 must come after the download. Edit4 being
    // enabled is taken as the sign that the choice took effect.
    void SetUp() override {
        StartApplication();
        ASSERT_TRUE(WaitForStartup());
        Form1->Button1->click();
        ASSERT_TRUE(WaitForDownload());
        Form3->ComboEdit1->SetItemIndex(0);
        ASSERT_TRUE(Form3->Edit4->isEnabled());
    }

    // A product's barcodes field may hold several codes split by ';', and only the first is used.
    // For "A;B", find returns 1 and substr(0, 1) gives "A". With no ';', find returns npos and
    // substr keeps the whole text.
    QString Barcode(int product) const {
        const std::string codes = gateway.Data().products[product].barcodes;
        return QString::fromStdString(codes.substr(0, codes.find(';')));
    }

    // Types a code into the scan field and commits it with Enter.
    static void Enter(const QString& code) {
        QTest::keyClicks(Form3->Edit2, code);
        QTest::keyClick(Form3->Edit2, Qt::Key_Return);
    }
};

// Products 0 and 1 are scanned straight into the order before the panel opens, so the copy starts
// with two lines. Entering product 1 again raises that line's quantity to "2" (column 2, row 1).
// Product 2 adds a third line whose column 0 is its itemId. The panel is centred: on a 1000x800
// form it sits at x 275, y 270.
TEST_F(BarcodeEntryTest, ThePanelWorksOnACopyOfTheOrder) {
    Form3->ScanBarCode(Barcode(0));
    Form3->ScanBarCode(Barcode(1));
    const std::vector<Line> order = Lines(Form3->StringGrid1);
    ASSERT_EQ(order.size(), 2u);

    Form3->Button8Click();
    EXPECT_EQ(Lines(Form3->StringGrid3), order);
    EXPECT_TRUE(Form3->Panel2->isVisible());
    EXPECT_EQ(Form3->Panel2->geometry(),
              QRect((Form3->width() - 450) / 2, (Form3->height() - 260) / 2, 450, 260));
    EXPECT_EQ(Form3->focusWidget(), Form3->Edit2);
    EXPECT_FALSE(Form3->Edit2->isReadOnly());
    EXPECT_FALSE(Form3->StringGrid2->isVisible());
    for (QWidget* locked : std::initializer_list<QWidget*>{
             Form3->StringGrid1, Form3->Button4, Form3->Button5, Form3->Button6, Form3->CheckBox1,
             Form3->ComboEdit1, Form3->RadioButton1, Form3->RadioButton2, Form3->ComboBox1,
             Form3->Button8, Form3->Edit1, Form3->Edit4})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();

    Enter(Barcode(1));
    Enter(Barcode(2));
    EXPECT_TRUE(Form3->Edit2->text().isEmpty());
    EXPECT_EQ(Form3->focusWidget(), Form3->Edit2);
    ASSERT_EQ(Form3->StringGrid3->RowCount(), 3);
    EXPECT_EQ(Form3->StringGrid3->Cells(2, 1), "2");
    EXPECT_EQ(Form3->StringGrid3->Cells(0, 2),
              QString::fromStdString(gateway.Data().products[2].itemId));
    EXPECT_EQ(Lines(Form3->StringGrid1), order); // the order waits for "Add"
    // The working copy's widths follow its own headers and cells.
    EXPECT_EQ(Form3->StringGrid3->ColWidth(3), 12 * 5);

    // Add closes the panel and copies the working lines into StringGrid1. With CheckBox1
    // unchecked, ComboBox1 and the radio buttons stay disabled, unlike in the fitting-mode test
    // below.
    Form3->Button7->click();
    EXPECT_FALSE(Form3->Panel2->isVisible());
    EXPECT_EQ(Lines(Form3->StringGrid1), Lines(Form3->StringGrid3));
    for (QWidget* unlocked : std::initializer_list<QWidget*>{
             Form3->StringGrid1, Form3->Button4, Form3->Button5, Form3->Button6, Form3->CheckBox1,
             Form3->ComboEdit1, Form3->Edit4, Form3->Edit1})
        EXPECT_TRUE(unlocked->isEnabled()) << unlocked->objectName().toStdString();
    EXPECT_FALSE(Form3->ComboBox1->isEnabled());
    EXPECT_FALSE(Form3->RadioButton1->isEnabled());
    EXPECT_TRUE(OpenMessages().isEmpty());
}

// CheckBox1 is checked before the panel opens, so fitting rules apply in the copy. The second scan
// of product 0 adds a line with the other side rather than raising a quantity. The third scan is
// refused with a message, the field is still emptied, and the row count stays at two.
TEST_F(BarcodeEntryTest, AddInFittingModeRestoresTheFittingEntry) {
    Form3->CheckBox1->setChecked(true);
    Form3->Button8Click();
    Enter(Barcode(0));
    Enter(Barcode(0)); // its partner for the other side
    Enter(Barcode(5)); // a third article
    EXPECT_EQ(OpenMessages(),
              QStringList{"Atentie aceata comanda cu MONTAJ nu poate contine mai mult de doua "
                          "articole...."});
    EXPECT_TRUE(Form3->Edit2->text().isEmpty());
    ASSERT_EQ(Form3->StringGrid3->RowCount(), 2);
    EXPECT_EQ(Form3->StringGrid3->Cells(3, 0), "Stang");
    EXPECT_EQ(Form3->StringGrid3->Cells(3, 1), "Drept");

    // After Add in fitting mode, ComboBox1, Label5 and both radio buttons are enabled, while Edit1
    // is fixed at "1" and disabled.
    Form3->Button7Click();
    EXPECT_EQ(Lines(Form3->StringGrid1), Lines(Form3->StringGrid3));
    EXPECT_TRUE(Form3->ComboBox1->isEnabled());
    EXPECT_TRUE(Form3->Label5->isEnabled());
    EXPECT_EQ(Form3->Edit1->text(), "1");
    EXPECT_FALSE(Form3->Edit1->isEnabled());
    EXPECT_TRUE(Form3->RadioButton1->isEnabled());
    EXPECT_TRUE(Form3->RadioButton2->isEnabled());
}

// The panel opens on an empty order, so its copy has no rows. Add with an empty copy must not
// overwrite StringGrid1, or the line scanned in meanwhile would be lost.
TEST_F(BarcodeEntryTest, AnEmptyWorkingCopyLeavesTheOrderAsItIs) {
    Form3->Button8Click();
    EXPECT_EQ(Form3->StringGrid3->RowCount(), 0);
    // A scanner code goes to the order itself while the panel is open.
    Form3->ScanBarCode(Barcode(3));
    Form3->Button7Click();
    ASSERT_EQ(Form3->StringGrid1->RowCount(), 1);
    EXPECT_EQ(Form3->StringGrid1->Cells(0, 0),
              QString::fromStdString(gateway.Data().products[3].itemId));
}

// The scanned code follows the not-found text after a newline. CloseAllMessages runs before the
// empty Return, so the last check sees only messages that the empty commit raised.
TEST_F(BarcodeEntryTest, AnUnknownCodeIsReportedAndTheFieldEmptied) {
    Form3->Button8Click();
    Enter("nu-exista");
    EXPECT_EQ(OpenMessages(),
              QStringList{"Produsul cu BarCode-ul scanat nu a fost gasit...\nnu-exista"});
    EXPECT_TRUE(Form3->Edit2->text().isEmpty());
    EXPECT_EQ(Form3->focusWidget(), Form3->Edit2);
    EXPECT_EQ(Form3->StringGrid3->RowCount(), 0);
    CloseAllMessages();
    // An empty commit looks nothing up.
    QTest::keyClick(Form3->Edit2, Qt::Key_Return);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

// With the panel closed, the change handler neither looks the text up nor clears it.
TEST_F(BarcodeEntryTest, TheScanFieldIsDeadWhileThePanelIsClosed) {
    Form3->Edit2->setText(Barcode(0));
    Form3->Edit2Change();
    EXPECT_EQ(Form3->StringGrid3->RowCount(), 0);
    EXPECT_EQ(Form3->Edit2->text(), Barcode(0));
}

// Focus is moved away before each tap, so the check proves the tap moved it back to Edit2. The
// keyboard-hidden handler refocuses Edit2 only while the panel is open; after Add, focus stays on
// StringGrid1.
TEST_F(BarcodeEntryTest, TapsAndTheHiddenKeyboardGiveTheFocusBack) {
    Form3->Button8Click();
    for (QWidget* tapped : std::initializer_list<QWidget*>{Form3->Label8, Form3->Panel2}) {
        Form3->StringGrid3->setFocus();
        ASSERT_NE(Form3->focusWidget(), Form3->Edit2);
        QTest::mouseClick(tapped, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(Form3->focusWidget(), Form3->Edit2) << tapped->objectName().toStdString();
    }
    Form3->StringGrid3->setFocus();
    Form3->FormVirtualKeyboardHidden();
    EXPECT_EQ(Form3->focusWidget(), Form3->Edit2);

    Form3->Button7Click();
    Form3->StringGrid1->setFocus();
    Form3->FormVirtualKeyboardHidden();
    EXPECT_NE(Form3->focusWidget(), Form3->Edit2);
}

// addProdInvoice buffers each character in KeyedCodeBuffer until an 'f'. The 'f' sends the buffer
// to json_tst as a percent-encoded idprod, for example "59 4&" becomes "59%204%26". The reply body
// becomes a grid row. The buffer is cleared first so text left by earlier code cannot join the
// code.
TEST_F(BarcodeEntryTest, KeyedCodesAreLookedUpOnTheGateway) {
    StringGrid* grid = Form3->StringGrid3;
    KeyedCodeBuffer.clear();
    auto key = [&](const QString& keys) {
        for (QChar c : keys)
            Form3->addProdInvoice(c, grid);
    };

    gateway.SetReply("json_tst", {.body = "rand gasit", .contentType = "text/plain"});
    key("59 4&");
    EXPECT_EQ(KeyedCodeBuffer, "59 4&");
    EXPECT_TRUE(gateway.RequestsFor("json_tst").empty());
    key("f");
    ASSERT_EQ(gateway.RequestsFor("json_tst").size(), 1u);
    EXPECT_EQ(gateway.RequestsFor("json_tst")[0].target,
              "/test_json/json_tst.php?idprod=59%204%26");
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->Cells(0, 0), "rand gasit");
    EXPECT_TRUE(KeyedCodeBuffer.isEmpty());

    key("f"); // nothing buffered: nothing asked
    EXPECT_EQ(gateway.RequestsFor("json_tst").size(), 1u);

    // A ["Negasit"] reply is reported and still empties the buffer, so the next code starts fresh.
    gateway.SetReply("json_tst", {.body = "[\"Negasit\"]"});
    key("123f");
    EXPECT_EQ(OpenMessages(), QStringList{"Agest BARCODE nu este in BD!!!"});
    EXPECT_TRUE(KeyedCodeBuffer.isEmpty());
    CloseAllMessages();

    // On an empty body, an HTTP error or a stopped gateway, the buffer keeps "77", so another 'f'
    // retries the same code. In each of these cases no row is added.
    gateway.SetReply("json_tst", {.body = ""});
    key("77f");
    EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure});
    EXPECT_EQ(KeyedCodeBuffer, "77");
    CloseAllMessages();

    gateway.SetReply("json_tst", {.status = 404, .body = "nu"});
    key("f");
    EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure + "HTTP status 404"});
    EXPECT_EQ(KeyedCodeBuffer, "77");
    CloseAllMessages();

    gateway.Stop();
    key("f");
    ASSERT_EQ(OpenMessages().size(), 1);
    EXPECT_TRUE(OpenMessages()[0].startsWith(kGatewayFailure));
    EXPECT_GT(OpenMessages()[0].size(), kGatewayFailure.size());
    EXPECT_EQ(KeyedCodeBuffer, "77");
    EXPECT_EQ(grid->RowCount(), 1);
    // Reset so the buffer does not carry "77" into later tests.
    KeyedCodeBuffer.clear();
}
