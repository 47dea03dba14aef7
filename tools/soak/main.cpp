// soak: the application's forms driven in a loop against the substitute gateway as its own
// process, with resident memory and open descriptors sampled every minute.
//   soak [MINUTES]   (default 30; the offscreen platform unless QT_QPA_PLATFORM says otherwise)
// Each loop sends an order (client, lens, "Trimite"), opens the order list and waits for its
// refresh, opens the details of the newest order, and opens the stock list, closing each. Ends
// with 0 when, from minute 5 on, the descriptors never changed and memory stayed within 5%.

#include "RunApplication.h"
#include "tools/harness/GatewayProcess.h"
#include "tools/harness/TempHome.h"

#include "history/OrderList.h"
#include "history/Unit4.h"
#include "history/Unit5.h"
#include "history/Unit6.h"
#include "orders/SendOrder.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevice.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/StringGridModel.h"
#include "shell/SettingsFile.h"
#include "shell/Unit1.h"
#include "state/AppState.h"
#include "tools/devgateway/SampleData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

// Generous: the machine may be busy with other work.
constexpr int kStepLimitMs = 30000;
// Samples are indexed by minute, with sample 0 taken at start. Verdict judges only from index 5
// on, so growth during the first five minutes of warm-up never counts.
constexpr int kSettledMinute = 5;

// One report line. minute equals the sample's index in samples_, loops is the number of loops
// finished when it was taken, and rssKb is -1 when the status file gives no VmRSS.
struct Sample {
    int minute;
    long loops;
    long rssKb;
    int fds;
};

// Takes the first number after "VmRSS:". For example "VmRSS:   123456 kB" becomes "123456 kB"
// after mid(6) and trimming, and its first space-separated part gives 123456. Returns -1 when the
// file cannot be opened or has no such line.
long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// Counts the current entries of /proc/self/fd. Only the change between samples matters, since
// Verdict compares every count with the count at minute 5.
int OpenDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// Keeps the event loop running until done() holds, for up to 30 s. On timeout it throws with the
// step's name, which Turn prints as the place the loop failed.
void WaitFor(const char* step, const std::function<bool()>& done) {
    if (!QTest::qWaitFor(done, kStepLimitMs))
        throw std::runtime_error(step);
}

// A message on screen is part of no step: it is reported once per text and closed.
void CloseMessages() {
    // Static, so a text that keeps coming back is printed once for the whole run. Every open
    // message is still closed on each call.
    static QStringList seen;
    for (const QString& text : OpenMessages())
        if (!seen.contains(text)) {
            seen << text;
            std::printf("message: %s\n", qPrintable(text));
        }
    CloseAllMessages();
}

// True when the centre of the row's column-1 cell lies inside the viewport, so a click there lands
// on the cell. False while the grid is hidden.
bool RowVisible(StringGrid* grid, int row) {
    return grid->isVisible() && grid->viewport()->rect().contains(
                                    grid->visualRect(grid->Model()->index(row, 1)).center());
}

// Clicks in viewport coordinates, only after the row has scrolled into view, because a click
// outside the viewport would miss the cell.
void TapRow(StringGrid* grid, int row, int col) {
    WaitFor("row on screen", [&] { return RowVisible(grid, row); });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->Model()->index(row, col)).center());
}

// A null request counts as not applied, so waits that begin before any request exists keep polling
// instead of failing.
bool Applied(const std::shared_ptr<const OrderListRequest>& request) {
    return request && request->applied;
}

