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

    QLabel* Label4; // "Comanda noua"
    // The order-entry area, from the customer field down to the two grids.
    QFrame* Panel7;
    QLabel* Label1;             // "Alege Client:"
    ComboEdit* ComboEdit1;      // customer shop
    QCheckBox* CheckBox1;       // "Are MONTAJ"
    QLabel* Label5;             // "Tip Rama:"
    QComboBox* ComboBox1;       // frame type
    QLabel* Label2;             // "Alege Produs"
    QLineEdit* Edit4;           // product search
    QPushButton* Button8;       // "BarCod Add"
    QLabel* Label3;             // "Cant"
    QLineEdit* Edit1;           // quantity
    QRadioButton* RadioButton1; // "Stang"
    QRadioButton* RadioButton2; // "Drept"
    QPushButton* Button6;       // "Add"
    StringGrid* StringGrid2;    // the pick list
    StringGrid* StringGrid1;    // the order lines
    // The bottom bar.
    QFrame* Panel14;
    QPushButton* Button4; // "Trimite"
    QPushButton* Button5; // "Iesire"
    // The line-edit panel.
    QFrame* Panel1;             // "Modifica produs..."
    QComboBox* ComboBox2;       // "Denumire": the product
    QLineEdit* Edit3;           // "Cantitate"
    QRadioButton* RadioButton3; // "Stang"
    QRadioButton* RadioButton4; // "Drept"
    QPushButton* Button1;       // "Modifica"
    QPushButton* Button2;       // "Sterge"
    QPushButton* Button3;       // "Iesire"
    QLabel* idxRow;             // the tapped line's row number, hidden
    // The scan panel.
    QFrame* Panel2;
    QLabel* Label8;          // "Scaneaza CodBare..."
    QLineEdit* Edit2;        // scanned code
    StringGrid* StringGrid3; // the order's working copy
    QPushButton* Button7;    // "Add"
    // The wait and result panel of a send; a child of the form alone, so it stays usable while
    // Panel7 and Panel14 are disabled.
    QFrame* Panel3;
    QLabel* Label9;             // "Asteptati..."
    QProgressBar* ProgressBar1; // the send's bar
    QLabel* Label10;            // the send's state
    QLabel* Label12;            // a refusal's reason
    QPushButton* Button9;       // "OK"
    QTimer* Timer2;             // 200 ms: steps the send's bar
    // RadioButton1 to RadioButton4 exclude each other across their panels.
    ExclusiveRadioGroup* SideButtons;

    // Resets the controls for a new order after a successful reference download and shows the
    // form.
    void ResetForNewOrder();
    // The pick list keeps the rows it shows but lets go of the rest of the catalogue, which a
    // download is about to replace (orders/PickListRows.cpp).
    void ReleaseCatalogueRows();

    void ComboEdit1KeyDown(); // a key in the customer field: narrows the shops
    // Refills the combo's items with the sources that contain searchTerm (all of them for an
    // empty term) and lets the list show as many rows as there are sources.
    void FilterComboBox(const QString& SearchTerm, ComboEdit* ComboBox, const QStringList* Sources);
    // The list-box form of FilterComboBox; hides the list box when nothing is left in it.
    void FilterListBox(const QString& SearchTerm, QListWidget* ListBox, const QStringList* Sources);
    void ComboEdit1Change(); // shop chosen or cleared
    void Edit4Typing();      // product search edited
    // Shows in dest the rows of Sources that contain SearchTerm; the one row filter of the
    // application.
    void FilterStringGridSingle(const QString& SearchTerm, StringGrid* dest,
                                const StringTable* Sources);
    void StringGrid2CellClick(int col, int row); // a product picked
    // The grids' cell painters: odd rows banded.
    void StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void StringGrid2DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void StringGrid3DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void Button5Click(); // "Iesire" tapped

    // The fitting switch, "Add", and the line-edit panel on a tapped order line.
    void CheckBox1Change();                      // "Are MONTAJ" toggled
    void Button6Click();                         // "Add" tapped
    void StringGrid1CellClick(int col, int row); // an order line tapped
    void Button1Click();                         // "Modifica" tapped
    void Button2Click();                         // "Sterge" tapped
    void Button3Click();                         // "Iesire" of the line-edit panel tapped
    void DeleteRow(int ARowIndex, StringGrid* AGrid);

    // Sending: the checks, the result panel and the send task with its outcome.
    void Button4Click(); // "Trimite" tapped
    void TrimiteOrder();
    void SendOrderApply(const SendOrderOutcome& outcome); // the send task ended
    void Button9Click();                                  // "OK" tapped
    void Button10Click(); // no button raises it: hides the result panel
    void Timer2Timer();   // one step of the send's bar, which the panel makes on each tick

    // Barcode entry: codes from the scanner link straight into the order, and the scan panel
    // with its working copy of the order.
    void ScanBarCode(const QString& str_BarCode); // a code from the scanner link
    void Button8Click();                          // "BarCod Add" tapped
    void Button7Click();                          // "Add" of the scan panel tapped
    void Edit2Change();                           // a code entered in the scan field
    void Label8Click();                           // "Scaneaza CodBare..." tapped
    void Panel2Click();                           // the scan panel tapped
    void FormVirtualKeyboardHidden();             // the on-screen keyboard went
    void ListBox1Click();                         // no list raises it: focuses the scan field
    // No key raises it: a code keyed in a key at a time, "f" ends it.
    void addProdInvoice(QChar key, StringGrid* grid);

    // Empty on purpose; nothing raises the ones without a comment.
    void CheckBox1Click() {}   // "Are MONTAJ" clicked: CheckBox1Change does the work
    void Button4MouseDown() {} // "Trimite" pressed
    void ComboEdit2KeyDown() {}
    void ComboEdit2Typing() {}
    void ListBox2Click() {}
    void ListBox2MouseDown() {}
    void FormKeyUp() {}
    void FormKeyDown() {}
    void BluetoothLE1EndDiscoverDevices() {}
    void BluetoothLE1EndDiscoverServices() {}
    void DoScan();
    void DoScanWithFilter(); // makes a filter and drops it: no scan is started

    // Prints the ticket of the print reply in AStream on the printer link's printer, after the
    // tickets already under way; once its last label is written, tells the gateway and marks
    // the order's row of the order list (TicketPrinter.cpp). The values are copied at the call.
    void printez_io(const QByteArray& AStream, const QString& DocumentId, const QString& SiteId,
                    bool print_montaj);
    // The tickets under way; none before the first print.
    TicketQueue* Tickets() const { return tickets_; }

protected:
    void FormCreate() override;  // taken in: the grids set up
    void FormClose() override {} // empty on purpose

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
