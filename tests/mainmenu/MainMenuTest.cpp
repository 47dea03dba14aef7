// The main menu form: first run, stored settings, the start-up download, layout, overlaps.
#include "support/AccessibleNames.h"
#include "support/AppFixture.h"
#include "tools/harness/GatewayProcess.h"

#include "history/Unit4.h"
#include "history/Unit5.h"
#include "history/Unit6.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormHost.h"
#include "shell/ScannerIdentifiers.h"
#include "shell/SettingsPassword.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "state/AppState.h"
#include "state/MainMenuLink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/QStringPrint.h"

namespace {
// The exact text the menu shows when a reference download fails. Tests compare the whole list of
// open messages against it, so a change in the form's wording must be made here too.
const QString kGatewayFailure =
    "Este o problema cu URL-ul de jSON. Verificati conexiunea de INTERNET...";

// Reads the four menu buttons in the fixed order Button1 to Button4, so the expected vectors below
// compare position by position. In kOnlySettings the third slot, Button3, is the one left usable
// after a failure.
std::vector<bool> MenuEnabled() {
    return {Form1->Button1->isEnabled(), Form1->Button2->isEnabled(), Form1->Button3->isEnabled(),
            Form1->Button4->isEnabled()};
}
const std::vector<bool> kAllEnabled{true, true, true, true};
const std::vector<bool> kOnlySettings{false, false, true, false};

// A product reply of the given rows, each [itemId, code, name, ?, barcode, stock, side].
std::string ProductReply(const std::vector<std::vector<std::string>>& rows) {
    // Builds a JSON array of string arrays by hand, with no escaping, so cells must hold no quotes
    // or backslashes. Example: {{"1","a"},{"2"}} gives "[" then "[" "\"1\"" ",\"a\"" "]" then ",["
    // "\"2\"" "]" and a closing "]", that is [["1","a"],["2"]].
    std::string text = "[";
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only rows after the first get a leading comma; the cells use the same rule at j.
        text += i ? ",[" : "[";
        for (size_t j = 0; j < rows[i].size(); ++j)
            text += (j ? ",\"" : "\"") + rows[i][j] + "\"";
        text += "]";
    }
    return text + "]";
}
} // namespace

// Adds nothing to AppFixture: each test uses its gateway, settings map and devices as the fixture
// sets them up.
class MainMenuTest : public AppFixture {};

TEST_F(MainMenuTest, FirstRunWithoutSettingsFile) {
    settings.clear();
    StartApplication();
    const AppState& app = App();
    EXPECT_TRUE(app.PrinterIdentifier.isEmpty());
    EXPECT_TRUE(app.ScannerIdentifier.isEmpty());
    EXPECT_EQ(app.SettingsPassword, DefaultSettingsPassword());
    EXPECT_EQ(app.ScannerServiceUuid, kScannerServiceFff0);
    EXPECT_EQ(app.ScannerCharacteristicUuid, kScannerCharacteristicFff1);
    EXPECT_EQ(Form2->Edit5->text(), "127.0.0.1");
    EXPECT_TRUE(Form2->Edit4->text().isEmpty());
    EXPECT_EQ(Form2->ComboBox2->count(), 0);
    EXPECT_EQ(Form2->ComboBox3->count(), 0);
    EXPECT_TRUE(Form2->Memo1->isHidden());
    // The start-up download begun by StartApplication is waited out, as in the other tests, so no
    // download is still running when the test ends.
    ASSERT_TRUE(WaitForDownload());
}

// A screen reader, and any test from outside, knows the controls by what the user sees.
TEST_F(MainMenuTest, EveryControlIsAnnouncedByWhatTheUserSees) {
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    // The announced name and the object name are separate: Button4 is announced as "STOC" but
    // keeps the object name "Button4".
    EXPECT_EQ(AnnouncedName(Form1->Button1), "Comanda Noua");
    EXPECT_EQ(AnnouncedName(Form1->Button4), "STOC");
    EXPECT_EQ(Form1->Button4->objectName(), "Button4");
    // MisnamedControls must come back empty for each of the six forms; the form's object name is
    // printed on failure to show which one.
    for (const QWidget* form :
         std::initializer_list<const QWidget*>{Form1, Form2, Form3, Form4, Form5, Form6})
        EXPECT_EQ(MisnamedControls(form), QStringList()) << form->objectName().toStdString();
}

