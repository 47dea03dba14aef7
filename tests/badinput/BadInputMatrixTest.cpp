// Every exchange with the gateway against every kind of bad answer: each ends in its own failure
// (or success) path with nothing left waiting, and the next good reply works again.

#include "support/AppFixture.h"
#include "support/ShortStall.h"

#include "common/GatewayExchange.h"
#include "history/OrderList.h"
#include "history/Unit4.h"
#include "history/Unit5.h"
#include "history/Unit6.h"
#include "orders/FrameTypes.h"
#include "orders/SendOrder.h"
#include "orders/TicketPrinter.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StringGrid.h"
#include "shell/Unit1.h"
#include "state/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/QStringPrint.h"

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The kinds of bad answer the gateway can give an exchange's operation; Canned turns each into a
// reply. kAnswerNames is indexed by these values, so the two must keep the same order.
enum class Answer {
    Empty,
    Null,
    Object,
    BareString,
    Html200,
    Html500,
    Truncated,
    ShortRow,
    HugeValue,
    BadUtf8,
    Held,          // a good reply held until released (delayed for the user-interface thread)
    NeverReleased, // nothing comes until the stall limit
    CutShort,      // the connection closes after half the reply
};

// Indexed by static_cast<int>(Answer), so the names must follow the enum's order. Both the test's
// trace and CaseName read from it.
const char* const kAnswerNames[] = {"Empty",   "Null",          "Object",   "BareString", "Html200",
                                    "Html500", "Truncated",     "ShortRow", "HugeValue",  "BadUtf8",
                                    "Held",    "NeverReleased", "CutShort"};

// How an exchange ends: its failure path, its success path, or an outcome of its own (a refused
// fitting service, an order accepted without its print data).
enum class End { Failure, Success, Other };

class BadInputMatrix;

// One row of the matrix. It names the gateway operation whose reply is replaced and a good row to
// build malformed replies from. Its function pointers drive the app up to the exchange, start it,
// tell when it has ended or shows a wait, map an answer to the end expected, and check the result.
struct Exchange {
    const char* name;
    const char* operation;
    std::vector<std::string> row;     // a good row holding exactly the values read
    size_t valueAt;                   // where the huge and the malformed value go
    std::string shortRow;             // when not the good row less its last value
    void (*prepare)(BadInputMatrix&); // to just before the exchange, again after each try
    void (*start)(BadInputMatrix&);
    bool (*ended)(BadInputMatrix&);
    bool (*waiting)(BadInputMatrix&); // what shows while it waits; null when nothing does
    End (*expect)(Answer);
    void (*check)(BadInputMatrix&, End);
};

// Lets gtest print an Exchange parameter by its name rather than by its bytes.
void PrintTo(const Exchange& ex, std::ostream* out) {
    *out << ex.name;
}

// Builds one JSON row of quoted strings: {"A1","Ion Pop"} gives [["A1","Ion Pop"]], 18 characters.
std::string Rows(const std::vector<std::string>& row) {
    std::string text = "[[";
    for (size_t i = 0; i < row.size(); ++i)
        text += (i ? ",\"" : "\"") + row[i] + "\"";
    return text + "]]";
}

