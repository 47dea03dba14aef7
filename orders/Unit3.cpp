/*
 * Runs the new-order form: the agent picks a shop, searches the catalogue, adds products as order
 * lines, edits or removes them in a floating panel and sends the order. The constructor builds the
 * widgets and connects each signal; FormCreate sets up the grids once and ResetForNewOrder readies
 * every opening. Adding and editing hand a copy of the order grid's StringTable to the
 * OrderLineRules functions and write it back only when they succeed. Sending checks the order,
 * shows the waiting panel, builds an OrderSend from the controls, runs SendOrderRequest in a task
 * and applies its outcome only while the form still exists. A pick-list click leaves its product
 * in PickedItemId and PickedProductIndex for the next add.
 */
#include "Unit3.h"

#include "FrameTypes.h"
#include "OrderChecks.h"
#include "OrderDocument.h"
#include "OrderLineRules.h"
#include "SendOrder.h"

#include "common/Assertion.h"
#include "common/ColumnWidth.h"
#include "common/GridFilter.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/CharacterFilter.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/GridFiltering.h"
#include "platform/ui/Naming.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/RowColouring.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WaitingPanel.h"
#include "state/AppState.h"
#include "state/MainMenuLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

// Set by the constructor to the form last built.
TForm3* Form3 = nullptr;
// Written here only by StringGrid2CellClick and passed to AddPickedProduct by each add.
QString PickedItemId;
QString PickedProductIndex;

namespace {
// The same order as PickListColumn; FormCreate hides ItemId, IDXProdus and Side, leaving name and
// stock.
const QStringList PickListHeaders{"IDAdrticol", "Denumire", "Stoc", "IDXProdus", "Side"};
// The same order as OrderLineColumn.
const QStringList ScanGridHeaders{"IDAdrticol", "Denumire", "Cant", "St/Dr", "IDXProdus", "Stoc"};
const QString Digits = QStringLiteral("0123456789");
// Both the shop combo and the product search wait for three characters: "len" searches, "le" does
// not.
constexpr int SearchThreshold = 3;

} // namespace

