// Printing an order's ticket: labels as a stream, the printed mark, lost printers, bad replies.
#include "PrintingSupport.h"

#include "common/GatewayExchange.h"
#include "history/OrderListMark.h"
#include "history/Unit4.h"
#include "orders/LabelPrinter.h"
#include "orders/SendOrder.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>

#include "support/QStringPrint.h"

namespace {

// The not-found text as a QString, so it compares directly with the QStringList that OpenMessages
// returns.
const QString kNotFound = QString::fromUtf8(kPrinterNotFound);

// The order list's visible grid; made here while the list form has none of its own.
StringGrid* ListGrid() {
    // Looked up again on every call, so rows set by FillList are the same ones PrintedColumn reads
    // back.
    StringGrid* grid = Form4->findChild<StringGrid*>("StringGrid1");
    return grid ? grid : Grid("StringGrid1", Form4);
}

// Visible order-list rows with the given document ids; column 8 says "0".
void FillList(const QStringList& docIds) {
    // Thirteen columns and no rows to start; each id adds one row whose column 8 starts at "0" and
    // whose column 10 holds the id exactly as given, so an id with "&" or "=" reaches the list
    // unescaped.
    StringTable rows(13, 0);
    for (const QString& id : docIds) {
        std::vector<QString> row(13);
        row[0] = "ZUDA-" + id;
        row[8] = "0";
        row[10] = id;
        rows.AppendRow(row);
    }
    ListGrid()->SetTable(rows);
}

// Column 8 of every visible row, top to bottom; the tests expect "1" only in a row the print has
// marked.
QStringList PrintedColumn() {
    QStringList column;
    for (int row = 0; row < ListGrid()->RowCount(); ++row)
        column << ListGrid()->Cells(8, row);
    return column;
}

// The printer known from start-up and an order list on screen.
class TicketPrintingTest : public PrintingTest {
protected:
    // Start has already asserted that the download and the printer search ended; the device and
    // the empty message list are checked as well, so every later OpenMessages check sees only what
    // the test itself caused.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NE(Form1->ZPrinterDevice_F1, nullptr);
        ASSERT_TRUE(OpenMessages().isEmpty());
    }

    // Sets the request values, raises the new-order print and waits until it is served; the ASSERT
    // here only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test.
    void Print(const QByteArray& reply, const QString& docId, bool montaj = false) {
        SetPrintRequest(reply, docId, montaj);
        RaiseNewOrderPrint();
        ASSERT_TRUE(WaitForPrint());
    }
};

} // namespace