// Maps an answer to the gateway's reply for the exchange's operation. The row-based answers edit a
// copy of the good row, so ex.row itself stays as it is.
CannedReply Canned(const Exchange& ex, Answer answer) {
    const std::string html = "<html><body><h1>Internal Server Error</h1></body></html>";
    std::vector<std::string> row = ex.row;
    switch (answer) {
    case Answer::Empty:
        return {.body = ""};
    case Answer::Null:
        return {.body = "null"};
    case Answer::Object:
        return {.body = R"({"DocId":"1","Nume":"x"})"};
    case Answer::BareString:
        return {.body = R"("eroare")"};
    case Answer::Html200:
        return {.body = html, .contentType = "text/html"};
    case Answer::Html500:
        return {.status = 500, .body = html, .contentType = "text/html"};
    // Half of the good text is kept. For kAgentRow the 18 characters become the first 9,
    // [["A1","I, which cuts off inside a value.
    case Answer::Truncated: {
        const std::string good = Rows(row);
        return {.body = good.substr(0, good.size() / 2)};
    }
    // An exchange's own short reply is used when given: [[]] for the fitting and the mark,
    // [["Valid"]] for the send. Otherwise the last value is dropped, so kAgentRow becomes
    // [["A1"]].
    case Answer::ShortRow:
        if (!ex.shortRow.empty())
            return {.body = ex.shortRow};
        row.pop_back();
        return {.body = Rows(row)};
    // Puts a value of 1 << 20 = 1,048,576 characters at the exchange's valueAt position.
    case Answer::HugeValue:
        row[ex.valueAt] = std::string(1 << 20, 'x');
        return {.body = Rows(row)};
    // Puts the BadUtf8 value at valueAt; the other values of the row stay good.
    case Answer::BadUtf8:
        row[ex.valueAt] = "Lentil\xC3\x28\xFF\xFE";
        return {.body = Rows(row)};
    // Every expect function treats Held as the good path, so the reply let go by ReleaseHeld has
    // to be the normal one. NeverReleased holds the request without that.
    case Answer::Held:
        return {.hold = true, .useOwnReply = true};
    case Answer::NeverReleased:
        return {.hold = true};
    case Answer::CutShort:
        return {.useOwnReply = true, .cutShort = true};
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// The enabled states of menu Button1 to Button4, in that order. kOnlySettings is the state after a
// failed download: only Button3 stays enabled.
std::vector<bool> MenuEnabled() {
    return {Form1->Button1->isEnabled(), Form1->Button2->isEnabled(), Form1->Button3->isEnabled(),
            Form1->Button4->isEnabled()};
}
const std::vector<bool> kAllEnabled{true, true, true, true};
const std::vector<bool> kOnlySettings{false, false, true, false};

// Runs the event loop as the application does: QTest::qWaitFor sleeps 10 ms whenever nothing
// is at hand, which a ticket of thousands of pieces, each answered through the loop, would pay
// for every piece.
bool Until(const std::function<bool()>& done, int ms = 10000) {
    // Checked once before any loop, so a condition already met returns at once.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    // Checked every 5 ms from inside the running loop, so events are still handled between checks.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    // The limit is scaled by ScaledMs. When it runs out the loop quits, and the final done()
    // decides, so a condition met at the last moment still counts.
    QTimer::singleShot(ScaledMs(ms), &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Exact match against the texts of the message boxes still open.
bool Shown(const QString& text) {
    return OpenMessages().contains(text);
}
// True for any open message that starts with the gateway failure text, whatever follows. The
// success checks use it to assert there is none.
bool GatewayMessage() {
    for (const QString& text : OpenMessages())
        if (text.startsWith(kGatewayFailure))
            return true;
    return false;
}

// The order list counts as usable only when Panel4, GroupBox1 and Button10 are all enabled.
bool ListEnabled() {
    return Form4->Panel4->isEnabled() && Form4->GroupBox1->isEnabled() &&
           Form4->Button10->isEnabled();
}

// Fixture for one (exchange, answer) pair. It drives the application through the shared forms, the
// simulated gateway and the simulated printer.
class BadInputMatrix : public AppFixture,
                       public testing::WithParamInterface<std::tuple<Exchange, Answer>> {
public:
    BadInputMatrix() {
        // Points the settings' printer identifier at the simulated demo printer; Started then
        // requires that a printer was found.
        settings["IdentPrint"] = SimulatedDevices::DemoPrinterIdentifier;
        // A ticket with a 1 MiB value goes out in thousands of pieces: each is still answered
        // from the event loop, only without the pause between them.
        devices->SetWriteDelay(0);
    }
    // The drives and checks below are free functions of the tables.
    using AppFixture::gateway;
    using AppFixture::host;
    using AppFixture::StartApplication;
    using AppFixture::WaitForDownload;

    const Exchange& Ex() const { return std::get<0>(GetParam()); }

    // Starts the app and waits for start-up to finish. The spy on the printer component's service
    // discoveries is made only once a printer is known; PrintRaised counts those discoveries.
    void Started() {
        StartApplication();
        ASSERT_TRUE(WaitForStartup());
        ASSERT_NE(Form1->ZPrinterDevice_F1, nullptr);
        services.emplace(Form1->BluetoothLE1, &BluetoothLE::OnEndDiscoverServices);
    }

    // The menu enabled, with no form above it.
    void ToMenu() {
        ASSERT_TRUE(PrintsServed());
        CloseAllMessages();
        // Closes the forms from the top down: details first, then the list, the new-order form
        // (Button9 if enabled, else Button5) and the stock form.
        if (Form6->IsShown())
            ASSERT_NO_FATAL_FAILURE(LeaveDetails());
        if (Form4->IsShown())
            QTest::mouseClick(Form4->Button10, Qt::LeftButton);
        if (Form3->IsShown())
            QTest::mouseClick(Form3->Button9->isEnabled() ? Form3->Button9 : Form3->Button5,
                              Qt::LeftButton);
        if (Form5->IsShown())
            QTest::mouseClick(Form5->Button1, Qt::LeftButton);
        ASSERT_TRUE(Form1->IsShown());
        if (MenuEnabled() != kAllEnabled) {
            // As after a settings save: the start-up download enables the menu again.
            Form1->RuleazaFirst();
            ASSERT_TRUE(WaitForDownload());
            ASSERT_TRUE(PrintsServed());
            ASSERT_EQ(MenuEnabled(), kAllEnabled);
        }
        CloseAllMessages();
    }
    // The order list in front, its view applied.
    void ToList() {
        if (Form6->IsShown())
            ASSERT_NO_FATAL_FAILURE(LeaveDetails());
        if (!Form4->IsShown()) {
            ASSERT_NO_FATAL_FAILURE(ToMenu());
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            ASSERT_TRUE(Form4->IsShown());
            // The list is ready only once the view task has applied its result, not as soon as the
            // form shows.
            ASSERT_TRUE(Until([] { return ViewTask && ViewTask->applied; }));
        }
        CloseAllMessages();
    }
    void LeaveDetails() {
        ASSERT_TRUE(PrintsServed());
        CloseAllMessages();
        // With the fitting panel open, Button9 closes it first. Button5 then leaves the details,
        // and the list's search task must have applied before the list is used again.
        if (Form6->Panel7->isVisible())
            QTest::mouseClick(Form6->Button9, Qt::LeftButton);
        QTest::mouseClick(Form6->Button5, Qt::LeftButton);
        ASSERT_FALSE(Form6->IsShown());
        ASSERT_TRUE(Until([] { return SearchTask && SearchTask->applied; }));
    }
    // The details of the first listed order that passes the test.
    void ToDetails(const std::function<bool(const SampleOrder&)>& wanted) {
        ASSERT_NO_FATAL_FAILURE(ToList());
        ASSERT_NO_FATAL_FAILURE(TapOrder(wanted));
        // The details count as shown when Form6 is up and the list's wait panel is hidden.
        // DetailsDocId must then equal the document of the row tapped.
        ASSERT_TRUE(Until([] { return Form6->IsShown() && Form4->Panel6->isHidden(); }));
        ASSERT_EQ(DetailsDocId, docId);
        CloseAllMessages();
    }
    void TapOrder(const std::function<bool(const SampleOrder&)>& wanted) {
        const SampleData data = gateway.Data();
        StringGrid* grid = Form4->StringGrid1;
        // Walks the grid's rows and matches each row's document id against the sample orders. The
        // first row whose order passes the test is clicked at the centre of its first cell, and
        // listRow and docId are left on that row for the checks.
        for (listRow = 0; listRow < grid->RowCount(); ++listRow) {
            docId = grid->Cells(kColDocumentId, listRow);
            for (const SampleOrder& o : data.orders)
                if (QString::fromStdString(o.docId) == docId && wanted(o)) {
                    const QRect cell = grid->visualRect(grid->model()->index(listRow, 0));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                    return;
                }
        }
        // Reached when no listed row belongs to an order that passes the test.
        FAIL() << "no listed order fits";
    }

    // A print request raised by the last result, whether or not it has been served yet.
    bool PrintRaised(bool ready) const { return ready || services->count() > servicesBefore; }
    bool PrintsServed() const {
        // Waits until all four print flags are down, the printer component is not discovering, and
        // the new-order form's ticket printer, if there is one, is not busy.
        return Until([] {
            const AppState& app = App();
            return !app.NewOrderPrintLookup && !app.NewOrderPrintReady && !app.DetailsPrintLookup &&
                   !app.DetailsPrintReady && !Form1->BluetoothLE1->IsDiscovering() &&
                   !(Form3->Tickets() && Form3->Tickets()->Busy());
        });
    }
    // Counts the gateway's requests for the printed mark. Try records the count before each start
    // so MarkAnswered can see a new one.
    size_t Marks() const { return gateway.RequestsFor("id=printat").size(); }

    // One try: the exchange started, held answers released, its result applied.
    void Try(std::optional<Answer> answer) {
        const Exchange& ex = Ex();
        std::optional<ShortStall> stall;
        // NeverReleased is the only answer run under a ShortStall, 400 ms scaled; it lasts until
        // this try returns.
        if (answer == Answer::NeverReleased)
            stall.emplace(std::chrono::milliseconds(ScaledMs(400)));
        // services is empty before a printer is found, as in the start-up exchanges, so the
        // baseline is then 0.
        servicesBefore = services ? services->count() : 0;
        marksBefore = Marks();
        ex.start(*this);
        if (answer == Answer::Held) {
            // A held answer must leave exactly one request waiting. While it waits, the exchange's
            // own sign of waiting must show; then the request is let go.
            ASSERT_TRUE(Until([&] { return gateway.HeldCount() == 1; }));
            if (ex.waiting)
                EXPECT_TRUE(ex.waiting(*this)) << "nothing shows the wait";
            gateway.ReleaseHeld();
        }
        // A limit of 20 s, twice Until's default, for the exchange's end.
        ASSERT_TRUE(Until([&] { return ex.ended(*this); }, 20000)) << "the exchange never ended";
    }

    std::optional<QSignalSpy> services; // service discoveries of the printer: raised prints
    qsizetype servicesBefore = 0;
    size_t marksBefore = 0;
    int listRow = -1;       // the order list's row last tapped
    QString docId;          // its document
    StringTable kept{0, 0}; // what a failure must leave as it was
};

// The three reference reads, in the start-up download and in the new-order download.
void NoPreparation(BadInputMatrix&) {}
// The first try starts the application. A later try, with host already there, reruns the start-up
// download through RuleazaFirst.
void StartUp(BadInputMatrix& t) {
    if (!t.host)
        t.StartApplication();
    else
        Form1->RuleazaFirst();
}
bool DownloadEnded(BadInputMatrix&) {
    // Form1 may not exist yet just after StartApplication, so its absence counts as not ended.
    return Form1 && !Form1->DownloadRunning();
}
bool MenuWaits(BadInputMatrix&) {
    return Form1->Panel2->isVisible();
}
void CheckStartUp(BadInputMatrix&, End end) {
    EXPECT_FALSE(Form1->Panel2->isVisible());
    if (end == End::Failure) {
        EXPECT_TRUE(Shown(kGatewayFailure));
        EXPECT_EQ(MenuEnabled(), kOnlySettings);
        EXPECT_EQ(Form1->ZPrinterDevice_F1, nullptr); // no printer search after a failure
        return;
    }
    // On success the three lists read at start-up must all hold data.
    EXPECT_FALSE(GatewayMessage());
    EXPECT_EQ(MenuEnabled(), kAllEnabled);
    EXPECT_FALSE(App().ShopList.isEmpty());
    EXPECT_FALSE(App().AgentList.isEmpty());
    EXPECT_GT(App().ProductCatalogue.RowCount(), 0);
}

void ToNewOrderMenu(BadInputMatrix& t) {
    t.ToMenu();
    // The catalogue is copied before the download, for the check after a failed product read.
    t.kept = App().ProductCatalogue;
}
void PressNewOrder(BadInputMatrix&) {
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
}
void CheckNewOrderDownload(BadInputMatrix& t, End end) {
    EXPECT_FALSE(Form1->Panel2->isVisible());
    if (end == End::Failure) {
        EXPECT_TRUE(Shown(kGatewayFailure));
        EXPECT_EQ(MenuEnabled(), kOnlySettings);
        EXPECT_FALSE(Form3->IsShown());
        // The catalogue keeps its rows when the product reply yields none.
        if (t.Ex().operation == std::string("id=produs"))
            EXPECT_TRUE(App().ProductCatalogue == t.kept);
        return;
    }
    EXPECT_FALSE(GatewayMessage());
    EXPECT_TRUE(Form3->IsShown());
    EXPECT_TRUE(Form3->Panel7->isEnabled());
}

// The stock download, after one that succeeded.
void ToStockMenu(BadInputMatrix& t) {
    t.ToMenu();
    // kept is empty only on the first preparation. One good stock download is then opened and
    // left, so a failed try has a mirror to compare against.
    if (t.kept.RowCount() == 0) {
        QTest::mouseClick(Form1->Button4, Qt::LeftButton);
        ASSERT_TRUE(Until([] { return Form5->IsShown(); }));
        t.ToMenu();
    }
    t.kept = Form5->StockMirror;
    ASSERT_GT(t.kept.RowCount(), 0);
}
void TapStock(BadInputMatrix&) {
    QTest::mouseClick(Form1->Button4, Qt::LeftButton);
}
bool StockEnded(BadInputMatrix&) {
    return !Form1->StockDownloadRunning();
}
bool StockWaits(BadInputMatrix&) {
    return Form1->Panel2->isVisible();
}
void CheckStock(BadInputMatrix& t, End end) {
    EXPECT_FALSE(Form1->Panel2->isVisible());
    // The wait panel and the menu's Timer1 must both be stopped on either path.
    EXPECT_FALSE(Form1->Timer1->isActive());
    if (end == End::Failure) {
        EXPECT_TRUE(Shown(kGatewayFailure));
        EXPECT_EQ(MenuEnabled(), kOnlySettings);
        EXPECT_FALSE(Form5->IsShown());
        // A failed download must leave the stock mirror as the last good download left it.
        EXPECT_TRUE(Form5->StockMirror == t.kept);
        return;
    }
    EXPECT_FALSE(GatewayMessage());
    EXPECT_TRUE(Form5->IsShown());
    EXPECT_GT(Form5->StockMirror.RowCount(), 0);
    // On success the grid shows exactly one row per mirror row.
    EXPECT_EQ(Form5->StringGrid1->RowCount(), Form5->StockMirror.RowCount());
}

// The order list's view, opened from the menu after one that succeeded.
void ToViewMenu(BadInputMatrix& t) {
    // Opens the list once and leaves it with Button10, keeping a good view's mirror. It then
    // returns to the menu, so OpenList starts a fresh view.
    t.ToList();
    QTest::mouseClick(Form4->Button10, Qt::LeftButton);
    t.kept = App().OrderListMirror;
    ASSERT_GT(t.kept.RowCount(), 0);
    t.ToMenu();
}
void OpenList(BadInputMatrix&) {
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
}
bool ViewApplied(BadInputMatrix&) {
    return ViewTask && ViewTask->applied;
}
void CheckView(BadInputMatrix& t, End end) {
    EXPECT_TRUE(Form4->IsShown());
    if (end == End::Failure) {
        EXPECT_TRUE(Shown(kGatewayFailure));
        EXPECT_FALSE(Form4->Timer2->isActive());
        EXPECT_TRUE(App().OrderListMirror == t.kept);
        // After a failed view the grid is empty while the mirror keeps the earlier rows, and
        // Timer2 does not run.
        EXPECT_EQ(Form4->StringGrid1->RowCount(), 0);
        return;
    }
    EXPECT_FALSE(GatewayMessage());
    EXPECT_TRUE(Form4->Timer2->isActive());
    EXPECT_GT(Form4->StringGrid1->RowCount(), 0);
    EXPECT_EQ(Form4->StringGrid1->RowCount(), App().OrderListMirror.RowCount());
}

// "Cauta" on the list of today's orders.
void ToSearch(BadInputMatrix& t) {
    t.ToList();
    // The grid's table before the search; a failed search must leave it unchanged.
    t.kept = Form4->StringGrid1->Table();
    ASSERT_GT(t.kept.RowCount(), 0);
}
void PressSearch(BadInputMatrix&) {
    QTest::mouseClick(Form4->Button1, Qt::LeftButton);
}
bool SearchApplied(BadInputMatrix&) {
    return SearchTask && SearchTask->applied;
}
bool ListWaits(BadInputMatrix&) {
    return Form4->Panel6->isVisible();
}
void CheckSearch(BadInputMatrix& t, End end) {
    EXPECT_FALSE(Form4->Panel6->isVisible());
    EXPECT_FALSE(Form4->Timer1->isActive());
    // The search's progress bar ends at 100 on both paths.
    EXPECT_EQ(Form4->ProgressBar1->value(), 100);
    if (end == End::Failure) {
        EXPECT_TRUE(Shown(kGatewayFailure));
        EXPECT_FALSE(Form4->Timer2->isActive());
        EXPECT_TRUE(Form4->StringGrid1->Table() == t.kept);
        return;
    }
    EXPECT_FALSE(GatewayMessage());
    EXPECT_GT(Form4->StringGrid1->RowCount(), 0);
}

// A tap on a listed order.
void ToOrderRow(BadInputMatrix& t) {
    t.ToList();
}
void TapFirstOrder(BadInputMatrix& t) {
    t.TapOrder([](const SampleOrder&) { return true; });
}
bool DetailsShown(BadInputMatrix&) {
    return Form6->IsShown() && Form4->Panel6->isHidden();
}
bool DetailsWait(BadInputMatrix&) {
    // While the details download, the list's wait panel shows and the list is disabled.
    return Form4->Panel6->isVisible() && !ListEnabled();
}
void CheckDetails(BadInputMatrix& t, End end) {
    EXPECT_TRUE(Form6->IsShown());
    EXPECT_FALSE(Form4->Panel6->isVisible());
    if (end == End::Failure) {
        EXPECT_TRUE(Shown(kGatewayFailure));
        // A failed details read leaves a single empty row, no document and the fitting button
        // hidden.
        EXPECT_EQ(Form6->StringGrid1->RowCount(), 1);
        EXPECT_EQ(Form6->StringGrid1->Cells(0, 0), "");
        EXPECT_EQ(DetailsDocId, "");
        EXPECT_TRUE(Form6->Button2->isHidden());
        return;
    }
    EXPECT_FALSE(GatewayMessage());
    EXPECT_EQ(DetailsDocId, t.docId);
    EXPECT_GT(Form6->StringGrid1->RowCount(), 0);
    EXPECT_TRUE(Form6->Button1->isEnabled());
}

// The fitting service added to an order that takes it.
bool TakesFitting(const SampleOrder& o) {
    // Orders with no fitting yet that are invoiced and have two lines and two lenses.
    return !o.fitting && o.invoiced && o.lines.size() == 2 && o.Lenses() == 2;
}
void ToFittingOrder(BadInputMatrix& t) {
    // Every day's orders: a fitting added on an earlier try takes that order out.
    ASSERT_NO_FATAL_FAILURE(t.ToList());
    // The previous search task is kept, so the wait below ends only on a newer task's result and
    // not on the old one already applied.
    const auto search = SearchTask;
    QTest::mouseClick(Form4->Button1, Qt::LeftButton);
    ASSERT_TRUE(Until([search] { return SearchTask != search && SearchTask->applied; }));
    t.ToDetails(TakesFitting);
    ASSERT_TRUE(Form6->Button2->isVisible());
}
void AddFitting(BadInputMatrix&) {
    QTest::mouseClick(Form6->Button2, Qt::LeftButton);
    // Chooses the frame type by its position in FrameTypes before Button3 confirms.
    Form6->ComboBox3->setCurrentIndex(static_cast<int>(FrameTypes.indexOf("11.Pinfeel")));
    QTest::mouseClick(Form6->Button3, Qt::LeftButton);
}
bool FittingEnded(BadInputMatrix&) {
    // Either the details close, which is the failure path, or the result label gets text.
    return !Form6->IsShown() || !Form6->Label10->text().isEmpty();
}
bool FittingWaits(BadInputMatrix&) {
    return Form6->Panel7->isVisible() && !Form6->Button1->isEnabled() &&
           !Form6->Button5->isEnabled();
}
void CheckFitting(BadInputMatrix&, End end) {
    EXPECT_FALSE(Form6->Timer1->isActive());
    // A transport failure closes the details, hides the fitting panel, gives the list back and
    // shows the send failure text.
    if (end == End::Failure) {
        EXPECT_FALSE(Form6->IsShown());
        EXPECT_FALSE(Form6->Panel7->isVisibleTo(Form6));
        EXPECT_TRUE(ListEnabled());
        EXPECT_TRUE(Shown(QString::fromUtf8(kSendServerFailure)));
        return;
    }
    EXPECT_TRUE(Form6->Panel7->isVisible());
    EXPECT_FALSE(GatewayMessage());
    // Success ticks CheckBox1 and hides the add button. A refusal shows its own text and leaves
    // the box clear.
    if (end == End::Success) {
        EXPECT_EQ(Form6->Label10->text(), "Articol MONTAJ adaugat cu SUCCESS....");
        EXPECT_TRUE(Form6->CheckBox1->isChecked());
        EXPECT_TRUE(Form6->Button2->isHidden());
    } else {
        EXPECT_EQ(Form6->Label10->text(), "NU se poate adauga MONTAJ pentru aceasta COMANDA....");
        EXPECT_FALSE(Form6->CheckBox1->isChecked());
    }
}

// A new order of one line sent from the new-order form.
void ToNewOrder(BadInputMatrix& t) {
    t.ToMenu();
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(t.WaitForDownload());
    ASSERT_TRUE(Form3->IsShown());
    // Picks ComboEdit1's first entry and puts one line into a six-column grid: the first sample
    // product, quantity 1.
    Form3->ComboEdit1->SetItemIndex(0);
    const SampleProduct p = t.gateway.Data().products.front();
    StringTable lines(6, 0);
    lines.AppendRow(
        {QString::fromStdString(p.itemId), QString::fromStdString(p.name), "1", "", "0", "0"});
    Form3->StringGrid1->SetTable(lines);
}
void Send(BadInputMatrix&) {
    QTest::mouseClick(Form3->Button4, Qt::LeftButton);
}
bool SendEnded(BadInputMatrix&) {
    // Ends when the form closes, the failure path, or when Button9 is enabled again.
    return !Form3->IsShown() || Form3->Button9->isEnabled();
}
bool SendWaits(BadInputMatrix&) {
    return Form3->Panel3->isVisible() && !Form3->Panel14->isEnabled() &&
           Form3->Label10->text() == QString::fromUtf8(kSendingText);
}
// An accepted order shows its outcome whatever became of its print data.
void CheckAccepted(BadInputMatrix& t, bool printData) {
    EXPECT_TRUE(Form3->IsShown());
    EXPECT_TRUE(Form3->Panel3->isVisible());
    EXPECT_FALSE(Form3->Timer2->isActive());
    EXPECT_EQ(Form3->Label10->text(), QString::fromUtf8(kOrderAccepted));
    // The print-data label is filled only when print data came, and PrintRaised must agree with
    // it.
    EXPECT_EQ(Form3->Label12->text(), printData ? QString::fromUtf8(kPrintDataReady) : QString());
    EXPECT_EQ(t.PrintRaised(App().NewOrderPrintReady), printData);
    EXPECT_FALSE(Shown(QString::fromUtf8(kSendServerFailure)));
}
void CheckSend(BadInputMatrix& t, End end) {
    if (end == End::Failure) {
        EXPECT_FALSE(Form3->IsShown());
        EXPECT_FALSE(Form3->Panel3->isVisibleTo(Form3));
        EXPECT_TRUE(Shown(QString::fromUtf8(kSendServerFailure)));
        // A refused send must not ask for print data.
        EXPECT_TRUE(t.gateway.RequestsFor("idPOST=print").empty());
        return;
    }
    CheckAccepted(t, end == End::Success);
}
void CheckPrintData(BadInputMatrix& t, End end) {
    // PrintRowsCounted gives only Success or Failure. A failure here means the order was accepted
    // without its print data.
    CheckAccepted(t, end == End::Success);
}

// The reprint from an order's details, and the printed mark after its ticket.
void ToAnyDetails(BadInputMatrix& t) {
    t.ToDetails([](const SampleOrder&) { return true; });
}
bool NotPrinted(const SampleOrder& o) {
    return !o.printed;
}
void ToUnprintedDetails(BadInputMatrix& t) {
    t.ToDetails(NotPrinted);
    // A mark from an earlier try is taken back, so the next one shows.
    Form4->StringGrid1->SetCells(kColPrinted, t.listRow, "0");
}
void Reprint(BadInputMatrix&) {
    QTest::mouseClick(Form6->Button1, Qt::LeftButton);
}
bool ReprintApplied(BadInputMatrix&) {
    // The reprint shows no wait, so it counts as ended once WaitForTasks returns.
    WaitForTasks();
    return true;
}
void CheckReprint(BadInputMatrix& t, End end) {
    // On any answer the reprint sets PrintDocId to the details' document and shows no message. It
    // raises a print only when its data read succeeded.
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(App().PrintDocId, DetailsDocId);
    EXPECT_EQ(t.PrintRaised(App().DetailsPrintReady), end == End::Success);
}
bool MarkAnswered(BadInputMatrix& t) {
    // Ends only after a new printed-mark request has gone out, counted against marksBefore; the
    // tasks then run to their end.
    if (t.Marks() <= t.marksBefore)
        return false;
    WaitForTasks();
    return true;
}
void CheckMark(BadInputMatrix& t, End end) {
    // The row tapped must still hold the same document, so the printed column read belongs to that
    // order.
    ASSERT_EQ(Form4->StringGrid1->Cells(kColDocumentId, t.listRow), t.docId);
    const QString printed = Form4->StringGrid1->Cells(kColPrinted, t.listRow);
    if (end == End::Failure) {
        EXPECT_TRUE(GatewayMessage());
        EXPECT_EQ(printed, "0");
        return;
    }
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(printed, "1");
}

bool SucceedsWhenHeldOr(Answer a, std::initializer_list<Answer> also) {
    // True for Held or for any answer in the list given.
    return a == Answer::Held || std::find(also.begin(), also.end(), a) != also.end();
}
// A reply read as rows: only a good one, or one with a huge value, succeeds.
End ReadAsRows(Answer a) {
    return SucceedsWhenHeldOr(a, {Answer::HugeValue}) ? End::Success : End::Failure;
}
// Only the row count of a print reply is read.
End PrintRowsCounted(Answer a) {
    return SucceedsWhenHeldOr(a, {Answer::HugeValue, Answer::ShortRow}) ? End::Success
                                                                        : End::Failure;
}
// The quoted word Valid means accepted, readable identifiers or not.
End NewOrderReply(Answer a) {
    if (a == Answer::Held)
        return End::Success;
    if (a == Answer::ShortRow || a == Answer::HugeValue || a == Answer::BadUtf8)
        return End::Other;
    return End::Failure;
}
bool TransportFails(Answer a) {
    // The answers whose request fails in transport: a 500 status, nothing before the stall ends,
    // or a reply cut off halfway.
    return a == Answer::Html500 || a == Answer::NeverReleased || a == Answer::CutShort;
}
// Anything but brackets and blanks is a refusal.
End FittingReply(Answer a) {
    // For example, Empty and [[]] succeed, while the good row [["Comanda nu exista"]] and Null
    // count as a refusal (Other).
    if (TransportFails(a))
        return End::Failure;
    return SucceedsWhenHeldOr(a, {Answer::Empty, Answer::ShortRow}) ? End::Success : End::Other;
}
// Any text at all marks the order printed.
End MarkReply(Answer a) {
    // For example, HugeValue or Object still mark the order printed. Only an empty body or a
    // transport failure leave the mark at 0.
    return TransportFails(a) || a == Answer::Empty ? End::Failure : End::Success;
}

// Good rows for the reads. valueAt points into them: 2 in kProductRow is "Lentila 1.5", and 11 in
// kPrintRow is "Lentila 1.5" as well.
const std::vector<std::string> kClientRow{"P1", "Optica Centru", "C1", "Client Unu"};
const std::vector<std::string> kAgentRow{"A1", "Ion Pop"};
const std::vector<std::string> kProductRow{"IT1", "L15", "Lentila 1.5", "BUC", "590", "3.000", "L"};
const std::vector<std::string> kOrderRow{
    "7",          "2",        "ZUDA7",  "CMZ7", "2026-12-15 10:42:00",
    "Confirmata", "CA",       "Shop A", "NU",   "NULL",
    "0",          "P1",       "C1",     "2",    "",
    "A1",         "Asteptare"};
const std::vector<std::string> kPrintRow{
    "7",   "ZUDA7", "2026-12-15 10:42:00", "CMZ7", "P1", "Shop A", "CA", "Str. Mare 1", "IT1",
    "590", "L",     "Lentila 1.5",         "1",    "NU", "",       "2"};

// Fifteen exchanges; crossed with the thirteen answers below, they make 195 cases.
const Exchange kExchanges[] = {
    {"StartupClients", "id=client", kClientRow, 1, "", NoPreparation, StartUp, DownloadEnded,
     MenuWaits, ReadAsRows, CheckStartUp},
    {"StartupAgents", "id=agenti", kAgentRow, 1, "", NoPreparation, StartUp, DownloadEnded,
     MenuWaits, ReadAsRows, CheckStartUp},
    {"StartupProducts", "id=produs", kProductRow, 2, "", NoPreparation, StartUp, DownloadEnded,
     MenuWaits, ReadAsRows, CheckStartUp},
    {"NewOrderClients", "id=client", kClientRow, 1, "", ToNewOrderMenu, PressNewOrder,
     DownloadEnded, MenuWaits, ReadAsRows, CheckNewOrderDownload},
    {"NewOrderAgents", "id=agenti", kAgentRow, 1, "", ToNewOrderMenu, PressNewOrder, DownloadEnded,
     MenuWaits, ReadAsRows, CheckNewOrderDownload},
    {"NewOrderProducts", "id=produs", kProductRow, 2, "", ToNewOrderMenu, PressNewOrder,
     DownloadEnded, MenuWaits, ReadAsRows, CheckNewOrderDownload},
    {"Stock",
     "id=stoc",
     {"IT1", "L15", "Lentila 1.5", "BUC", "Depozit", "3.000"},
     2,
     "",
     ToStockMenu,
     TapStock,
     StockEnded,
     StockWaits,
     ReadAsRows,
     CheckStock},
    {"OrderListView", "id=view", kOrderRow, 2, "", ToViewMenu, OpenList, ViewApplied, nullptr,
     ReadAsRows, CheckView},
    {"OrderListSearch", "id=search", kOrderRow, 2, "", ToSearch, PressSearch, SearchApplied,
     ListWaits, ReadAsRows, CheckSearch},
    {"OrderDetails",
     "id=detalii",
     {"IT1", "Lentila 1.5", "1", "L"},
     1,
     "",
     ToOrderRow,
     TapFirstOrder,
     DetailsShown,
     DetailsWait,
     ReadAsRows,
     CheckDetails},
    {"AddFitting",
     "idPOST=addmontaj",
     {"Comanda nu exista"},
     0,
     "[[]]",
     ToFittingOrder,
     AddFitting,
     FittingEnded,
     FittingWaits,
     FittingReply,
     CheckFitting},
    {"NewOrderSend",
     "idPOST=new",
     {"40001", "1", "Valid"},
     0,
     R"([["Valid"]])",
     ToNewOrder,
     Send,
     SendEnded,
     SendWaits,
     NewOrderReply,
     CheckSend},
    {"NewOrderPrintData", "idPOST=print", kPrintRow, 11, "", ToNewOrder, Send, SendEnded, SendWaits,
     PrintRowsCounted, CheckPrintData},
    {"ReprintData", "idPOST=print", kPrintRow, 11, "", ToAnyDetails, Reprint, ReprintApplied,
     nullptr, PrintRowsCounted, CheckReprint},
    {"PrintedMark",
     "id=printat",
     {"1"},
     0,
     "[[]]",
     ToUnprintedDetails,
     Reprint,
     MarkAnswered,
     nullptr,
     MarkReply,
     CheckMark},
};

TEST_P(BadInputMatrix, EndsInItsOwnPathAndTheNextGoodReplyWorks) {
    const Exchange& ex = Ex();
    const Answer answer = std::get<1>(GetParam());
    // The start-up exchanges start the application themselves. Started is skipped for them, and
    // their service spy is made only after their check.
    const bool startsApplication = ex.start == StartUp;
    if (!startsApplication)
        ASSERT_NO_FATAL_FAILURE(Started());
    ASSERT_NO_FATAL_FAILURE(ex.prepare(*this));
    // The bad answer replaces this operation's reply before the first try.
    gateway.SetReply(ex.operation, Canned(ex, answer));
    ASSERT_NO_FATAL_FAILURE(Try(answer));
    {
        SCOPED_TRACE(kAnswerNames[static_cast<int>(answer)]);
        // The exchange's expect function maps the answer to the end its check must see.
        ASSERT_NO_FATAL_FAILURE(ex.check(*this, ex.expect(answer)));
    }
    if (startsApplication)
        services.emplace(Form1->BluetoothLE1, &BluetoothLE::OnEndDiscoverServices);

    // Back to normal replies, with any request still held let go and every print served. The good
    // try then starts from a fresh preparation.
    gateway.ClearReplies();
    gateway.ReleaseHeld();
    ASSERT_TRUE(PrintsServed());
    CloseAllMessages();
    ASSERT_NO_FATAL_FAILURE(ex.prepare(*this));
    ASSERT_NO_FATAL_FAILURE(Try(std::nullopt));
    {
        SCOPED_TRACE("the next good reply");
        // The good try must take the success path, whatever the bad answer left behind.
        ex.check(*this, End::Success);
    }
    EXPECT_TRUE(PrintsServed());
}

// Builds names such as Stock_Html500: the exchange's name, an underscore, then the answer's name.
std::string CaseName(const testing::TestParamInfo<std::tuple<Exchange, Answer>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" +
           kAnswerNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    EveryExchange, BadInputMatrix,
    testing::Combine(testing::ValuesIn(kExchanges),
                     testing::Values(Answer::Empty, Answer::Null, Answer::Object,
                                     Answer::BareString, Answer::Html200, Answer::Html500,
                                     Answer::Truncated, Answer::ShortRow, Answer::HugeValue,
                                     Answer::BadUtf8, Answer::Held, Answer::NeverReleased,
                                     Answer::CutShort)),
    CaseName);

} // namespace