TForm3::TForm3() {
    setObjectName("Form3");
    Form3 = this;
    auto* page = new QVBoxLayout(this);

    Label4 = Named(new QLabel(QStringLiteral("Comanda noua"), this), "Label4");
    Label4->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label4->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    Label4->setFont(titleFont);
    page->addWidget(Label4);

    // Holds every entry control and both grids; disabled while an order is being sent.
    Panel7 = BorderedPanel(this, "Panel7");
    page->addWidget(Panel7, 1);
    auto* entry = new QGridLayout(Panel7);
    ComboEdit1 = Named(new ComboEdit(Panel7), "ComboEdit1");
    Label1 = BuddyLabel(QStringLiteral("Alege Client:"), "Label1", ComboEdit1, Panel7);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Are MONTAJ"), Panel7), "CheckBox1");
    ComboBox1 = ItemCombo("ComboBox1", Panel7);
    Label5 = BuddyLabel(QStringLiteral("Tip Rama:"), "Label5", ComboBox1, Panel7);
    Edit4 = Named(new QLineEdit(Panel7), "Edit4");
    Label2 = BuddyLabel(QStringLiteral("Alege Produs"), "Label2", Edit4, Panel7);
    Button8 = Button(QStringLiteral("BarCod Add"), "Button8", Panel7);
    Edit1 = Named(new QLineEdit(Panel7), "Edit1");
    Label3 = BuddyLabel(QStringLiteral("Cant"), "Label3", Edit1, Panel7);
    RadioButton1 = Named(new QRadioButton(QStringLiteral("Stang"), Panel7), "RadioButton1");
    RadioButton2 = Named(new QRadioButton(QStringLiteral("Drept"), Panel7), "RadioButton2");
    Button6 = Button(QStringLiteral("Add"), "Button6", Panel7);
    StringGrid2 = Grid("StringGrid2", Panel7);
    StringGrid1 = Grid("StringGrid1", Panel7);

    entry->addWidget(Label1, 0, 0);
    entry->addWidget(ComboEdit1, 0, 1, 1, 5);
    entry->addWidget(CheckBox1, 1, 0);
    entry->addWidget(Label5, 1, 1);
    entry->addWidget(ComboBox1, 1, 2, 1, 4);
    entry->addWidget(Label2, 2, 0);
    entry->addWidget(Edit4, 2, 1, 1, 4);
    entry->addWidget(Button8, 2, 5);
    entry->addWidget(Label3, 3, 0);
    entry->addWidget(Edit1, 3, 1);
    entry->addWidget(RadioButton1, 3, 2);
    entry->addWidget(RadioButton2, 3, 3);
    entry->addWidget(Button6, 3, 5);
    // The pick list opens between the search and the order; hidden, it takes no room.
    entry->addWidget(StringGrid2, 4, 0, 1, 6);
    entry->addWidget(StringGrid1, 5, 0, 1, 6);
    // The spare width goes to the search field's last column; the order grid gets twice the spare
    // height of the pick list.
    entry->setColumnStretch(4, 1);
    entry->setRowStretch(4, 1);
    entry->setRowStretch(5, 2);

    Panel14 = BorderedPanel(this, "Panel14");
    page->addWidget(Panel14);
    auto* bottom = new QHBoxLayout(Panel14);
    Button4 = Button(QStringLiteral("Trimite"), "Button4", Panel14);
    Button5 = Button(QStringLiteral("Iesire"), "Button5", Panel14);
    bottom->addWidget(Button4);
    bottom->addStretch();
    bottom->addWidget(Button5);

    // Before the side group and the connects below, since RadioButton3 and RadioButton4, Button1
    // to Button3, Button9 and StringGrid3 exist only once these panels are built.
    CreatePanel1();
    CreatePanel2();
    CreatePanel3();

    SideButtons = new ExclusiveRadioGroup(this);
    for (QRadioButton* side : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        SideButtons->Add(side);
    SetComboItems(ComboBox1, FrameTypes);

    connect(ComboEdit1, &ComboEdit::KeyDown, this, Guarded([this] { ComboEdit1KeyDown(); }));
    connect(ComboEdit1, &ComboEdit::Change, this, Guarded([this] { ComboEdit1Change(); }));
    // Every change but the form's own searches: keys, input-method commits, paste, drops and
    // the accessibility interface, which writes the text as code does. A name written by a pick
    // or a reset runs no search.
    connect(Edit4, &QLineEdit::textChanged, this, Guarded([this] {
                if (!writingSearchText_)
                    Edit4Typing();
            }));
    connect(StringGrid2, &StringGrid::CellClick, this,
            Guarded([this](int col, int row) { StringGrid2CellClick(col, row); }));
    connect(Button5, &QPushButton::clicked, this, Guarded([this] { Button5Click(); }));
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded([this] { CheckBox1Click(); }));
    // pressed fires on the press, before clicked runs Button4Click on release, so both handlers
    // run for one tap.
    connect(Button4, &QPushButton::pressed, this, Guarded([this] { Button4MouseDown(); }));
    // toggled, not clicked: unticking from code must apply the normal state too.
    connect(CheckBox1, &QCheckBox::toggled, this, Guarded([this] { CheckBox1Change(); }));
    connect(Button6, &QPushButton::clicked, this, Guarded([this] { Button6Click(); }));
    connect(StringGrid1, &StringGrid::CellClick, this,
            Guarded([this](int col, int row) { StringGrid1CellClick(col, row); }));
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded([this] { Button4Click(); }));
    connect(Button9, &QPushButton::clicked, this, Guarded([this] { Button9Click(); }));
    ConnectBarcodeEntry();
    StringGrid1->SetCellPainter([this](QPainter* painter, const QRect& rect, int col, int row) {
        StringGrid1DrawColumnCell(painter, rect, col, row);
    });
    StringGrid2->SetCellPainter([this](QPainter* painter, const QRect& rect, int col, int row) {
        StringGrid2DrawColumnCell(painter, rect, col, row);
    });
    StringGrid3->SetCellPainter([this](QPainter* painter, const QRect& rect, int col, int row) {
        StringGrid3DrawColumnCell(painter, rect, col, row);
    });
}

