/*
 * Builds the order details form: a header with the customer, a fitting checkbox and a frame type,
 * the grid of the order's lines, and a bottom bar with "Print", "Add Montaj" and "Iesire". Two
 * floating panels sit over it: Panel4 chooses a frame to add, and Panel7 shows a fitting request's
 * wait bar and its outcome. AddMontaj runs the request in a task on a shared MontajRequest that
 * carries the current opening number, so that AddMontajApply and MontajPending ignore requests
 * from an order opened earlier. "Print" posts the order's identifiers in a task and hands the
 * reply to the app state and the main menu. Leaving re-enables the order list and runs its search
 * again.
 */
#include "Unit6.h"

#include "OrderDetails.h"
#include "Unit4.h"

#include "common/CodedItem.h"
#include "common/GatewayExchange.h"
#include "common/GatewayReply.h"
#include "orders/FrameTypes.h"
#include "orders/SendOrder.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Naming.h"
#include "platform/ui/RowColouring.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WaitingPanel.h"
#include "state/AppState.h"
#include "state/MainMenuLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TForm6* Form6 = nullptr;
// Cleared in FormCreate; "Print" reads both when it is tapped.
QString DetailsDocId;
QString DetailsSiteId;

namespace {
constexpr QSize kBottomButton(180, 80);

// Integer halving, e.g. a 322x97 panel on an 800x600 form moves to (239, 251); a panel larger than
// the form gets negative offsets.
void CentreIn(QWidget* panel, const QWidget* form) {
    panel->move((form->width() - panel->width()) / 2, (form->height() - panel->height()) / 2);
}
} // namespace

