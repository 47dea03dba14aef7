// The settings form: the password, the agent choice, saving the address, agent and devices.
#include "support/AppFixture.h"
#include "support/ComboTesting.h"
#include "tools/harness/GatewayProcess.h"

#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormHost.h"
#include "shell/SettingsChecks.h"
#include "shell/SettingsFile.h"
#include "shell/SettingsPassword.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "state/AppState.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QInputDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// Password placed under "pass" in the fixture's settings for every test; OpenSettings answers with
// it by default, and refused changes are checked by finding App().SettingsPassword still equal to
// it.
const QString kAdmin = "Admin-2024";

// Reads through a fresh SettingsFile at the default path, so it reports what is on disk rather
// than what the running application holds.
QString Stored(const char* key) {
    return SettingsFile().ReadString(QString::fromLatin1(key));
}

// The whole settings file, or an empty array when it cannot be opened; tests compare two snapshots
// to show that a step wrote nothing.
QByteArray FileBytes() {
    QFile file(SettingsFile::DefaultPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// False when no form host exists yet, so Current() is never dereferenced while null.
bool FormOnTop(const Form* form) {
    return FormHost::Current() && FormHost::Current()->TopForm() == form;
}

// What the agent choice offers, in order.
QStringList ComboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// An agent reply of the given "code.name" items.
std::string AgentReply(const QStringList& items) {
    // Builds an array of [code, name] pairs; for example {"112.A", "12.B"} gives
    // [["112","A"],["12","B"]].
    std::string text = "[";
    for (const QString& item : items) {
        // The comma is added before every item but the first, because only after the first item
        // does the text hold more than the opening "[".
        text += text.size() > 1 ? "," : "";
        // The code is the text before the first dot and the name is everything after it, so
        // "1.A.B" gives "1" and "A.B".
        text += "[\"" + item.section('.', 0, 0).toStdString() + "\",\"" +
                item.section('.', 1).toStdString() + "\"]";
    }
    return text + "]";
}
} // namespace

class SettingsFormTest : public AppFixture {
protected:
    // Runs before Start, so every application in this fixture starts with kAdmin as its settings
    // password unless a test erases the key.
    SettingsFormTest() { settings["pass"] = kAdmin; }

    void Start() {
        StartApplication();
        // Settle's ASSERTs only end Settle itself; this wrapper turns a failed wait into a stop
        // for the calling test.
        ASSERT_NO_FATAL_FAILURE(Settle());
    }

    // Waits for the start-up download and the printer search after it, and closes what they
    // said (no printer is set, or it is not found).
    void Settle() {
        ASSERT_TRUE(WaitForDownload());
        // Waiting only after the download has finished means a discovery that has not started yet
        // is not mistaken for one that has ended.
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }));
        CloseAllMessages();
    }

    // Taps "Setari" and returns its password prompt.
    QInputDialog* Prompt() {
        // Button3 of Form1 is "Setari". Exactly one open input query is expected; if there are
        // none or several, the result is null and callers assert on it.
        Form1->Button3->click();
        const QList<QInputDialog*> queries = OpenInputQueries();
        return queries.size() == 1 ? queries.front() : nullptr;
    }

    // Taps "Setari" and answers the prompt; true when the settings form came up.
    bool OpenSettings(const QString& password = kAdmin) {
        QInputDialog* prompt = Prompt();
        if (!prompt)
            return false;
        prompt->setTextValue(password);
        prompt->accept();
        // Success is judged by Form2 being the top form, not by the absence of a message.
        return FormOnTop(Form2);
    }

    // A finished discovery of the component, as a search would leave it.
    QList<BluetoothLEDevice*> Discover(BluetoothLE* component) {
        // Any discovery already running must end first, so that the call below starts a new one
        // and its result is what is returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !component->IsDiscovering(); }));
        component->DiscoverDevices(50);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !component->IsDiscovering(); }));
        return component->DiscoveredDevices();
    }

    // A printer and a scanner search that listed every device in range.
    void SearchBoth() {
        // Each flag is set just as a completed search would set it; later tests check whether a
        // save clears them.
        Form2->FillDeviceChoice(Form2->ComboBox2, Discover(Form1->BluetoothLE1));
        PrinterSearchDone = true;
        Form2->FillDeviceChoice(Form2->ComboBox3, Discover(Form1->BluetoothLE2));
        ScannerSearchDone = true;
    }

    void ChangePassword(const QString& current, const QString& fresh, const QString& confirm) {
        // Button1 opens the password panel, which empties the three fields, so keyClicks type into
        // empty text. Button2 then submits the current, new and confirmation passwords.
        Form2->Button1->click();
        QTest::keyClicks(Form2->Edit1, current);
        QTest::keyClicks(Form2->Edit2, fresh);
        QTest::keyClicks(Form2->Edit3, confirm);
        Form2->Button2->click();
    }
};