void TForm3::CreatePanel1() {
    // 370 x 170, the size LineEditPanelGeometry centres.
    Panel1 = FloatingPanel(this, "Panel1", QSize(370, 170));
    auto* rows = new QGridLayout(Panel1);
    auto* caption =
        Named(new QLabel(QStringLiteral("Modifica produs..."), Panel1), "Panel1Caption");
    ComboBox2 = LongItemCombo("ComboBox2", Panel1);
    QLabel* productCaption =
        BuddyLabel(QStringLiteral("Denumire"), "ComboBox2Caption", ComboBox2, Panel1);
    Edit3 = Named(new QLineEdit(Panel1), "Edit3");
    QLabel* quantityCaption =
        BuddyLabel(QStringLiteral("Cantitate"), "Edit3Caption", Edit3, Panel1);
    RadioButton3 = Named(new QRadioButton(QStringLiteral("Stang"), Panel1), "RadioButton3");
    RadioButton4 = Named(new QRadioButton(QStringLiteral("Drept"), Panel1), "RadioButton4");
    Button1 = Button(QStringLiteral("Modifica"), "Button1", Panel1);
    Button2 = Button(QStringLiteral("Sterge"), "Button2", Panel1);
    Button3 = Button(QStringLiteral("Iesire"), "Button3", Panel1);
    // Holds, as text, the order row the panel edits; Button1Click and Button2Click read it back
    // through StoredRowNumber, which checks it still names a row.
    idxRow = Named(new QLabel(Panel1), "idxRow");
    idxRow->hide();
    rows->addWidget(caption, 0, 0, 1, 3);
    rows->addWidget(productCaption, 1, 0);
    rows->addWidget(ComboBox2, 1, 1, 1, 2);
    rows->addWidget(quantityCaption, 2, 0);
    rows->addWidget(Edit3, 2, 1, 1, 2);
    rows->addWidget(RadioButton3, 3, 1);
    rows->addWidget(RadioButton4, 3, 2);
    rows->addWidget(Button1, 4, 0);
    rows->addWidget(Button2, 4, 1);
    rows->addWidget(Button3, 4, 2);
}

void TForm3::CreatePanel2() {
    Panel2 = FloatingPanel(this, "Panel2", QSize(217, 177));
    auto* rows = new QVBoxLayout(Panel2);
    Edit2 = Named(new QLineEdit(Panel2), "Edit2");
    Label8 = BuddyLabel(QStringLiteral("Scaneaza CodBare..."), "Label8", Edit2, Panel2);
    StringGrid3 = Grid("StringGrid3", Panel2);
    Button7 = Button(QStringLiteral("Add"), "Button7", Panel2);
    rows->addWidget(Label8);
    rows->addWidget(Edit2);
    rows->addWidget(StringGrid3, 1);
    rows->addWidget(Button7);
}

void TForm3::CreatePanel3() {
    // Five rows in 105 pixels: default margins would squeeze the "OK" button flat.
    auto* waiting = new WaitingPanel(this, {.name = "Panel3",
                                            .labelName = "Label9",
                                            .timerName = "Timer2",
                                            .intervalMs = 200,
                                            .restartEachStep = false,
                                            .rows = WaitingPanel::Rows::Tight,
                                            .centredLabel = false,
                                            .barHeight = 10,
                                            .size = QSize(310, 105)});
    std::tie(Panel3, Label9, ProgressBar1, Timer2) = waiting->Parts();
    QVBoxLayout* rows = waiting->Layout();
    Label10 = Named(new QLabel(Panel3), "Label10");
    Label12 = Named(new QLabel(Panel3), "Label12");
    // A refusal's reason is the gateway's own text: shown as written, never read as markup.
    Label12->setTextFormat(Qt::PlainText);
    Button9 = Button(QStringLiteral("OK"), "Button9", Panel3);
    rows->addWidget(Label10);
    rows->addWidget(Label12);
    rows->addWidget(Button9);
}

