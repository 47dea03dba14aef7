/*
 * Opens the order view on today's orders for the live agent: both date bounds are set to today and
 * the grid is emptied before the request, then the state is switched to view mode, not search
 * mode, and Form4 is shown.
 */
#include "Unit1.h"

#include "Unit2.h"
#include "history/OrderList.h"
#include "history/Unit4.h"
#include "state/AppState.h"

#include "common/LocalClock.h"
#include "platform/ui/StringGrid.h"

#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>

void TForm1::Button2Click() {
    const QDate today = LocalNow().date();
    Form4->DateEdit1->setDate(today);
    Form4->DateEdit2->setDate(today);
    Form4->Panel6->hide();
    // The mirror keeps its rows until the view's result replaces them.
    Form4->StringGrid1->SetRowCount(0);
    Form4->ViewOrders(LiveAgent(), GatewayDate(today), GatewayDate(today));
    AppState& app = App();
    app.OrdersViewMode = true;
    app.OrdersSearchMode = false;
    Form4->Show();
}
