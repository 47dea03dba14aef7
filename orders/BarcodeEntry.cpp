/*
 * Handles barcode entry on the new-order form. Button8 opens the scan panel, Panel2, over a locked
 * form with a working copy of StringGrid1 in StringGrid3, and Button7 closes it and copies
 * StringGrid3 back. Each committed scan goes through LookUpAndAdd, which matches the code on a
 * copy of the grid's table against the app's barcode list and catalogue and writes the copy back
 * only when a product was added. Keys passed to addProdInvoice build a code that a trailing 'f'
 * sends to the gateway. Taps on the panel, its label, the list or a hidden keyboard put the focus
 * back in the scan field.
 */
#include "Unit3.h"

#include "BarcodeRules.h"
#include "OrderLineRules.h"

#include "common/AsciiCase.h"
#include "common/ColumnWidth.h"
#include "common/GatewayExchange.h"
#include "platform/ble/BluetoothUuid.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/StringGrid.h"
#include "state/AppState.h"
#include "state/MainMenuLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <initializer_list>

// Collects keys across calls until a trailing 'f'; cleared only after a found or a refused code.
QString KeyedCodeBuffer;

namespace {

constexpr QSize kScanPanelSize{450, 260};
// The code is appended to this path, percent-encoded.
constexpr char kKeyedCodePath[] = "/test_json/json_tst.php?idprod=";

// Raises a tap of a widget that has no click event of its own: a press and release on it.
class TapFilter : public QObject {
public:
    // The watched widget becomes the parent, so the filter is deleted with it; the callers keep no
    // pointer.
    TapFilter(QWidget* watched, std::function<void()> tapped)
        : QObject(watched), tapped_(std::move(tapped)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the release is checked: it counts when it lands inside the widget's own rectangle,
        // in its local coordinates.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                RunHandler(tapped_);
        }
        // The event is passed on, so the widget still gets its own handling.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> tapped_;
};

} // namespace

void TForm3::ConnectBarcodeEntry() {
    connect(Button8, &QPushButton::clicked, this, Guarded([this] { Button8Click(); }));
    connect(Button7, &QPushButton::clicked, this, Guarded([this] { Button7Click(); }));
    // The change event of the scan field: a committed entry, not each keystroke.
    connect(Edit2, &QLineEdit::editingFinished, this, Guarded([this] { Edit2Change(); }));
    new TapFilter(Label8, [this] { Label8Click(); });
    new TapFilter(Panel2, [this] { Panel2Click(); });
    // Without an input method there is no keyboard signal to follow.
    if (QInputMethod* keyboard = QGuiApplication::inputMethod())
        connect(keyboard, &QInputMethod::visibleChanged, this, Guarded([this, keyboard] {
                    if (!keyboard->isVisible())
                        FormVirtualKeyboardHidden();
                }));
}

ScanResult TForm3::LookUpAndAdd(StringGrid* grid, const QString& code) {
    const AppState& app = App();
    // The grid is changed only through this copy, and only when the product was added.
    StringTable rows = grid->Table();
    ScanResult result = AddScannedProduct(rows, code, CheckBox1->isChecked(),
                                          app.ProductBarcodeList, app.ProductCatalogue);
    if (result.outcome == ScanOutcome::Added) {
        grid->SetTable(std::move(rows));
        // Column widths are measured again over the new table and its headers.
        grid->SetColWidths(AutoColumnWidths(grid->Table(), grid->Headers()));
    }
    return result;
}

void TForm3::ScanBarCode(const QString& str_BarCode) {
    const ScanResult result = LookUpAndAdd(StringGrid1, str_BarCode);
    if (!result.message.isEmpty())
        ShowMessage(result.message);
}

void TForm3::Edit2Change() {
    // editingFinished also fires on loss of focus; since the field is cleared below, that second
    // signal finds it empty and returns.
    if (Panel2->isHidden() || Edit2->text().isEmpty())
        return;
    const ScanResult result = LookUpAndAdd(StringGrid3, Edit2->text());
    // The field is ready for the next code before the message opens over it.
    Edit2->clear();
    // A refused code leaves the focus where the message puts it.
    if (result.outcome != ScanOutcome::Refused)
        Edit2->setFocus();
    if (!result.message.isEmpty())
        ShowMessage(result.message);
}