void TForm3::FormCreate() {
    Panel3->hide();

    StringGrid2->SetHeaders(PickListHeaders);
    // Columns 0, 3 and 4 are ItemId, IDXProdus and Side; they stay readable to code through Cells.
    for (int col : {0, 3, 4})
        StringGrid2->SetColumnVisible(col, false);
    StringGrid2->SetColWidth(1, 140);
    StringGrid2->SetColWidth(2, 112);
    StringGrid2->SetReadOnly(true);
    StringGrid2->hide();

    StringGrid3->SetHeaders(ScanGridHeaders);
    StringGrid3->SetColumnVisible(4, false);
    StringGrid3->SetColumnVisible(0, false);

    StringGrid1->SetRowCount(0);
    StringGrid1->SetRowHeight(25);
    StringGrid1->SetHeaders(OrderLineHeaders());
    // Column 4 is kLineProductIndex, kept for the order but not shown.
    StringGrid1->SetColumnVisible(4, false);
    StringGrid1->SetColWidth(0, 84);
    // The name and quantity columns start as wide as the pick list's name and stock columns.
    StringGrid1->SetColWidth(1, StringGrid2->ColWidth(1));
    StringGrid1->SetColWidth(2, StringGrid2->ColWidth(2));
    StringGrid1->SetColWidth(3, 70);
    StringGrid1->SetReadOnly(true);

    ComboEdit1->ClearItems();
    ComboEdit1->SetText(QString());
    // The search, the switch and the quantity stay locked until ComboEdit1Change sees a chosen
    // shop.
    Edit4->setEnabled(false);
    CheckBox1->setEnabled(false);
    Edit1->setEnabled(false);
    Label12->clear();
    // The panel's quantity takes digits only.
    SetFilterChar(Edit3, Digits);
}

void TForm3::ResetForNewOrder() {
    AppState& app = App();
    // No shop is chosen yet, so scanned codes are not added until ComboEdit1Change turns this back
    // on.
    app.ScanToNewOrder = false;
    Button8->hide();
    ComboEdit1->SetText(QString());
    SetSearchText(QString());
    ComboEdit1->SetItems(app.ShopList);
    // ComboBox2 lists ProductList by position, so an item's index is the IDXProdus that
    // ModifiedLine stores.
    SetComboItems(ComboBox2, app.ProductList.size(),
                  [products = app.ProductList](int i) { return products.at(i); });
    // No shop is chosen: the switch is off and locked, as when the customer is cleared. Unticked
    // before the steps below, since the unticked state enables the quantity they lock.
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
    ComboBox1->setEnabled(false);
    Label5->setEnabled(false);
    SetFilterChar(Edit1, Digits);
    Edit1->clear();
    Edit1->setEnabled(false);
    RadioButton1->setEnabled(false);
    RadioButton2->setEnabled(false);
    SetChecked(RadioButton2, false);
    SetChecked(RadioButton1, false);
    StringGrid1->SetRowCount(0);
    Panel1->hide();
    Panel2->hide();
    // A row of the last catalogue must not be picked, nor "Add" take it unseen; the rows stay
    // for the next search to replace.
    StringGrid2->hide();
    // Clearing the selection too means "Add" finds no pick until the agent clicks a new row.
    StringGrid2->SetSelected(-1);
    // Measured over the whole catalogue, so the widths do not jump as the search narrows it.
    StringGrid2->SetColWidths(AutoColumnWidths(app.ProductCatalogue, StringGrid2->Headers()));
    Button4->show();
    Button6->show();
    Button8->setEnabled(false);
    Panel7->setEnabled(true);
    Panel2->hide();
    Panel1->hide();
    Panel14->setEnabled(true);
    Show();
}

void TForm3::ComboEdit1KeyDown() {
    // Refilled on every key from the whole shop list, so deleting characters widens the list
    // again.
    FilterComboBox(ComboEdit1->Text(), ComboEdit1, &App().ShopList);
    const qsizetype length = ComboEdit1->Text().size();
    // With "Opt" typed the list drops down; at "Op" it closes.
    if (length >= SearchThreshold && !ComboEdit1->DroppedDown())
        ComboEdit1->DropDown();
    if (length < SearchThreshold)
        ComboEdit1->CloseDropDown();
}

