/*
 * The main menu form. It builds its buttons, the waiting panel and timers, and on a show with
 * RunStartupOnShow set it runs the start-up work: scanner discovery, then a reference download of
 * clients, agents and products on a task, which on success enables the buttons and starts printer
 * discovery. downloadRunning_ blocks a new order and defers start-up work through startupWaiting_,
 * and ScanToNewOrder is off while the task fills the shared tables. Form1 points to the live
 * instance, and task results are dropped once it is gone.
 */
#include "Unit1.h"

#include "MenuLayout.h"
#include "ReferenceData.h"
#include "ScannedCodeStream.h"
#include "SettingsFile.h"
#include "Unit2.h"
#include "orders/Unit3.h"
#include "state/AppState.h"

#include "common/GatewayExchange.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FormHost.h"
#include "platform/ui/PanelGeometry.h"
#include "platform/ui/VirtualKeyboard.h"
#include "platform/ui/WaitingPanel.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <exception>

// Set by the constructor and cleared by the destructor; task results check it before touching the
// form.
TForm1* Form1 = nullptr;

namespace {
constexpr int kButtonHeight = 60;
constexpr int kPrinterSearchMs = 4000;
// Without Bluetooth LE the menu must still come up: say why once and go on.
void DiscoverDevicesOrSayWhy(BluetoothLE* component, int timeoutMs) {
    try {
        component->DiscoverDevices(timeoutMs);
    } catch (const std::exception& error) {
        // Only the exception's text is shown; the caller goes on as if the search had been
        // started.
        ShowMessage(QString::fromUtf8(error.what()));
    }
}
} // namespace

// What one reference download takes at its start and what its task leaves for the result.
struct ReferenceDownload {
    QString link;
    QString agent;
    bool rulat = true;
    // Given back to AppState when the start-up download applies.
    bool scanToNewOrder = false; // as it was when the download started
};

TFormPositioningActivator::TFormPositioningActivator(QWidget* form, Qt::KeyboardModifiers modifier)
    : QWidget(form), FModifier(modifier) {
    setObjectName("TFormPositioningActivator");
    // Zero size, so it takes no room on the form.
    resize(0, 0);
}

void TFormPositioningActivator::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}

TForm1::TForm1(BluetoothLE* printerComponent, BluetoothLE* scannerComponent)
    : BluetoothLE1(printerComponent), BluetoothLE2(scannerComponent) {
    setObjectName("Form1");
    Form1 = this;
    InstallMainMenu(this);
    // Reparented so the form owns the components and Qt deletes them with it.
    BluetoothLE1->setParent(this);
    BluetoothLE2->setParent(this);
    BluetoothLE1->setObjectName("BluetoothLE1");
    BluetoothLE2->setObjectName("BluetoothLE2");

    auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(this);
        // No accessible name of its own: the caption set at creation is what the user hears.
        button->setObjectName(name);
        button->resize(width(), kButtonHeight);
        return button;
    };
    Button1 = makeButton("Button1");
    Button2 = makeButton("Button2");
    Button4 = makeButton("Button4");
    Button3 = makeButton("Button3");

    auto* waiting = new WaitingPanel(this, {.name = "Panel2",
                                            .labelName = "Label1",
                                            .timerName = "Timer1",
                                            .intervalMs = 250,
                                            .rows = WaitingPanel::Rows::Placed});
    // Unpacks the panel's parts into the form's own fields.
    std::tie(Panel2, Label1, ProgressBar1, Timer1) = waiting->Parts();

    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(1000);

    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Timer2, &QTimer::timeout, this, Guarded([this] { Timer2Timer(); }));
    ConnectPrinterLink();
    ConnectStockButton();
    ConnectScannerLink();
    // Started only after its timeout is connected.
    Timer2->start();
}

TForm1::~TForm1() {
    RemoveMainMenu(this);
    if (Form1 == this)
        Form1 = nullptr;
}

QString TForm1::LiveServer() const {
    // Form2 is created after this form, so until it exists the server and agent are empty.
    return Form2 ? Form2->Edit5->text() : QString();
}

QString TForm1::LiveAgent() const {
    return Form2 ? Form2->Edit4->text() : QString();
}

