/*
 * Explores Bluetooth LE devices: searches, lists a device's services, a service's characteristics
 * with their property flags, shows and writes a value, and prints labels on the device whose
 * identifier is ExplorerPrinterIdentifier. The component is made on a show from the backend
 * factory and deleted on close; handlers reach it through Component(), which throws while closed.
 * A search ends in BluetoothLE1EndDiscoverDevices, which fills CbDevices and asks the printer for
 * its services; BluetoothLE1EndDiscoverServices lists them and, for the printer, sends the header
 * and items labels. Clicks on ListBox3, then ListBox1, set CurrentService and
 * CurrentCharacteristic, which ShowCharacteristicValue and btnWriteClick use.
 */
#include "Unit7.h"

#include "DeviceExplorer.h"
#include "orders/LabelPrinter.h"

#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEBackend.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/BluetoothLEError.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Naming.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Points at the explorer while it lives; the destructor clears it.
TForm7* Form7 = nullptr;

namespace {
// A control without a label is named on the accessibility bus by its component name.
template <class T> T* Unlabelled(T* widget, const char* name) {
    Named(widget, name)->setAccessibleName(name);
    return widget;
}

QProgressBar* ThinBar(const char* name, QWidget* parent) {
    auto* bar = Unlabelled(new QProgressBar(parent), name);
    bar->setRange(0, 100);
    // Starts at 1; Button9Click and Button1Click reset their bar to 0 when they start.
    bar->setValue(1);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}
} // namespace