void TForm3::FilterComboBox(const QString& SearchTerm, ComboEdit* ComboBox,
                            const QStringList* Sources) {
    Assert(ComboBox, NoComboBoxMessage);
    Assert(Sources, NoSourceMessage);
    // Its destructor moves the caret to the end on every way out, after the items have been
    // replaced under the text.
    struct CaretToEnd {
        ComboEdit* combo;
        ~CaretToEnd() { combo->lineEdit()->end(false); }
    } const caret{ComboBox};
    if (SearchTerm.isEmpty()) {
        ComboBox->SetItems(*Sources);
    } else {
        // Each source is tested with FoundIn; an empty term skips the test and restores the whole
        // list.
        const FoldedSearchTerm term(SearchTerm);
        QStringList matches;
        for (const QString& source : *Sources)
            if (term.FoundIn(source))
                matches.append(source);
        ComboBox->SetItems(matches);
    }
    // Sized for the full source list, not the matches, so the drop-down does not shrink as the
    // term narrows.
    ComboBox->SetDropDownCount(static_cast<int>(Sources->size()));
}

void TForm3::FilterListBox(const QString& SearchTerm, QListWidget* ListBox,
                           const QStringList* Sources) {
    Assert(ListBox, NoListBoxMessage);
    Assert(Sources, NoSourceMessage);
    // Updates stay off while the list is refilled; the guard below turns them on again on both
    // returns.
    ListBox->setUpdatesEnabled(false);
    struct EndUpdate {
        QListWidget* list;
        ~EndUpdate() { list->setUpdatesEnabled(true); }
    } const update{ListBox};
    ListBox->clear();
    if (SearchTerm.isEmpty()) {
        ListBox->addItems(*Sources);
        return;
    }
    const FoldedSearchTerm term(SearchTerm);
    for (const QString& source : *Sources)
        if (term.FoundIn(source))
            ListBox->addItem(source);
    // An empty result hides the list; nothing here shows it again.
    if (ListBox->count() == 0)
        ListBox->hide();
}

void TForm3::ComboEdit1Change() {
    // A chosen shop unlocks the switch, the search and the quantity, and lets scanned codes feed
    // the order.
    if (ComboEdit1->ItemIndex() != -1) {
        CheckBox1->setEnabled(true);
        Edit4->setEnabled(true);
        Edit1->setEnabled(true);
        App().ScanToNewOrder = true;
        return;
    }
    // Unticking fires toggled, so CheckBox1Change leaves fitting mode before the lines below lock
    // the rest.
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
    ComboBox1->setEnabled(false);
    ComboBox1->setCurrentIndex(-1);
    Edit4->setEnabled(false);
    Edit1->setEnabled(true);
}

void TForm3::Edit4Typing() {
    const QString text = Edit4->text();
    // Below three characters the pick list only hides; its rows stay until the next search
    // replaces them.
    if (text.size() < SearchThreshold) {
        StringGrid2->hide();
        return;
    }
    FilterStringGridSingle(text, StringGrid2, &App().ProductCatalogue);
    // Shown only when at least one catalogue row matched.
    StringGrid2->setVisible(StringGrid2->RowCount() > 0);
}

void TForm3::SetSearchText(const QString& text) {
    // The flag is set for this call only and restored on return, so the textChanged handler skips
    // the search for this write.
    const QScopedValueRollback writing(writingSearchText_, true);
    Edit4->setText(text);
}

void TForm3::FilterStringGridSingle(const QString& SearchTerm, StringGrid* dest,
                                    const StringTable* Sources) {
    FilterStringGrid(SearchTerm, dest, Sources);
}

void TForm3::StringGrid2CellClick(int col, int row) {
    Q_UNUSED(col);
    // Clicks outside the rows, or on a row without an ItemId, change nothing.
    if (row < 0 || row >= StringGrid2->RowCount() || StringGrid2->Cells(0, row).isEmpty())
        return;
    // The name goes into the search field without running a search; ItemId (column 0) and
    // IDXProdus (column 3) wait for "Add".
    SetSearchText(StringGrid2->Cells(1, row));
    PickedItemId = StringGrid2->Cells(0, row);
    PickedProductIndex = StringGrid2->Cells(3, row);
    StringGrid2->hide();
}