TEST_F(SettingsFormTest, CancelledPromptStillReloadsAddressAndPrinter) {
    // The stored printer name is expected to be the only item the prompt leaves in the printer
    // choice.
    settings.erase("url"); // the start-up download then fails against 127.0.0.1
    settings["numePrint"] = "ZQ520 vechi";
    Start();
    // Filling the printer choice from a real discovery first shows that merely opening the prompt
    // resets it.
    Form2->FillDeviceChoice(Form2->ComboBox2, Discover(Form1->BluetoothLE1));
    ASSERT_EQ(Form2->Edit5->text(), "127.0.0.1");

    QInputDialog* prompt = Prompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), "Parola ADMIN");
    EXPECT_EQ(prompt->labelText(), "Va rog introduceti parola ADMIN...");
    EXPECT_EQ(prompt->textEchoMode(), QLineEdit::Password);
    EXPECT_TRUE(prompt->textValue().isEmpty());
    // These resets happen while the prompt is still open, before any answer: the address is
    // cleared, the printer choice goes back to the stored name alone, and ListedPrinters is
    // emptied.
    EXPECT_TRUE(Form2->Edit5->text().isEmpty());
    EXPECT_EQ(ComboItems(Form2->ComboBox2), QStringList{"ZQ520 vechi"});
    EXPECT_TRUE(Form2->ListedPrinters.empty());

    // Cancelling shows no message and does not open the form, and the address cleared above is not
    // restored.
    prompt->reject();
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_FALSE(Form2->IsShown());
    EXPECT_TRUE(Form2->Edit5->text().isEmpty());
}

TEST_F(SettingsFormTest, WrongPasswordIsRefusedAndTheRightOneOpensTheForm) {
    Start();
    // The attempt differs from kAdmin only in its first letter, so the comparison must be
    // case-sensitive.
    EXPECT_FALSE(OpenSettings("admin-2024"));
    EXPECT_EQ(OpenMessages(), QStringList{kWrongAdminPassword});
    EXPECT_FALSE(Form2->IsShown());
    CloseAllMessages();

    // As an earlier visit could have left the panels.
    Form2->Panel1->show();
    Form2->Panel5->hide();
    // Opening resets the panels whatever state they were left in: the main panel Panel5 is shown,
    // the password panel Panel1 is hidden, and the printer choice is at index 0.
    ASSERT_TRUE(OpenSettings());
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_TRUE(Form2->Panel5->isVisible());
    EXPECT_FALSE(Form2->Panel1->isVisible());
    EXPECT_EQ(Form2->ComboBox2->currentIndex(), 0);
}

struct AgentCase {
    // Value stored as "idAgent"; the other fields are the expected agent items, the expected
    // selected index and the expected Edit4 text.
    const char* stored;
    QStringList agents;
    bool placedDirectly; // items a reply cannot make ("code.name" always has its ".")
    int selected;
    QString edit4;
};

void PrintTo(const AgentCase& c, std::ostream* os) {
    *os << "stored \"" << c.stored << "\", " << c.agents.size() << " agents";
}

class AgentChoiceTest : public SettingsFormTest, public ::testing::WithParamInterface<AgentCase> {};

TEST_P(AgentChoiceTest, StoredAgentSelectsItsItemOrNothing) {
    const AgentCase& c = GetParam();
    settings["idAgent"] = c.stored;
    gateway.SetReply("id=agenti",
                     {.body = AgentReply(c.placedDirectly ? QStringList() : c.agents)});
    Start();
    if (c.placedDirectly)
        App().AgentList = c.agents;
    // "anterior" stands in Edit4 before opening, so the rows show whether opening overwrote it
    // with the stored agent.
    Form2->Edit4->setText("anterior");
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ComboItems(Form2->ComboBox1), c.agents);
    EXPECT_EQ(Form2->ComboBox1->currentIndex(), c.selected);
    EXPECT_EQ(Form2->Edit4->text(), c.edit4);
}

