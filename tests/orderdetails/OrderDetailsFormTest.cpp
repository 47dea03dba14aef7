// The order details form: its lines, adding the fitting service, printing and leaving.
#include "printing/PrintingSupport.h"

#include "common/CodedItem.h"
#include "common/GatewayExchange.h"
#include "history/OrderDetails.h"
#include "history/OrderList.h"
#include "history/Unit4.h"
#include "history/Unit6.h"
#include "orders/FrameTypes.h"
#include "orders/SendOrder.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PanelGeometry.h"
#include "platform/ui/StringGrid.h"
#include "shell/Unit2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <iostream>

#include "support/QStringPrint.h"
#include "support/ShownAsWritten.h"
#include "tools/harness/GatewayProcess.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// The message a failed fitting request is expected to raise. It is held as a QString so it
// compares directly with the list from OpenMessages, both when the failure closes the details and
// when it comes in after another order was opened.
const QString kFittingFailure = QString::fromUtf8(kSendServerFailure);

// An order that can take the fitting service. It has no fitting yet, is invoiced, and has exactly
// two lines holding two lenses. An order with fitting fails here whatever its lines, so a row
// found with this predicate and one found with HasFitting always belong to different orders.
bool Qualifies(const SampleOrder& o) {
    return !o.fitting && o.invoiced && o.lines.size() == 2 && o.Lenses() == 2;
}
// Picks an order that already carries fitting. Its details show the fitting ticked and no "Add
// Montaj", and it serves as the second, different order in the tests that open two.
bool HasFitting(const SampleOrder& o) {
    return o.fitting;
}

// Converts the sample data's std::string fields for comparison with widget texts.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The order list of a started application with the demo printer known, showing today's orders.
class OrderDetailsFormTest : public PrintingTest {
protected:
    // Starts the application, taps Form1->Button2 to reach the order list and waits for its first
    // view to be applied. Until then the grid has no rows for RowOf to search. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE, since its ASSERTs only leave Begin itself.
    void Begin() {
        StartApplication();
        ASSERT_TRUE(WaitForStartup());
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        ASSERT_TRUE(Form4->IsShown());
        ASSERT_TRUE(Applied(ViewTask));
    }

    // A null request counts as not applied. Otherwise this polls the applied flag for up to 10 s.
    // The lambda captures the shared_ptr by value, so the request stays alive while it is polled.
    static bool Applied(const std::shared_ptr<const OrderListRequest>& request) {
        return request && QTest::qWaitFor([request] { return request->applied; }, 10000);
    }
    // True once exactly count requests are parked in the fake gateway. It marks the point where a
    // tap's request has left the application and its reply is being held back.
    bool WaitHeld(int count) {
        return QTest::qWaitFor([&] { return gateway.HeldCount() == count; }, 10000);
    }