TEST_F(MainMenuTest, StoredSettingsFillTheStateAndTheSettingsForm) {
    // Three casings of the scanner name ("barcode Scanner" here, and "BARCODE SCANNER" and
    // "Barcode Scanner" in the state tests) all choose the ae30/ae02 pair.
    settings["numeBarCode"] = "barcode Scanner";
    settings["IdentBarCode"] = "AA:BB";
    settings["numePrint"] = "ZQ520, etaj 2";
    settings["IdentPrint"] = "{PRINTER}";
    settings["pass"] = "Secret9!";
    StartApplication();
    EXPECT_EQ(App().ScannerServiceUuid, kScannerServiceAe30);
    EXPECT_EQ(App().ScannerCharacteristicUuid, kScannerCharacteristicAe02);
    EXPECT_EQ(App().ScannerIdentifier, "AA:BB");
    EXPECT_EQ(App().PrinterIdentifier, "{PRINTER}");
    EXPECT_EQ(App().SettingsPassword, "Secret9!");
    // Each stored device name becomes the single entry of its combo box: the printer in ComboBox2,
    // the scanner in ComboBox3.
    ASSERT_EQ(Form2->ComboBox2->count(), 1);
    EXPECT_EQ(Form2->ComboBox2->currentText(), "ZQ520, etaj 2");
    ASSERT_EQ(Form2->ComboBox3->count(), 1);
    EXPECT_EQ(Form2->ComboBox3->currentText(), "barcode Scanner");
    // This test does not set url and idAgent, so their values come from the fixture's settings and
    // are only checked to be copied into the fields.
    EXPECT_EQ(Form2->Edit5->text(), settings["url"]);
    EXPECT_EQ(Form2->Edit4->text(), settings["idAgent"]);
    ASSERT_TRUE(WaitForDownload());
}

TEST_F(MainMenuTest, MenuStaysCentredOnTheSecondButton) {
    StartApplication();
    // All four buttons fill the width at x 0 and are 60 high. Their tops are 65 apart around
    // Button2, in screen order Button1, Button2, Button4, Button3. At 1024x768, Button1 at 289
    // puts Button2 at 354, Button4 at 419 and Button3 at 484.
    struct Case {
        int width, height, button1Top;
    } cases[] = {{1024, 768, 289}, {320, 101, -45}, {800, 131, -29}, {800, 129, -31}};
    for (const Case& c : cases) {
        Form1->resize(c.width, c.height);
        // Button2's top is (height - 60) / 2. The odd heights pin how half pixels round: 101 gives
        // 20.5 and becomes 20, 131 gives 35.5 and becomes 36, and 129 gives 34.5 and becomes 34.
        // Each half goes to the even neighbour, and short windows push Button1 above zero.
        const int top2 = Form1->Button2->y();
        EXPECT_EQ(Form1->Button1->y(), c.button1Top) << c.width << "x" << c.height;
        EXPECT_EQ(Form1->Button1->y(), top2 - 65);
        EXPECT_EQ(Form1->Button4->y(), top2 + 65);
        EXPECT_EQ(Form1->Button3->y(), top2 + 130);
        for (QPushButton* b : {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4}) {
            EXPECT_EQ(b->x(), 0);
            EXPECT_EQ(b->width(), c.width);
            EXPECT_EQ(b->height(), 60);
        }
    }
    ASSERT_TRUE(WaitForDownload());
}