// "12" is a suffix of "112", so a match must compare the whole code.
const QStringList kNearAgents{"112.A", "12.B"};
// "12" selects index 1 and "112" selects index 0. "" and "7" match nothing, giving -1 with Edit4
// left as "anterior". Item "12", which has no dot, is not taken as code "12". An empty list also
// selects nothing.
INSTANTIATE_TEST_SUITE_P(Table, AgentChoiceTest,
                         ::testing::Values(AgentCase{"12", kNearAgents, false, 1, "12"},
                                           AgentCase{"112", kNearAgents, false, 0, "112"},
                                           AgentCase{"", kNearAgents, false, -1, "anterior"},
                                           AgentCase{"7", kNearAgents, false, -1, "anterior"},
                                           AgentCase{"12", {"12", "3.C"}, true, -1, "anterior"},
                                           AgentCase{"12", {}, false, -1, "anterior"}));

// "Setari" while a reference download refills the lists. The gateway runs as its own program, so
// that under ThreadSanitizer nothing but the download's own hand-over orders the task's writes
// and the form's reads; a read of the agent list before it is reported.
struct DuringDownloadCase {
    const char* download;
    bool afterSave;      // the start-up download after a save, else "Comanda Noua"
    const char* agentId; // stored; empty: the first sample agent
    int during, after;   // its item in the agent choice while the download runs and after it
};

void PrintTo(const DuringDownloadCase& c, std::ostream* os) {
    *os << c.download;
}

class SettingsDuringDownloadTest : public SettingsFormTest,
                                   public ::testing::WithParamInterface<DuringDownloadCase> {};

TEST_P(SettingsDuringDownloadTest, AgentChoiceIsFilledWhenTheDownloadApplies) {
    const DuringDownloadCase& c = GetParam();
    ASSERT_TRUE(UseGatewayProcess());
    // The fixture's own agent id; the new list puts it second, so an agent that kept its code but
    // moved down the list must be found at index 1.
    const QString moved = settings["idAgent"];
    // An empty agentId leaves the fixture's value in place.
    if (*c.agentId)
        settings["idAgent"] = c.agentId;
    const QString agent = settings["idAgent"];
    Start();
    if (c.afterSave)
        ASSERT_TRUE(OpenSettings());
    const QStringList before = ComboItems(Form2->ComboBox1);
    EXPECT_FALSE(before.isEmpty()); // filled by the start-up download
    const QStringList agents{"90.Agent Nou", moved + ".Agent Mutat"};
    // The gateway process holds the next agent request and later answers it with status 200 and
    // this body.
    ASSERT_TRUE(process->Hold("id=agenti", 200, QString::fromStdString(AgentReply(agents))));
    // A save (Button7) restarts the start-up work; "Comanda Noua" (Form1's Button1) starts a new
    // download.
    if (c.afterSave)
        Form2->Button7->click();
    else
        Form1->Button1->click();
    CloseAllMessages();
    // Exactly one held request means the download is in flight and has not applied anything yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process->HeldCount() == 1; }, ScaledMs(10000)));

    ASSERT_TRUE(OpenSettings());
    // While the download is held, the choice still offers the list from before and Edit4 shows the
    // stored agent.
    EXPECT_EQ(ComboItems(Form2->ComboBox1), before);
    EXPECT_EQ(Form2->ComboBox1->currentIndex(), c.during);
    EXPECT_EQ(Form2->Edit4->text(), agent);
    // Holds are cleared before the release, so requests made later are not held as well.
    ASSERT_TRUE(process->ClearHolds());
    ASSERT_TRUE(process->ReleaseHeld());
    ASSERT_TRUE(WaitForDownload());
    // The download refills the agent choice of the form that is already open and keeps Edit4 on
    // the stored agent.
    EXPECT_EQ(ComboItems(Form2->ComboBox1), agents);
    EXPECT_EQ(Form2->ComboBox1->currentIndex(), c.after);
    EXPECT_EQ(Form2->Edit4->text(), agent);
    EXPECT_EQ(App().AgentList, agents);
}

// First row: the fixture's agent is at index 0 of the start-up list and moves to index 1 in the
// new one. Second row: "90" is not in the start-up list (-1) and comes first in the new one (0).
INSTANTIATE_TEST_SUITE_P(Table, SettingsDuringDownloadTest,
                         ::testing::Values(DuringDownloadCase{"start-up after a save, agent kept",
                                                              true, "", 0, 1},
                                           DuringDownloadCase{"new order, agent first listed then",
                                                              false, "90", -1, 0}));

struct PasswordCase {
    const char16_t *current, *fresh, *confirmation;
    const char* message;
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
    *os << c.message;
}

