#pragma once

#include "platform/ui/Form.h"

#include <QStringList>

class ComboEdit;
class QByteArray;
struct EntryControls;
class ExclusiveRadioGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class StringGrid;
class StringTable;
struct ScanResult;
class TicketQueue;
struct SendOrderOutcome;

// The last product picked from the pick list; kept for the whole run, also across openings.
extern QString PickedItemId;       // its ItemId
extern QString PickedProductIndex; // its row number in ProductCatalogue
// The code keyed into addProdInvoice so far.
extern QString KeyedCodeBuffer;

// What the filter methods report for a missing combo or list box.
inline constexpr char NoComboBoxMessage[] = "No combobox is defined";
inline constexpr char NoListBoxMessage[] = "No listbox is defined";

// The new-order form: the customer shop, the order lines, the fitting switch with its frame type
// and the send button, with the line-edit, scan and result panels.
class TForm3 : public Form {
    Q_OBJECT
public:
    TForm3();

    QLabel* Label4;
    // The order-entry area, from the customer field down to the two grids.
    QFrame* Panel7;
    QLabel* Label1;
    ComboEdit* ComboEdit1;
    QCheckBox* CheckBox1;
    QLabel* Label5;
    QComboBox* ComboBox1;
    QLabel* Label2;
    QLineEdit* Edit4;
    QPushButton* Button8;
    QLabel* Label3;
    QLineEdit* Edit1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* Button6;
    StringGrid* StringGrid2;
    StringGrid* StringGrid1;
    // The bottom bar.
    QFrame* Panel14;
    QPushButton* Button4;
    QPushButton* Button5;
    // The line-edit panel.
    QFrame* Panel1;
    QComboBox* ComboBox2;
    QLineEdit* Edit3;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QLabel* idxRow;
    // The scan panel.
    QFrame* Panel2;
    QLabel* Label8;
    QLineEdit* Edit2;
    StringGrid* StringGrid3;
    QPushButton* Button7;
    // The wait and result panel of a send; a child of the form alone, so it stays usable while
    // Panel7 and Panel14 are disabled.
    QFrame* Panel3;
    QLabel* Label9;
    QProgressBar* ProgressBar1;
    QLabel* Label10;
    QLabel* Label12;
    QPushButton* Button9;
    QTimer* Timer2;
    // RadioButton1 to RadioButton4 exclude each other across their panels.
    ExclusiveRadioGroup* SideButtons;

    // Resets the controls for a new order after a successful reference download and shows the
    // form.
    void ResetForNewOrder();
    // The pick list keeps the rows it shows but lets go of the rest of the catalogue, which a
    // download is about to replace (orders/PickListRows.cpp).
    void ReleaseCatalogueRows();

    void ComboEdit1KeyDown();
    // Refills the combo's items with the sources that contain searchTerm (all of them for an
    // empty term) and lets the list show as many rows as there are sources.
    void FilterComboBox(const QString& SearchTerm, ComboEdit* ComboBox, const QStringList* Sources);
    // The list-box form of FilterComboBox; hides the list box when nothing is left in it.
    void FilterListBox(const QString& SearchTerm, QListWidget* ListBox, const QStringList* Sources);
    void ComboEdit1Change();
    void Edit4Typing();
    // Shows in dest the rows of Sources that contain SearchTerm; the one row filter of the
    // application.
    void FilterStringGridSingle(const QString& SearchTerm, StringGrid* dest,
                                const StringTable* Sources);
    void StringGrid2CellClick(int col, int row);
    void StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void StringGrid2DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void StringGrid3DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void Button5Click();

    // The fitting switch, "Add", and the line-edit panel on a tapped order line.
    void CheckBox1Change();
    void Button6Click();
    void StringGrid1CellClick(int col, int row);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void DeleteRow(int ARowIndex, StringGrid* AGrid);

    // Sending: the checks, the result panel and the send task with its outcome.
    void Button4Click();
    void TrimiteOrder();
    void SendOrderApply(const SendOrderOutcome& outcome);
    void Button9Click();
    void Button10Click();
    void Timer2Timer();

    // Barcode entry: codes from the scanner link straight into the order, and the scan panel
    // with its working copy of the order.
    void ScanBarCode(const QString& str_BarCode);
    void Button8Click();
    void Button7Click();
    void Edit2Change();
    void Label8Click();
    void Panel2Click();
    void FormVirtualKeyboardHidden();
    void ListBox1Click();
    void addProdInvoice(QChar key, StringGrid* grid);
    void DoScan();
    void DoScanWithFilter();

    void CheckBox1Click() {}
    void Button4MouseDown() {}
    void ComboEdit2KeyDown() {}
    void ComboEdit2Typing() {}
    void ListBox2Click() {}
    void ListBox2MouseDown() {}
    void FormKeyUp() {}
    void FormKeyDown() {}
    void BluetoothLE1EndDiscoverDevices() {}
    void BluetoothLE1EndDiscoverServices() {}

    // Prints the ticket of the print reply in AStream on the printer link's printer, after the
    // tickets already under way; once its last label is written, tells the gateway and marks
    // the order's row of the order list (TicketPrinter.cpp). The values are copied at the call.
    void printez_io(const QByteArray& AStream, const QString& DocumentId, const QString& SiteId,
                    bool print_montaj);
    // The tickets under way; none before the first print.
    TicketQueue* Tickets() const { return tickets_; }

protected:
    void FormCreate() override;
    void FormClose() override {}

private:
    void CreatePanel1();
    void CreatePanel2();
    void CreatePanel3();
    void ConnectBarcodeEntry();
    ScanResult LookUpAndAdd(StringGrid* grid, const QString& code);
    void ApplyEntryControls(const EntryControls& controls);
    void LeaveLineEditPanel();
    // Writes the product search's text as the form's own: no search runs.
    void SetSearchText(const QString& text);

    TicketQueue* tickets_ = nullptr; // child, made at the first print
    bool writingSearchText_ = false;
};

extern TForm3* Form3;