TEST_F(TicketPrintingTest, TheLabelsGoOutAsAStreamAndTheMarkFollowsTheLastConfirmedPiece) {
    // The second id holds "&" and "=", which the mark request must escape (7%26x%3D1 below) while
    // the list row keeps it as is.
    FillList({"4", "7&x=1"});
    std::vector<size_t> marksAtWrite;
    // Used as the context of both connections, so the lambdas, which capture locals by reference,
    // are disconnected when the test returns.
    QObject scope; // ends the connection with the test
    // Records how many mark requests existed at each write; the check below expects 0 at every
    // write, so the mark is sent only after the last piece.
    QObject::connect(Printer(), &SimulatedCharacteristic::Written, &scope,
                     [&] { marksAtWrite.push_back(Marks()); });
    size_t confirmed = 0;
    // Counts the write confirmations; each must carry status 0, and their count must equal the
    // number of pieces.
    QObject::connect(Form1->BluetoothLE1, &BluetoothLE::OnCharacteristicWrite, &scope,
                     [&](BluetoothGattCharacteristic*, int status) {
                         EXPECT_EQ(status, 0);
                         EXPECT_EQ(Marks(), 0u); // nothing is marked while a piece is out
                         ++confirmed;
                     });
    const QByteArray reply = PrintReply(5);

    ASSERT_NO_FATAL_FAILURE(Print(reply, "7&x=1", true));

    const std::vector<QByteArray> ticket = Ticket(reply, true);
    ASSERT_EQ(ticket.size(), 7u);
    EXPECT_EQ(ReceivedLabels(), QList<QByteArray>(ticket.begin(), ticket.end()));
    // Each label in pieces of what one packet carries (MTU 185), none shared by two labels.
    const QList<QByteArray> pieces = Printer()->Writes();
    // At least one label needs more than one piece, so the ticket cannot arrive as exactly one
    // write per label.
    EXPECT_GT(pieces.size(), 7);
    // inLabel is the offset within the current label; when a piece ends exactly at that label's
    // end, the walk moves to the next label, so a piece spanning two labels fails the comparison.
    qsizetype inLabel = 0;
    size_t label = 0;
    for (const QByteArray& piece : pieces) {
        // An MTU of 185 less the 3-byte ATT write header leaves 182 bytes per write.
        EXPECT_LE(piece.size(), 182);
        ASSERT_LT(label, ticket.size());
        EXPECT_EQ(piece, ticket[label].mid(inLabel, piece.size()));
        inLabel += piece.size();
        if (inLabel == ticket[label].size()) {
            inLabel = 0;
            ++label;
        }
    }
    EXPECT_EQ(confirmed, size_t(pieces.size()));
    EXPECT_EQ(marksAtWrite, std::vector<size_t>(pieces.size(), 0));
    const auto marks = gateway.RequestsFor("id=printat");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].method, "GET");
    EXPECT_EQ(marks[0].target,
              "/test_json/test_exec_procMSSQL.php?id=printat&DocId=7%26x%3D1&SiteId=2");
    // Only the row with the printed id, the second one, turns to "1".
    EXPECT_EQ(PrintedColumn(), (QStringList{"0", "1"}));
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(TicketPrintingTest, AnyTextInTheMarkReplyMarksTheUpperRowOfTheOrder) {
    // A bare "0", an empty array, plain text and a proper row all count as answered, since each
    // has status 200 and a body.
    for (const char* body : {"0", "[]", "Comanda nu exista", R"([["1"]])"}) {
        SCOPED_TRACE(body);
        gateway.SetReply("id=printat", {200, body});
        // Refilled on each pass, so a row marked in the previous pass starts again at "0"; of the
        // two rows with id 7, only the upper one is marked.
        FillList({"4", "7", "7"});
        ASSERT_NO_FATAL_FAILURE(Print(PrintReply(1), "7"));
        EXPECT_EQ(PrintedColumn(), (QStringList{"0", "1", "0"}));
        EXPECT_TRUE(OpenMessages().isEmpty());
    }
}

TEST_F(TicketPrintingTest, AFailedMarkSaysWhyAndMarksNothing) {
    const struct {
        const char* what;
        CannedReply reply;
        bool down;
        QString message; // empty: the failure text and then curl's own
    } cases[] = {
        {"empty reply", {200, ""}, false, kGatewayFailure},
        {"status 500", {500, "[[\"1\"]]"}, false, kGatewayFailure + "HTTP status 500"},
        {"status 404", {404, "[[\"1\"]]"}, false, kGatewayFailure + "HTTP status 404"},
        {"gateway down", {}, true, {}},
    };
    // gateway.Stop is not undone inside the loop, so the gateway-down case is kept last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gateway.SetReply("id=printat", c.reply);
        if (c.down)
            gateway.Stop();
        FillList({"7"});
        // Cleared so that ReceivedLabels counts only this pass's two labels.
        Printer()->ClearWrites();

        ASSERT_NO_FATAL_FAILURE(Print(PrintReply(2), "7"));

        EXPECT_EQ(ReceivedLabels().size(), 2); // the labels went out all the same
        EXPECT_EQ(PrintedColumn(), QStringList{"0"});
        const QStringList messages = OpenMessages();
        ASSERT_EQ(messages.size(), 1);
        // With the gateway down the exact text is not fixed: it must start with the failure text
        // and carry more after it.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages[0].startsWith(kGatewayFailure));
            EXPECT_GT(messages[0].size(), kGatewayFailure.size());
        } else {
            EXPECT_EQ(messages[0], c.message);
        }
        // Closed on every pass, so the next pass again finds exactly one message.
        CloseAllMessages();
    }
}