class PasswordChangeTest : public SettingsFormTest,
                           public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordChangeTest, ChecksInOrderAndStoresOnlyTheDigest) {
    const PasswordCase& c = GetParam();
    const QString fresh = QString::fromUtf16(c.fresh);
    Start();
    ASSERT_TRUE(OpenSettings());
    // Stale text is put in the fields first, so the check below shows that opening the panel
    // empties them.
    for (QLineEdit* edit : {Form2->Edit1, Form2->Edit2, Form2->Edit3})
        edit->setText("de data trecuta");
    Form2->Button1->click();
    EXPECT_TRUE(Form2->Panel1->isVisible());
    EXPECT_FALSE(Form2->Panel5->isVisible());
    // The panel is 340 by 180 and is centred in the form.
    EXPECT_EQ(Form2->Panel1->size(), QSize(340, 180));
    EXPECT_EQ(Form2->Panel1->geometry().center(), Form2->rect().center());
    for (QLineEdit* edit : {Form2->Edit1, Form2->Edit2, Form2->Edit3})
        EXPECT_TRUE(edit->text().isEmpty());

    const QByteArray before = FileBytes();
    Form2->Edit1->setText(QString::fromUtf16(c.current));
    Form2->Edit2->setText(fresh);
    Form2->Edit3->setText(QString::fromUtf16(c.confirmation));
    Form2->Button2->click();
    EXPECT_FALSE(Form2->Panel1->isVisible());
    EXPECT_TRUE(Form2->Panel5->isVisible());
    EXPECT_EQ(OpenMessages(), QStringList{c.message});
    // On any refusal, the file is unchanged byte for byte and the application still holds the old
    // password.
    if (QString(c.message) != kPasswordSaved) {
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(App().SettingsPassword, kAdmin);
        return;
    }
    // Only an argon2id digest is stored and held in memory; neither the new nor the old plaintext
    // appears in the file.
    const QString stored = Stored(kSettingPass);
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_EQ(App().SettingsPassword, stored);
    EXPECT_TRUE(PasswordMatches(stored, fresh));
    EXPECT_FALSE(FileBytes().contains(fresh.toUtf8()));
    EXPECT_FALSE(FileBytes().contains(kAdmin.toUtf8()));
}

// The checks run in order. A wrong current password wins even when the confirmation also differs.
// A mismatch ("abc"/"abd") is reported before the length check. Seven characters are refused and
// eight are saved. "abcdef" plus an emoji, seven code points, is saved, so the minimum length is
// not counted in code points.
INSTANTIATE_TEST_SUITE_P(
    Table, PasswordChangeTest,
    ::testing::Values(PasswordCase{u"admin-2024", u"abcdefgh", u"abcdefgX", kWrongCurrentPassword},
                      PasswordCase{u"Admin-2024", u"abcdefgh", u"abcdefgX", kUnconfirmedPassword},
                      PasswordCase{u"Admin-2024", u"abc", u"abd", kUnconfirmedPassword},
                      PasswordCase{u"Admin-2024", u"abcdefg", u"abcdefg", kShortPassword},
                      PasswordCase{u"Admin-2024", u"abcdefgh", u"abcdefgh", kPasswordSaved},
                      PasswordCase{u"Admin-2024", u"abcdef\U0001F600", u"abcdef\U0001F600",
                                   kPasswordSaved}));

TEST_F(SettingsFormTest, ChangedPasswordHoldsForTheNextPromptAndTheNextStart) {
    Start();
    ASSERT_TRUE(OpenSettings());
    ChangePassword(kAdmin, "Parola-Noua1", "Parola-Noua1");
    ASSERT_EQ(OpenMessages(), QStringList{kPasswordSaved});
    CloseAllMessages();
    // Button8 leaves the form.
    Form2->Button8->click();

    EXPECT_FALSE(OpenSettings(kAdmin));
    EXPECT_EQ(OpenMessages(), QStringList{kWrongAdminPassword});
    CloseAllMessages();
    EXPECT_TRUE(OpenSettings("Parola-Noua1"));
    Form2->Button8->click();

    TearDownApplication();
    // Erasing "pass" from the fixture's map means the restarted application keeps the digest that
    // the change stored.
    settings.erase("pass");
    Start();
    EXPECT_TRUE(IsPasswordDigest(App().SettingsPassword));
    EXPECT_FALSE(OpenSettings(kAdmin));
    CloseAllMessages();
    EXPECT_TRUE(OpenSettings("Parola-Noua1"));
}