TForm6::TForm6() {
    setObjectName("Form6");
    Form6 = this;
    auto* page = new QVBoxLayout(this);

    // kDetailsCaption is the fixed caption; the order number is added to it elsewhere.
    Label4 = Named(new QLabel(QString::fromUtf8(kDetailsCaption), this), "Label4");
    Label4->setAlignment(Qt::AlignCenter);
    // The order number comes from the gateway: shown as written, never read as markup.
    Label4->setTextFormat(Qt::PlainText);
    QFont titleFont = Label4->font();
    titleFont.setPointSize(20);
    Label4->setFont(titleFont);
    page->addWidget(Label4);

    auto* header = new QGridLayout;
    ComboBox2 = ItemCombo("ComboBox2", this);
    Label1 = BuddyLabel(QStringLiteral("Nume Client Magazin:"), "Label1", ComboBox2, this);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Are MONTAJ"), this), "CheckBox1");
    CheckBox1->setAccessibleName(CheckBox1->text());
    ComboBox1 = ItemCombo("ComboBox1", this);
    Label5 = BuddyLabel(QStringLiteral("Tip Rama:"), "Label5", ComboBox1, this);
    header->addWidget(Label1, 0, 0);
    header->addWidget(ComboBox2, 0, 1, 1, 3);
    header->addWidget(CheckBox1, 1, 0);
    header->addWidget(Label5, 1, 1);
    header->addWidget(ComboBox1, 1, 2, 1, 2);
    header->setColumnStretch(3, 1);
    page->addLayout(header);

    StringGrid1 = Grid("StringGrid1", this);
    page->addWidget(StringGrid1, 1);

    Panel1 = Named(new QFrame(this), "Panel1");
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    Button1 = Button(QStringLiteral("Print"), "Button1", Panel1);
    Button2 = Button(QStringLiteral("Add Montaj"), "Button2", Panel1);
    Button5 = Button(QStringLiteral("Iesire"), "Button5", Panel1);
    // All three bottom buttons are 180x80.
    for (QPushButton* button : {Button1, Button2, Button5})
        button->setFixedSize(kBottomButton);
    bottom->addWidget(Button1);
    bottom->addStretch();
    bottom->addWidget(Button2);
    bottom->addStretch();
    bottom->addWidget(Button5);
    // A hidden "Add Montaj" keeps its place, so "Print" and "Iesire" stay where they are.
    QSizePolicy keep = Button2->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Button2->setSizePolicy(keep);
    page->addWidget(Panel1);

    // Both panels must exist before the connects below, which read Button3, Button4 and Button9.
    CreatePanel4();
    CreatePanel7();

    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded([this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, Guarded([this] { Button5Click(); }));
    connect(Button9, &QPushButton::clicked, this, Guarded([this] { Button9Click(); }));
    StringGrid1->SetCellPainter([this](QPainter* painter, const QRect& rect, int col, int row) {
        StringGrid1DrawColumnCell(painter, rect, col, row);
    });
}

void TForm6::CreatePanel4() {
    Panel4 = FloatingPanel(this, "Panel4", QSize(433, 137));
    auto* rows = new QGridLayout(Panel4);
    Label2 = Named(new QLabel(QStringLiteral("Adauga articol MONTAJ"), Panel4), "Label2");
    Label2->setAlignment(Qt::AlignCenter);
    ComboBox3 = ItemCombo("ComboBox3", Panel4);
    Label3 = BuddyLabel(QStringLiteral("Tip RAMA:"), "Label3", ComboBox3, Panel4);
    Button3 = Button(QStringLiteral("Add"), "Button3", Panel4);
    Button4 = Button(QStringLiteral("Iesire"), "Button4", Panel4);
    rows->addWidget(Label2, 0, 0, 1, 2);
    rows->addWidget(Label3, 1, 0);
    rows->addWidget(ComboBox3, 1, 1);
    rows->addWidget(Button3, 2, 0);
    rows->addWidget(Button4, 2, 1);
    rows->setColumnStretch(1, 1);
    // AddMontajApply copies ComboBox3's index into ComboBox1, so both lists must hold the frame
    // types in the same order.
    SetComboItems(ComboBox3, FrameTypes);
}

void TForm6::CreatePanel7() {
    auto* waiting = new WaitingPanel(this, {.name = "Panel7",
                                            .labelName = "Label9",
                                            .timerName = "Timer1",
                                            .intervalMs = 250,
                                            .rows = WaitingPanel::Rows::Tight,
                                            .barHeight = 10,
                                            .barAtZero = true,
                                            .size = QSize(322, 97)});
    // Panel7 is the WaitingPanel itself, which Timer1Timer relies on when it casts back to it.
    std::tie(Panel7, Label9, ProgressBar1, Timer1) = waiting->Parts();
    QVBoxLayout* rows = waiting->Layout();
    // Label10 and "OK" are added below the panel's own label and bar.
    Label10 = Named(new QLabel(Panel7), "Label10");
    Label10->setAlignment(Qt::AlignCenter);
    Button9 = Button(QStringLiteral("OK"), "Button9", Panel7);
    Button9->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rows->addWidget(Label10);
    rows->addWidget(Button9, 1);
}

void TForm6::FormCreate() {
    // Both floating panels start hidden; only Button2Click and Button3Click show them.
    Panel4->hide();
    Panel7->hide();
    StringGrid1->SetHeaders(OrderDetailsHeaders());
    // The identifier columns stay in the table, hidden, because Button3Click reads them from row
    // 0.
    StringGrid1->SetColumnVisible(kDetailDocumentId, false);
    StringGrid1->SetColumnVisible(kDetailSiteId, false);
    StringGrid1->SetRowCount(1);
    StringGrid1->SetRowHeight(25);
    StringGrid1->SetReadOnly(true);
    DetailsDocId.clear();
    DetailsSiteId.clear();
    // The header only shows the order, whichever way the details are opened.
    for (QWidget* shown : std::initializer_list<QWidget*>{ComboBox1, ComboBox2, CheckBox1})
        shown->setEnabled(false);
    // Offered only once a download shows an order that can take it.
    Button2->hide();
}

void TForm6::EnableOrderActions(bool downloaded) {
    // Without downloaded lines there are no identifiers to post; "Iesire" always leaves, even
    // when a failed fitting request of the last order left it off.
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setEnabled(downloaded);
    Button5->setEnabled(true);
}

void TForm6::FormResize() {
    // The fitting panel and the request's panel stay in the centre when the screen turns.
    CentreIn(Panel4, this);
    CentreIn(Panel7, this);
}

void TForm6::SetButtonsEnabled(bool enabled) {
    // Only the bottom bar changes; the fitting panel's own buttons stay as they are.
    for (QPushButton* button : {Button1, Button2, Button5})
        button->setEnabled(enabled);
}

bool TForm6::MontajPending() const {
    // A null montaj_ or a request from an earlier opening counts as not pending, so a newly opened
    // order can send at once.
    return montaj_ && !montaj_->applied && montaj_->opening == opening_;
}

void TForm6::Button2Click() {
    // With no frame chosen, "Add" stops at the check in Button3Click until the user picks one.
    ComboBox3->setCurrentIndex(-1);
    CentreIn(Panel4, this);
    Panel4->show();
    Panel4->raise();
    // The bottom bar stays off while the fitting panel is open; Button4Click turns it on again.
    SetButtonsEnabled(false);
}

void TForm6::Button4Click() {
    Panel4->hide();
    SetButtonsEnabled(true);
}

void TForm6::Button3Click() {
    // One fitting request at a time: a second tap sends nothing.
    if (MontajPending())
        return;
    // An index of -1 means no frame is chosen, as Button2Click leaves it.
    if (ComboBox3->currentIndex() == -1) {
        ShowMessage(QString::fromUtf8(kNoFrameChosen));
        return;
    }
    Timer1->start();
    // Clears the last request's outcome, so only the wait bar shows until the result arrives.
    Label10->clear();
    Panel4->hide();
    CentreIn(Panel7, this);
    Panel7->show();
    Panel7->raise();
    // "Add Montaj" is still off from Button2Click; Button9Click or AddMontajApply turns it on
    // again.
    Button1->setEnabled(false);
    Button5->setEnabled(false);
    const QString FrameId = CodedItemCode(ComboBox3->currentText());
    // An empty grid sends empty identifiers; otherwise both are read from the first line.
    const bool lines = StringGrid1->RowCount() > 0;
    AddMontaj(lines ? StringGrid1->Cells(kDetailDocumentId, 0) : QString(),
              lines ? StringGrid1->Cells(kDetailSiteId, 0) : QString(), FrameId);
}

void TForm6::AddMontaj(const QString& DocId, const QString& SiteId, const QString& FrameId) {
    auto request = std::make_shared<MontajRequest>();
    request->DocId = DocId;
    request->SiteId = SiteId;
    request->FrameId = FrameId;
    request->server = MainMenu().LiveServer();
    request->opening = opening_;
    // montaj_ is set before the task starts, so MontajPending is true at once and a second "Add"
    // sends nothing.
    montaj_ = request;
    // The second step runs if the request fails and marks the HTTP exchange as failed. In the last
    // step, applied is set before AddMontajApply, so MontajPending is already false inside it, and
    // the QPointer skips the call if the form is gone.
    RunTask([request] { AddMontajRequest(*request); }, [request] { request->rulatHTTP = false; },
            [request, form = QPointer<TForm6>(this)] {
                request->applied = true;
                if (form)
                    form->AddMontajApply(request);
            });
}

void TForm6::AddMontajApply(const std::shared_ptr<MontajRequest>& request) {
    const bool current = request->opening == opening_;
    // A failed exchange of the current order closes the panel and the whole details form and
    // re-enables the list; the message shows either way.
    if (!request->rulatHTTP) {
        if (current) {
            ProgressBar1->setValue(100);
            Timer1->stop();
            Panel7->hide();
            Form4->EnableList();
            Close();
        }
        ShowMessage(QString::fromUtf8(kSendServerFailure));
        return;
    }
    // Another order is open by now: its form must not take this one's outcome.
    if (!current)
        return;
    ProgressBar1->setValue(100);
    Timer1->stop();
    // The panel is widened about its centre to fit the outcome text.
    Label10->setText(request->s_label10);
    SetWidthAboutCentre(Panel7, ResultPanelWidth(Label10->text()));
    // A successful fitting is checked and its frame copied into the header before the reprint, so
    // Button1Click reads the fitting as present.
    if (request->rulat) {
        CheckBox1->setChecked(true);
        ComboBox1->setCurrentIndex(ComboBox3->currentIndex());
        Button2->hide();
        Button1Click();
    } else if (Panel7->isHidden()) {
        // "OK" came first and left "Add Montaj" off while the request was under way.
        Button2->setEnabled(true);
    }
}

// "OK" can come before the result; then AddMontajApply turns "Add Montaj" on when the request
// ends.
void TForm6::Button9Click() {
    Panel7->hide();
    Button1->setEnabled(true);
    Button5->setEnabled(true);
    // Stays off while this order's request is still under way.
    Button2->setEnabled(!MontajPending());
}

void TForm6::Timer1Timer() {
    static_cast<WaitingPanel*>(Panel7)->Step();
}

void TForm6::Button1Click() {
    // The print data come in a task; the request values are taken now, as the tap found them.
    struct Reprint {
        QString server;
        QString docId;
        QString siteId;
        bool montaj = false;
        std::string body;
        bool rows = false; // the exchange succeeded and the reply has rows
    };
    auto reprint = std::make_shared<Reprint>();
    // The server and identifiers are copied now, so a later tap on another order cannot change
    // this print.
    reprint->server = MainMenu().LiveServer();
    reprint->docId = DetailsDocId;
    reprint->siteId = DetailsSiteId;
    reprint->montaj = CheckBox1->isChecked();
    // Cleared at once, so no earlier order's reply stays in the stream while the task runs.
    App().PrintReplyStream.clear();
    RunTask(
        [reprint] {
            GatewayExchange exchange(reprint->server, kConnectLimitMs);
            reprint->body = exchange.Post(PrintFields(reprint->docId, reprint->siteId));
            // On a failed exchange rows stays false; the body is still handed on.
            if (!exchange.Success())
                return;
            const GatewayReply reply = GatewayReply::Read(reprint->body, 0);
            reprint->rows = reply.Ok() && reply.RowCount() > 0;
        },
        [reprint] { reprint->rows = false; },
        [reprint] {
            // The result step does nothing when the main menu is no longer installed.
            if (!MainMenuInstalled())
                return;
            AppState& app = App();
            // The reply and identifiers are always stored; the print request is raised only when
            // the reply had rows.
            app.PrintReplyStream =
                QByteArray(reprint->body.data(), static_cast<qsizetype>(reprint->body.size()));
            app.PrintDocId = reprint->docId;
            app.PrintSiteId = reprint->siteId;
            app.PrintMontaj = reprint->montaj;
            if (reprint->rows)
                MainMenu().RaisePrintRequest(app.DetailsPrintReady, app.DetailsPrintLookup);
        });
}

void TForm6::Button5Click() {
    // The list is re-enabled, its search runs again with its current criteria, and only then is
    // the details form closed.
    Form4->EnableList();
    Form4->Button1Click();
    Close();
}

void TForm6::StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row) {
    // The identifier columns after "St/Dr" are hidden: the band runs on from the last shown one.
    PaintOddRowBand(painter, cellRect, col, row, *StringGrid1, kDetailSide);
}