TEST_F(MainMenuTest, SuccessfulDownloadEnablesTheMenuAndSearchesThePrinter) {
    // Holding the product reply keeps the download running so its in-progress state can be seen.
    // useOwnReply makes the released reply carry the gateway's sample data, which the list sizes
    // are checked against at the end.
    gateway.SetReply("id=produs", CannedReply{.hold = true, .useOwnReply = true});
    StartApplication();
    EXPECT_EQ(MenuEnabled(), std::vector<bool>(4, false));
    EXPECT_TRUE(Form1->Panel2->isVisible());
    // The scanner start-up lookup is already searching on BluetoothLE2 during the download. The
    // printer lookup on BluetoothLE1 starts only after a successful download, and not after a
    // failed one.
    EXPECT_TRUE(App().ScannerStartupLookup);
    EXPECT_TRUE(Form1->BluetoothLE2->IsDiscovering());

    // The bar steps by ten and wraps after 90 while the download runs.
    Form1->ProgressBar1->setValue(80);
    // Calling the tick directly makes the steps deterministic: 80 becomes 90, and the next tick
    // wraps 90 to 0 rather than reaching 100.
    Form1->Timer1Timer();
    EXPECT_EQ(Form1->ProgressBar1->value(), 90);
    Form1->Timer1Timer();
    EXPECT_EQ(Form1->ProgressBar1->value(), 0);
    // The real 250 ms timer keeps ticking while the reply is held, so the bar moves from 0 to 10
    // on its own.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Form1->ProgressBar1->value() == 10; }, ScaledMs(2000)));
    EXPECT_EQ(Form1->Timer1->interval(), 250);

    // A release before the request has arrived would leave it held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }, ScaledMs(5000)));
    gateway.ReleaseHeld();
    ASSERT_TRUE(WaitForDownload());
    // Only completion sets the bar to 100 and stops the timer, since ticking wraps after 90.
    EXPECT_EQ(Form1->ProgressBar1->value(), 100);
    EXPECT_FALSE(Form1->Timer1->isActive());
    EXPECT_FALSE(Form1->Panel2->isVisible());
    EXPECT_EQ(MenuEnabled(), kAllEnabled);
    EXPECT_TRUE(App().PrinterStartupLookup);
    EXPECT_TRUE(Form1->BluetoothLE1->IsDiscovering());
    EXPECT_TRUE(OpenMessages().isEmpty());

    const SampleData data = gateway.Data();
    // One catalogue row, one product entry and one barcode per sample product; shops and shop
    // clients pair one to one.
    EXPECT_GT(App().ShopList.size(), 0);
    EXPECT_EQ(App().ShopList.size(), App().ShopClientList.size());
    EXPECT_EQ(App().AgentList.size(), qsizetype(data.agents.size()));
    ASSERT_EQ(App().ProductCatalogue.RowCount(), int(data.products.size()));
    EXPECT_EQ(App().ProductList.size(), qsizetype(data.products.size()));
    EXPECT_EQ(App().ProductBarcodeList.size(), qsizetype(data.products.size()));
    // Catalogue column 3 holds the row number, so Cell(3, 2) is "2"; Cell takes the column first.
    EXPECT_EQ(App().ProductCatalogue.Cell(3, 2), "2");
}

TEST_F(MainMenuTest, GatewayDownLeavesOnlySettings) {
    // With the gateway stopped the connection fails outright. The menu still ends in the failed
    // state, and no printer lookup starts.
    gateway.Stop();
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure});
    EXPECT_EQ(MenuEnabled(), kOnlySettings);
    EXPECT_FALSE(Form1->Panel2->isVisible());
    EXPECT_FALSE(App().PrinterStartupLookup);
}

TEST_F(MainMenuTest, FailedAgentRequestFailsTheDownloadButFillsTheRest) {
    // A 500 on the agent request fails the whole download. The shop and product lists from the
    // other two requests are still kept, so a failure does not undo what was already filled.
    gateway.SetReply("id=agenti", CannedReply{.status = 500, .body = "eroare"});
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure});
    EXPECT_EQ(MenuEnabled(), kOnlySettings);
    EXPECT_TRUE(App().AgentList.isEmpty());
    EXPECT_FALSE(App().ShopList.isEmpty());
    EXPECT_GT(App().ProductCatalogue.RowCount(), 0);
}