TEST_F(SettingsFormTest, SaveWithoutSearchWritesAddressAndAgentAndRestartsTheStartupWork) {
    settings["numePrint"] = "ZQ-vechi";
    settings["IdentPrint"] = "{OLD-P}";
    settings["numeBarCode"] = "SC-vechi";
    settings["IdentBarCode"] = "{OLD-S}";
    // A second gateway at another address; after the save, requests must go only to it.
    DevGateway other;
    ASSERT_TRUE(other.Start());
    Start();
    ASSERT_TRUE(OpenSettings());
    // agents.at(1) is the second agent. Key_Down moves the choice from index 0 onto it, and Edit4
    // follows the choice.
    const std::string agent = gateway.Data().agents.at(1).id;
    ASSERT_EQ(Form2->ComboBox1->currentIndex(), 0);
    QTest::keyClick(Form2->ComboBox1, Qt::Key_Down); // the user picks the next agent
    EXPECT_EQ(Form2->Edit4->text(), QString::fromStdString(agent));
    Form2->Edit5->clear();
    QTest::keyClicks(Form2->Edit5, QString::fromStdString(other.Address()));
    // The log of the old gateway is cleared, so the check near the end shows it received nothing
    // after the save.
    gateway.ClearRequests();

    Form2->Button7->click();
    EXPECT_EQ(OpenMessages(), QStringList{kSettingsSaved});
    EXPECT_FALSE(Form2->IsShown());
    EXPECT_FALSE(Form2->Button3->isEnabled());
    EXPECT_EQ(Stored(kSettingUrl), QString::fromStdString(other.Address()));
    EXPECT_EQ(Stored(kSettingIdAgent), QString::fromStdString(agent));
    // No search was made during this visit, so the stored printer and scanner stay exactly as they
    // were.
    EXPECT_EQ(Stored(kSettingNumePrint), "ZQ-vechi");
    EXPECT_EQ(Stored(kSettingIdentPrint), "{OLD-P}");
    EXPECT_EQ(Stored(kSettingNumeBarCode), "SC-vechi");
    EXPECT_EQ(Stored(kSettingIdentBarCode), "{OLD-S}");

    // The menu on top again runs the start-up work with the new address and agent.
    ASSERT_TRUE(FormOnTop(Form1));
    ASSERT_TRUE(WaitForDownload());
    const auto clients = other.RequestsFor("id=client");
    ASSERT_EQ(clients.size(), 1u);
    // The second parameter of the client request carries the newly chosen agent id.
    EXPECT_EQ(clients[0].params.at(1).second, agent);
    EXPECT_TRUE(gateway.Requests().empty());
    // The flag is consumed once the menu has rerun the start-up work.
    EXPECT_FALSE(App().RunStartupOnShow);
}

TEST_F(SettingsFormTest, SaveWritesTheListedDeviceAtTheChosenIndex) {
    settings["IdentPrint"] = "{OLD-P}";
    settings["IdentBarCode"] = "{OLD-S}";
    Start();
    ASSERT_TRUE(OpenSettings());
    SearchBoth();
    ASSERT_EQ(Form2->ComboBox2->count(), 3);
    ASSERT_EQ(Form2->ComboBox3->count(), 3);
    // Index 2 in each choice is the third simulated device.
    Form2->ComboBox2->setCurrentIndex(2);
    Form2->ComboBox3->setCurrentIndex(2);
    const SimulatedDevice* third = devices->Devices().at(2);

    // A print lookup and a scanner reconnection replace the components' lists meanwhile.
    devices->Devices().at(0)->SetInRange(false);
    ASSERT_EQ(Discover(Form1->BluetoothLE1).size(), 2);
    ASSERT_EQ(Discover(Form1->BluetoothLE2).size(), 2);

    Form2->Button7->click();
    EXPECT_EQ(OpenMessages(), QStringList{kSettingsSaved});
    EXPECT_EQ(Stored(kSettingNumePrint), third->DeviceName());
    EXPECT_EQ(Stored(kSettingIdentPrint), third->Identifier());
    EXPECT_EQ(Stored(kSettingNumeBarCode), third->DeviceName());
    EXPECT_EQ(Stored(kSettingIdentBarCode), third->Identifier());
    // The save changes only the file; the identifiers held in memory keep their old values.
    EXPECT_EQ(App().PrinterIdentifier, "{OLD-P}");
    EXPECT_EQ(App().ScannerIdentifier, "{OLD-S}");
    // Writing a device clears that device's search-done flag.
    EXPECT_FALSE(PrinterSearchDone);
    EXPECT_FALSE(ScannerSearchDone);
}