void TForm1::FormCreate() {
    AppState& app = App();
    ReadStartupSettings(app, SettingsFile());
    ClearReferenceLists(app);
    app.OrderListMirror = StringTable();
    // The catalogue starts with its columns and no rows.
    app.ProductCatalogue = StringTable(kProductCatalogueColumns, 0);
    Panel2->hide();
    app.NewOrderPrintReady = false;
    app.DetailsPrintReady = false;
    app.ScannerStartupLookup = false;
    app.ScannerSettingsSearch = false;
    app.ScanToNewOrder = false;
    app.PrinterSettingsSearch = false;
    app.NewOrderPrintLookup = false;
    app.DetailsPrintLookup = false;
    app.PrintReplyStream.clear();
    app.PrintDocId.clear();
    app.PrintSiteId.clear();
    app.PrintMontaj = false;
    PositioningActivator =
        new TFormPositioningActivator(this, Qt::AltModifier | Qt::ControlModifier);

    for (QPushButton* button : {Button1, Button2, Button3, Button4}) {
        QFont font = button->font();
        font.setPointSize(36);
        button->setFont(font);
    }
    Button1->setText(QStringLiteral("Comanda Noua"));
    Button2->setText(QStringLiteral("Vizualizare Comenzi"));
    Button3->setText(QStringLiteral("Setari"));
    Button4->setText(QStringLiteral("STOC"));
    LayOutButtons();
    for (QPushButton* button : {Button1, Button2, Button3, Button4})
        button->setEnabled(false);
    // Makes the first FormShow run the start-up work.
    app.RunStartupOnShow = true;
    app.OrdersViewMode = false;
    app.OrdersSearchMode = false;
}

void TForm1::FormResize() {
    LayOutButtons();
    // The waiting panel stays in the centre, also when the screen turns during a download.
    Panel2->move(WaitingPanelGeometry(width(), height()).topLeft());
}

void TForm1::LayOutButtons() {
    const MenuLayout menu = LayOutMenu(Button2->height(), width(), height());
    Button1->setGeometry(menu.Button1);
    Button2->setGeometry(menu.Button2);
    Button4->setGeometry(menu.Button4);
    Button3->setGeometry(menu.Button3);
}

void TForm1::ShowWaitingPanel() {
    Panel2->setGeometry(WaitingPanelGeometry(width(), height()));
    // The label fills the panel except its bottom 10 pixels: for a panel 100 high, the label
    // covers 0 to 90 and the bar 90 to 100.
    Label1->setGeometry(0, 0, Panel2->width(), Panel2->height() - 10);
    ProgressBar1->setGeometry(0, Panel2->height() - 10, Panel2->width(), 10);
    Panel2->show();
    Panel2->raise();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Timer1->start();
}

void TForm1::FormShow() {
    if (App().RunStartupOnShow) {
        if (downloadRunning_)
            startupWaiting_ = true; // runs once the download under way has applied
        else
            RunStartupWork();
    }
    if (VirtualKeyboard::Available() && VirtualKeyboard::IsVisible())
        VirtualKeyboard::Hide();
}

void TForm1::RunStartupWork() {
    AppState& app = App();
    // Both flags are cleared first, so a later show does not start the work a second time.
    app.RunStartupOnShow = false;
    startupWaiting_ = false;
    ShowWaitingPanel();
    // Set before discovery starts.
    app.ScannerStartupLookup = true;
    DiscoverDevicesOrSayWhy(BluetoothLE2, kScannerSearchMs);
    RuleazaFirst();
}

void TForm1::Button1Click() {
    // A tap during a download does nothing.
    if (downloadRunning_)
        return;
    ShowWaitingPanel();
    LoadOrderForm();
}

void TForm1::Timer1Timer() {
    static_cast<WaitingPanel*>(Panel2)->Step();
}

void TForm1::Button5Click() {
    Button1->setVisible(true);
}
void TForm1::Button8Click() {
    Button2->setVisible(true);
}
void TForm1::Button10Click() {
    Button3->setVisible(true);
}
void TForm1::Button6Click() {}
void TForm1::ComboEdit1Change() {}
void TForm1::FormActivate() {}
void TForm1::FormClose() {}

