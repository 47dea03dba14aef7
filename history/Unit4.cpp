/*
 * Builds and drives the order-list screen: the search criteria, a filterable list grid and a
 * waiting panel. Views and searches each run as a shared OrderListRequest in a task. ViewTask and
 * SearchTask hold the latest of each, so InFlight can tell whether that request has been applied
 * yet. RequestDone marks a request applied, shows its rows and frees its reply, then starts a
 * search that waited for the view and any refresh tick that waited. Timer2 drives the refresh:
 * each tick either waits for the matching request in flight or, by AppState's mode, sends a view
 * of today or repeats the last search.
 */
#include "Unit4.h"

#include "OrderList.h"

#include "common/Assertion.h"
#include "common/ColumnWidth.h"
#include "common/GridFilter.h"
#include "common/LocalClock.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/CharacterFilter.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/GridFiltering.h"
#include "platform/ui/Naming.h"
#include "platform/ui/PanelGeometry.h"
#include "platform/ui/RowColouring.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WaitingPanel.h"
#include "state/AppState.h"
#include "state/MainMenuLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TForm4* Form4 = nullptr;
// The criteria of the last "Cauta", kept so that the refresh and a deferred search send the same
// values.
QString SearchStartDate;
QString SearchEndDate;
QString SearchClientId;
QString SearchDocNo;
// The newest view and search; RequestDone compares against ViewTask to tell whether a result
// belongs to the newest view.
std::shared_ptr<const OrderListRequest> ViewTask;
std::shared_ptr<const OrderListRequest> SearchTask;

namespace {
// The overlay colour of printed rows.
const QColor PrintedRowColour = QColor::fromRgba(0xFF25BE9B);

// A panel of one row: its caption, then the field taking the rest of the width.
void CaptionAndField(QWidget* panel, QLabel* caption, QWidget* field) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption);
    row->addWidget(field, 1);
}

QDateEdit* DateEdit(const char* name, QWidget* parent) {
    auto* edit = Named(new QDateEdit(parent), name);
    edit->setAccessibleName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

// True from sending until RequestDone sets applied; no request at all counts as idle.
bool InFlight(const std::shared_ptr<const OrderListRequest>& request) {
    return request && !request->applied;
}
} // namespace