TEST_F(SettingsFormTest, AfterAnUnsavedVisitOnlyADevicePickedAgainIsSaved) {
    settings["numePrint"] = "ZQ-vechi";
    settings["IdentPrint"] = "{OLD-P}";
    settings["numeBarCode"] = "SC-vechi";
    settings["IdentBarCode"] = "{OLD-S}";
    Start();
    ASSERT_TRUE(OpenSettings());
    SearchBoth();
    Form2->ComboBox2->setCurrentIndex(2);
    Form2->ComboBox3->setCurrentIndex(1);
    const QByteArray before = FileBytes();
    // Leaving without saving writes nothing and keeps both search flags.
    Form2->Button8->click();
    EXPECT_FALSE(Form2->IsShown());
    EXPECT_EQ(FileBytes(), before);
    EXPECT_TRUE(PrinterSearchDone);
    EXPECT_TRUE(ScannerSearchDone);

    // The scanner choice still shows the last visit's pick: no choice of this visit.
    ASSERT_TRUE(OpenSettings());
    // Reopening puts the printer choice back to the stored name alone.
    EXPECT_EQ(ComboItems(Form2->ComboBox2), QStringList{"ZQ-vechi"});
    EXPECT_EQ(Form2->ComboBox3->currentIndex(), 1);
    Form2->Button7->click();
    EXPECT_EQ(OpenMessages(), QStringList{kSettingsSaved});
    EXPECT_EQ(Stored(kSettingNumePrint), "ZQ-vechi");
    EXPECT_EQ(Stored(kSettingIdentPrint), "{OLD-P}");
    EXPECT_EQ(Stored(kSettingNumeBarCode), "SC-vechi");
    EXPECT_EQ(Stored(kSettingIdentBarCode), "{OLD-S}");
    EXPECT_TRUE(PrinterSearchDone);
    EXPECT_TRUE(ScannerSearchDone);
    // A save restarts the start-up work, which must finish and have its messages closed before the
    // next visit.
    ASSERT_NO_FATAL_FAILURE(Settle()); // the start-up work after the save

    ASSERT_TRUE(OpenSettings());
    // Moving from index 1 to index 2 is a pick made in this visit, so only the scanner is written
    // and only its flag is cleared.
    QTest::keyClick(Form2->ComboBox3, Qt::Key_Down);
    ASSERT_EQ(Form2->ComboBox3->currentIndex(), 2);
    Form2->Button7->click();
    EXPECT_EQ(OpenMessages(), QStringList{kSettingsSaved});
    EXPECT_EQ(Stored(kSettingNumePrint), "ZQ-vechi");
    EXPECT_EQ(Stored(kSettingNumeBarCode), devices->Devices().at(2)->DeviceName());
    EXPECT_EQ(Stored(kSettingIdentBarCode), devices->Devices().at(2)->Identifier());
    EXPECT_TRUE(PrinterSearchDone);
    EXPECT_FALSE(ScannerSearchDone);
}

// The printer search ends while the next visit's password prompt is open; the visit then
// selects the first device found. Only a pick of the agent's, by whatever input, replaces the
// stored printer.
TEST_F(SettingsFormTest, OnlyADevicePickedInThisVisitIsSaved) {
    settings["numePrint"] = "ZQ-vechi";
    settings["IdentPrint"] = "{OLD-P}";
    const struct {
        const char* input;
        std::function<void(QComboBox*)> pick;
        // The keyboard pick moves from index 0 to index 1; the other two picks land on index 2.
        int saved; // the device written; -1: the stored printer stays
    } cases[] = {
        {"none", [](QComboBox*) {}, -1},
        {"keyboard", [](QComboBox* combo) { QTest::keyClick(combo, Qt::Key_Down); }, 1},
        {"the open list", [](QComboBox* combo) { ASSERT_TRUE(PickFromList(combo, 2)); }, 2},
        // As through the accessibility interface: no "activated".
        {"a change from outside", [](QComboBox* combo) { combo->setCurrentIndex(2); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Start();
        ASSERT_TRUE(OpenSettings());
        // The search is left running while the form is closed, so it ends while the next password
        // prompt is open.
        Form2->Button4->click(); // "Cauta"
        Form2->Button8->click();
        QInputDialog* prompt = Prompt();
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }));
        ASSERT_EQ(Form2->ComboBox2->count(), 3);
        prompt->setTextValue(kAdmin);
        prompt->accept();
        ASSERT_TRUE(FormOnTop(Form2));
        // The visit selects index 0 on its own, but the "none" case shows that this automatic
        // selection does not count as a pick.
        ASSERT_EQ(Form2->ComboBox2->currentIndex(), 0);

        c.pick(Form2->ComboBox2);
        Form2->Button7->click();
        EXPECT_EQ(OpenMessages(), QStringList{kSettingsSaved});
        if (c.saved < 0) {
            EXPECT_EQ(Stored(kSettingNumePrint), "ZQ-vechi");
            EXPECT_EQ(Stored(kSettingIdentPrint), "{OLD-P}");
            EXPECT_TRUE(PrinterSearchDone);
        } else {
            const SimulatedDevice* device = devices->Devices().at(c.saved);
            EXPECT_EQ(Stored(kSettingNumePrint), device->DeviceName());
            EXPECT_EQ(Stored(kSettingIdentPrint), device->Identifier());
            EXPECT_FALSE(PrinterSearchDone);
        }
        // Each case starts a fresh application with the same stored printer.
        TearDownApplication();
    }
}