// Sends one order from the main form through to an accepted answer and a printed ticket. Each step
// that does not reach its expected state throws with a short reason.
void SendOrder(const QString& itemId, SimulatedCharacteristic* printer) {
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    WaitFor("new-order form", [] { return !Form1->DownloadRunning() && Form3->IsShown(); });
    Form3->ComboEdit1->SetItemIndex(0);
    Form3->Edit4->selectAll();
    QTest::keyClicks(Form3->Edit4, itemId);
    StringGrid* list = Form3->StringGrid2;
    int row = 0;
    // Linear search of column 0 for the item. Reaching RowCount means it is not in the list.
    while (row < list->RowCount() && list->Cells(0, row) != itemId)
        ++row;
    if (row == list->RowCount())
        throw std::runtime_error("lens not in the pick list");
    TapRow(list, row, 1);
    if (PickedItemId != itemId)
        throw std::runtime_error("lens pick");
    // The quantity is typed only when its field is enabled, and then it is replaced with 1.
    if (Form3->Edit1->isEnabled()) {
        Form3->Edit1->clear();
        QTest::keyClicks(Form3->Edit1, QStringLiteral("1"));
    }
    QTest::mouseClick(Form3->Button6, Qt::LeftButton);
    if (Form3->StringGrid1->RowCount() != 1)
        throw std::runtime_error("order line");

    QTest::mouseClick(Form3->Button4, Qt::LeftButton);
    // The outcome has arrived when Button9 becomes enabled or the form has closed. In either case
    // the label must show the accepted text.
    WaitFor("send outcome", [] { return Form3->Button9->isEnabled() || !Form3->IsShown(); });
    if (Form3->Label10->text() != QString::fromUtf8(kOrderAccepted))
        throw std::runtime_error("order not accepted");
    WaitFor("ticket", [&] {
        const AppState& app = App();
        return !app.NewOrderPrintLookup && !app.NewOrderPrintReady &&
               !Form1->BluetoothLE1->IsDiscovering() && !printer->Writes().isEmpty();
    });
    // Cleared so that the next loop's ticket wait needs fresh writes and cannot pass on this
    // loop's ticket.
    printer->ClearWrites();
    QTest::mouseClick(Form3->Button9, Qt::LeftButton);
    if (Form3->IsShown())
        throw std::runtime_error("new-order form left open");
}

void BrowseOrders() {
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    WaitFor("order list", [] { return Form4->IsShown() && Applied(ViewTask); });
    // The list refreshes itself every two seconds.
    const std::shared_ptr<const OrderListRequest> first = ViewTask;
    WaitFor("order list refresh", [&] { return ViewTask != first && Applied(ViewTask); });
    if (Form4->StringGrid1->RowCount() < 1)
        throw std::runtime_error("empty order list");

    TapRow(Form4->StringGrid1, 0, kColOrderNo);
    WaitFor("order details", [] { return Form6->IsShown() && Form4->Panel6->isHidden(); });
    QTest::mouseClick(Form6->Button5, Qt::LeftButton);
    // Coming back from the details must leave the list with an applied SearchTask before the list
    // is closed.
    WaitFor("order list after details", [] { return !Form6->IsShown() && Applied(SearchTask); });
    QTest::mouseClick(Form4->Button10, Qt::LeftButton);
    if (Form4->IsShown())
        throw std::runtime_error("order list left open");
}

void BrowseStock() {
    QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    WaitFor("stock list", [] { return !Form1->StockDownloadRunning() && Form5->IsShown(); });
    QTest::mouseClick(Form5->Button1, Qt::LeftButton);
    if (Form5->IsShown())
        throw std::runtime_error("stock list left open");
}

// Runs one loop per turn of the event loop, so what the forms leave for later deletion goes as
// it would in use.
class Soak {
public:
    // printer_ is not owned. It points into the devices object that main keeps alive until after
    // the run.
    Soak(int minutes, QString itemId, SimulatedCharacteristic* printer)
        : minutes_(minutes), itemId_(std::move(itemId)), printer_(printer) {}

    // Waits for the start-up download and device discovery to end. If they do not, it quits with
    // result_ still 1. Otherwise it records minute 0 and starts the first loop through a zero
    // timer, so each loop begins from the event loop.
    void Start() {
        if (!QTest::qWaitFor(
                [] { return !Form1->DownloadRunning() && !Form1->BluetoothLE1->IsDiscovering(); },
                kStepLimitMs)) {
            std::printf("the start-up download did not end\n");
            QCoreApplication::quit();
            return;
        }
        CloseMessages();
        clock_.start();
        TakeSample();
        QTimer::singleShot(0, [this] { Turn(); });
    }