TEST_F(MainMenuTest, ShortProductRowFailsTheDownload) {
    // The second row has six cells instead of seven. The first row still reaches ProductList as
    // "itemId.name", so rows before the short one are kept.
    gateway.SetReply("id=produs", {.body = R"([["1","a","Lentila A","x","590","1.000","L"],)"
                                           R"(["2","b","Lentila B","x","591","2.000"]])"});
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure});
    EXPECT_EQ(MenuEnabled(), kOnlySettings);
    ASSERT_EQ(App().ProductList.ToStringList(), QStringList{"1.Lentila A"});
}

TEST_F(MainMenuTest, CatalogueTakesStockSideBarcodesAndRowNumbers) {
    gateway.SetReply("id=produs", {.body = ProductReply({
                                       {"10", "c", "Lentila 12", "x", "5941", "12", "L"},
                                       {"11", "c", "Lentila 7", "x", "5941", " 7 ", "R"},
                                       {"12", "c", "Lentila null", "x", "5942", "null", ""},
                                       {"13", "c", "Lentila 12.000", "x", "5943", "12.000", "L"},
                                       {"14", "c", "Lentila .5", "x", "5944", ".5", "R"},
                                       {"15", "c", "Lentila gol", "x", "5945", "", ""},
                                   })});
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    const StringTable& catalogue = App().ProductCatalogue;
    ASSERT_EQ(catalogue.RowCount(), 6);
    // Stock is taken as a whole number: " 7 " is trimmed to 7 and "12.000" becomes 12, while
    // "null", ".5" and "" all give 0.
    const char* stock[] = {"12", "7", "0", "12", "0", "0"};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(catalogue.Cell(2, row), stock[row]) << row;
        EXPECT_EQ(catalogue.Cell(3, row), QString::number(row));
    }
    // A catalogue row is {itemId, name, stock, row number, side}, five columns; code and barcode
    // are left out of it.
    EXPECT_EQ(catalogue.Row(1), (std::vector<QString>{"11", "Lentila 7", "7", "1", "R"}));
    // Barcodes are kept as sent, duplicates included: both of the first two rows carry 5941.
    EXPECT_EQ(App().ProductBarcodeList.ToStringList().mid(0, 2), (QStringList{"5941", "5941"}));
    EXPECT_EQ(App().ProductList.at(4), "14.Lentila .5");
}

TEST_F(MainMenuTest, EmptyAgentSendsEmptyValues) {
    settings["idAgent"] = "";
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    // Exactly one request of each kind is sent. An empty idAgent still adds "AgentId=" and
    // "UserId=" with empty values, while the agent request carries no parameter.
    const auto clients = gateway.RequestsFor("id=client");
    const auto products = gateway.RequestsFor("id=produs");
    ASSERT_EQ(clients.size(), 1u);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(clients[0].target, "/test_json/test_exec_procMSSQL.php?id=client&AgentId=");
    EXPECT_EQ(products[0].target, "/test_json/test_exec_procMSSQL.php?id=produs&UserId=");
    EXPECT_EQ(gateway.RequestsFor("id=agenti")[0].target,
              "/test_json/test_exec_procMSSQL.php?id=agenti");
}

TEST_F(MainMenuTest, StartupWorkRunsOnFirstShowAndAfterASave) {
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    EXPECT_EQ(gateway.RequestsFor("id=client").size(), 1u);

    // Coming back to the menu with RunStartupOnShow unset sends no new client request. The 20 ms
    // wait lets any queued show work run before counting.
    Form4->Show();
    Form4->Close(); // the menu is on top again and gets its show event
    QTest::qWait(20);
    EXPECT_EQ(gateway.RequestsFor("id=client").size(), 1u);
    EXPECT_FALSE(Form1->Panel2->isVisible());

    // With the flag set, the menu's show event clears it and reruns the download, which gives the
    // second client request.
    App().RunStartupOnShow = true;
    Form4->Show();
    Form4->Close();
    EXPECT_FALSE(App().RunStartupOnShow);
    ASSERT_TRUE(WaitForDownload());
    EXPECT_EQ(gateway.RequestsFor("id=client").size(), 2u);
}