TForm4::TForm4() {
    setObjectName("Form4");
    Form4 = this;
    auto* page = new QVBoxLayout(this);

    Label1 = Named(new QLabel(QStringLiteral("Vizualizare comenzi"), this), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label1->font();
    titleFont.setPointSize(20);
    Label1->setFont(titleFont);
    page->addWidget(Label1);

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Cautare"), this), "GroupBox1");
    GroupBox1->setFixedHeight(144);
    page->addWidget(GroupBox1);
    auto* criteria = new QGridLayout(GroupBox1);
    criteria->setContentsMargins(6, 2, 6, 4);
    criteria->setVerticalSpacing(2);

    Panel1 = Panel(GroupBox1, "Panel1");
    auto* dates = new QHBoxLayout(Panel1);
    dates->setContentsMargins(0, 0, 0, 0);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Interval:"), Panel1), "CheckBox1");
    CheckBox1->setAccessibleName(CheckBox1->text());
    DateEdit1 = DateEdit("DateEdit1", Panel1);
    DateEdit2 = DateEdit("DateEdit2", Panel1);
    dates->addWidget(CheckBox1);
    dates->addWidget(DateEdit1, 1);
    dates->addWidget(DateEdit2, 1);

    Panel2 = Panel(GroupBox1, "Panel2");
    ComboBox1 = ItemCombo("ComboBox1", Panel2);
    Label3 = BuddyLabel(QStringLiteral("Nume Client:"), "Label3", ComboBox1, Panel2);
    CaptionAndField(Panel2, Label3, ComboBox1);

    Panel3 = Panel(GroupBox1, "Panel3");
    Edit2 = Named(new QLineEdit(Panel3), "Edit2");
    Label4 = BuddyLabel(QStringLiteral("Nr. Comanda:"), "Label4", Edit2, Panel3);
    CaptionAndField(Panel3, Label4, Edit2);

    Button1 = Button(QStringLiteral("Cauta"), "Button1", GroupBox1);
    Button1->setFixedWidth(241);
    Button2 = Button(QStringLiteral("Reseteaza"), "Button2", GroupBox1);
    Button2->setFixedWidth(222);
    criteria->addWidget(Panel1, 0, 0, 1, 2);
    criteria->addWidget(Panel3, 0, 2, 1, 2);
    criteria->addWidget(Panel2, 1, 0, 1, 4);
    criteria->addWidget(Button1, 2, 0, Qt::AlignLeft);
    criteria->addWidget(Button2, 2, 3, Qt::AlignRight);
    criteria->setColumnStretch(1, 1);
    criteria->setColumnStretch(2, 1);

    Panel4 = Panel(this, "Panel4");
    page->addWidget(Panel4, 1);
    auto* list = new QVBoxLayout(Panel4);
    list->setContentsMargins(0, 0, 0, 0);
    Panel5 = Panel(Panel4, "Panel5");
    Edit3 = Named(new QLineEdit(Panel5), "Edit3");
    Label2 = BuddyLabel(QStringLiteral("Filtreaza:"), "Label2", Edit3, Panel5);
    CaptionAndField(Panel5, Label2, Edit3);
    StringGrid1 = Grid("StringGrid1", Panel4);
    list->addWidget(Panel5);
    list->addWidget(StringGrid1, 1);

    Button10 = Button(QStringLiteral("Iesire"), "Button10", this);
    Button10->setFixedHeight(52);
    QFont exitFont = Button10->font();
    exitFont.setPointSize(20);
    Button10->setFont(exitFont);
    page->addWidget(Button10);

    auto* waiting = new WaitingPanel(this, {.name = "Panel6",
                                            .labelName = "Label5",
                                            .timerName = "Timer1",
                                            .intervalMs = 200,
                                            .barAtZero = true,
                                            .size = QSize(273, 82),
                                            .position = QPoint(368, 223)});
    // The panel builds its own label, bar and timer, and the form keeps them in its fields.
    std::tie(Panel6, Label5, ProgressBar1, Timer1) = waiting->Parts();
    Panel6->raise();

    Timer2 = Named(new QTimer(this), "Timer2");
    // The auto-refresh timer. Each timeout stops it and RefreshTick restarts it only after
    // sending, so refreshes are at least 2 s apart.
    Timer2->setInterval(2000);

    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Button10, &QPushButton::clicked, this, Guarded([this] { Button10Click(); }));
    // Typing only: the text emptied by code filters nothing.
    connect(Edit3, &QLineEdit::textEdited, this, Guarded([this] { Edit3Typing(); }));
    connect(Edit3, &QLineEdit::editingFinished, this, Guarded([this] { Edit3Change(); }));
    connect(StringGrid1, &StringGrid::CellClick, this,
            Guarded([this](int col, int row) { StringGrid1CellClick(col, row); }));
    connect(Timer2, &QTimer::timeout, this, Guarded([this] { Timer2Timer(); }));
    StringGrid1->SetCellPainter([this](QPainter* painter, const QRect& rect, int col, int row) {
        StringGrid1DrawColumnCell(painter, rect, col, row);
    });
    Timer1->start();
}

void TForm4::FormCreate() {
    // The grid and the mirror both get all thirteen columns; the hidden ones still carry the
    // identifiers and marks that the details and the painter read.
    StringGrid1->SetRowCount(1);
    StringGrid1->SetRowHeight(25);
    StringGrid1->SetColCount(kOrderListColumns);
    App().OrderListMirror.SetColCount(kOrderListColumns);
    StringGrid1->SetHeaders(OrderListHeaders());
    StringGrid1->SetReadOnly(true);
    for (int col : OrderListHiddenColumns())
        StringGrid1->SetColumnVisible(col, false);
    // Order numbers accept only the characters of kOrderNoCharacters.
    SetFilterChar(Edit2, QString::fromLatin1(kOrderNoCharacters));
    StopRefresh();
}

void TForm4::FormResize() {
    // The waiting panel stays in the centre, also when the screen turns while it is shown.
    Panel6->setGeometry(CentredGeometry(size(), Panel6->size()));
}