TEST_F(TicketPrintingTest, OnlyTheVisibleRowsAreMarkedAndTheMirrorStays) {
    // The mirror holds order 7 unprinted, while the visible list does not show it.
    StringTable mirror(13, 0);
    std::vector<QString> row(13);
    row[8] = "0";
    row[10] = "7";
    mirror.AppendRow(row);
    App().OrderListMirror = mirror;
    FillList({"4"}); // a filter has left the order out

    ASSERT_NO_FATAL_FAILURE(Print(PrintReply(1), "7"));

    // The mark request still goes out once, but neither the visible column nor the mirror changes.
    EXPECT_EQ(Marks(), 1u);
    EXPECT_EQ(PrintedColumn(), QStringList{"0"});
    EXPECT_EQ(App().OrderListMirror, mirror);
}

TEST(OrderListMarkTest, MakesTheColumnsOfAListNotYetOpened) {
    // A 1 by 1 grid: marking widens it to 13 columns, and cell 8 stays empty because no row
    // carries id 7; the null grid call must simply return.
    StringGrid grid;
    grid.SetColCount(1);
    grid.SetRowCount(1);
    MarkOrderPrinted(&grid, "7");
    EXPECT_EQ(grid.ColCount(), 13);
    EXPECT_EQ(grid.Cells(8, 0), "");
    MarkOrderPrinted(static_cast<StringGrid*>(nullptr), "7");
}