void TForm1::RuleazaFirst() {
    StartDownload(true);
}
void TForm1::LoadOrderForm() {
    StartDownload(false);
}

void TForm1::StartDownload(bool startup) {
    AppState& app = App();
    auto download = std::make_shared<ReferenceDownload>();
    download->link = LiveServer();
    download->agent = LiveAgent();
    download->rulat = true;
    // The lists are emptied here, on the form's thread, before the task refills them.
    ClearReferenceLists(app);
    // The old catalogue's memory is given back once the new one is read.
    if (Form3)
        Form3->ReleaseCatalogueRows();
    // No scanned code may read the tables while the task refills them. Only opening the
    // new-order form ends its scanning: the start-up download gives the flag back.
    download->scanToNewOrder = app.ScanToNewOrder;
    app.ScanToNewOrder = false;
    downloadRunning_ = true;
    RunTask(
        [download] {
            AppState& shared = App();
            // The parser is kept for all three replies of this task.
            const KeepReplyParser parserKept; // the three replies reuse the parser's buffers
            GatewayExchange exchange(download->link);
            exchange.AllowLargeReplies();
            std::string clients = exchange.Get("client", {{"AgentId", download->agent}}, true);
            AddClientRows(exchange.Read(std::move(clients), kClientRowValues), shared.ShopList,
                          shared.ShopClientList);
            std::string agents = exchange.Get("agenti", {}, true);
            AddAgentRows(exchange.Read(std::move(agents), kAgentRowValues), shared.AgentList);
            std::string products = exchange.Get("produs", {{"UserId", download->agent}}, true);
            FillProductRows(exchange, std::move(products), shared.ProductCatalogue,
                            shared.ProductBarcodeList, shared.ProductList);
            // Read once, after all three replies have been handled.
            download->rulat = exchange.Success();
        },
        [download] { download->rulat = false; },
        [download, startup] {
            // Form1 is null once the menu has been destroyed; the result is then dropped.
            if (!Form1)
                return;
            if (startup)
                Form1->StartupDownloadApply(*download);
            else
                Form1->NewOrderDownloadApply(*download);
        });
}

void TForm1::ShowDownloadFailure() {
    ShowMessage(kGatewayFailure);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    // Only the settings button stays usable, so another server or agent can be entered.
    Button3->setEnabled(true);
    Button4->setEnabled(false);
}

void TForm1::EndDownload() {
    downloadRunning_ = false;
    EndWaitingPanel();
    // The lists are read again now that the task has handed them over.
    Form2->RefillAgentChoice(App().AgentList);
}

void TForm1::EndWaitingPanel() {
    ProgressBar1->setValue(100);
    Timer1->stop();
    Panel2->hide();
}

void TForm1::StartupDownloadApply(const ReferenceDownload& download) {
    EndDownload();
    // Given back whether or not the download succeeded.
    App().ScanToNewOrder = download.scanToNewOrder;
    if (download.rulat) {
        for (QPushButton* button : {Button1, Button2, Button3, Button4})
            button->setEnabled(true);
        App().PrinterStartupLookup = true;
        // Printer discovery follows only a successful download.
        DiscoverDevicesOrSayWhy(BluetoothLE1, kPrinterSearchMs);
    } else {
        ShowDownloadFailure();
    }
    // A show deferred during this download runs its start-up work now.
    RunWaitingStartupWork();
}

void TForm1::NewOrderDownloadApply(const ReferenceDownload& download) {
    EndDownload();
    if (download.rulat)
        Form3->ResetForNewOrder();
    else
        ShowDownloadFailure();
    RunWaitingStartupWork();
}

void TForm1::RunWaitingStartupWork() {
    if (!startupWaiting_)
        return;
    // Its download refills the lists the form on top reads: it waits for the menu to show
    // again (RunStartupOnShow is still set).
    startupWaiting_ = false;
    // When another form is on top, RunStartupOnShow stays set and the menu's next show runs the
    // work.
    if (IsOnTop())
        RunStartupWork();
}

bool TForm1::IsOnTop() const {
    const FormHost* host = FormHost::Current();
    return host && host->TopForm() == this;
}