TForm7::TForm7(BackendFactory makeBackend) : makeBackend_(std::move(makeBackend)) {
    setObjectName("Form7");
    setWindowTitle(QStringLiteral("Form7"));
    Form7 = this;
    resize(960, 646);

    PbServices = ThinBar("PbServices", this);

    Panel8 = Named(new QFrame(this), "Panel8");
    Panel8->setFrameShape(QFrame::StyledPanel);
    auto* viewer = new QGridLayout(Panel8);
    EdCharacName = Named(new QLineEdit(Panel8), "EdCharacName");
    Label5 = BuddyLabel(QStringLiteral("Characteristic name :"), "Label5", EdCharacName, Panel8);
    EdCharacUID = Named(new QLineEdit(Panel8), "EdCharacUID");
    Label8 = BuddyLabel(QStringLiteral("Characteristic UID :"), "Label8", EdCharacUID, Panel8);
    LbCurrentValue = Named(new QListWidget(Panel8), "LbCurrentValue");
    LbCurrentValue->setAlternatingRowColors(true);
    Label7 = BuddyLabel(QStringLiteral("Current value :"), "Label7", LbCurrentValue, Panel8);
    viewer->addWidget(Label5, 0, 0);
    viewer->addWidget(EdCharacName, 0, 1);
    viewer->addWidget(Label8, 1, 0);
    viewer->addWidget(EdCharacUID, 1, 1);
    viewer->addWidget(Label7, 2, 0, Qt::AlignTop);
    viewer->addWidget(LbCurrentValue, 2, 1);
    viewer->setColumnStretch(1, 1);

    Panel9 = Named(new QFrame(this), "Panel9");
    Panel9->setFrameShape(QFrame::StyledPanel);
    auto* operations = new QGridLayout(Panel9);
    Label6 = Named(new QLabel(QStringLiteral("Available operations"), Panel9), "Label6");
    auto box = [this](const char* caption, const char* name) {
        return Named(new QCheckBox(QString::fromLatin1(caption), Panel9), name);
    };
    CbRead = box("Read", "CbRead");
    CbWrite = box("Write", "CbWrite");
    cbWriteNoResponse = box("Write No Response", "cbWriteNoResponse");
    cbSignedWrite = box("Signed Write", "cbSignedWrite");
    cbBroadcast = box("Broadcast", "cbBroadcast");
    cbExtendedProp = box("Extended Properties", "cbExtendedProp");
    cbNotify = box("Notify", "cbNotify");
    cbIndicate = box("Indicate", "cbIndicate");
    // Its current index is what btnWriteClick passes to SetValueFromText as the write type, so the
    // items' order is the order of WriteTypeNames().
    CbWriteTypes = Unlabelled(ItemCombo("CbWriteTypes", Panel9), "CbWriteTypes");
    SetComboItems(CbWriteTypes, WriteTypeNames());
    CbWriteTypes->setCurrentIndex(0);
    EdCharacWrite = Unlabelled(new QLineEdit(Panel9), "EdCharacWrite");
    btnWrite = Named(new QPushButton(QStringLiteral("Write"), Panel9), "btnWrite");
    operations->addWidget(Label6, 0, 0, 1, 4);
    const QList<QCheckBox*> boxes{CbRead,      CbWrite,        cbWriteNoResponse, cbSignedWrite,
                                  cbBroadcast, cbExtendedProp, cbNotify,          cbIndicate};
    // Two rows of four: box 5 (cbExtendedProp) goes to row 1 + 5/4 = 2, column 5 % 4 = 1, and the
    // write row sits below them at row 3.
    for (int i = 0; i < boxes.size(); ++i)
        operations->addWidget(boxes[i], 1 + i / 4, i % 4);
    auto* write = new QHBoxLayout;
    write->addWidget(CbWriteTypes);
    write->addWidget(EdCharacWrite, 1);
    write->addWidget(btnWrite);
    operations->addLayout(write, 3, 0, 1, 4);

    CbDevices = Unlabelled(ItemCombo("CbDevices", this), "CbDevices");
    Memo1 = Unlabelled(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    ListBox1 = Unlabelled(new QListWidget(this), "ListBox1");
    ListBox3 = Unlabelled(new QListWidget(this), "ListBox3");

    Button2 = Named(new QPushButton(QStringLiteral("PrintIO"), this), "Button2");
    Button10 = Named(new QPushButton(QStringLiteral("Iesire"), this), "Button10");
    Button1 = Named(new QPushButton(QStringLiteral("Services"), this), "Button1");
    Button9 = Named(new QPushButton(QStringLiteral("Cauta Device-uri"), this), "Button9");
    PbFindDevices = ThinBar("PbFindDevices", this);
    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(250);
    Timer2 = Named(new QTimer(this), "Timer2");
    Timer2->setInterval(1000);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(PbServices);
    // Stretch factors 3 and 2 share spare height between the value viewer and the three list
    // columns.
    page->addWidget(Panel8, 3);
    page->addWidget(Panel9);
    page->addWidget(CbDevices);
    auto* columns = new QHBoxLayout;
    columns->addWidget(Memo1);
    columns->addWidget(ListBox1);
    columns->addWidget(ListBox3);
    page->addLayout(columns, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {Button2, Button10, Button1, Button9})
        buttons->addWidget(button);
    page->addLayout(buttons);
    page->addWidget(PbFindDevices);

    connect(Button9, &QPushButton::clicked, this, Guarded([this] { Button9Click(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Button10, &QPushButton::clicked, this, Guarded([this] { Button10Click(); }));
    connect(btnWrite, &QPushButton::clicked, this, Guarded([this] { btnWriteClick(); }));
    // A click, not a change of the current row: clearing a list changes that too.
    connect(ListBox3, &QListWidget::itemClicked, this,
            Guarded([this](QListWidgetItem* item) { ListBox3Click(item); }));
    connect(ListBox1, &QListWidget::itemClicked, this,
            Guarded([this](QListWidgetItem* item) { ListBox1Click(item); }));
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
    connect(Timer2, &QTimer::timeout, this, Guarded([this] { Timer2Timer(); }));
}

TForm7::~TForm7() {
    // Cleared only when it still points here, so destroying an older explorer does not null the
    // pointer to a newer one.
    if (Form7 == this)
        Form7 = nullptr;
}

void TForm7::FormShow() {
    // Once made, the component stays until close, so repeated shows neither make a second one nor
    // connect its signals twice.
    if (BluetoothLE1)
        return;
    // The backend comes from the factory given at construction; the form is the component's
    // parent.
    BluetoothLE1 = new BluetoothLE(makeBackend_(), this);
    connect(BluetoothLE1, &BluetoothLE::OnEndDiscoverDevices, this,
            Guarded([this](const QList<BluetoothLEDevice*>& devices) {
                BluetoothLE1EndDiscoverDevices(devices);
            }));
    connect(
        BluetoothLE1, &BluetoothLE::OnEndDiscoverServices, this,
        Guarded([this](BluetoothLEDevice* device, const QList<BluetoothGattService*>& services) {
            BluetoothLE1EndDiscoverServices(device, services);
        }));
    connect(BluetoothLE1, &BluetoothLE::OnCharacteristicRead, this,
            Guarded([this](BluetoothGattCharacteristic* characteristic, int status) {
                BluetoothLE1CharacteristicRead(characteristic, status);
            }));
}

void TForm7::FormClose() {
    if (!BluetoothLE1)
        return;
    BluetoothLE1->SetEnabled(false);
    // The printer device belongs to the component about to be deleted, so it is forgotten and a
    // later print needs a new search to find it.
    ZPrinterDevice = nullptr;
    // Drops every connection from the component to this form, so signals it emits before its
    // deletion reach no handler.
    disconnect(BluetoothLE1, nullptr, this, nullptr);
    // Its devices go with it; a later show makes a new component.
    BluetoothLE1->deleteLater();
    BluetoothLE1 = nullptr;
}

BluetoothLE& TForm7::Component() const {
    if (!BluetoothLE1)
        throw BluetoothLEError(QStringLiteral("The explorer is closed"));
    return *BluetoothLE1;
}

BluetoothLEDevice* TForm7::ChosenEntry() const {
    // CbDevices' current index is used as an index into the component's discovered devices; a null
    // result means no device stands behind the choice.
    return CheckedAt(Component().DiscoveredDevices(), CbDevices->currentIndex());
}

BluetoothLEDevice* TForm7::ChosenDevice() const {
    BluetoothLEDevice* device = ChosenEntry();
    // Callers that cannot go on without a device get an error naming the chosen text;
    // ShowCharacteristicValue and btnWriteClick call ChosenEntry instead and handle null
    // themselves.
    if (!device)
        throw BluetoothLEError(CbDevices->currentText() + QStringLiteral(" is not available"));
    return device;
}

BluetoothGattCharacteristic* TForm7::ChosenCharacteristic(BluetoothLEDevice* device) const {
    // Both indexes come from the list clicks: CurrentService is a ListBox3 row,
    // CurrentCharacteristic a characteristic position found through RowOwners.
    const BluetoothGattService* service = CheckedAt(device->Services(), CurrentService);
    return CheckedAt(service->Characteristics(), CurrentCharacteristic);
}

// ShowCharacteristicValue pairs box i with flag i, so reordering one list without the other checks
// the wrong boxes.
QList<QCheckBox*> TForm7::FlagBoxes() const {
    // In the order of ExplorerFlagOrder.
    return {cbBroadcast, cbExtendedProp, cbNotify,          cbIndicate,
            CbRead,      CbWrite,        cbWriteNoResponse, cbSignedWrite};
}

void TForm7::Button9Click() {
    Memo1->clear();
    // The device choice is emptied so it offers none of the previous search's devices while this
    // one runs.
    SetComboItems(CbDevices, {});
    Memo1->appendPlainText(QStringLiteral("am inceput cautarea"));
    try {
        // An error from a closed component or from the backend is reported in a message instead of
        // escaping the click.
        Component().DiscoverDevices(4000);
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("nu functioneaza ceva Blueshtutz.... ") +
                    QString::fromUtf8(error.what()));
    }
    PbFindDevices->setMaximum(100);
    PbFindDevices->setValue(0);
    Timer1->start();
}

void TForm7::Timer1Timer() {
    // Adds 10 on each 250 ms tick, capped at the maximum: from 0 the bar reaches 100 after ten
    // ticks, 2.5 s into the 4 s search, and stays there until the search ends.
    PbFindDevices->setValue(std::min(PbFindDevices->value() + 10, PbFindDevices->maximum()));
}

void TForm7::BluetoothLE1EndDiscoverDevices(const QList<BluetoothLEDevice*>& ADeviceList) {
    Memo1->appendPlainText(QStringLiteral("Am ajuns la final de cautare...."));
    Memo1->appendPlainText(QStringLiteral("Incerc afisare pentru device-uri daca exista...."));
    Memo1->appendPlainText(QStringLiteral("numar de device-uri existente este: ") +
                           QString::number(ADeviceList.size()));
    Memo1->appendPlainText(QStringLiteral("device-urile sunt:"));
    QStringList names;
    for (const BluetoothLEDevice* device : ADeviceList) {
        const QString name = device->DeviceName();
        names << name;
        Memo1->appendPlainText(name + QStringLiteral(" IDENT: ") + device->Identifier());
        Memo1->appendPlainText(name + QStringLiteral(" UNIT: ") + device->UnitName());
        Memo1->appendPlainText(name + QStringLiteral(" SCOPE: ") + device->UnitName());
        Memo1->appendPlainText(name + QStringLiteral(" ADR: ") + device->Address());
    }
    // Items go in the list's order; ChosenEntry maps the current index back through the
    // component's discovered devices.
    SetComboItems(CbDevices, names);
    Timer1->stop();
    PbFindDevices->setValue(100);
    // Only the first device with the printer's identifier is taken; its services are requested,
    // and their arrival can print.
    for (BluetoothLEDevice* device : ADeviceList)
        if (device->Identifier() == ExplorerPrinterIdentifier) {
            ZPrinterDevice = device;
            Component().DiscoverServices(device);
            break;
        }
    // Shown only while no printer is known, whether from this search or an earlier one.
    if (!ZPrinterDevice)
        ShowMessage(QStringLiteral("Nu am gasit imprimanta..."));
}

void TForm7::Button1Click() {
    Memo1->clear();
    ListBox3->clear();
    // ChosenDevice throws for an unavailable choice, leaving Memo1 and ListBox3 already cleared.
    BluetoothLEDevice* device = ChosenDevice();
    Memo1->appendPlainText(QStringLiteral("Serviciile pentru device-ul: ") + device->DeviceName() +
                           QStringLiteral(" sunt:"));
    PbServices->setValue(0);
    // Timer2 cycles PbServices until the services arrive and BluetoothLE1EndDiscoverServices stops
    // it.
    Timer2->start();
    Component().DiscoverServices(device);
}

void TForm7::Timer2Timer() {
    const int value = PbServices->value();
    // Counts up to 99 and wraps to 0, e.g. 98, 99, 0, 1, cycling until Timer2 is stopped.
    PbServices->setValue(value == 99 ? 0 : value + 1);
}

void TForm7::BluetoothLE1EndDiscoverServices(BluetoothLEDevice* device,
                                             const QList<BluetoothGattService*>& AServiceList) {
    // A request that failed says why, rather than look like a device without services.
    if (AServiceList.isEmpty() && device && !device->ServiceError().isEmpty())
        Memo1->appendPlainText(device->ServiceError());
    // Rows are added in the list's order, so ListBox3Click can use a clicked row as the service's
    // index in the device's Services(); a service with no UUIDName still gets a row, keeping that
    // alignment.
    for (const BluetoothGattService* service : AServiceList) {
        Memo1->appendPlainText(service->UUID());
        const QString name = service->UUIDName();
        ListBox3->addItem(name.isEmpty() ? QStringLiteral("Serviciu N/A") : name);
    }
    Timer2->stop();
    PbServices->setValue(100);
    // Printing is attempted only for the services of the printer a search found; services listed
    // for any other device stop here.
    if (!ZPrinterDevice || device != ZPrinterDevice)
        return;
    for (const BluetoothGattService* service : AServiceList) {
        if (service->UUID() != QLatin1String(kPrinterServiceUuid))
            continue;
        Memo1->appendPlainText(QStringLiteral("rulez GetCharacteristics..."));
        // printez_IO runs once for each characteristic of the printer service that has the write
        // UUID; it finds the characteristic again through PrinterWriteCharacteristic.
        for (const BluetoothGattCharacteristic* characteristic : service->Characteristics())
            if (characteristic->UUID() == QLatin1String(kPrinterWriteUuid)) {
                Memo1->appendPlainText(QStringLiteral("Acum pot sa PRINTEZ..."));
                printez_IO();
            }
    }
}

void TForm7::ListBox3Click(QListWidgetItem* item) {
    Memo1->clear();
    ListBox1->clear();
    // RowOwners is cleared with ListBox1, so no row can map to a characteristic of the previous
    // service.
    RowOwners.clear();
    // A click on a row with empty text leaves the characteristic rows empty.
    if (!item || item->text().isEmpty())
        return;
    CurrentService = ListBox3->row(item);
    // The services are those of the device chosen now in CbDevices, which is the one Button1
    // listed unless the choice changed since.
    const BluetoothGattService* service = CheckedAt(ChosenDevice()->Services(), CurrentService);
    const QList<BluetoothGattCharacteristic*> characteristics = service->Characteristics();
    for (int position = 0; position < characteristics.size(); ++position) {
        const BluetoothGattCharacteristic* characteristic = characteristics[position];
        const QString name = CharacteristicDisplayName(characteristic->UUIDName());
        Memo1->appendPlainText(name);
        // One row per set flag, each recording its characteristic's position: if characteristic 0
        // has Read and Notify and characteristic 1 has Write, the service gives three rows and
        // RowOwners {0, 0, 1}; a characteristic with no flags gets no row.
        const QList<BluetoothPropertyFlag> flags = SetFlags(characteristic->Properties());
        for (BluetoothPropertyFlag flag : flags) {
            ListBox1->addItem(name + FlagRowSuffix(flag));
            RowOwners << position;
        }
        for (BluetoothPropertyFlag flag : flags)
            Memo1->appendPlainText(FlagLogLine(flag));
    }
}

void TForm7::ListBox1Click(QListWidgetItem* item) {
    const QListWidgetItem* service = ListBox3->currentItem();
    if (!item || item->text().isEmpty() || !service || service->text().isEmpty())
        return;
    // The service is read again from ListBox3's current row, so a service row must still be
    // current when a characteristic row is clicked.
    CurrentService = ListBox3->currentRow();
    // In the example of ListBox3Click, clicking row 2 maps through RowOwners to characteristic 1.
    CurrentCharacteristic = CheckedAt(RowOwners, ListBox1->row(item));
    ShowCharacteristicValue();
}

void TForm7::ShowCharacteristicValue() {
    BluetoothLEDevice* device = ChosenEntry();
    // With no device behind the choice, the viewer keeps its previous contents.
    if (!device)
        return;
    const BluetoothGattCharacteristic* characteristic = ChosenCharacteristic(device);
    EdCharacName->setText(characteristic->UUIDName());
    EdCharacUID->setText(characteristic->UUID());
    const QList<BluetoothPropertyFlag> order = ExplorerFlagOrder();
    const QList<QCheckBox*> boxes = FlagBoxes();
    for (int i = 0; i < order.size(); ++i)
        boxes[i]->setChecked(characteristic->Properties().testFlag(order[i]));
    LbCurrentValue->clear();
    const QStringList rows = CharacteristicValueRows(*characteristic, QLocale());
    LbCurrentValue->addItems(rows);
    // A value whose first row reads as UTF-8 text is also echoed in the log.
    if (!rows.isEmpty() && rows.first().startsWith(QLatin1String("String(UTF8): ")))
        Memo1->appendPlainText(rows.first());
}

void TForm7::btnWriteClick() {
    BluetoothLEDevice* device = ChosenEntry();
    // Reported as a message, and nothing is written.
    if (!device) {
        ShowMessage(CbDevices->currentText() + QStringLiteral(" is not available"));
        return;
    }
    BluetoothGattCharacteristic* characteristic = ChosenCharacteristic(device);
    // Any one of the three write properties lets the value through; a characteristic with none of
    // them stops here.
    if (!(characteristic->Properties() &
          (BluetoothPropertyFlag::Write | BluetoothPropertyFlag::WriteNoResponse |
           BluetoothPropertyFlag::SignedWrite))) {
        ShowMessage(QStringLiteral("This characteristic doesn't allow Write"));
        return;
    }
    // CbWriteTypes' index chooses how the typed text is turned into the value, using the current
    // locale.
    SetValueFromText(*characteristic, CbWriteTypes->currentIndex(), EdCharacWrite->text(),
                     QLocale());
    // This write goes through the device, whereas PrintLabels writes through the component.
    device->WriteCharacteristic(characteristic);
}

void TForm7::Button2Click() {
    Memo1->clear();
    // A known printer has its services listed again, which prints through
    // BluetoothLE1EndDiscoverServices; otherwise a 2 s search can find the printer and lead there.
    if (ZPrinterDevice)
        Component().DiscoverServices(ZPrinterDevice);
    else
        Component().DiscoverDevices(2000);
}

BluetoothGattCharacteristic* TForm7::PrinterWriteCharacteristic() const {
    // Null when no printer is known, or when it lacks the printer service or the write
    // characteristic; PrintLabels then prints nothing.
    if (!ZPrinterDevice)
        return nullptr;
    const BluetoothGattService* service =
        ZPrinterDevice->GetService(QLatin1String(kPrinterServiceUuid));
    return service ? service->GetCharacteristic(QLatin1String(kPrinterWriteUuid)) : nullptr;
}

void TForm7::PrintLabels(const QStringList& labels) {
    BluetoothGattCharacteristic* characteristic = PrinterWriteCharacteristic();
    if (!characteristic)
        return;
    Memo1->clear();
    // The log is cleared and then shows the service and characteristic UUIDs the labels are
    // written to.
    Memo1->appendPlainText(QStringLiteral("Printing"));
    Memo1->appendPlainText(QLatin1String(kPrinterServiceUuid));
    Memo1->appendPlainText(QLatin1String(kPrinterWriteUuid));
    // Each write takes the value as it is at the call, so the next label cannot overwrite it.
    for (const QString& label : labels) {
        characteristic->SetValueAsString(label, true);
        Component().WriteCharacteristic(ZPrinterDevice, characteristic);
    }
}

void TForm7::printez_IO() {
    // The header label first, then the items label, written in that order.
    PrintLabels({ExplorerHeaderLabel(), ExplorerItemsLabel()});
}

void TForm7::BluetoothLE1CharacteristicRead(BluetoothGattCharacteristic* characteristic,
                                            int status) {
    // A failed read shows the characteristic's name and the numeric status, and prints nothing.
    if (status != int(BluetoothGattStatus::Success)) {
        ShowMessage(QStringLiteral("Error reading Characteristic ") + characteristic->UUIDName() +
                    QStringLiteral(": ") + QString::number(status));
        return;
    }
    // A successful read of any characteristic prints the test label, provided a printer with the
    // write characteristic is known.
    PrintLabels({ExplorerTestLabel()});
}

void TForm7::Button10Click() {
    // The component is switched off before the form closes.
    Component().SetEnabled(false);
    Close();
}