    // Maps a grid row to its sample order through the document id column, not the order number. A
    // row whose order number cell a test has blanked still resolves. Returns nullopt when no
    // sample order has that id.
    std::optional<SampleOrder> OrderAt(int row) const {
        const std::string docId = Form4->StringGrid1->Cells(kColDocumentId, row).toStdString();
        for (const SampleOrder& o : gateway.Data().orders)
            if (o.docId == docId)
                return o;
        return std::nullopt;
    }
    // Searches the list grid from the top and returns the first row whose order passes wanted, or
    // -1 if none does. Rows that map to no sample order are skipped.
    int RowOf(const std::function<bool(const SampleOrder&)>& wanted) const {
        for (int row = 0; row < Form4->StringGrid1->RowCount(); ++row)
            if (const auto order = OrderAt(row); order && wanted(*order))
                return row;
        return -1;
    }
    // A real mouse click on the centre of the row's order number cell, so the grid's own click
    // handling opens the details.
    static void Tap(int row) {
        StringGrid* grid = Form4->StringGrid1;
        const QRect cell = grid->visualRect(grid->model()->index(row, kColOrderNo));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Taps the row and waits until its details are on the screen.
    static void Open(int row) {
        // The details must be closed first, or an earlier opening would satisfy the wait below.
        ASSERT_FALSE(Form6->IsShown());
        Tap(row);
        // Waits both for the details to show and for the list's waiting panel Panel6 to hide, so
        // the download is finished and not merely started.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return Form6->IsShown() && Form4->Panel6->isHidden(); }, 10000));
    }
    // Opens the first listed order that qualifies for the fitting service.
    SampleOrder OpenQualifying() {
        // A missing row is only recorded as a non-fatal failure. std::max keeps the lookup on row
        // 0, since Open's ASSERTs below end only Open and not the caller.
        const int row = RowOf(Qualifies);
        EXPECT_GE(row, 0);
        const SampleOrder order = *OrderAt(std::max(row, 0));
        Open(row);
        return order;
    }
    // "Iesire", then the result of its search.
    static void Leave() {
        // Button5 is "Iesire". The form closes within the click, and the list then runs a search
        // whose task must be applied before the next tap.
        QTest::mouseClick(Form6->Button5, Qt::LeftButton);
        ASSERT_FALSE(Form6->IsShown());
        ASSERT_TRUE(Applied(SearchTask));
    }
    // Selects a frame by its position in FrameTypes. An item not in the list gives -1, which
    // leaves the combo with no selection.
    static void ChooseFrame(const QString& item) {
        Form6->ComboBox3->setCurrentIndex(static_cast<int>(FrameTypes.indexOf(item)));
    }
    // "Add Montaj", a frame, "Add".
    static void AddFitting(const QString& frame = QStringLiteral("11.Pinfeel")) {
        // Button2 opens the fitting panel Panel4, a frame is chosen in ComboBox3, and Button3
        // sends the request. With the default frame "11.Pinfeel", the request carries FrameId 11,
        // as the addition test checks.
        QTest::mouseClick(Form6->Button2, Qt::LeftButton);
        ASSERT_TRUE(Form6->Panel4->isVisible());
        ChooseFrame(frame);
        QTest::mouseClick(Form6->Button3, Qt::LeftButton);
    }
    static bool WaitResultLine() {
        // Label10 stays empty while the fitting request waits and is filled once its reply is
        // read, so non-empty text marks the result.
        return QTest::qWaitFor([] { return !Form6->Label10->text().isEmpty(); }, 10000);
    }
    std::string DownAddress() {
        // Starts a gateway only to learn an address, then stops it, so nothing listens there.
        // Putting this address into Form2->Edit5 makes the next request fail in transport.
        DevGateway down;
        EXPECT_TRUE(down.Start());
        const std::string address = down.Address();
        down.Stop();
        return address;
    }
    static bool ListEnabled() {
        // The list counts as enabled only when all three controls are. ListDisabled is not its
        // negation: a mixed state satisfies neither.
        return Form4->Panel4->isEnabled() && Form4->GroupBox1->isEnabled() &&
               Form4->Button10->isEnabled();
    }
    static bool ListDisabled() {
        return !Form4->Panel4->isEnabled() && !Form4->GroupBox1->isEnabled() &&
               !Form4->Button10->isEnabled();
    }
    static bool ButtonsEnabled() {
        // Button1 prints, Button2 is "Add Montaj" and Button5 is "Iesire", as the taps in the
        // tests show.
        return Form6->Button1->isEnabled() && Form6->Button2->isEnabled() &&
               Form6->Button5->isEnabled();
    }
    static bool HeaderDisabled() {
        // The shop choice, the frame choice and the fitting flag, which the details only display.
        return !Form6->ComboBox1->isEnabled() && !Form6->ComboBox2->isEnabled() &&
               !Form6->CheckBox1->isEnabled();
    }
    static QString ShopItem(const SampleData& data, const SampleOrder& order) {
        // The "id.name" item the shop combo is expected to select for the order's partner address.
        // It is empty when the sample data has no such shop.
        const SampleShop* shop = data.FindShop(order.partnerAddressId);
        return shop ? Q(shop->partnerAddressId + "." + shop->name) : QString();
    }
    static bool Centred(const QWidget* panel) {
        // Allows one pixel either way because QRect::center rounds down. For example, on a form
        // 1024 wide, a panel 433 wide at x 295 has its centre at (295 + 727) / 2 = 511 against
        // 1024 / 2 = 512, and it passes.
        return std::abs(panel->geometry().center().x() - Form6->width() / 2) <= 1 &&
               std::abs(panel->geometry().center().y() - Form6->height() / 2) <= 1;
    }
    static QString Screenshot(QWidget* widget, const char* name) {
        // Saves a grab of the widget in the working directory and prints its path. A failed save
        // is only a non-fatal failure.
        const QString shot = QDir::current().filePath(name);
        EXPECT_TRUE(widget->grab().save(shot));
        std::cout << "screenshot: " << shot.toStdString() << '\n';
        return shot;
    }
    std::vector<GatewayRequest> Additions() const {
        // Every fitting request the fake gateway received, in order. Tests count them to prove how
        // many were sent.
        return gateway.RequestsFor("idPOST=addmontaj");
    }
    std::vector<GatewayRequest> Prints() const { return gateway.RequestsFor("idPOST=print"); }
};

} // namespace