TEST_F(SettingsFormTest, LeavingWritesNothingButTheTypedAddressStaysInEffect) {
    DevGateway other;
    ASSERT_TRUE(other.Start());
    Start();
    ASSERT_TRUE(OpenSettings());
    // Before the form has been left the panel's "Iesire" closes it.
    Form2->Button1->click();
    ASSERT_TRUE(Form2->Button3->isEnabled());
    Form2->Button3->click();
    EXPECT_FALSE(Form2->Panel1->isVisible());
    EXPECT_TRUE(Form2->Panel5->isVisible());

    Form2->Edit5->clear();
    QTest::keyClicks(Form2->Edit5, QString::fromStdString(other.Address()));
    const QByteArray before = FileBytes();
    // Leaving writes nothing, shows no message and does not schedule the start-up work again.
    Form2->Button8->click();
    EXPECT_FALSE(Form2->IsShown());
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(FileBytes(), before);
    EXPECT_FALSE(App().RunStartupOnShow);

    // The address typed in the form is in effect for this download even though it was never saved.
    Form1->Button1->click(); // "Comanda Noua" downloads from the typed address
    ASSERT_TRUE(WaitForDownload());
    EXPECT_EQ(other.RequestsFor("id=client").size(), 1u);
    Form1->Show();

    ASSERT_TRUE(OpenSettings());
    // Reopening reloads the address from the file, so the unsaved address is gone.
    EXPECT_EQ(Form2->Edit5->text(), QString::fromStdString(gateway.Address()));
    Form2->Button1->click();
    // Once the form has been left, the panel's "Iesire" is disabled. Submitting the empty fields
    // then reports a wrong current password and closes the panel.
    EXPECT_FALSE(Form2->Button3->isEnabled());
    Form2->Button2->click();
    EXPECT_EQ(OpenMessages(), QStringList{kWrongCurrentPassword});
    EXPECT_FALSE(Form2->Panel1->isVisible());
    EXPECT_TRUE(Form2->Panel5->isVisible());
}

TEST_F(SettingsFormTest, UnwritableFileStopsSaveAndChangeUntilItCanBeWritten) {
    Start();
    ASSERT_TRUE(OpenSettings());
    SearchBoth();
    Form2->ComboBox2->setCurrentIndex(1);
    const QString path = SettingsFile::DefaultPath();
    // A folder now stands at the settings file's path, so every write there fails.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));

    Form2->Button7->click();
    QStringList messages = OpenMessages();
    ASSERT_EQ(messages.size(), 1);
    // The message is the fixed text followed by the path.
    EXPECT_EQ(messages[0], kSettingsFileUnwritable + path);
    // A failed save keeps the form on top, keeps the search flag, does not rerun the start-up work
    // and leaves "Setari" enabled.
    EXPECT_TRUE(FormOnTop(Form2));
    EXPECT_TRUE(PrinterSearchDone);
    EXPECT_FALSE(App().RunStartupOnShow);
    EXPECT_TRUE(Form2->Button3->isEnabled());
    CloseAllMessages();

    ChangePassword(kAdmin, "Parola-Noua1", "Parola-Noua1");
    messages = OpenMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], kSettingsFileUnwritable + path);
    // A password change that cannot be written is not applied in memory either.
    EXPECT_EQ(App().SettingsPassword, kAdmin);
    CloseAllMessages();

    // Once the folder is gone, the same save goes through and writes the device still chosen at
    // index 1.
    ASSERT_TRUE(QDir(path).removeRecursively());
    Form2->Button7->click();
    EXPECT_EQ(OpenMessages(), QStringList{kSettingsSaved});
    EXPECT_EQ(Stored(kSettingNumePrint), devices->Devices().at(1)->DeviceName());
    EXPECT_EQ(Stored(kSettingIdentPrint), devices->Devices().at(1)->Identifier());
    // The refused password change does not reach the disk with the save that follows.
    EXPECT_EQ(Stored(kSettingPass), QString());
}

