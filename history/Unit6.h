#pragma once

#include "platform/ui/Form.h"

#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QProgressBar;
class QPushButton;
class QTimer;
class StringGrid;
struct MontajRequest;

// The identifiers of the order whose lines the details show; read by the reprint.
extern QString DetailsDocId;
extern QString DetailsSiteId;

// The order details: the header and lines of one order, the fitting service added to it and
// the reprint of its ticket.
class TForm6 : public Form {
    Q_OBJECT
public:
    TForm6();

    QLabel* Label4;          // "Detalii comanda nr: ", then the order number
    QLabel* Label1;          // "Nume Client Magazin:"
    QComboBox* ComboBox2;    // customer shop
    QCheckBox* CheckBox1;    // "Are MONTAJ"
    QLabel* Label5;          // "Tip Rama:"
    QComboBox* ComboBox1;    // frame type
    StringGrid* StringGrid1; // the order's lines
    QFrame* Panel1;          // the bottom bar
    QPushButton* Button1;    // "Print"
    QPushButton* Button2;    // "Add Montaj"
    QPushButton* Button5;    // "Iesire"
    // The fitting panel.
    QFrame* Panel4;
    QLabel* Label2;       // "Adauga articol MONTAJ"
    QLabel* Label3;       // "Tip RAMA:"
    QComboBox* ComboBox3; // frame type to add
    QPushButton* Button3; // "Add"
    QPushButton* Button4; // "Iesire"
    // The wait and result panel of a fitting request.
    QFrame* Panel7;
    QLabel* Label9;             // "Asteptati..."
    QProgressBar* ProgressBar1; // the request's bar
    QLabel* Label10;            // the request's outcome
    QPushButton* Button9;       // "OK"
    QTimer* Timer1;             // 250 ms: steps the request's bar

    // A tap on the list opens another order: results of fitting requests sent before it no
    // longer belong to what the form shows.
    void BeginOpening() { ++opening_; }
    // After a details download: what posts the order's identifiers only when it succeeded.
    void EnableOrderActions(bool downloaded);

    void AddMontaj(const QString& DocId, const QString& SiteId, const QString& FrameId);
    void AddMontajApply(const std::shared_ptr<MontajRequest>& request); // a fitting request ended

    void Button1Click(); // "Print" tapped
    void Button2Click(); // "Add Montaj" tapped
    void Button3Click(); // "Add" tapped
    void Button4Click(); // "Iesire" of the fitting panel tapped
    void Button5Click(); // "Iesire" tapped
    void Button9Click(); // "OK" tapped
    void Timer1Timer();  // one step of the request's bar, which the panel makes on each tick
    // The grid's cell painter: odd rows banded.
    void StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    // Empty on purpose; nothing raises it.
    void printez_io() {}

protected:
    void FormCreate() override; // taken in: the grid's columns set up
    void FormResize() override; // centres the panels

private:
    void CreatePanel4();
    void CreatePanel7();
    void SetButtonsEnabled(bool enabled);
    // A fitting request of this opening has not given its result yet.
    bool MontajPending() const;

    int opening_ = 0;
    std::shared_ptr<const MontajRequest> montaj_;
};

extern TForm6* Form6;