// Opening an order while the list is filtered: the waiting state, the request sent, the restored
// list and the lines with their column layout.
TEST_F(OrderDetailsFormTest, ATapLoadsTheLinesUnderTheRowsHeader) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    int row = RowOf(Qualifies);
    ASSERT_GE(row, 0);
    const SampleOrder order = *OrderAt(row);
    const SampleData data = gateway.Data();
    // A filter narrows the list; the details show it whole again.
    QTest::keyClicks(Form4->Edit3, Q(order.orderNo));
    ASSERT_GE(Form4->StringGrid1->RowCount(), 1);
    // The filter must actually narrow the list, or restoring it afterwards proves nothing.
    ASSERT_LT(Form4->StringGrid1->RowCount(), App().OrderListMirror.RowCount());
    row = RowOf([&](const SampleOrder& o) { return o.docId == order.docId; });
    // Timer2 is started by hand so the test can show that the tap stops it.
    Form4->Timer2->start();
    // The details reply is held so the state between the tap and the reply can be checked.
    gateway.SetReply("id=detalii", {.hold = true, .useOwnReply = true});
    Tap(row);
    ASSERT_TRUE(WaitHeld(1));

    // Waiting: the header is there already, the list cannot be tapped again.
    EXPECT_EQ(Form6->Label4->text(), "Detalii comanda nr: " + Q(order.orderNo));
    EXPECT_EQ(ComboItems(Form6->ComboBox2), App().ShopList);
    EXPECT_EQ(Form6->ComboBox2->currentText(), ShopItem(data, order));
    EXPECT_EQ(ComboItems(Form6->ComboBox1), FrameTypes);
    EXPECT_EQ(Form6->ComboBox1->currentIndex(), -1);
    EXPECT_FALSE(Form6->CheckBox1->isChecked());
    EXPECT_TRUE(ListDisabled());
    EXPECT_TRUE(Form4->isEnabled());
    EXPECT_TRUE(Form4->Panel6->isVisible());
    // The list's waiting panel is placed from WaitingPanelGeometry for the list's current size.
    EXPECT_EQ(Form4->Panel6->geometry(), WaitingPanelGeometry(Form4->width(), Form4->height()));
    EXPECT_EQ(Form4->ProgressBar1->value(), 0);
    EXPECT_TRUE(Form4->Timer1->isActive());
    EXPECT_FALSE(Form4->Timer2->isActive());
    EXPECT_FALSE(Form6->IsShown());
    gateway.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([] { return Form6->IsShown(); }, 10000));

    const auto sent = gateway.RequestsFor("id=detalii");
    ASSERT_EQ(sent.size(), 1u);
    // The request names the tapped row's DocId and SiteId.
    EXPECT_EQ(sent[0].target, "/test_json/test_exec_procMSSQL.php?id=detalii&DocId=" + order.docId +
                                  "&SiteId=" + order.siteId);
    EXPECT_FALSE(Form4->Panel6->isVisible());
    EXPECT_FALSE(Form4->Timer1->isActive());
    EXPECT_EQ(Form4->ProgressBar1->value(), 100);
    // On arrival the filter text is cleared and the grid shows the whole mirrored list again. The
    // list stays disabled while the details are open.
    EXPECT_TRUE(Form4->Edit3->text().isEmpty());
    EXPECT_EQ(Form4->StringGrid1->Table(), App().OrderListMirror);
    EXPECT_TRUE(ListDisabled());

    StringGrid* grid = Form6->StringGrid1;
    ASSERT_EQ(grid->RowCount(), 2);
    // Starts at 12, so column 0 is at least 12 * 12 = 144 pixels wide. A 9-character name such as
    // "Lentila A" still gives 144, and a 20-character name gives 240.
    int longestName = 12;
    for (int i = 0; i < 2; ++i) {
        const SampleOrderLine& line = order.lines[i];
        const QString name = Q(data.FindProduct(line.itemId)->name);
        longestName = std::max(longestName, static_cast<int>(name.trimmed().size()));
        EXPECT_EQ(grid->Table().Row(i), (std::vector<QString>{name, Q(line.quantity), Q(line.side),
                                                              Q(order.docId), Q(order.siteId)}));
    }
    EXPECT_EQ(grid->ColWidth(0), 12 * longestName);
    EXPECT_EQ(grid->ColWidth(1), 12 * 5); // "1.000"
    EXPECT_EQ(grid->ColWidth(2), 12 * 5); // "St/Dr"
    // The two hidden identifier columns keep fixed widths.
    EXPECT_EQ(grid->ColWidth(3), 120);
    EXPECT_EQ(grid->ColWidth(4), 72);
    EXPECT_EQ(grid->Headers(), OrderDetailsHeaders());
    EXPECT_TRUE(grid->isColumnHidden(3));
    EXPECT_TRUE(grid->isColumnHidden(4));
    EXPECT_EQ(DetailsDocId, Q(order.docId));
    EXPECT_EQ(DetailsSiteId, Q(order.siteId));
    EXPECT_TRUE(Form6->Button2->isVisible());
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_FALSE(Form6->ComboBox1->isEnabled());
    EXPECT_FALSE(Form6->ComboBox2->isEnabled());
    EXPECT_FALSE(Form6->CheckBox1->isEnabled());
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(Form6->ComboBox2->accessibleName(), "Nume Client Magazin:");
    EXPECT_EQ(Form6->ComboBox1->accessibleName(), "Tip Rama:");
    EXPECT_EQ(Form6->ComboBox3->accessibleName(), "Tip RAMA:");
    EXPECT_EQ(grid->accessibleName(), "StringGrid1");

    // The odd row's band runs from the last shown column on to the form's edge.
    QTest::qWait(20);
    Screenshot(Form6, "details-lines.png");
    const QImage image = grid->viewport()->grab().toImage();
    // Samples 40 pixels right of column 2, which is past the last shown column because columns 3
    // and 4 are hidden.
    const auto pastTheLines = [&](int line) {
        const QRect side = grid->visualRect(grid->model()->index(line, 2));
        return image.pixelColor(side.right() + 40, side.center().y());
    };
    const QRect quantity = grid->visualRect(grid->model()->index(1, 1));
    // The odd row's band differs from the even row's, matches the inside of its quantity cell and
    // reaches the viewport's right edge.
    EXPECT_NE(pastTheLines(1), pastTheLines(0));
    EXPECT_EQ(pastTheLines(1), image.pixelColor(quantity.right() - 3, quantity.center().y()));
    EXPECT_EQ(pastTheLines(1), image.pixelColor(image.width() - 2, quantity.center().y()));
}

TEST_F(OrderDetailsFormTest, AFrameOrderShowsItsFittingAndNoAddMontaj) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const int row = RowOf(HasFitting);
    ASSERT_GE(row, 0);
    const SampleOrder order = *OrderAt(row);
    ASSERT_NO_FATAL_FAILURE(Open(row));
    EXPECT_TRUE(Form6->CheckBox1->isChecked());
    // CodedItemCode takes the code part of the "code.name" item and compares it with the order's
    // frame type.
    EXPECT_EQ(CodedItemCode(Form6->ComboBox1->currentText()), Q(order.frameType));
    EXPECT_FALSE(Form6->Button2->isVisible());
}