void TForm3::StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row) {
    PaintOddRowBand(painter, cellRect, col, row, *StringGrid1);
}

void TForm3::StringGrid2DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row) {
    // Its last columns are hidden: the band runs on from "Stoc".
    PaintOddRowBand(painter, cellRect, col, row, *StringGrid2, StringGrid2->LastVisibleColumn());
}

void TForm3::StringGrid3DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row) {
    PaintOddRowBand(painter, cellRect, col, row, *StringGrid3);
}

void TForm3::Button5Click() {
    Close();
}

static LensSide ChosenSide(const QRadioButton* stang, const QRadioButton* drept) {
    // Stang is checked first, so it wins if both were checked.
    if (stang->isChecked())
        return LensSide::Stang;
    return drept->isChecked() ? LensSide::Drept : LensSide::None;
}

void TForm3::ApplyEntryControls(const EntryControls& controls) {
    ComboBox1->setEnabled(controls.frameTypeEnabled);
    Label5->setEnabled(controls.frameTypeEnabled);
    // The mode's quantity text is written before Edit1 is enabled or disabled, so a locked field
    // still shows it.
    if (controls.quantityText)
        Edit1->setText(*controls.quantityText);
    Edit1->setEnabled(controls.quantityEnabled);
    RadioButton1->setEnabled(controls.sidesEnabled);
    RadioButton2->setEnabled(controls.sidesEnabled);
    // Disabled side buttons are also unchecked, so no side choice survives into a mode that
    // ignores it.
    if (!controls.sidesEnabled) {
        SetChecked(RadioButton1, false);
        SetChecked(RadioButton2, false);
    }
}

void TForm3::CheckBox1Change() {
    // Runs on every toggle, whether the agent ticked the box or code changed it; the decision
    // weighs the tick against the number of order lines.
    const MontajSwitchDecision decision =
        DecideMontajSwitch(CheckBox1->isChecked(), StringGrid1->RowCount());
    switch (decision.action) {
    case MontajSwitchAction::EnterFitting:
        ApplyEntryControls(EntryControlsFor(true));
        return;
    case MontajSwitchAction::Refuse:
        // Unticking runs this handler again, for the normal state.
        CheckBox1->setChecked(false);
        ComboBox1->setCurrentIndex(-1);
        Edit1->clear();
        ShowMessage(decision.message);
        return;
    case MontajSwitchAction::LeaveFitting:
        Edit1->clear();
        ComboBox1->setCurrentIndex(-1);
        ApplyEntryControls(EntryControlsFor(false));
        return;
    }
}

void TForm3::Button6Click() {
    AddRequest request;
    request.montajMode = CheckBox1->isChecked();
    // A pick is sent only when the pick list has a selected row; without one AddPickedProduct
    // ignores the add.
    if (const int picked = StringGrid2->Selected(); picked >= 0)
        request.pick = PickListRowOf(StringGrid2->Table().Row(picked));
    request.quantity = Edit1->text();
    request.chosenSide = ChosenSide(RadioButton1, RadioButton2);
    request.searchText = Edit4->text();
    request.pickedItemId = PickedItemId;
    request.pickedProductIndex = PickedProductIndex;

    // A copy: a refused or failed add leaves the grid untouched.
    StringTable order = StringGrid1->Table();
    const AddResult result = AddPickedProduct(order, request, App().ProductCatalogue);
    // Shown before the completion check, so a refusal, a failure and the side correction of an
    // appended line all reach the agent.
    if (!result.message.isEmpty())
        ShowMessage(result.message);
    if (!result.Completed())
        return;
    StringGrid1->SetTable(std::move(order));
    // Recomputed over the whole order after each add, so a long new name widens its column.
    StringGrid1->SetColWidths(OrderGridColumnWidths(StringGrid1->Table()));
    SetSearchText(QString());
    StringGrid2->SetSelected(-1);
    SetChecked(RadioButton1, false);
    SetChecked(RadioButton2, false);
    // A disabled quantity keeps the text its mode set, for the next add.
    if (Edit1->isEnabled())
        Edit1->clear();
}

