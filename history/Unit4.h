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

    QLabel* Label1;       // "Vizualizare comenzi"
    QGroupBox* GroupBox1; // "Cautare"
    QFrame* Panel1;       // the dates
    QCheckBox* CheckBox1; // "Interval:"
    QDateEdit* DateEdit1; // start date
    QDateEdit* DateEdit2; // end date
    QFrame* Panel2;       // the customer
    QLabel* Label3;       // "Nume Client:"
    QComboBox* ComboBox1; // customer shop
    QFrame* Panel3;       // the order number
    QLabel* Label4;       // "Nr. Comanda:"
    QLineEdit* Edit2;     // order number
    QPushButton* Button1; // "Cauta"
    QPushButton* Button2; // "Reseteaza"
    // The filter bar and the list.
    QFrame* Panel4;
    QFrame* Panel5;          // the filter bar
    QLabel* Label2;          // "Filtreaza:"
    QLineEdit* Edit3;        // the filter
    StringGrid* StringGrid1; // the orders
    QPushButton* Button10;   // "Iesire", below the list
    // The wait panel: a child of the form alone, so it stays usable while the list and the
    // criteria are disabled.
    QFrame* Panel6;
    QLabel* Label5;             // "Asteptati..."
    QProgressBar* ProgressBar1; // the wait bar
    QTimer* Timer1;             // 200 ms: steps the wait bar
    QTimer* Timer2;             // 2 s: the refresh

    // Starts a view of the agent's orders between two "yyyy-mm-dd" dates.
    void ViewOrders(const QString& UserId, const QString& StartDate, const QString& EndDate);
    // Starts a search; DocId is sent as "DocNo".
    void SearchOrders(const QString& UserId, const QString& StartDate, const QString& EndDate,
                      const QString& ClientId, const QString& DocId);
    void ViewOrdersApply(const OrderListRequest& request);   // a view's request ended
    void SearchOrdersApply(const OrderListRequest& request); // a search's request ended
    // Both results end here: the first count reply rows into the grid and the mirror, and the
    // column widths measured over them.
    void FillOrderList(StringTable rows);

    void Button1Click();  // "Cauta" tapped
    void Button2Click();  // "Reseteaza" tapped
    void Button10Click(); // "Iesire" tapped
    void Edit3Typing();   // the filter typed
    // The grid's cell painter: printed orders green, odd rows banded.
    void StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void StringGrid1CellClick(int col, int row); // an order tapped: its details
    void Timer1Timer(); // one step of the wait bar, which the panel makes on each tick
    void Timer2Timer(); // Timer2 ran out: the refresh
    // Empty on purpose.
    void Edit3Change(); // the filter's entry finished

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
    void LoadDetailsApply(const DetailsRequest& request); // the details download ended
    // The list, its criteria and "Iesire" usable again once the details are left.
    void EnableList();

protected:
    void FormCreate() override; // taken in: the grid's columns set up
    void FormResize() override; // centres the wait panel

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