// Each kind of failed details download shows one gateway message, the new order's header, a single
// empty line, cleared identifiers and only "Iesire" usable.
TEST_F(OrderDetailsFormTest, AFailedDownloadShowsTheFormWithNoLinesUnderTheNewHeader) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const QString server = Form2->Edit5->text();
    const QString down = Q(DownAddress());
    struct Case {
        const char* what;
        // The "down" case points the server field at a dead address, and its body is not used.
        std::string body; // "down": no gateway
    } cases[] = {{"down", ""},
                 {"empty", ""},
                 {"object", R"({"rows":[]})"},
                 {"three values", R"([["IT1","Lentila","1.000"]])"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The qualifying order opened first proves that the previous case's failure left its
        // buttons usable.
        const SampleOrder first = OpenQualifying();
        ASSERT_TRUE(Form6->Button2->isVisible());
        // After a failed opening the next one acts on its order again.
        EXPECT_TRUE(ButtonsEnabled());
        EXPECT_TRUE(Form6->Button3->isEnabled());
        ASSERT_NO_FATAL_FAILURE(Leave());
        const int row = RowOf(HasFitting);
        ASSERT_GE(row, 0);
        const SampleOrder other = *OrderAt(row);
        // A filter is typed so the test can show that the failed opening neither clears it nor
        // restores the list.
        QTest::keyClicks(Form4->Edit3, "ZU");
        const StringTable shown = Form4->StringGrid1->Table();
        if (std::string(c.what) == "down")
            Form2->Edit5->setText(down);
        else
            gateway.SetReply("id=detalii", {.body = c.body});
        ASSERT_NO_FATAL_FAILURE(Open(RowOf(HasFitting)));

        EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure});
        EXPECT_EQ(Form6->Label4->text(), "Detalii comanda nr: " + Q(other.orderNo));
        // The fitting flag still comes from the tapped row, although its lines failed.
        EXPECT_TRUE(Form6->CheckBox1->isChecked());
        EXPECT_EQ(Form6->StringGrid1->Table(), StringTable(kOrderDetailsColumns, 1));
        EXPECT_TRUE(DetailsDocId.isEmpty());
        EXPECT_TRUE(DetailsSiteId.isEmpty());
        EXPECT_FALSE(Form6->Button2->isVisible());
        // Nothing that posts the order's identifiers can be used: there are none.
        EXPECT_FALSE(Form6->Button1->isEnabled());
        EXPECT_FALSE(Form6->Button2->isEnabled());
        EXPECT_FALSE(Form6->Button3->isEnabled());
        EXPECT_TRUE(Form6->Button5->isEnabled());
        // A mouse click and programmatic clicks on every button that posts the identifiers. After
        // the tasks run, neither a print nor a fitting request may have been sent, and no panel
        // may have opened.
        QTest::mouseClick(Form6->Button1, Qt::LeftButton);
        for (QPushButton* button : {Form6->Button1, Form6->Button2, Form6->Button3})
            button->click(); // as the accessibility bus presses it
        WaitForTasks();
        EXPECT_TRUE(Prints().empty());
        EXPECT_TRUE(Additions().empty());
        EXPECT_FALSE(Form6->Panel4->isVisible());
        EXPECT_EQ(Form4->Edit3->text(), "ZU");
        EXPECT_EQ(Form4->StringGrid1->Table(), shown);
        EXPECT_FALSE(Form4->Panel6->isVisible());
        CloseAllMessages();
        // Restores the server address and replies so the next case starts from a working gateway.
        Form2->Edit5->setText(server);
        gateway.ClearReplies();
        ASSERT_NO_FATAL_FAILURE(Leave());
        // Qualifies excludes fitting orders, so the two openings always concern different orders.
        EXPECT_NE(first.docId, other.docId);
    }
}

TEST_F(OrderDetailsFormTest, TheHeaderOnlyShowsFromTheFirstOpeningOn) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    EXPECT_TRUE(HeaderDisabled());
    // The run's first opening, and its row has no order number to prepare the header from.
    const int row = RowOf(Qualifies);
    ASSERT_GE(row, 0);
    // The first opening of the run comes from a row with a blank order number, so the header label
    // gets only its prefix.
    Form4->StringGrid1->SetCells(kColOrderNo, row, QString());
    ASSERT_NO_FATAL_FAILURE(Open(row));
    EXPECT_EQ(Form6->Label4->text(), "Detalii comanda nr: ");
    EXPECT_TRUE(HeaderDisabled());
    EXPECT_TRUE(Form6->StringGrid1->ReadOnly());
    // The fitting flag cannot be ticked for a reprint of an order without fitting.
    QTest::mouseClick(Form6->CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(Form6->CheckBox1->isChecked());
    ASSERT_NO_FATAL_FAILURE(Leave());
    // A normal later opening still leaves the header controls disabled.
    OpenQualifying();
    EXPECT_TRUE(HeaderDisabled());
}

TEST_F(OrderDetailsFormTest, AnOrderNumberWithTagsShowsAsWritten) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const int row = RowOf(Qualifies);
    ASSERT_GE(row, 0);
    const QString tagged = QStringLiteral("<h1 style='color:red'>X</h1>");
    // An order number containing markup must be shown as literal text in Label4, not rendered.
    Form4->StringGrid1->SetCells(kColOrderNo, row, tagged);
    ASSERT_NO_FATAL_FAILURE(Open(row));
    EXPECT_EQ(Form6->Label4->text(), "Detalii comanda nr: " + tagged);
    EXPECT_TRUE(ShownAsWritten(Form6->Label4));
}