TEST_F(MainMenuTest, BluetoothOffStillBringsUpTheMenu) {
    devices->SetAvailability(BluetoothLEAvailability::SwitchedOff);
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    EXPECT_EQ(MenuEnabled(), kAllEnabled);
    // With Bluetooth off the download still succeeds. The scanner search and the printer search
    // each leave one message, and only the first is checked for its text.
    const QStringList messages = OpenMessages();
    // One for the scanner search, one for the printer search.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("switched off")) << messages[0].toStdString();
}

// Tests of what happens during a reference download run against the gateway as its own
// program: under ThreadSanitizer the gateway in this process would order the task and the
// forms, and hide a read of the lists while the task fills them.
class DownloadOverlapTest : public AppFixture {
protected:
    void SetUp() override { ASSERT_TRUE(UseGatewayProcess()); }

    bool WaitHeld() {
        // Waits, with a scaled limit, until the separate gateway process reports exactly one held
        // request.
        return QTest::qWaitFor([&] { return process->HeldCount() == 1; }, ScaledMs(5000));
    }
};

// A settings save during a new-order download: its start-up work must not refill the lists
// under the new-order form that the download then opens.
TEST_F(DownloadOverlapTest, NewOrderTapDuringADownloadIsIgnoredAndStartupWorkWaitsForTheMenu) {
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    // Product requests are held so that the new-order download stops part-way. The second Button1
    // tap then lands while it is running.
    ASSERT_TRUE(process->Hold("id=produs"));
    Form1->Button1->click();
    ASSERT_TRUE(WaitHeld());
    Form1->Button1->click();
    App().RunStartupOnShow = true;
    Form4->Show();
    Form4->Close();
    EXPECT_TRUE(App().RunStartupOnShow); // waits for the download under way
    // Holds are cleared before the release so the product request of the start-up rerun at the end
    // is not held too.
    ASSERT_TRUE(process->ClearHolds());
    ASSERT_TRUE(process->ReleaseHeld());
    ASSERT_TRUE(QTest::qWaitFor([] { return Form3->IsShown(); }, ScaledMs(5000)));
    // The short wait lets queued work run after the new-order form opens, showing that the
    // start-up work stays pending while Form3 is on top.
    QTest::qWait(50);
    EXPECT_FALSE(Form1->DownloadRunning());
    EXPECT_FALSE(Form1->Panel2->isVisible());
    EXPECT_TRUE(App().RunStartupOnShow);
    // Two client requests, from start-up and from the one new-order download: the second tap added
    // none.
    EXPECT_EQ(process->RequestCount("id=client"), 2);

    Form3->Button5->click(); // "Iesire": the menu is on top again
    EXPECT_FALSE(App().RunStartupOnShow);
    ASSERT_TRUE(WaitForDownload());
    // The third client request comes from the start-up rerun that leaving Form3 set off.
    EXPECT_EQ(process->RequestCount("id=client"), 3);
    EXPECT_EQ(MenuEnabled(), kAllEnabled);
}

// A failed new-order download leaves the menu on top: the waiting start-up work runs at once.
TEST_F(DownloadOverlapTest, StartupWorkAskedForDuringAFailedNewOrderDownloadRunsAtOnce) {
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }, ScaledMs(5000)));
    CloseAllMessages(); // no printer is set: the start-up lookup says so
    // The held product request is answered, once released, with status 500 and "down", so the
    // new-order download fails.
    ASSERT_TRUE(process->Hold("id=produs", 500, "down"));
    Form1->Button1->click();
    ASSERT_TRUE(WaitHeld());
    App().RunStartupOnShow = true;
    Form4->Show();
    Form4->Close();
    ASSERT_TRUE(process->ClearHolds());
    ASSERT_TRUE(process->ReleaseHeld());
    // The flag clears without leaving any form, because the failed download leaves the menu on
    // top. The rerun then makes client request 3.
    ASSERT_TRUE(QTest::qWaitFor([] { return !App().RunStartupOnShow; }, ScaledMs(5000)));
    EXPECT_FALSE(Form3->IsShown());
    EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure});
    ASSERT_TRUE(WaitForDownload());
    EXPECT_EQ(process->RequestCount("id=client"), 3);
    EXPECT_EQ(MenuEnabled(), kAllEnabled);
}

