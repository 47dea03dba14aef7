/*
 * Handlers of the settings form: they wire its signals, keep the agent choice in step with the
 * downloaded agent list, and save the server, agent and chosen devices in one write. Pick flags
 * are cleared by BeginVisit and set by any device index change not made inside
 * SelectDeviceByProgram, which marks its own change through selectingByProgram_. While a download
 * is refilling the agent list, the wanted agent waits in awaitedAgent_ until RefillAgentChoice
 * applies it. A save or a password change that is not written throws through FailWrite, so neither
 * the success message nor the in-memory update follows.
 */
#include "Unit2.h"

#include "SettingsChecks.h"
#include "SettingsFile.h"
#include "SettingsPassword.h"
#include "state/AppState.h"

#include "common/CodedItem.h"
#include "common/ProgressAnimation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/VirtualKeyboard.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>

#include <stdexcept>

namespace {
// A save or password change that did not reach the disk must not be reported as done.
[[noreturn]] void FailWrite(const SettingsFile& file) {
    // The path is appended to the message, so the report names the file that could not be written.
    throw std::runtime_error(kSettingsFileUnwritable + file.Path().toStdString());
}

QStringList Names(const std::vector<ListedDevice>& listed) {
    QStringList names;
    for (const ListedDevice& device : listed)
        names << device.name;
    return names;
}

// Adds the device keys for one choice; true when its search marker is to be cleared.
bool AddDeviceKeys(bool searchDone, bool picked, const QComboBox* combo,
                   const std::vector<ListedDevice>& listed, const char* nameKey,
                   const char* identifierKey, std::vector<std::pair<QString, QString>>& values) {
    // DeviceToSave settles from the search state and the pick which listed device, if any, is
    // stored; a negative listedIndex adds no keys for this device.
    const DeviceSaveChoice choice = DeviceToSave(searchDone, picked, Names(listed),
                                                 combo->currentIndex(), combo->currentText());
    if (choice.listedIndex >= 0) {
        // listedIndex counts into the same order Names built from listed, so it picks the matching
        // identifier.
        const ListedDevice& device = listed[size_t(choice.listedIndex)];
        values.emplace_back(QString::fromLatin1(nameKey), device.name);
        values.emplace_back(QString::fromLatin1(identifierKey), device.identifier);
    }
    return choice.clearsMarker;
}
} // namespace