// A row without an order number keeps the previous order's header, while the lines, identifiers
// and unticked flag come from the tapped row.
TEST_F(OrderDetailsFormTest, ARowWithoutOrderNumberShowsItsLinesUnderThePreviousHeader) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const SampleOrder first = OpenQualifying();
    ASSERT_NO_FATAL_FAILURE(Leave());
    const int row = RowOf(HasFitting);
    ASSERT_GE(row, 0);
    const SampleOrder other = *OrderAt(row);
    Form4->StringGrid1->SetCells(kColOrderNo, row, QString());
    ASSERT_NO_FATAL_FAILURE(Open(row));
    EXPECT_EQ(Form6->Label4->text(), "Detalii comanda nr: " + Q(first.orderNo));
    // The flag is unticked even though this order has fitting, because the blank row cannot supply
    // its header.
    EXPECT_FALSE(Form6->CheckBox1->isChecked());
    EXPECT_EQ(Form6->StringGrid1->RowCount(), static_cast<int>(other.lines.size()));
    EXPECT_EQ(Form6->StringGrid1->Cells(kDetailDocumentId, 0), Q(other.docId));
    EXPECT_EQ(DetailsDocId, Q(other.docId));
}

TEST_F(OrderDetailsFormTest, AnAdditionTicksFittingHidesAddMontajAndReprintsWithTheBanner) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const SampleOrder order = OpenQualifying();
    QTest::mouseClick(Form6->Button2, Qt::LeftButton);
    EXPECT_TRUE(Form6->Panel4->isVisible());
    EXPECT_TRUE(Centred(Form6->Panel4));
    // The frame choice starts empty each time, and Print, "Add Montaj" and "Iesire" stay off while
    // the panel is open.
    EXPECT_EQ(Form6->ComboBox3->currentIndex(), -1);
    EXPECT_FALSE(Form6->Button1->isEnabled());
    EXPECT_FALSE(Form6->Button2->isEnabled());
    EXPECT_FALSE(Form6->Button5->isEnabled());

    // "Add" without a frame only says so.
    QTest::mouseClick(Form6->Button3, Qt::LeftButton);
    EXPECT_EQ(OpenMessages(), QStringList{"trebuie aleas un model de RAMA...."});
    EXPECT_TRUE(Form6->Panel4->isVisible());
    EXPECT_FALSE(Form6->Panel7->isVisible());
    CloseAllMessages();

    ChooseFrame("11.Pinfeel");
    // The progress bar is set to 40 to show that "Add" does not reset it.
    Form6->ProgressBar1->setValue(40);
    gateway.SetReply("idPOST=addmontaj", {.hold = true, .useOwnReply = true});
    // A double tap sends one request.
    QTest::mouseClick(Form6->Button3, Qt::LeftButton);
    QTest::mouseClick(Form6->Button3, Qt::LeftButton);
    Form6->Button3Click();
    ASSERT_TRUE(WaitHeld(1));
    EXPECT_FALSE(Form6->Panel4->isVisible());
    EXPECT_TRUE(Form6->Panel7->isVisible());
    EXPECT_TRUE(Centred(Form6->Panel7));
    EXPECT_TRUE(Form6->Label10->text().isEmpty());
    EXPECT_EQ(Form6->Label9->text(), "Asteptati...");
    EXPECT_TRUE(Form6->Timer1->isActive());
    EXPECT_EQ(Form6->ProgressBar1->value(), 40); // "Add" does not reset it
    EXPECT_FALSE(Form6->Button1->isEnabled());
    EXPECT_FALSE(Form6->Button5->isEnabled());
    // The discovery count is recorded so the automatic reprint can be shown to reuse the known
    // printer.
    const int discoveries = devices->DiscoveriesStarted();
    gateway.ReleaseHeld();
    ASSERT_TRUE(WaitResultLine());

    const auto additions = Additions();
    ASSERT_EQ(additions.size(), 1u);
    // The addition posts the order's DocId and SiteId and the frame's code, in this order.
    EXPECT_EQ(additions[0].fields, (Params{{"idPOST", "addmontaj"},
                                           {"DocId", order.docId},
                                           {"SiteId", order.siteId},
                                           {"FrameId", "11"}}));
    EXPECT_EQ(Form6->Label10->text(), "Articol MONTAJ adaugat cu SUCCESS....");
    // The success line widens the result panel to 370 and keeps it centred.
    EXPECT_EQ(Form6->Panel7->width(), 370);
    EXPECT_TRUE(Centred(Form6->Panel7));
    EXPECT_EQ(Form6->ProgressBar1->value(), 100);
    EXPECT_FALSE(Form6->Timer1->isActive());
    // Success ticks the fitting flag, shows the chosen frame in the header and hides "Add Montaj".
    EXPECT_TRUE(Form6->CheckBox1->isChecked());
    EXPECT_EQ(Form6->ComboBox1->currentText(), "11.Pinfeel");
    EXPECT_FALSE(Form6->Button2->isVisible());

    // The reprint: the same order, with the fitting banner.
    ASSERT_TRUE(WaitForPrint());
    const auto prints = Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].fields,
              (Params{{"idPOST", "print"}, {"DocId", order.docId}, {"SiteId", order.siteId}}));
    EXPECT_EQ(App().PrintDocId, Q(order.docId));
    EXPECT_EQ(App().PrintSiteId, Q(order.siteId));
    EXPECT_TRUE(App().PrintMontaj);
    EXPECT_EQ(devices->DiscoveriesStarted(), discoveries);
    const std::vector<QByteArray> ticket = Ticket(App().PrintReplyStream, true);
    ASSERT_FALSE(ticket.empty());
    EXPECT_TRUE(ticket[0].contains("======= MONTAJ ========"));
    EXPECT_EQ(ReceivedLabels(), QList<QByteArray>(ticket.begin(), ticket.end()));
    EXPECT_TRUE(OpenMessages().isEmpty());
    QTest::qWait(20);
    Screenshot(Form6, "details-added.png");

    // Button9 is the result panel's OK. It hides the panel and frees Print and "Iesire", while the
    // list stays disabled because the details remain open.
    QTest::mouseClick(Form6->Button9, Qt::LeftButton);
    EXPECT_FALSE(Form6->Panel7->isVisible());
    EXPECT_TRUE(Form6->Button1->isEnabled());
    EXPECT_TRUE(Form6->Button5->isEnabled());
    EXPECT_TRUE(ListDisabled());
}