// The waiting panel keeps to the centre when the screen is resized or turned during a download.
TEST_F(MainMenuTest, WaitingPanelStaysCentredOnResize) {
    gateway.SetReply("id=produs", CannedReply{.hold = true, .useOwnReply = true});
    StartApplication();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }, ScaledMs(5000)));
    ASSERT_TRUE(Form1->Panel2->isVisible());
    const struct {
        int width, height;
        // The 220x70 panel sits at ((width - 220) / 2, (height - 70) / 2). For 1024x768 that is
        // (402, 349) and for 768x1024 it is (274, 477). At 200x100 it is (-10, 15), so a window
        // narrower than the panel pushes it past the left edge.
        QRect panel;
    } cases[] = {{1024, 768, {402, 349, 220, 70}},
                 {768, 1024, {274, 477, 220, 70}},
                 {200, 100, {-10, 15, 220, 70}}};
    for (const auto& c : cases) {
        Form1->resize(c.width, c.height);
        EXPECT_EQ(Form1->Panel2->geometry(), c.panel) << c.width << "x" << c.height;
    }
    gateway.ReleaseHeld();
    ASSERT_TRUE(WaitForDownload());
}

TEST_F(MainMenuTest, NewOrderDownloadFailureKeepsTheFormClosed) {
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }, ScaledMs(5000)));
    CloseAllMessages(); // no printer is set: the start-up lookup says so
    App().ScanToNewOrder = true;
    // A 404 on the client request fails the new-order download. ScanToNewOrder is cleared at the
    // tap itself, before the download ends.
    gateway.SetReply("id=client", {.status = 404, .body = "<html>404</html>"});
    Form1->Button1->click();
    EXPECT_TRUE(Form1->Panel2->isVisible());
    EXPECT_FALSE(App().ScanToNewOrder);
    ASSERT_TRUE(WaitForDownload());
    EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure});
    EXPECT_EQ(MenuEnabled(), kOnlySettings);
    EXPECT_FALSE(Form3->IsShown());
}

TEST_F(MainMenuTest, TheFormsBelowSeeTheSettingsAsTheyStandAndNoMenuOnceItGoes) {
    gateway.SetReply("id=produs", CannedReply{.hold = true, .useOwnReply = true});
    StartApplication();
    ASSERT_TRUE(MainMenuInstalled());
    EXPECT_TRUE(MainMenu().DownloadRunning());
    // While the menu is installed, the link reports the settings fields' text as it stands,
    // without any save. After teardown it gives an empty server, a null printer and no running
    // download.
    Form2->Edit5->setText("127.0.0.1:1");
    Form2->Edit4->setText("A9");
    EXPECT_EQ(MainMenu().LiveServer(), "127.0.0.1:1");
    EXPECT_EQ(MainMenu().LiveAgent(), "A9");
    EXPECT_EQ(MainMenu().PrinterComponent(), Form1->BluetoothLE1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }, ScaledMs(5000)));
    gateway.ReleaseHeld();
    ASSERT_TRUE(WaitForDownload());
    EXPECT_FALSE(MainMenu().DownloadRunning());

    TearDownApplication();
    EXPECT_FALSE(MainMenuInstalled());
    EXPECT_FALSE(MainMenu().DownloadRunning());
    EXPECT_EQ(MainMenu().LiveServer(), "");
    EXPECT_EQ(MainMenu().Printer(), nullptr);
}
