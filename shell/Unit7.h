#pragma once

#include "platform/ble/BackendFactory.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>

class BluetoothGattCharacteristic;
class BluetoothGattService;
class BluetoothLE;
class BluetoothLEDevice;

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The Bluetooth LE device explorer: devices, their services and characteristics, a
// characteristic's value in twelve forms, typed writes and two test labels on a fixed printer.
// It has its own component, made from the factory each time the form is shown after a close.
class TForm7 : public Form {
    Q_OBJECT
    Q_PROPERTY(QString ExplorerPrinterIdentifier MEMBER ExplorerPrinterIdentifier)
public:
    explicit TForm7(BackendFactory makeBackend);
    ~TForm7() override;

    QProgressBar* PbServices; // a service search's bar

    QFrame* Panel8;              // the chosen characteristic
    QLabel* Label5;              // "Characteristic name :"
    QLineEdit* EdCharacName;     // its name
    QLabel* Label8;              // "Characteristic UID :"
    QLineEdit* EdCharacUID;      // its UUID
    QLabel* Label7;              // "Current value :"
    QListWidget* LbCurrentValue; // its value, a row per form

    QFrame* Panel9;               // its operations
    QLabel* Label6;               // "Available operations"
    QCheckBox* CbRead;            // "Read"
    QCheckBox* CbWrite;           // "Write"
    QCheckBox* cbWriteNoResponse; // "Write No Response"
    QCheckBox* cbSignedWrite;     // "Signed Write"
    QCheckBox* cbBroadcast;       // "Broadcast"
    QCheckBox* cbExtendedProp;    // "Extended Properties"
    QCheckBox* cbNotify;          // "Notify"
    QCheckBox* cbIndicate;        // "Indicate"
    QComboBox* CbWriteTypes;      // the typed value's form
    QLineEdit* EdCharacWrite;     // the value to write
    QPushButton* btnWrite;        // "Write"

    QComboBox* CbDevices;        // the devices found
    QPlainTextEdit* Memo1;       // the log
    QListWidget* ListBox1;       // a service's characteristics, a row per property
    QListWidget* ListBox3;       // the device's services
    QPushButton* Button2;        // "PrintIO"
    QPushButton* Button10;       // "Iesire"
    QPushButton* Button1;        // "Services"
    QPushButton* Button9;        // "Cauta Device-uri"
    QProgressBar* PbFindDevices; // a device search's bar
    QTimer* Timer1;              // 250 ms: steps PbFindDevices
    QTimer* Timer2;              // 1 s: steps PbServices

    // Made at show, gone after the close.
    BluetoothLE* BluetoothLE1 = nullptr;

    int CurrentService = 0;
    int CurrentCharacteristic = 0;
    BluetoothLEDevice* ZPrinterDevice = nullptr;
    // For each row of ListBox1, the position of its characteristic in the service.
    QList<int> RowOwners;
    QString ExplorerPrinterIdentifier = QStringLiteral("{5A1D0C3E-7B42-4C1E-9F00-00000000F001}");

    void Button9Click();                       // "Cauta Device-uri" tapped
    void Button1Click();                       // "Services" tapped
    void Button2Click();                       // "PrintIO" tapped
    void Button10Click();                      // "Iesire" tapped
    void ListBox3Click(QListWidgetItem* item); // a service tapped
    void ListBox1Click(QListWidgetItem* item); // a characteristic's row tapped
    void btnWriteClick();                      // "Write" tapped
    void Timer1Timer();                        // Timer1 ticked
    void Timer2Timer();                        // Timer2 ticked
    // The search ended: lists the devices and asks for the fixed printer's services.
    void BluetoothLE1EndDiscoverDevices(const QList<BluetoothLEDevice*>& ADeviceList);
    // A device's services listed; with the fixed printer's write there, the two test labels.
    void BluetoothLE1EndDiscoverServices(BluetoothLEDevice* device,
                                         const QList<BluetoothGattService*>& AServiceList);
    // A characteristic read: the one test label on a good read.
    void BluetoothLE1CharacteristicRead(BluetoothGattCharacteristic* characteristic, int status);

    void printez_IO(); // the two test labels
    void ShowCharacteristicValue();

protected:
    void FormShow() override;  // on top: a component made if there is none
    void FormClose() override; // closed: the component goes

private:
    BluetoothLE& Component() const;
    // The chosen device's entry in the discovered list: nullptr once the platform let go of it.
    BluetoothLEDevice* ChosenEntry() const;
    // The chosen device, which must still be there.
    BluetoothLEDevice* ChosenDevice() const;
    BluetoothGattCharacteristic* ChosenCharacteristic(BluetoothLEDevice* device) const;
    BluetoothGattCharacteristic* PrinterWriteCharacteristic() const;
    // Writes each label in turn to the printer; nothing at all without the printer's write.
    void PrintLabels(const QStringList& labels);
    QList<QCheckBox*> FlagBoxes() const;

    BackendFactory makeBackend_;
};

extern TForm7* Form7;