namespace {
// A plain function pointer is used as the message handler, so it reaches the test's list through
// this global. The global is set only while the handler is installed.
QStringList* capturedLog = nullptr;
void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    capturedLog->append(text);
}
} // namespace

TEST_F(SettingsFormTest, NoPasswordOrDigestReachesTheLog) {
    Start();
    QStringList log;
    capturedLog = &log;
    // Debug output of every category is enabled, so a password logged at debug level would be
    // caught too.
    QLoggingCategory::setFilterRules("*.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(CaptureLog);
    // This marker line proves that the handler really captured output.
    qWarning("capture on");

    EXPECT_FALSE(OpenSettings("Gresit-999"));
    ASSERT_TRUE(OpenSettings());
    ChangePassword(kAdmin, "Nou-Secret-42", "Nou-Secret-42");
    const QString digest = App().SettingsPassword;
    Form2->Button7->click();
    // Gives queued work after the save a moment to log.
    QTest::qWait(20);

    // The previous handler and filter rules are restored before any assertion runs.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    capturedLog = nullptr;
    ASSERT_TRUE(IsPasswordDigest(digest));
    ASSERT_TRUE(log.contains("capture on"));
    // The memo and the open messages are searched as well as the log.
    const QString seen = log.join('\n') + Form2->Memo1->toPlainText() + OpenMessages().join('\n');
    // The digest prefix is included, so no digest of any kind may appear.
    for (const QString& secret :
         {kAdmin, QStringLiteral("Gresit-999"), QStringLiteral("Nou-Secret-42"), digest,
          QStringLiteral("$argon2id$")})
        EXPECT_FALSE(seen.contains(secret)) << secret.toStdString();
}

TEST_F(SettingsFormTest, SearchAnimationStepsEverySecond) {
    Start();
    EXPECT_EQ(Form2->Timer1->interval(), 1000);
    EXPECT_FALSE(Form2->Timer1->isActive());
    Form2->Timer1->start();
    // Each tick adds 10, and a value of 90 or more wraps to 0: 0 gives 10, 80 gives 90, 90 gives 0
    // and 95 gives 0. The timer keeps running after every tick.
    for (const auto& [from, to] : {std::pair{0, 10}, {80, 90}, {90, 0}, {95, 0}}) {
        Form2->ProgressBar1->setValue(from);
        Form2->Timer1Timer();
        EXPECT_EQ(Form2->ProgressBar1->value(), to) << from;
        EXPECT_TRUE(Form2->Timer1->isActive());
    }
}

// Pictures of the form and the password panel with typed text; saved where
// LO_SCREENSHOT_DIR points, else into the test's own folder.
TEST_F(SettingsFormTest, EntriesAreMaskedOnScreen) {
    Start();
    const QString dir = qEnvironmentVariableIsSet("LO_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("LO_SCREENSHOT_DIR")
                            : home.Path();
    QInputDialog* prompt = Prompt();
    ASSERT_NE(prompt, nullptr);
    prompt->setTextValue("Admin-2024");
    EXPECT_TRUE(prompt->grab().save(dir + "/settings-prompt.png"));
    prompt->accept();
    ASSERT_TRUE(FormOnTop(Form2));
    Form2->Button4->setFocus();
    EXPECT_TRUE(Form2->grab().save(dir + "/settings-form.png"));

    Form2->Button1->click();
    QTest::keyClicks(Form2->Edit1, "Admin-2024");
    QTest::keyClicks(Form2->Edit2, "Parola-Noua1");
    QTest::keyClicks(Form2->Edit3, "Parola-Noua1");
    EXPECT_TRUE(Form2->grab().save(dir + "/settings-password-panel.png"));
    // For each field, the masked picture must differ from the picture in normal echo mode;
    // otherwise the text would be visible on screen.
    for (QLineEdit* edit : {Form2->Edit1, Form2->Edit2, Form2->Edit3}) {
        const QImage masked = edit->grab().toImage();
        edit->setEchoMode(QLineEdit::Normal);
        EXPECT_NE(edit->grab().toImage(), masked) << edit->objectName().toStdString();
        edit->setEchoMode(QLineEdit::Password);
    }
    EXPECT_EQ(Form2->Button4->accessibleDescription(), "Printer");
    EXPECT_EQ(Form2->Button5->accessibleDescription(), "BarCode");
}