TEST_F(TicketPrintingTest, APrinterLostMidTicketGetsNoMoreAndTheOrderNoMark) {
    // A short limit, so the case whose piece is never confirmed ends well within WaitForPrint's
    // wait.
    devices->SetRequestLimitMs(300);
    const QByteArray reply = PrintReply(5);
    const std::vector<QByteArray> ticket = Ticket(reply, false);
    const struct {
        const char* what;
        std::function<void()> trouble;
        qsizetype received; // bytes the printer got
    } cases[] = {
        {"drops after the second label", [this] { PrinterDevice()->SetDropAfterLabels(2); },
         ticket[0].size() + ticket[1].size()},
        {"a write fails after the first piece",
         [this] {
             // After the first Written signal every later write fails, so only the first piece of
             // 182 bytes arrives. Its context is Printer(), not a scope object, so it outlives the
             // case and is removed explicitly at the end of the pass.
             QObject::connect(Printer(), &SimulatedCharacteristic::Written, Printer(),
                              [this] { Printer()->SetWritesFail(true); });
         },
         182},
        {"a piece is never confirmed", [this] { Printer()->SetWritesUnanswered(true); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FillList({"7"});
        Printer()->ClearWrites();
        // Made anew for each case, so exactly one disconnect is expected per case.
        QSignalSpy disconnects(Form1->BluetoothLE1, &BluetoothLE::OnDisconnect);
        c.trouble();

        ASSERT_NO_FATAL_FAILURE(Print(reply, "7"));

        // The first label cut at received, then the second label cut at what is left past the
        // first; a negative count gives nothing. For 0 both parts are empty; for 182, when the
        // first label is longer, only its first 182 bytes are expected.
        EXPECT_EQ(Printer()->WrittenBytes(),
                  ticket[0].left(c.received) + ticket[1].left(c.received - ticket[0].size()));
        EXPECT_EQ(Marks(), 0u);
        EXPECT_EQ(PrintedColumn(), QStringList{"0"});
        // Each kind of trouble ends with the same not-found message and no mark.
        EXPECT_EQ(OpenMessages(), QStringList{kNotFound});
        // The link is dropped, so a stuck write holds up no later ticket.
        EXPECT_TRUE(QTest::qWaitFor([&] { return disconnects.count() == 1; }));
        EXPECT_FALSE(Form1->ZPrinterDevice_F1->Connected());
        CloseAllMessages();
        // Undoes every case's trouble, so the next case and the final print start from a normal
        // printer.
        QObject::disconnect(Printer(), &SimulatedCharacteristic::Written, Printer(), nullptr);
        PrinterDevice()->SetDropAfterLabels(0);
        Printer()->SetWritesFail(false);
        Printer()->SetWritesUnanswered(false);
    }

    // The printer back to normal, the next ticket prints whole and is marked.
    Printer()->ClearWrites();
    ASSERT_NO_FATAL_FAILURE(Print(reply, "7"));
    EXPECT_EQ(ReceivedLabels(), QList<QByteArray>(ticket.begin(), ticket.end()));
    EXPECT_EQ(Marks(), 1u);
    EXPECT_EQ(PrintedColumn(), QStringList{"1"});
}

TEST_F(TicketPrintingTest, NoPrinterServiceOnTheDeviceEndsTheTicketUnmarked) {
    // Called without the service discovery that would list the printer's write characteristic.
    BluetoothLEDevice* scanner = nullptr;
    // The demo scanner is a discovered device without the printer's write characteristic.
    for (BluetoothLEDevice* device : Form1->BluetoothLE1->DiscoveredDevices())
        if (device->Identifier() == SimulatedDevices::DemoScannerIdentifier)
            scanner = device;
    // Tried with no device and then with the scanner; printez_io is called directly, bypassing the
    // raise-and-wait path, and each attempt must end in the not-found message.
    for (BluetoothLEDevice* device : {static_cast<BluetoothLEDevice*>(nullptr), scanner}) {
        Form1->ZPrinterDevice_F1 = device;
        Form3->printez_io(PrintReply(1), "7", "2", false);
        EXPECT_EQ(OpenMessages(), QStringList{kNotFound});
        CloseAllMessages();
    }
    EXPECT_TRUE(ReceivedLabels().isEmpty());
    EXPECT_EQ(Marks(), 0u);
}

TEST_F(TicketPrintingTest, ABadPrintReplyWritesNothingAndSaysNothing) {
    // An empty array, text that is not JSON, and a reply cut at 30 bytes: none of them writes,
    // marks or shows a message.
    for (const QByteArray& reply :
         {QByteArray("[]"), QByteArray("<html>"), PrintReply(1).left(30)}) {
        SCOPED_TRACE(reply.toStdString());
        ASSERT_NO_FATAL_FAILURE(Print(reply, "7"));
    }
    EXPECT_TRUE(ReceivedLabels().isEmpty());
    EXPECT_EQ(Marks(), 0u);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(TicketPrintingTest, ALineBreakInANameAddsNoLabel) {
    // The name carries a line break followed by a new label's start; printed text must keep it on
    // one line.
    ASSERT_NO_FATAL_FAILURE(Print(PrintReply(1, "X\nPRINT\n! 0 200 200 100 1"), "7"));
    ASSERT_EQ(ReceivedLabels().size(), 2);
    // The breaks become spaces inside the single text line of the second label.
    EXPECT_TRUE(ReceivedLabels()[1].contains("T 5 0 40 88 X PRINT ! 0 200 200 100 1\n"));
    EXPECT_FALSE(ReceivedLabels()[1].contains("\n! 0 "));
}

// Sends from the new-order form; the printer answers slowly, so a print can still wait for it
// when the next order is sent.
class SendAndPrintTest : public TicketPrintingTest {
protected:
    // Opens the new-order form, picks the first entry, and fills a 6-column grid with the first
    // left and the first right product from the gateway's sample data; fitting also ticks the
    // checkbox and chooses "11.Pinfeel".
    void Send(bool fitting) {
        Form1->Button1->click();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(Form3->IsShown());
        Form3->ComboEdit1->SetItemIndex(0);
        const SampleData data = gateway.Data();
        QString left, right;
        // If the data has no left or no right product, that id stays empty.
        for (const SampleProduct& p : data.products) {
            if (p.side == "L" && left.isEmpty())
                left = QString::fromStdString(p.itemId);
            if (p.side == "R" && right.isEmpty())
                right = QString::fromStdString(p.itemId);
        }
        if (fitting) {
            Form3->CheckBox1->setChecked(true);
            Form3->ComboBox1->setCurrentIndex(Form3->ComboBox1->findText("11.Pinfeel"));
        }
        StringTable table(6, 0);
        table.AppendRow({left, "", "1", "Stang", "0", "0"});
        table.AppendRow({right, "", "1", "Drept", "1", "0"});
        Form3->StringGrid1->SetTable(table);
        QTest::mouseClick(Form3->Button4, Qt::LeftButton);
    }
    // Button9 being enabled is the sign that the send's outcome is on screen.
    static bool OutcomeShown() { return Form3->Button9->isEnabled(); }
    void Ok() {
        QTest::mouseClick(Form3->Button9, Qt::LeftButton);
        ASSERT_FALSE(Form3->IsShown());
    }
    // The print data the gateway gives for an order, fetched apart from the application.
    QByteArray GatewayPrintRows(const SampleOrder& order) {
        // A separate exchange, so the expected ticket does not depend on how the application
        // fetched its own print data.
        GatewayExchange exchange(QString::fromStdString(gateway.Address()));
        const std::string body = exchange.Post(
            PrintFields(QString::fromStdString(order.docId), QString::fromStdString(order.siteId)));
        return QByteArray::fromStdString(body);
    }
};

TEST_F(SendAndPrintTest, ASentOrderIsPrintedAndMarked) {
    // Sent with fitting, so the ticket built with montaj starts with the MONTAJ header.
    ASSERT_NO_FATAL_FAILURE(Send(true));
    ASSERT_TRUE(QTest::qWaitFor(OutcomeShown));
    ASSERT_TRUE(WaitForPrint());
    const SampleOrder order = gateway.Data().orders.back();

    const std::vector<QByteArray> ticket = Ticket(GatewayPrintRows(order), true);
    ASSERT_EQ(ticket.size(), 2u);
    EXPECT_TRUE(ticket[0].contains("T 4 1 5 0 ======= MONTAJ ========\n"));
    EXPECT_EQ(ReceivedLabels(), QList<QByteArray>(ticket.begin(), ticket.end()));
    // The gateway's own record of the order shows the mark arrived.
    EXPECT_TRUE(gateway.Data().orders.back().printed);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(SendAndPrintTest, APrintStillWaitingKeepsItsOwnFittingFlag) {
    // The printer answers 400 ms late, so the first order's print is still waiting when its
    // outcome shows.
    devices->SetConnectDelay(400);
    ASSERT_NO_FATAL_FAILURE(Send(false));
    ASSERT_TRUE(QTest::qWaitFor(OutcomeShown));
    ASSERT_TRUE(App().NewOrderPrintReady); // the printer has not answered yet
    const SampleOrder plain = gateway.Data().orders.back();
    ASSERT_NO_FATAL_FAILURE(Ok());

    // The second send is held at the gateway; sendsHeldAtPrint records how many sends were held at
    // the printer's first write.
    gateway.SetReply("idPOST=new", {.hold = true, .useOwnReply = true});
    int sendsHeldAtPrint = -1;
    QObject scope;
    QObject::connect(Printer(), &SimulatedCharacteristic::Written, &scope, [&] {
        if (sendsHeldAtPrint < 0)
            sendsHeldAtPrint = gateway.HeldCount();
    });
    ASSERT_NO_FATAL_FAILURE(Send(true));
    // Built without montaj from the first, plain order: the waiting print must keep its own flag
    // even though the second send sets fitting.
    const std::vector<QByteArray> ticket = Ticket(GatewayPrintRows(plain), false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !App().NewOrderPrintReady && !TicketsUnderWay() &&
                   ReceivedLabels().size() == qsizetype(ticket.size());
        },
        5000));

    EXPECT_EQ(ReceivedLabels(), QList<QByteArray>(ticket.begin(), ticket.end()));
    EXPECT_EQ(sendsHeldAtPrint, 1); // printed while the fitting order was being sent
    // Released only after the check, so the second send can finish and show its outcome.
    gateway.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor(OutcomeShown));
}