    int Result() const { return result_; }

private:
    void Turn() {
        try {
            SendOrder(itemId_, printer_);
            CloseMessages();
            BrowseOrders();
            CloseMessages();
            BrowseStock();
            CloseMessages();
        } catch (const std::exception& e) {
            // The loop number is 1-based, so a failure in the very first loop reports loop 1.
            std::printf("loop %ld failed at: %s\n", loops_ + 1, e.what());
            CloseMessages();
            result_ = 1;
            QCoreApplication::quit();
            return;
        }
        ++loops_;
        // The next sample is due once elapsed time reaches samples_.size() minutes. For example,
        // with samples for minutes 0–2 it waits for 180000 ms. At most one sample is taken per
        // loop, so a slow loop delays a sample without skipping a minute number.
        if (clock_.elapsed() >= qint64(samples_.size()) * 60000)
            TakeSample();
        // With minutes_ 30 the run ends right after sample 30 is taken, roughly thirty minutes in.
        if (samples_.back().minute >= minutes_) {
            result_ = Verdict();
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(0, [this] { Turn(); });
    }

    void TakeSample() {
        const Sample s{int(samples_.size()), loops_, ResidentKb(), OpenDescriptors()};
        samples_.push_back(s);
        std::printf("minute %3d  loops %6ld  rss %8ld kB  fds %4d\n", s.minute, s.loops, s.rssKb,
                    s.fds);
        std::fflush(stdout);
    }

    // A run of 5 minutes or less has no sample at index 5, so it passes with a note. With exactly
    // 5 minutes, sample 5 is compared only with itself.
    int Verdict() const {
        if (int(samples_.size()) <= kSettledMinute) {
            std::printf("too short to judge: no sample after minute %d\n", kSettledMinute);
            return 0;
        }
        const Sample& base = samples_[kSettledMinute];
        bool steady = true;
        for (size_t i = kSettledMinute; i < samples_.size(); ++i) {
            const Sample& s = samples_[i];
            // Growth is relative to minute 5. For example, a base of 200000 kB and a later 211000
            // kB give 0.055, which breaks the 5% band.
            const double growth = double(s.rssKb - base.rssKb) / double(base.rssKb);
            if (s.fds != base.fds || growth > 0.05 || growth < -0.05)
                steady = false;
        }
        const Sample& last = samples_.back();
        std::printf("%s: from minute %d to %d, rss %ld -> %ld kB (%+.1f%%), fds %d -> %d\n",
                    steady ? "steady" : "NOT STEADY", base.minute, last.minute, base.rssKb,
                    last.rssKb, 100.0 * double(last.rssKb - base.rssKb) / double(base.rssKb),
                    base.fds, last.fds);
        return steady ? 0 : 1;
    }

    int minutes_;
    QString itemId_;
    SimulatedCharacteristic* printer_;
    QElapsedTimer clock_;
    std::vector<Sample> samples_;
    long loops_ = 0;
    // Starts at 1, so quitting before Verdict runs, on a start-up or loop failure, ends the
    // program with 1.
    int result_ = 1;
};

} // namespace

int main(int argc, char** argv) {
    // atoi turns a non-numeric argument into 0, which the check below rejects.
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 30;
    if (minutes < 1) {
        std::fprintf(stderr, "usage: soak [MINUTES]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    // The offscreen platform says this for every window shown; nothing else is dropped.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // Forwards every other message to the handler that was installed before. previous is
            // static so that this captureless lambda can still be converted to a QtMessageHandler.
            if (!text.contains(QLatin1String("does not support propagateSizeHints")))
                previous(type, context, text);
        });

    GatewayProcess gateway(QStringList{"--keep-orders", "50"});
    // The address stays empty when the spawn failed or no "listening on" line arrived within the
    // start limit.
    if (gateway.Address().isEmpty()) {
        std::fprintf(stderr, "soak: the substitute gateway did not start\n");
        return 1;
    }
    std::printf("gateway on %s\n", qPrintable(gateway.Address()));

    const SampleData data = SampleData::Standard();
    QString itemId;
    // Uses the first product whose side is "L".
    for (const SampleProduct& p : data.products)
        if (p.side == "L" && itemId.isEmpty())
            itemId = QString::fromStdString(p.itemId);

    // The fresh HOME has to be in place before SettingsFile opens, so the settings go into the
    // empty folder.
    TempHome home;
    {
        SettingsFile file;
        file.WriteString(QLatin1String(kSettingUrl), gateway.Address());
        file.WriteString(QLatin1String(kSettingIdAgent),
                         QString::fromStdString(data.agents.front().id));
        file.WriteString(QLatin1String(kSettingIdentPrint),
                         SimulatedDevices::DemoPrinterIdentifier);
        file.WriteString(QLatin1String(kSettingNumeBarCode), QStringLiteral("DEMO-SCANNER"));
        file.WriteString(QLatin1String(kSettingIdentBarCode),
                         SimulatedDevices::DemoScannerIdentifier);
    }
    std::unique_ptr<SimulatedDevices> devices = SimulatedDevices::Demo();
    devices->SetDiscoveryDuration(5);

    Soak soak(minutes, itemId, devices->DemoPrinter());
    // Soak.Start is deferred by a zero timer from the second callback, so it runs only once the
    // event loop is turning.
    RunApplication([&devices] { return std::make_unique<SimulatedBackend>(devices.get()); },
                   [&soak] { QTimer::singleShot(0, [&soak] { soak.Start(); }); });
    // Returns the verdict, or 1 after any failure.
    return soak.Result();
}
