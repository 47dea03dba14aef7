#pragma once

#include "platform/ui/Form.h"

#include <QList>
#include <QString>

#include <vector>

class BluetoothLEDevice;

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// Device searches of the settings form that have listed devices not yet saved.
extern bool PrinterSearchDone;
extern bool ScannerSearchDone;

// A device as a search listed it in a device choice; the save takes it from here, not from the
// component, whose list later searches replace.
struct ListedDevice {
    QString name;
    QString identifier;
};

// The settings form: server address, agent, printer and scanner, and the password change.
class TForm2 : public Form {
    Q_OBJECT
public:
    TForm2();

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;
    QFrame* Panel5;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QLabel* Label6;
    QLineEdit* Edit4;
    QLabel* Label7;
    QLineEdit* Edit5;
    QLabel* Label9;
    QComboBox* ComboBox2;
    QPushButton* Button4;
    QLabel* Label10;
    QComboBox* ComboBox3;
    QPushButton* Button5;
    QPushButton* Button7;
    QPushButton* Button1;
    QPushButton* Button8;
    QFrame* Panel1;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Edit1;
    QLabel* Label5;
    QLineEdit* Edit2;
    QLabel* Label8;
    QLineEdit* Edit3;
    QPushButton* Button2;
    QPushButton* Button3;
    QPlainTextEdit* Memo1;

    // "Cauta" of the scanner: a search whose end fills ComboBox3.
    void Button5Click();

    // Fills ComboBox2 or ComboBox3 with the devices' names in list order (an empty name is an
    // empty item), nothing selected, and keeps the listing for the save.
    void FillDeviceChoice(QComboBox* combo, const QList<BluetoothLEDevice*>& devices);
    // "Cauta" beside the printer choice: a printer search whose end fills ComboBox2.
    void Button4Click();
    // What the last search listed in ComboBox2 and ComboBox3, index-aligned with their items.
    std::vector<ListedDevice> ListedPrinters;
    std::vector<ListedDevice> ListedScanners;

    // A visit begins: no device has been picked in it yet.
    void BeginVisit();
    // Selects a device choice's item as the program: no pick of the agent's. A pick is any
    // other change of the choice since the visit began or the choice was last filled.
    void SelectDeviceByProgram(QComboBox* combo, int index);

    // The visit's agent choice: the agents' items, and the stored agent's item selected.
    void FillAgentChoice(const QStringList& agents, const QString& agentId);
    // A visit while a reference download refills the agent list: the choice keeps its items
    // until the download applies, and the stored agent is selected among them.
    void AwaitAgentList(const QString& agentId);
    // A reference download has applied: the choice takes the new agents and keeps the selected
    // agent by its code, or, with none selected, selects the agent a visit asked for meanwhile.
    void RefillAgentChoice(const QStringList& agents);

    // The agent choice, the save, the leaving, the password panel and the search animation.
    void ComboBox1Change();
    void Button7Click();
    void Button8Click();
    void Button1Click();
    void Button3Click();
    void Button2Click();
    void Timer1Timer();

protected:
    void FormCreate() override;
    void FormResize() override;

private:
    void ConnectSettingsHandlers();
    void SelectAgent(const QStringList& items, const QString& agentId);
    bool& Picked(const QComboBox* deviceChoice);

    bool printerPicked_ = false;
    bool scannerPicked_ = false;
    bool selectingByProgram_ = false;
    // The stored agent of a visit made during a download, selected once the list is there.
    QString awaitedAgent_;
};

extern TForm2* Form2;