void TForm3::StringGrid1CellClick(int col, int row) {
    Q_UNUSED(col);
    if (row < 0 || row >= StringGrid1->RowCount())
        return;
    // OpenLineEditPanel decides from the clicked line; a line without an ItemId opens nothing.
    const LineEditPanel panel = OpenLineEditPanel(StringGrid1->Table().Row(row),
                                                  CheckBox1->isChecked(), ComboBox2->count());
    if (!panel.opens)
        return;
    idxRow->setText(QString::number(row));
    // The grid and entry controls are locked so the stored row number cannot go stale while the
    // panel is open.
    for (QWidget* locked : std::initializer_list<QWidget*>{StringGrid1, Button4, Button5, Button6,
                                                           CheckBox1, ComboEdit1, RadioButton1,
                                                           RadioButton2, ComboBox1, Button8, Edit1})
        locked->setEnabled(false);
    Panel1->setGeometry(LineEditPanelGeometry(size()));
    Panel1->show();
    Panel1->raise();
    // Index -1 leaves ComboBox2 with no current item.
    ComboBox2->setCurrentIndex(panel.productIndex);
    Edit3->setText(panel.quantity);
    if (panel.side == LensSide::Stang) {
        RadioButton3->setChecked(true);
    } else if (panel.side == LensSide::Drept) {
        RadioButton4->setChecked(true);
    } else {
        SetChecked(RadioButton3, false);
        SetChecked(RadioButton4, false);
    }
    RadioButton3->setEnabled(panel.sidesEnabled);
    RadioButton4->setEnabled(panel.sidesEnabled);
    // Sides and quantity are enabled as the panel decided for the current mode.
    Edit3->setEnabled(panel.quantityEnabled);
}

void TForm3::LeaveLineEditPanel() {
    // Only the controls without a mode rule are unlocked here; the side buttons, ComboBox1, Label5
    // and Edit1 get their state from ApplyEntryControls for the current mode.
    for (QWidget* unlocked : std::initializer_list<QWidget*>{StringGrid1, Button4, Button5, Button6,
                                                             Button8, CheckBox1, ComboEdit1})
        unlocked->setEnabled(true);
    ApplyEntryControls(EntryControlsFor(CheckBox1->isChecked()));
}

void TForm3::Button1Click() {
    Panel1->hide();
    // The stored number is checked again against the current row count; a row that is gone is left
    // alone.
    if (const std::optional<int> row = StoredRowNumber(idxRow->text(), StringGrid1->RowCount())) {
        // With no current item this is -1, itemText gives an empty string, and ModifiedLine keeps
        // the line's product.
        const int item = ComboBox2->currentIndex();
        StringTable order = StringGrid1->Table();
        order.SetRow(*row, ModifiedLine(order.Row(*row), ComboBox2->itemText(item), item,
                                        Edit3->text(), ChosenSide(RadioButton3, RadioButton4)));
        StringGrid1->SetTable(std::move(order));
    }
    LeaveLineEditPanel();
}

void TForm3::Button2Click() {
    Panel1->hide();
    LeaveLineEditPanel();
    // Checked the same way as in Button1Click before deleting.
    if (const std::optional<int> row = StoredRowNumber(idxRow->text(), StringGrid1->RowCount()))
        DeleteRow(*row, StringGrid1);
}

void TForm3::Button3Click() {
    Panel1->hide();
    LeaveLineEditPanel();
}

void TForm3::DeleteRow(int ARowIndex, StringGrid* AGrid) {
    // A copy is edited and written back; the leading :: reaches the free DeleteRow on StringTable
    // rather than this member.
    StringTable rows = AGrid->Table();
    ::DeleteRow(ARowIndex, rows);
    AGrid->SetTable(std::move(rows));
}

namespace {
// The height CreatePanel3 gives Panel3.
constexpr int kResultPanelHeight = 105;
} // namespace