void TForm2::ConnectSettingsHandlers() {
    Button4->setAccessibleDescription(QStringLiteral("Printer"));
    Button5->setAccessibleDescription(QStringLiteral("BarCode"));
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ComboBox1Change(); }));
    // Every change the program does not make is the agent's pick: a pick through the
    // accessibility interface raises no "activated".
    for (QComboBox* combo : {ComboBox2, ComboBox3})
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] {
            // selectingByProgram_ is true only inside SelectDeviceByProgram, so only other changes
            // count as the agent's pick.
            if (!selectingByProgram_)
                Picked(combo) = true;
        });
    connect(Button7, &QPushButton::clicked, this, Guarded([this] { Button7Click(); }));
    connect(Button8, &QPushButton::clicked, this, Guarded([this] { Button8Click(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
}

void TForm2::BeginVisit() {
    printerPicked_ = false;
    scannerPicked_ = false;
}

void TForm2::SelectDeviceByProgram(QComboBox* combo, int index) {
    // The rollback restores the previous flag on leaving, even when a handler of the index change
    // throws.
    const QScopedValueRollback marked(selectingByProgram_, true);
    combo->setCurrentIndex(index);
}

bool& TForm2::Picked(const QComboBox* deviceChoice) {
    // Any combo other than ComboBox2 maps to the scanner flag; only ComboBox2 and ComboBox3 are
    // passed here.
    return deviceChoice == ComboBox2 ? printerPicked_ : scannerPicked_;
}

void TForm2::FillAgentChoice(const QStringList& agents, const QString& agentId) {
    // Cleared so a later RefillAgentChoice does not reapply an agent awaited on an earlier visit.
    awaitedAgent_.clear();
    SetComboItems(ComboBox1, agents);
    SelectAgent(agents, agentId);
}

void TForm2::AwaitAgentList(const QString& agentId) {
    // Kept for RefillAgentChoice after the download; meanwhile the agent is looked up among the
    // items already shown.
    awaitedAgent_ = agentId;
    SelectAgent(ComboItems(ComboBox1), agentId);
}

void TForm2::SelectAgent(const QStringList& items, const QString& agentId) {
    const int agent = AgentItemIndex(items, agentId);
    if (agent >= 0) {
        ComboBox1->setCurrentIndex(agent); // runs the agent choice
    } else {
        // With signals blocked the deselection runs no handler, and Edit4 keeps whatever
        // identifier it holds.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(-1);
    }
}

void TForm2::RefillAgentChoice(const QStringList& agents) {
    const bool kept = ComboBox1->currentIndex() >= 0;
    // A current selection survives the refill by its code; without one, the awaited agent is
    // looked for instead.
    const QString code = kept ? CodedItemCode(ComboBox1->currentText()) : awaitedAgent_;
    awaitedAgent_.clear();
    SetComboItems(ComboBox1, agents);
    const int agent = AgentItemIndex(agents, code);
    // When the code is not in the new list, nothing is selected here.
    if (agent < 0)
        return;
    // The kept agent is already the one in effect; the awaited one is chosen as a visit does.
    const QSignalBlocker block(kept ? ComboBox1 : nullptr);
    ComboBox1->setCurrentIndex(agent);
}

void TForm2::ComboBox1Change() {
    if (ComboBox1->currentIndex() >= 0)
        Edit4->setText(CodedItemCode(ComboBox1->currentText()));
}

void TForm2::Button7Click() {
    if (VirtualKeyboard::Available() && VirtualKeyboard::IsVisible())
        VirtualKeyboard::Hide();
    std::vector<std::pair<QString, QString>> values{{kSettingUrl, Edit5->text()},
                                                    {kSettingIdAgent, Edit4->text()}};
    // Device keys go after url and idAgent, and WriteStrings writes them in that order.
    const bool printerSaved =
        AddDeviceKeys(PrinterSearchDone, printerPicked_, ComboBox2, ListedPrinters,
                      kSettingNumePrint, kSettingIdentPrint, values);
    const bool scannerSaved =
        AddDeviceKeys(ScannerSearchDone, scannerPicked_, ComboBox3, ListedScanners,
                      kSettingNumeBarCode, kSettingIdentBarCode, values);
    const SettingsFile file;
    if (!file.WriteStrings(values))
        FailWrite(file);
    // Search markers are cleared only after the write succeeded; a failed write throws first and
    // leaves them set.
    if (printerSaved)
        PrinterSearchDone = false;
    if (scannerSaved)
        ScannerSearchDone = false;
    ShowMessage(QString::fromUtf8(kSettingsSaved));
    // The menu's next FormShow runs the start-up work again with the saved server and agent.
    App().RunStartupOnShow = true;
    Button3->setEnabled(false);
    Close();
}

void TForm2::Button8Click() {
    Button3->setEnabled(false);
    Close();
}

void TForm2::Button1Click() {
    // The panel is centred: on a form 480 wide, x = round((480 - 340) / 2) = 70.
    Panel1->resize(340, 180);
    Panel5->hide();
    Panel1->move(qRound((width() - Panel1->width()) / 2.0),
                 qRound((height() - Panel1->height()) / 2.0));
    Panel1->show();
    Panel1->raise();
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
}

void TForm2::Button3Click() {
    Panel1->hide();
    Panel5->show();
}

void TForm2::Button2Click() {
    // Runs first, so the password panel is closed whether the change is refused or saved.
    Button3Click();
    const QString refusal =
        PasswordChangeRefusal(App().SettingsPassword, Edit1->text(), Edit2->text(), Edit3->text());
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    const QString digest = PasswordDigest(Edit2->text());
    // An empty "pass" would read back as an empty plain password.
    if (digest.isEmpty())
        throw std::runtime_error(kPasswordNotEncrypted);
    const SettingsFile file;
    if (!file.WriteString(kSettingPass, digest))
        FailWrite(file);
    // The password in memory changes only after the file holds the new digest.
    App().SettingsPassword = digest;
    ShowMessage(QString::fromUtf8(kPasswordSaved));
}

void TForm2::Timer1Timer() {
    // Stopped for the step and restarted after it, so the next tick counts from the end of this
    // one.
    Timer1->stop();
    ProgressBar1->setValue(NextProgressValue(ProgressBar1->value()));
    Timer1->start();
}
