#pragma once

#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QTimer;
class StringGrid;
class StringTable;
struct DetailsRequest;
struct OrderListRequest;

// The criteria of the last search as they were sent, "null" for each one not given; kept for the
// whole run and repeated by the refresh in search mode.
extern QString SearchStartDate;
extern QString SearchEndDate;
extern QString SearchClientId;
extern QString SearchDocNo;
// The last view and the last search request, empty until the first one; a request is in flight
// until its result step has run.
extern std::shared_ptr<const OrderListRequest> ViewTask;
extern std::shared_ptr<const OrderListRequest> SearchTask;

// The order list: today's orders with a refresh every 2 seconds, or the result of a search;
// a filter over the rows, printed orders drawn green.
class TForm4 : public Form {
    Q_OBJECT
public:
    TForm4();

    QLabel* Label1;
    QGroupBox* GroupBox1;
    QFrame* Panel1;
    QCheckBox* CheckBox1;
    QDateEdit* DateEdit1;
    QDateEdit* DateEdit2;
    QFrame* Panel2;
    QLabel* Label3;
    QComboBox* ComboBox1;
    QFrame* Panel3;
    QLabel* Label4;
    QLineEdit* Edit2;
    QPushButton* Button1;
    QPushButton* Button2;
    // The filter bar and the list.
    QFrame* Panel4;
    QFrame* Panel5;
    QLabel* Label2;
    QLineEdit* Edit3;
    StringGrid* StringGrid1;
    // The wait panel: a child of the form alone, so it stays usable while the list and the
    // criteria are disabled.
    QFrame* Panel6;
    QLabel* Label5;
    QProgressBar* ProgressBar1;
    QPushButton* Button10;
    QTimer* Timer1;
    QTimer* Timer2;

    // Starts a view of the agent's orders between two "yyyy-mm-dd" dates.
    void ViewOrders(const QString& UserId, const QString& StartDate, const QString& EndDate);
    // Starts a search; DocId is sent as "DocNo".
    void SearchOrders(const QString& UserId, const QString& StartDate, const QString& EndDate,
                      const QString& ClientId, const QString& DocId);
    void ViewOrdersApply(const OrderListRequest& request);
    void SearchOrdersApply(const OrderListRequest& request);
    // Both results end here: the first count reply rows into the grid and the mirror, and the
    // column widths measured over them.
    void FillOrderList(StringTable rows);

    void Button1Click();
    void Button2Click();
    void Button10Click();
    void Edit3Change();
    void Edit3Typing();
    void StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void StringGrid1CellClick(int col, int row);
    void Timer1Timer();
    void Timer2Timer();

    // Shows in dest the rows of Sources that contain SearchTerm; with an empty term StringGrid
    // first gets as many rows as Sources.
    void FilterStringGrid(const QString& SearchTerm, StringGrid* StringGrid, ::StringGrid* dest,
                          const StringTable* Sources);
    QStringList SplitString(const QString& aSeparator, const QString& aString, int aMax);
    // Disables the refresh; a tick that waits for a request in flight is dropped with it.
    void StopRefresh();

    // Opening an order's details (OrderDetailsOpening.cpp); randGrid, the tapped row, is not used.
    void LoadDetailsForm(const QString& DocumentId, const QString& SiteId, int randGrid,
                         const QString& montaj, const QString& facturat);
    void LoadDetailsApply(const DetailsRequest& request);
    // The list, its criteria and "Iesire" usable again once the details are left.
    void EnableList();

protected:
    void FormCreate() override;
    void FormResize() override;

private:
    void StartRequest(std::shared_ptr<OrderListRequest> request);
    void RequestDone(const std::shared_ptr<OrderListRequest>& request);
    void RefillClientChoice();
    // The refresh of the current mode, once the request it must follow has applied.
    void RefreshTick();
    void StartSearch();

    bool tickWaiting_ = false;
    bool searchWaitsForView_ = false;
    // From a tap on a row until the details are left: no view result re-arms the refresh.
    bool detailsOpen_ = false;
};

extern TForm4* Form4;