TEST_F(OrderDetailsFormTest, ARefusalShowsItsLineAndChangesNothingElse) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    OpenQualifying();
    gateway.SetReply("idPOST=addmontaj", {.body = R"([["Comanda are deja MONTAJ"]])"});
    ASSERT_NO_FATAL_FAILURE(AddFitting());
    ASSERT_TRUE(WaitResultLine());
    // A refusal shows its line in a panel widened to 520 and leaves the flag, frame and "Add
    // Montaj" as they were. "Add Montaj" stays disabled until OK, and nothing is printed.
    EXPECT_EQ(Form6->Label10->text(), "NU se poate adauga MONTAJ pentru aceasta COMANDA....");
    EXPECT_EQ(Form6->Panel7->width(), 520);
    EXPECT_TRUE(Centred(Form6->Panel7));
    EXPECT_FALSE(Form6->CheckBox1->isChecked());
    EXPECT_EQ(Form6->ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(Form6->Button2->isVisible());
    EXPECT_FALSE(Form6->Button2->isEnabled());
    EXPECT_TRUE(Prints().empty());
    QTest::mouseClick(Form6->Button9, Qt::LeftButton);
    EXPECT_TRUE(ButtonsEnabled());
}

// A transport failure of the fitting request, with the server down or answering status 500, closes
// the details, raises kFittingFailure and frees the list without a new search.
TEST_F(OrderDetailsFormTest, AFittingTransportFailureClosesTheFormAndFreesTheList) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const QString server = Form2->Edit5->text();
    const QString down = Q(DownAddress());
    for (const bool serverDown : {true, false}) {
        SCOPED_TRACE(serverDown ? "down" : "status 500");
        OpenQualifying();
        if (serverDown)
            Form2->Edit5->setText(down);
        else
            gateway.SetReply("idPOST=addmontaj", {.status = 500, .body = "[]"});
        const size_t searches = gateway.RequestsFor("id=search").size();
        ASSERT_NO_FATAL_FAILURE(AddFitting());
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form6->IsShown(); }, 10000));
        EXPECT_EQ(OpenMessages(), QStringList{kFittingFailure});
        EXPECT_TRUE(ListEnabled());
        EXPECT_TRUE(Form4->IsShown());
        EXPECT_FALSE(Form6->Panel7->isVisible());
        QTest::qWait(20);
        // After a short wait the search count is unchanged, unlike leaving through "Iesire", which
        // searches.
        EXPECT_EQ(gateway.RequestsFor("id=search").size(), searches);
        EXPECT_TRUE(Prints().empty());
        CloseAllMessages();
        Form2->Edit5->setText(server);
        gateway.ClearReplies();

        // The next opening can be used.
        OpenQualifying();
        EXPECT_TRUE(ButtonsEnabled());
        EXPECT_TRUE(Form6->Button2->isVisible());
        ASSERT_NO_FATAL_FAILURE(Leave());
    }
}

// OK while the request waits hides the panel and frees Print and "Iesire", but "Add Montaj" stays
// off until the reply decides.
TEST_F(OrderDetailsFormTest, OkDuringTheWaitLeavesAddMontajOffUntilTheResult) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    OpenQualifying();
    // A refusal after "OK" offers "Add Montaj" again; an addition after it hides it.
    gateway.SetReply("idPOST=addmontaj",
                     {.body = R"([["Comanda nu este facturata"]])", .hold = true});
    ASSERT_NO_FATAL_FAILURE(AddFitting());
    ASSERT_TRUE(WaitHeld(1));
    QTest::mouseClick(Form6->Button9, Qt::LeftButton);
    EXPECT_FALSE(Form6->Panel7->isVisible());
    EXPECT_TRUE(Form6->Button1->isEnabled());
    EXPECT_TRUE(Form6->Button5->isEnabled());
    EXPECT_FALSE(Form6->Button2->isEnabled());
    // A direct call to the add handler while the request is pending sends nothing more, so only
    // one addition is recorded.
    Form6->Button3Click();
    gateway.ReleaseHeld();
    // The refusal turns "Add Montaj" back on.
    ASSERT_TRUE(QTest::qWaitFor([] { return Form6->Button2->isEnabled(); }, 10000));
    EXPECT_EQ(Additions().size(), 1u);
    EXPECT_FALSE(Form6->Panel7->isVisible());

    gateway.SetReply("idPOST=addmontaj", {.hold = true, .useOwnReply = true});
    ASSERT_NO_FATAL_FAILURE(AddFitting());
    ASSERT_TRUE(WaitHeld(1));
    QTest::mouseClick(Form6->Button9, Qt::LeftButton);
    // After OK during the second wait, clicking "Add Montaj" opens no panel and the add handler
    // sends nothing. The success then ticks the flag and prints once with the banner.
    QTest::mouseClick(Form6->Button2, Qt::LeftButton);
    Form6->Button3Click();
    EXPECT_FALSE(Form6->Panel4->isVisible());
    gateway.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([] { return Form6->CheckBox1->isChecked(); }, 10000));
    ASSERT_TRUE(WaitForPrint());
    EXPECT_EQ(Additions().size(), 2u);
    EXPECT_FALSE(Form6->Button2->isVisible());
    EXPECT_EQ(Prints().size(), 1u);
    EXPECT_TRUE(App().PrintMontaj);
}

