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

    QLabel* Label4;
    QLabel* Label1;
    QComboBox* ComboBox2;
    QCheckBox* CheckBox1;
    QLabel* Label5;
    QComboBox* ComboBox1;
    StringGrid* StringGrid1;
    QFrame* Panel1; // the bottom bar
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button5;
    // The fitting panel.
    QFrame* Panel4;
    QLabel* Label2;
    QLabel* Label3;
    QComboBox* ComboBox3;
    QPushButton* Button3;
    QPushButton* Button4;
    // The wait and result panel of a fitting request.
    QFrame* Panel7;
    QLabel* Label9;
    QProgressBar* ProgressBar1;
    QLabel* Label10;
    QPushButton* Button9;
    QTimer* Timer1;

    // A tap on the list opens another order: results of fitting requests sent before it no
    // longer belong to what the form shows.
    void BeginOpening() { ++opening_; }
    // After a details download: what posts the order's identifiers only when it succeeded.
    void EnableOrderActions(bool downloaded);

    void AddMontaj(const QString& DocId, const QString& SiteId, const QString& FrameId);
    void AddMontajApply(const std::shared_ptr<MontajRequest>& request);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button9Click();
    void Timer1Timer();
    void StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void printez_io() {}

protected:
    void FormCreate() override;
    void FormResize() override;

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