void TForm3::Button8Click() {
    StringGrid2->hide();
    // StringGrid2 is hidden and the rest of the form is locked, so only the scan panel takes
    // input.
    for (QWidget* locked : std::initializer_list<QWidget*>{
             StringGrid1, Button4, Button5, Button6, CheckBox1, ComboEdit1, RadioButton1,
             RadioButton2, ComboBox1, Button8, Edit1, Edit4})
        locked->setEnabled(false);
    // The working copy starts empty and takes StringGrid1's rows only when it has some.
    StringGrid3->SetRowCount(0);
    if (StringGrid1->RowCount() > 0)
        StringGrid3->SetTable(StringGrid1->Table());
    // The 450x260 panel is centred on the form's current size.
    Panel2->setGeometry(CentredPanelGeometry(size(), kScanPanelSize));
    Panel2->show();
    Panel2->raise();
    Edit2->setReadOnly(false);
    Edit2->setFocus();
}

void TForm3::Button7Click() {
    Panel2->hide();
    // RadioButton1, RadioButton2, ComboBox1 and Edit1 are not in this list; their state comes from
    // the next line, which uses CheckBox1.
    for (QWidget* unlocked : std::initializer_list<QWidget*>{StringGrid1, Button4, Button5, Button6,
                                                             Button8, CheckBox1, ComboEdit1, Edit4})
        unlocked->setEnabled(true);
    ApplyEntryControls(EntryControlsFor(CheckBox1->isChecked()));
    // StringGrid1 takes the scanned rows back only when the working copy has any.
    if (StringGrid3->RowCount() > 0)
        StringGrid1->SetTable(StringGrid3->Table());
}

void TForm3::Label8Click() {
    Edit2->setFocus();
}

void TForm3::Panel2Click() {
    Edit2->setFocus();
}

void TForm3::FormVirtualKeyboardHidden() {
    if (!Panel2->isHidden())
        Edit2->setFocus();
}

void TForm3::ListBox1Click() {
    Edit2->setFocus();
}

void TForm3::addProdInvoice(QChar key, StringGrid* grid) {
    KeyedCodeBuffer += key;
    // For keys '1', '2', 'f' the buffer reaches "12f", loses the 'f' and "12" is fetched; a lone
    // 'f' leaves it empty and nothing is sent.
    if (key != u'f')
        return;
    KeyedCodeBuffer.chop(1);
    if (KeyedCodeBuffer.isEmpty())
        return;
    HttpResult reply;
    {
        HttpClient client;
        reply = client.Get(ServerAddress(MainMenu().LiveServer(), kKeyedCodePath) +
                           PercentEncode(KeyedCodeBuffer));
    }
    // On either failure the buffer is kept, so the next keys are added to the same code.
    if (!reply.ok) {
        ShowMessage(kGatewayFailure + QString::fromStdString(reply.error));
        return;
    }
    if (reply.body.empty()) {
        ShowMessage(kGatewayFailure);
        return;
    }
    const QString text = QString::fromUtf8(reply.body);
    // The reply is compared upper-cased, so a not-found answer is caught in any case.
    if (AsciiUpper(text).contains(u"NEGASIT")) {
        ShowMessage(QStringLiteral("Agest BARCODE nu este in BD!!!"));
        KeyedCodeBuffer.clear();
        return;
    }
    // The reply text becomes a new last row in column 0, and the grid gets one column if it had
    // none.
    const int row = grid->RowCount();
    if (grid->ColCount() == 0)
        grid->SetColCount(1);
    grid->SetRowCount(row + 1);
    grid->SetCells(0, row, text);
    KeyedCodeBuffer.clear();
}

void TForm3::DoScan() {}

void TForm3::DoScanWithFilter() {
    // A filter for heart-rate devices, made and dropped; no scan is started.
    struct ScanFilter {
        QString serviceUuid;
    };
    QList<ScanFilter> filters{{NormalizeUuid(QStringLiteral("180D"))}};
    filters.clear();
}