// A fitting reply that arrives after the user left and opened another order must change neither
// the list nor the new details.
TEST_F(OrderDetailsFormTest, AResultAfterAnotherTapChangesNeitherForm) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    for (const bool transportFailure : {false, true}) {
        SCOPED_TRACE(transportFailure ? "transport failure" : "added");
        OpenQualifying();
        // One case holds the gateway's own successful reply; the other holds a status 500 reply.
        CannedReply held{.hold = true, .useOwnReply = true};
        if (transportFailure)
            held = {.status = 500, .body = "x", .hold = true};
        gateway.SetReply("idPOST=addmontaj", held);
        ASSERT_NO_FATAL_FAILURE(AddFitting());
        ASSERT_TRUE(WaitHeld(1));
        QTest::mouseClick(Form6->Button9, Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(Leave());
        const int row = RowOf(HasFitting);
        ASSERT_GE(row, 0);
        const SampleOrder other = *OrderAt(row);
        ASSERT_NO_FATAL_FAILURE(Open(row));
        const size_t prints = Prints().size();
        const StringTable lines = Form6->StringGrid1->Table();
        gateway.ReleaseHeld();
        WaitForTasks();
        QTest::qWait(20);

        EXPECT_TRUE(Form6->IsShown());
        EXPECT_TRUE(ListDisabled());
        // The second order's lines, identifiers and buttons stay as they were, and no result line
        // or print appears.
        EXPECT_EQ(Form6->StringGrid1->Table(), lines);
        EXPECT_EQ(DetailsDocId, Q(other.docId));
        EXPECT_TRUE(Form6->Label10->text().isEmpty());
        EXPECT_FALSE(Form6->Panel7->isVisible());
        EXPECT_FALSE(Form6->Button2->isVisible());
        EXPECT_TRUE(Form6->Button1->isEnabled());
        EXPECT_EQ(Prints().size(), prints);
        // Only the transport failure still raises its message; unlike a failure while the order is
        // open, it leaves the details shown.
        EXPECT_EQ(OpenMessages(), transportFailure ? QStringList{kFittingFailure} : QStringList{});
        CloseAllMessages();
        gateway.ClearReplies();
        ASSERT_NO_FATAL_FAILURE(Leave());
    }
}

TEST_F(OrderDetailsFormTest, PrintWithThePrinterKnownGoesStraightToItsServices) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const SampleOrder order = OpenQualifying();
    // A stale reply stream is set so the test can show that the tap clears it at once, before the
    // print data arrive in their task.
    App().PrintReplyStream = "stale";
    const int discoveries = devices->DiscoveriesStarted();
    // The print data come in a task: the tap returns at once, and the first answer tells.
    QSignalSpy services(Form1->BluetoothLE1, &BluetoothLE::OnEndDiscoverServices);
    QTest::mouseClick(Form6->Button1, Qt::LeftButton);
    EXPECT_TRUE(App().PrintReplyStream.isEmpty());
    ASSERT_TRUE(WaitForPrint());
    EXPECT_EQ(services.count(), 1);
    const auto prints = Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].fields,
              (Params{{"idPOST", "print"}, {"DocId", order.docId}, {"SiteId", order.siteId}}));
    EXPECT_FALSE(App().PrintMontaj);
    EXPECT_EQ(devices->DiscoveriesStarted(), discoveries);
    // Passing false expects a ticket without the fitting banner, matching PrintMontaj being off.
    const std::vector<QByteArray> ticket = Ticket(App().PrintReplyStream, false);
    ASSERT_FALSE(ticket.empty());
    EXPECT_EQ(ReceivedLabels(), QList<QByteArray>(ticket.begin(), ticket.end()));
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(OrderDetailsFormTest, PrintWithThePrinterNotKnownLooksForItFirst) {
    // The printer is out of range at start, so no printer device is known, and it comes into range
    // before Print.
    PrinterDevice()->SetInRange(false);
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_EQ(Form1->ZPrinterDevice_F1, nullptr);
    PrinterDevice()->SetInRange(true);
    OpenQualifying();
    const int discoveries = devices->DiscoveriesStarted();
    QTest::mouseClick(Form6->Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitForPrint());
    // Print first starts one discovery and then sets the device before printing the ticket.
    EXPECT_EQ(devices->DiscoveriesStarted(), discoveries + 1);
    ASSERT_NE(Form1->ZPrinterDevice_F1, nullptr);
    const std::vector<QByteArray> ticket = Ticket(App().PrintReplyStream, false);
    ASSERT_FALSE(ticket.empty());
    EXPECT_EQ(ReceivedLabels(), QList<QByteArray>(ticket.begin(), ticket.end()));
}