void TForm4::ViewOrders(const QString& UserId, const QString& StartDate, const QString& EndDate) {
    auto request = std::make_shared<OrderListRequest>();
    request->UserId = UserId;
    request->StartDate = StartDate;
    request->EndDate = EndDate;
    // StopRefresh also clears tickWaiting_, dropping a tick deferred for an earlier view; a
    // RefreshTick that called this rearms Timer2 after it returns.
    StopRefresh();
    // A "Cauta" waiting for the previous view belongs to the list it was pressed on.
    searchWaitsForView_ = false;
    request->server = MainMenu().LiveServer();
    // From here on, an older view that finishes no longer counts as the newest view in
    // RequestDone.
    ViewTask = request;
    StartRequest(std::move(request));
}

void TForm4::SearchOrders(const QString& UserId, const QString& StartDate, const QString& EndDate,
                          const QString& ClientId, const QString& DocId) {
    auto request = std::make_shared<OrderListRequest>();
    request->search = true;
    request->UserId = UserId;
    request->StartDate = StartDate;
    request->EndDate = EndDate;
    request->ClientId = ClientId;
    request->DocId = DocId;
    request->server = MainMenu().LiveServer();
    SearchTask = request;
    StartRequest(std::move(request));
}

void TForm4::StartRequest(std::shared_ptr<OrderListRequest> request) {
    // All three parts hold the shared request, so it outlives this call. The failure part marks it
    // failed for the result step.
    RunTask([request] { RunOrderListRequest(*request); }, [request] { request->rulat = false; },
            [request, form = QPointer<TForm4>(this)] {
                if (form)
                    form->RequestDone(request);
            });
}

void TForm4::RequestDone(const std::shared_ptr<OrderListRequest>& request) {
    // Marked first, so what waited for this request sees it finished.
    request->applied = true;
    // Only a result of the newest view may release a waiting search.
    const bool lastView = request == ViewTask;
    if (request->search)
        SearchOrdersApply(*request);
    else
        ViewOrdersApply(*request);
    // Its rows are on the screen; the request is kept only to tell that it has finished.
    ReleaseReply(*request);
    if (lastView && searchWaitsForView_) {
        searchWaitsForView_ = false;
        StartSearch();
    }
    // A tick that found its request in flight runs now; applied is already set, so InFlight lets
    // it through.
    if (tickWaiting_)
        RefreshTick();
}

void TForm4::ViewOrdersApply(const OrderListRequest& request) {
    // A failed view stops the refresh and shows the gateway message, and the previous rows stay.
    if (!request.rulat) {
        StopRefresh();
        ShowMessage(kGatewayFailure);
        return;
    }
    FillOrderList(request.rows);
    // Client choices are refilled only after a successful view, never after a search.
    RefillClientChoice();
    // The tap on a row stopped the refresh until the details are left.
    if (!detailsOpen_)
        Timer2->start();
}

void TForm4::SearchOrdersApply(const OrderListRequest& request) {
    // Only "Cauta" shows the waiting panel, so only a search result hides it.
    ProgressBar1->setValue(100);
    Timer1->stop();
    Panel6->hide();
    if (!request.rulat) {
        StopRefresh();
        ShowMessage(kGatewayFailure);
        return;
    }
    // The request kept only the rows a search shows.
    FillOrderList(request.rows);
}

void TForm4::FillOrderList(StringTable rows) {
    // One table for both: the mirror and the grid share its rows until one of them is written.
    App().OrderListMirror = rows;
    StringGrid1->SetTable(std::move(rows));
    // Widths are measured on the new rows together with the headers.
    StringGrid1->SetColWidths(AutoColumnWidths(StringGrid1->Table(), StringGrid1->Headers()));
}

void TForm4::RefillClientChoice() {
    // A download under way is refilling the list; it is read again by the next result.
    if (MainMenu().DownloadRunning())
        return;
    const QStringList& clients = App().ShopClientList;
    const QStringList items = ComboItems(ComboBox1);
    // Unchanged items leave the combo and its selection untouched.
    if (items == clients)
        return;
    // The kept index is computed from the old items and old index before they are replaced.
    const int kept = KeptSelection(items, ComboBox1->currentIndex(), clients);
    SetComboItems(ComboBox1, clients);
    if (kept >= 0) {
        // Signals are blocked, so restoring the selection does not look like a user choice.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(kept);
    }
}

