/*
 * Builds the settings form's widgets, fills them from the stored settings, and turns device search
 * results into the printer and scanner choices. The constructor lays out two centred panels, the
 * settings one shown and the password one hidden, and wires the two "Cauta" buttons itself;
 * ConnectSettingsHandlers hooks up the rest. FormCreate reads idAgent, url, numePrint and
 * numeBarCode from SettingsFile and puts a stored device name into its choice as a program
 * selection, so it does not count as the agent's pick. FillDeviceChoice replaces a choice's items
 * with a search's devices and keeps their names and identifiers, index for index, for the save.
 */
#include "Unit2.h"

#include "SettingsFile.h"

#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Naming.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Set by the constructor to the settings form most recently made.
TForm2* Form2 = nullptr;
bool PrinterSearchDone = false;
bool ScannerSearchDone = false;

TForm2::TForm2() {
    setObjectName("Form2");
    Form2 = this;
    Label1 = Named(new QLabel(QStringLiteral("Setari"), this), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);

    Panel5 = Named(new QFrame(this), "Panel5");
    Panel5->setFrameShape(QFrame::StyledPanel);
    Panel5->resize(580, 244);
    auto* rows = new QGridLayout(Panel5);
    ComboBox1 = ItemCombo("ComboBox1", Panel5);
    Label2 = BuddyLabel(QStringLiteral("Alege AG"), "Label2", ComboBox1, Panel5);
    Edit4 = Named(new QLineEdit(Panel5), "Edit4");
    Edit4->setEnabled(false);
    Label6 = BuddyLabel(QStringLiteral("ID ERP"), "Label6", Edit4, Panel5);
    Edit5 = Named(new QLineEdit(Panel5), "Edit5");
    Label7 = BuddyLabel(QStringLiteral("URL jSON"), "Label7", Edit5, Panel5);
    ComboBox2 = Named(new QComboBox(Panel5), "ComboBox2");
    Label9 = BuddyLabel(QStringLiteral("Printer"), "Label9", ComboBox2, Panel5);
    Button4 = Named(new QPushButton(QStringLiteral("Cauta"), Panel5), "Button4");
    ComboBox3 = Named(new QComboBox(Panel5), "ComboBox3");
    Label10 = BuddyLabel(QStringLiteral("BarCode"), "Label10", ComboBox3, Panel5);
    Button5 = Named(new QPushButton(QStringLiteral("Cauta"), Panel5), "Button5");
    connect(Button5, &QPushButton::clicked, this, Guarded([this] { Button5Click(); }));
    Button7 = Named(new QPushButton(QStringLiteral("Salveaza"), Panel5), "Button7");
    Button1 = Named(new QPushButton(QStringLiteral("Schimba Parola"), Panel5), "Button1");
    Button8 = Named(new QPushButton(QStringLiteral("Iesire"), Panel5), "Button8");
    rows->addWidget(Label2, 0, 0);
    rows->addWidget(ComboBox1, 0, 1, 1, 2);
    rows->addWidget(Label6, 1, 0);
    rows->addWidget(Edit4, 1, 1, 1, 2);
    rows->addWidget(Label7, 2, 0);
    rows->addWidget(Edit5, 2, 1, 1, 2);
    rows->addWidget(Label9, 3, 0);
    rows->addWidget(ComboBox2, 3, 1);
    rows->addWidget(Button4, 3, 2);
    rows->addWidget(Label10, 4, 0);
    rows->addWidget(ComboBox3, 4, 1);
    rows->addWidget(Button5, 4, 2);
    auto* actions = new QHBoxLayout;
    actions->addWidget(Button7);
    actions->addWidget(Button1);
    actions->addWidget(Button8);
    rows->addLayout(actions, 5, 0, 1, 3);

    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    // An opaque background, so this panel covers whatever lies under it when it is shown over the
    // centred settings panel.
    Panel1->setAutoFillBackground(true);
    Panel1->resize(400, 220);
    auto* password = new QGridLayout(Panel1);
    Label3 = Named(new QLabel(QStringLiteral("Schimba parola..."), Panel1), "Label3");
    auto masked = [this](const char* name) {
        auto* edit = Named(new QLineEdit(Panel1), name);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    Edit1 = masked("Edit1");
    Label4 = BuddyLabel(QStringLiteral("Parola curenta"), "Label4", Edit1, Panel1);
    Edit2 = masked("Edit2");
    Label5 = BuddyLabel(QStringLiteral("Parola Noua"), "Label5", Edit2, Panel1);
    Edit3 = masked("Edit3");
    Label8 = BuddyLabel(QStringLiteral("Confirma Parola"), "Label8", Edit3, Panel1);
    Button2 = Named(new QPushButton(QStringLiteral("Schimba"), Panel1), "Button2");
    Button3 = Named(new QPushButton(QStringLiteral("Iesire"), Panel1), "Button3");
    password->addWidget(Label3, 0, 0, 1, 2);
    password->addWidget(Label4, 1, 0);
    password->addWidget(Edit1, 1, 1);
    password->addWidget(Label5, 2, 0);
    password->addWidget(Edit2, 2, 1);
    password->addWidget(Label8, 3, 0);
    password->addWidget(Edit3, 3, 1);
    password->addWidget(Button2, 4, 0);
    password->addWidget(Button3, 4, 1);

    // Both panels are centred on the same spot, so the password panel starts hidden and overlays
    // the settings panel only when shown.
    Panel1->hide();

    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    // No label names it on screen.
    Memo1->setAccessibleName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    ConnectSettingsHandlers();
    connect(Button4, &QPushButton::clicked, this, Guarded([this] { Button4Click(); }));
}

void TForm2::FormCreate() {
    // Each creation starts with no search holding unsaved devices, and Timer1 stopped so no search
    // bar keeps stepping.
    PrinterSearchDone = false;
    ScannerSearchDone = false;
    Memo1->hide();
    Timer1->stop();
    SettingsFile settings;
    Edit4->setText(settings.ReadString("idAgent", QString()));
    // An absent url falls back to the loopback address; absent device names read as empty and
    // leave their choice untouched.
    Edit5->setText(settings.ReadString("url", QStringLiteral("127.0.0.1")));
    const QString printerName = settings.ReadString("numePrint", QString());
    const QString scannerName = settings.ReadString("numeBarCode", QString());
    if (!printerName.isEmpty()) {
        SetComboItems(ComboBox2, {printerName});
        // The stored device becomes the single item, selected by program so the visit does not
        // count it as a device the agent picked.
        SelectDeviceByProgram(ComboBox2, 0);
    }
    if (!scannerName.isEmpty()) {
        SetComboItems(ComboBox3, {scannerName});
        SelectDeviceByProgram(ComboBox3, 0);
    }
}

void TForm2::FormResize() {
    // A 40 px title strip across the top, with the 10 px search bar directly under it.
    Label1->setGeometry(0, 0, width(), 40);
    ProgressBar1->setGeometry(0, 40, width(), 10);
    // Centres each panel: on an 800×600 form the 580×244 settings panel lands at (110, 178) and
    // the 400×220 password panel at (200, 190).
    Panel5->move(qRound((width() - Panel5->width()) / 2.0),
                 qRound((height() - Panel5->height()) / 2.0));
    Panel1->move(qRound((width() - Panel1->width()) / 2.0),
                 qRound((height() - Panel1->height()) / 2.0));
}

void TForm2::FillDeviceChoice(QComboBox* combo, const QList<BluetoothLEDevice*>& devices) {
    std::vector<ListedDevice> listed;
    QStringList names;
    for (const BluetoothLEDevice* device : devices) {
        // Names and identifiers are kept in the list's order, so item i of the choice and entry i
        // of the listing describe the same device.
        listed.push_back({device->DeviceName(), device->Identifier()});
        names << device->DeviceName();
    }
    // The items are replaced first; for ComboBox2 the listing goes to ListedPrinters, for any
    // other choice to ListedScanners.
    SetComboItems(combo, names);
    (combo == ComboBox2 ? ListedPrinters : ListedScanners) = std::move(listed);
    // A pick made among the earlier items is no pick of these.
    Picked(combo) = false;
}
