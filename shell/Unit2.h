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

    QLabel* Label1;             // "Setari"
    QProgressBar* ProgressBar1; // a device search's bar
    QTimer* Timer1;             // 1 s: steps the search bar

    QFrame* Panel5;       // the settings panel
    QLabel* Label2;       // "Alege AG"
    QComboBox* ComboBox1; // agent
    QLabel* Label6;       // "ID ERP"
    QLineEdit* Edit4;     // the agent's ERP code, set by the choice
    QLabel* Label7;       // "URL jSON"
    QLineEdit* Edit5;     // server address
    QLabel* Label9;       // "Printer"
    QComboBox* ComboBox2; // printer
    QPushButton* Button4; // "Cauta" (printer)
    QLabel* Label10;      // "BarCode"
    QComboBox* ComboBox3; // scanner
    QPushButton* Button5; // "Cauta" (scanner)
    QPushButton* Button7; // "Salveaza"
    QPushButton* Button1; // "Schimba Parola"
    QPushButton* Button8; // "Iesire"

    QFrame* Panel1;       // the password panel
    QLabel* Label3;       // "Schimba parola..."
    QLabel* Label4;       // "Parola curenta"
    QLineEdit* Edit1;     // current password
    QLabel* Label5;       // "Parola Noua"
    QLineEdit* Edit2;     // new password
    QLabel* Label8;       // "Confirma Parola"
    QLineEdit* Edit3;     // new password again
    QPushButton* Button2; // "Schimba"
    QPushButton* Button3; // "Iesire" (password panel)

    QPlainTextEdit* Memo1; // a search's log, hidden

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
    void ComboBox1Change(); // agent chosen
    void Button7Click();    // "Salveaza" tapped
    void Button8Click();    // "Iesire" tapped
    void Button1Click();    // "Schimba Parola" tapped
    void Button3Click();    // "Iesire" of the password panel tapped
    void Button2Click();    // "Schimba" tapped
    void Timer1Timer();     // Timer1 ran out: steps the search bar

protected:
    void FormCreate() override; // taken in: the stored settings shown
    void FormResize() override; // centres the panels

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