TEST_F(OrderDetailsFormTest, APrintRequestThatFailsRaisesNothingAndSaysNothing) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const QString server = Form2->Edit5->text();
    const QString down = Q(DownAddress());
    const SampleOrder order = OpenQualifying();
    // Each failing print reply: server down, empty array, an HTML page and an empty body.
    for (const char* body : {"down", "[]", "<html>Eroare</html>", ""}) {
        SCOPED_TRACE(body);
        if (std::string(body) == "down")
            Form2->Edit5->setText(down);
        else
            gateway.SetReply("idPOST=print", {.body = body});
        const int discoveries = devices->DiscoveriesStarted();
        // Cleared so the test can show that each tap records the order's identifiers again.
        App().PrintDocId.clear();
        QTest::mouseClick(Form6->Button1, Qt::LeftButton);
        WaitForTasks();
        // Neither print state flag is set, no discovery starts, no label arrives and no message
        // opens.
        EXPECT_FALSE(App().DetailsPrintReady);
        EXPECT_FALSE(App().DetailsPrintLookup);
        EXPECT_EQ(App().PrintDocId, Q(order.docId));
        EXPECT_EQ(App().PrintSiteId, Q(order.siteId));
        QTest::qWait(20);
        EXPECT_EQ(devices->DiscoveriesStarted(), discoveries);
        EXPECT_TRUE(ReceivedLabels().isEmpty());
        EXPECT_TRUE(OpenMessages().isEmpty());
        Form2->Edit5->setText(server);
        gateway.ClearReplies();
    }
}

TEST_F(OrderDetailsFormTest, IesireSearchesWithTheCriteriaOnTheList) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const std::string agent = gateway.Data().agents.front().id;
    // Search criteria are set on the list before opening, and "Iesire" must search with exactly
    // these.
    Form4->CheckBox1->setChecked(true);
    Form4->DateEdit1->setDate(QDate(2024, 1, 2));
    Form4->DateEdit2->setDate(QDate::currentDate());
    Form4->Edit2->setText("ZU");
    OpenQualifying();
    // Requests from the opening are cleared so only the search sent by "Iesire" is counted.
    gateway.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(Leave());
    EXPECT_TRUE(Form4->IsShown());
    EXPECT_TRUE(ListEnabled());
    EXPECT_TRUE(App().OrdersSearchMode);
    EXPECT_FALSE(App().OrdersViewMode);
    const auto searches = gateway.RequestsFor("id=search");
    ASSERT_EQ(searches.size(), 1u);
    // The search carries the first agent's id, both dates as yyyy-MM-dd, ClientId "null" and the
    // typed document number.
    EXPECT_EQ(searches[0].params,
              (Params{{"id", "search"},
                      {"UserId", agent},
                      {"StartDate", "2024-01-02"},
                      {"EndDate", QDate::currentDate().toString("yyyy-MM-dd").toStdString()},
                      {"ClientId", "null"},
                      {"DocNo", "ZU"}}));
    EXPECT_GT(Form4->StringGrid1->RowCount(), 0);
}

TEST_F(OrderDetailsFormTest, DuringADownloadTheShopChoiceKeepsItsItems) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    OpenQualifying();
    const QStringList shops = ComboItems(Form6->ComboBox2);
    ASSERT_FALSE(shops.isEmpty());
    ASSERT_NO_FATAL_FAILURE(Leave());
    // The download from a gateway of its own: ThreadSanitizer then sees a read of the list.
    ASSERT_TRUE(UseGatewayProcess());
    // The client download is held in the separate gateway process, so the details open while it is
    // still running.
    ASSERT_TRUE(process->Hold("id=client"));
    Form1->Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return process->HeldCount() == 1; }, 10000));
    const int row = RowOf(HasFitting);
    ASSERT_GE(row, 0);
    const SampleOrder other = *OrderAt(row);
    ASSERT_NO_FATAL_FAILURE(Open(row));
    // During the download the shop combo keeps its items and selects the new order's shop.
    EXPECT_EQ(ComboItems(Form6->ComboBox2), shops);
    EXPECT_EQ(Form6->ComboBox2->currentText(), ShopItem(gateway.Data(), other));
    ASSERT_TRUE(process->ReleaseHeld());
    ASSERT_TRUE(WaitForDownload());
}

TEST_F(OrderDetailsFormTest, ADetailsReplyWithStatus404IsReadLikeAnyReply) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    // A status 404 details reply is still read as lines. A row with an extra value is accepted,
    // and quantity "1" is kept as given.
    gateway.SetReply("id=detalii", {.status = 404,
                                    .body = R"([["IT1","Lentila A","1.000","L"],)"
                                            R"(["IT2","Lentila B","1","R","extra"]])"});
    OpenQualifying();
    EXPECT_TRUE(OpenMessages().isEmpty());
    ASSERT_EQ(Form6->StringGrid1->RowCount(), 2);
    EXPECT_EQ(Form6->StringGrid1->Cells(kDetailName, 1), "Lentila B");
    EXPECT_EQ(Form6->StringGrid1->Cells(kDetailQuantity, 1), "1");
    EXPECT_TRUE(Form6->Button2->isVisible());
}
