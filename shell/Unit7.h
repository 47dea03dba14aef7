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

    QProgressBar* PbServices;
    QFrame* Panel8;
    QLabel* Label5;
    QLineEdit* EdCharacName;
    QLabel* Label8;
    QLineEdit* EdCharacUID;
    QLabel* Label7;
    QListWidget* LbCurrentValue;
    QFrame* Panel9;
    QLabel* Label6;
    QCheckBox* CbRead;
    QCheckBox* CbWrite;
    QCheckBox* cbWriteNoResponse;
    QCheckBox* cbSignedWrite;
    QCheckBox* cbBroadcast;
    QCheckBox* cbExtendedProp;
    QCheckBox* cbNotify;
    QCheckBox* cbIndicate;
    QComboBox* CbWriteTypes;
    QLineEdit* EdCharacWrite;
    QPushButton* btnWrite;
    QComboBox* CbDevices;
    QPlainTextEdit* Memo1;
    QListWidget* ListBox1;
    QListWidget* ListBox3;
    QPushButton* Button2;
    QPushButton* Button10;
    QPushButton* Button1;
    QPushButton* Button9;
    QProgressBar* PbFindDevices;
    QTimer* Timer1;
    QTimer* Timer2;
    // Made at show, gone after the close.
    BluetoothLE* BluetoothLE1 = nullptr;

    int CurrentService = 0;
    int CurrentCharacteristic = 0;
    BluetoothLEDevice* ZPrinterDevice = nullptr;
    // For each row of ListBox1, the position of its characteristic in the service.
    QList<int> RowOwners;
    QString ExplorerPrinterIdentifier = QStringLiteral("{5A1D0C3E-7B42-4C1E-9F00-00000000F001}");

    void Button9Click();
    void Button1Click();
    void Button2Click();
    void Button10Click();
    void ListBox3Click(QListWidgetItem* item);
    void ListBox1Click(QListWidgetItem* item);
    void btnWriteClick();
    void Timer1Timer();
    void Timer2Timer();
    void BluetoothLE1EndDiscoverDevices(const QList<BluetoothLEDevice*>& ADeviceList);
    void BluetoothLE1EndDiscoverServices(BluetoothLEDevice* device,
                                         const QList<BluetoothGattService*>& AServiceList);
    void BluetoothLE1CharacteristicRead(BluetoothGattCharacteristic* characteristic, int status);

    void printez_IO();
    void ShowCharacteristicValue();

protected:
    void FormShow() override;
    void FormClose() override;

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
