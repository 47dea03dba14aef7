/*
 * Opens the details of an order tapped in the list. The tap fills Form6's header from the list
 * row, locks the list behind the waiting panel, stops the auto-refresh and starts a task that
 * downloads the order's lines. LoadDetailsForm copies the row's identifiers into a DetailsRequest
 * shared by all three task parts, and the result step runs only while the form still exists.
 * LoadDetailsApply hides the waiting panel and then either shows the lines and the fitting button
 * or clears the grid, before showing Form6. EnableList undoes the lock and clears detailsOpen_, so
 * a later view result may restart the refresh timer.
 */
#include "OrderDetails.h"
#include "OrderList.h"
#include "Unit4.h"
#include "Unit6.h"

#include "common/AsciiCase.h"
#include "common/GatewayExchange.h"
#include "orders/FrameTypes.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PanelGeometry.h"
#include "platform/ui/StringGrid.h"
#include "state/AppState.h"
#include "state/MainMenuLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// The header of the details from the tapped row of the list.
void PrepareDetailsHeader(const StringTable& list, int row) {
    TForm6* form = Form6;
    // A download under way is refilling the shops; the combo keeps the items it has.
    if (!MainMenu().DownloadRunning())
        SetComboItems(form->ComboBox2, App().ShopList);
    // The items are set before the indexes are chosen, because ShopChoice and FrameChoice return
    // positions into these item lists.
    SetComboItems(form->ComboBox1, FrameTypes);
    form->Label4->setText(QString::fromUtf8(kDetailsCaption) + list.Cell(kColOrderNo, row));
    form->ComboBox2->setCurrentIndex(
        ShopChoice(ComboItems(form->ComboBox2), list.Cell(kColShop, row)));
    // "DA" in any ASCII case ticks the box; any other value, empty included, clears it.
    form->CheckBox1->setChecked(AsciiUpper(list.Cell(kColMontaj, row)) == QLatin1String("DA"));
    form->ComboBox1->setCurrentIndex(FrameChoice(FrameTypes, list.Cell(kColFrameId, row)));
}

} // namespace

void TForm4::StringGrid1CellClick(int col, int row) {
    Q_UNUSED(col);
    // Rows outside the grid are ignored before anything is locked or opened.
    if (row < 0 || row >= StringGrid1->RowCount())
        return;
    const StringTable& list = StringGrid1->Table();
    Form6->BeginOpening();
    // A row with an empty order number leaves the header from the previous opening, but the
    // download still uses this row's identifiers.
    if (!list.Cell(kColOrderNo, row).isEmpty())
        PrepareDetailsHeader(list, row);

    Panel4->setEnabled(false);
    GroupBox1->setEnabled(false);
    Button10->setEnabled(false);
    Panel6->setGeometry(WaitingPanelGeometry(width(), height()));
    Panel6->show();
    Panel6->raise();
    ProgressBar1->setFixedHeight(10);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // The refresh stops and detailsOpen_ is set before the download, so a view result arriving
    // meanwhile does not restart Timer2.
    StopRefresh();
    detailsOpen_ = true;
    Timer1->start();
    LoadDetailsForm(list.Cell(kColDocumentId, row), list.Cell(kColSiteId, row), row,
                    list.Cell(kColMontaj, row), list.Cell(kColInvoiced, row));
}

void TForm4::LoadDetailsForm(const QString& DocumentId, const QString& SiteId, int randGrid,
                             const QString& montaj, const QString& facturat) {
    Q_UNUSED(randGrid);
    // The work, failure and result parts share one request; the failure part sets rulat false, so
    // the result step takes its failure branch.
    auto request = std::make_shared<DetailsRequest>();
    request->server = MainMenu().LiveServer();
    request->DocumentId = DocumentId;
    request->SiteId = SiteId;
    request->montaj = montaj;
    request->facturat = facturat;
    RunTask([request] { LoadDetailsRequest(*request); }, [request] { request->rulat = false; },
            [request, form = QPointer<TForm4>(this)] {
                if (form)
                    form->LoadDetailsApply(*request);
            });
}

void TForm4::LoadDetailsApply(const DetailsRequest& request) {
    ProgressBar1->setValue(100);
    Timer1->stop();
    Panel6->hide();
    TForm6* form = Form6;
    StringGrid* grid = form->StringGrid1;
    if (request.rulat) {
        Edit3->clear();
        // Clearing the filter first sets the list's row count back to the mirror's, then filters
        // with an empty term.
        FilterStringGrid(QString(), StringGrid1, StringGrid1, &App().OrderListMirror);
        grid->SetTable(request.table);
        DetailsDocId = request.DocumentId;
        DetailsSiteId = request.SiteId;
        grid->SetColWidths(OrderDetailsWidths(grid->Table()));
        form->Button2->setVisible(OffersMontaj(request.montaj, request.facturat, grid->Table()));
    } else {
        ShowMessage(kGatewayFailure);
        // The previous order's lines would stay under this order's header, and "Print" and
        // "Add" would act on that order.
        grid->SetTable(StringTable(kOrderDetailsColumns, 1));
        DetailsDocId.clear();
        DetailsSiteId.clear();
        form->Button2->hide();
    }
    // The order actions follow the same result, so they are off after a failure.
    form->EnableOrderActions(request.rulat);
    form->Show();
}

void TForm4::EnableList() {
    detailsOpen_ = false;
    Panel4->setEnabled(true);
    GroupBox1->setEnabled(true);
    Button10->setEnabled(true);
}