void TForm4::Button1Click() {
    Edit3->clear();
    StopRefresh();
    AppState& app = App();
    // In search mode, later refresh ticks repeat this search instead of viewing today.
    app.OrdersViewMode = false;
    app.OrdersSearchMode = true;
    ProgressBar1->setValue(0);
    Timer1->start();
    Panel6->show();
    Panel6->raise();

    SearchScreen screen;
    screen.interval = CheckBox1->isChecked();
    screen.start = DateEdit1->date();
    screen.end = DateEdit2->date();
    // With no client selected, clientItem stays empty and is sent as "null".
    if (ComboBox1->currentIndex() != -1)
        screen.clientItem = ComboBox1->currentText();
    screen.docNo = Edit2->text();
    const SearchCriteria criteria = SearchCriteriaFrom(screen);
    // StartSearch reads these globals, whether it runs now or after the view in flight.
    SearchStartDate = criteria.StartDate;
    SearchEndDate = criteria.EndDate;
    SearchClientId = criteria.ClientId;
    SearchDocNo = criteria.DocNo;

    // The search follows the view in flight, after its rows have been shown.
    if (InFlight(ViewTask)) {
        searchWaitsForView_ = true;
        return;
    }
    StartSearch();
}

void TForm4::StartSearch() {
    SearchOrders(MainMenu().LiveAgent(), SearchStartDate, SearchEndDate, SearchClientId,
                 SearchDocNo);
}

void TForm4::Button2Click() {
    // Only the criteria are reset; the list and the saved search globals stay as they are.
    ComboBox1->setCurrentIndex(-1);
    Edit2->clear();
    const QDate today = LocalNow().date();
    DateEdit1->setDate(today);
    DateEdit2->setDate(today);
    CheckBox1->setChecked(false);
}

void TForm4::Button10Click() {
    StopRefresh();
    // The waiting search is dropped, so a view finishing after exit does not start it.
    searchWaitsForView_ = false;
    Timer1->stop();
    Edit3->clear();
    Close();
}

void TForm4::Edit3Change() {}

void TForm4::Edit3Typing() {
    Timer1->stop();
    // The refresh stops before filtering from the full mirror and stays off until something starts
    // Timer2 again.
    StopRefresh();
    FilterStringGrid(Edit3->text(), StringGrid1, StringGrid1, &App().OrderListMirror);
}

void TForm4::FilterStringGrid(const QString& SearchTerm, ::StringGrid* StringGrid,
                              ::StringGrid* dest, const StringTable* Sources) {
    Assert(Sources, NoSourceMessage);
    Assert(dest, NoDestMessage);
    // With an empty term, the grid's row count is first set back to the mirror's, then the filter
    // runs over Sources.
    if (SearchTerm.isEmpty() && StringGrid)
        StringGrid->SetRowCount(Sources->RowCount());
    ::FilterStringGrid(SearchTerm, dest, Sources);
}

void TForm4::StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row) {
    // The mark in the hidden printed column colours the whole row, and the odd-row band is painted
    // over it.
    if (StringGrid1->Cells(kColPrinted, row) == QLatin1String("1"))
        FillRowOverlay(painter, cellRect, col, *StringGrid1, PrintedRowColour);
    PaintOddRowBand(painter, cellRect, col, row, *StringGrid1);
}

void TForm4::Timer1Timer() {
    static_cast<WaitingPanel*>(Panel6)->Step();
}

void TForm4::Timer2Timer() {
    // Stopped first, so one timeout gives exactly one tick.
    Timer2->stop();
    RefreshTick();
}

void TForm4::RefreshTick() {
    tickWaiting_ = false;
    const AppState& app = App();
    // Example: in view mode with the last view not yet applied, the tick sets tickWaiting_ and
    // returns without rearming; RequestDone then calls RefreshTick again.
    if (app.OrdersViewMode) {
        if (InFlight(ViewTask)) {
            tickWaiting_ = true;
            return;
        }
        const QString today = GatewayDate(LocalNow().date());
        ViewOrders(MainMenu().LiveAgent(), today, today);
    } else if (app.OrdersSearchMode) {
        if (InFlight(SearchTask)) {
            tickWaiting_ = true;
            return;
        }
        StartSearch();
    } else {
        return;
    }
    Timer2->start();
}

void TForm4::StopRefresh() {
    // Clearing tickWaiting_ keeps RequestDone from running a deferred tick after a stop.
    Timer2->stop();
    tickWaiting_ = false;
}

QStringList TForm4::SplitString(const QString& aSeparator, const QString& aString, int aMax) {
    // Forwards to the free SplitString, which holds the splitting rules.
    return ::SplitString(aSeparator, aString, aMax);
}