void TForm3::Button4Click() {
    // SendCheckMessage weighs the lines, the fitting tick, whether a frame type and whether a shop
    // are chosen; any message stops the send.
    const QString failed =
        SendCheckMessage({StringGrid1->Table(), CheckBox1->isChecked(),
                          ComboBox1->currentIndex() != -1, ComboEdit1->ItemIndex() != -1});
    if (!failed.isEmpty()) {
        ShowMessage(failed);
        return;
    }
    Timer2->start();
    // Centred on the form, then widened about its centre to fit the sending text at 10 pixels per
    // character.
    Panel3->resize(Panel3->width(), kResultPanelHeight);
    Panel3->move((width() - Panel3->width()) / 2, (height() - Panel3->height()) / 2);
    ProgressBar1->setValue(0);
    Label10->setText(QString::fromUtf8(kSendingText));
    SetWidthAboutCentre(Panel3, ResultPanelWidth(Label10->text()));
    Panel3->show();
    Panel3->raise();
    Label12->clear();
    // OK stays disabled until SendOrderApply has a result to show.
    Button9->setEnabled(false);
    Panel7->setEnabled(false);
    StringGrid2->hide();
    Panel2->hide();
    Panel1->hide();
    Panel14->setEnabled(false);
    // The screen must show what the gateway gets: from here on scanned codes are dropped, as
    // before a shop is chosen, until the next opening's reset.
    App().ScanToNewOrder = false;
    TrimiteOrder();
}

void TForm3::TrimiteOrder() {
    const LocalClock& clock = ApplicationClock();
    // Everything the task needs is read from the controls here, on the user-interface thread; the
    // task sees only this copy.
    auto send = std::make_shared<OrderSend>();
    send->server = MainMenu().LiveServer();
    send->agent = MainMenu().LiveAgent();

    OrderDocumentInput document;
    const int shop = ComboEdit1->ItemIndex();
    document.shopItem = shop >= 0 ? ComboEdit1->itemText(shop) : QString();
    document.montaj = CheckBox1->isChecked();
    send->montaj = document.montaj;
    document.frameItem = ComboBox1->currentIndex() != -1 ? ComboBox1->currentText() : QString();
    document.agent = send->agent;
    // The order number and the document take the same clock.
    document.orderNo = OrderNo(send->agent, clock());
    document.lines = StringGrid1->Table();
    document.timeSeparator = TimeSeparator(QLocale());
    send->orderNo = document.orderNo;
    send->document = OrderDocument(document, clock);

    auto outcome = std::make_shared<SendOrderOutcome>();
    // The middle callback marks the exchange as failed, which SendOrderScreenFor turns into a
    // transport failure.
    RunTask([send, outcome] { *outcome = SendOrderRequest(*send); },
            [outcome] { outcome->rulatHTTP = false; },
            [outcome, form = QPointer<TForm3>(this)] {
                if (form)
                    form->SendOrderApply(*outcome);
            });
}

void TForm3::SendOrderApply(const SendOrderOutcome& outcome) {
    ProgressBar1->setValue(100);
    Timer2->stop();
    const SendOrderScreen screen = SendOrderScreenFor(outcome);
    // A transport failure closes the form first and then shows its message.
    if (screen.result == SendResult::TransportFailure) {
        Panel3->hide();
        Close();
        ShowMessage(screen.message);
        return;
    }
    Label10->setText(screen.label10);
    Label12->setText(screen.label12);
    SetWidthAboutCentre(Panel3, screen.panelWidth);
    Button9->setEnabled(true);
    // The shared print values change only for an accepted order whose identifiers were read;
    // otherwise the previous order's stay.
    if (screen.result == SendResult::Accepted && outcome.identifiersRead) {
        AppState& app = App();
        app.PrintDocId = outcome.PrintDocId;
        app.PrintSiteId = outcome.PrintSiteId;
        app.PrintReplyStream = outcome.PrintReplyStream;
        app.PrintMontaj = outcome.PrintMontaj;
        // Raised only when the print reply held at least one row.
        if (screen.raisePrint)
            MainMenu().RaisePrintRequest(app.NewOrderPrintReady, app.NewOrderPrintLookup);
    }
}

void TForm3::Button9Click() {
    Panel3->hide();
    Close();
}

void TForm3::Button10Click() {
    Panel3->hide();
}

void TForm3::Timer2Timer() {
    // Advances the waiting panel on each 200-millisecond tick while the send runs.
    static_cast<WaitingPanel*>(Panel3)->Step();
}
