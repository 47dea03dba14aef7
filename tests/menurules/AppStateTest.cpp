// The application state: its reset, and the start-up settings read from the file.
#include "state/AppState.h"

#include "shell/ScannerIdentifiers.h"
#include "shell/SettingsFile.h"
#include "shell/SettingsPassword.h"
#include "tools/harness/TempHome.h"

#include "support/QStringPrint.h"

#include <gtest/gtest.h>

TEST(AppState, ResetRestoresTheCreationState) {
    // App() hands back the same object on every call, so these changes are to the shared state
    // that the reset must undo.
    AppState& app = App();
    ASSERT_EQ(&app, &App());
    app.ShopList << "1.Optica";
    app.ShopClientList << "9.Client";
    app.AgentList << "12.Agent";
    app.ProductCatalogue.AppendRow({"5", "Lentila", "1", "0", ""});
    app.ProductList = CodedItemList(app.ProductCatalogue, 0, 1, 1);
    app.ProductBarcodeList.append("5941234567890");
    // Growing the catalogue to three rows, past its one appended row, shows the reset shrinks it
    // to zero while keeping the five columns.
    app.ProductCatalogue.SetRowCount(3);
    app.OrderListMirror.Resize(13, 2);
    app.PrintReplyStream = "[[1]]";
    app.PrintDocId = "D1";
    app.PrintSiteId = "S1";
    bool* flags[] = {
        &app.PrintMontaj,           &app.NewOrderPrintLookup,  &app.NewOrderPrintReady,
        &app.DetailsPrintLookup,    &app.DetailsPrintReady,    &app.PrinterStartupLookup,
        &app.PrinterSettingsSearch, &app.ScannerStartupLookup, &app.ScannerSettingsSearch,
        &app.ScanToNewOrder,        &app.OrdersViewMode,       &app.OrdersSearchMode};
    for (bool* flag : flags)
        *flag = true;
    // Set false first because the reset must turn it back on; every other flag is set true for the
    // reset to clear.
    app.RunStartupOnShow = false;
    app.PrinterIdentifier = app.ScannerIdentifier = app.SettingsPassword = "x";
    app.ScannerServiceUuid = app.ScannerCharacteristicUuid = "x";

    ResetAppState();

    EXPECT_TRUE(app.ShopList.isEmpty() && app.ShopClientList.isEmpty() && app.AgentList.isEmpty() &&
                app.ProductList.isEmpty() && app.ProductBarcodeList.isEmpty());
    EXPECT_EQ(app.ProductCatalogue.ColCount(), 5);
    EXPECT_EQ(app.ProductCatalogue.RowCount(), 0);
    EXPECT_EQ(app.OrderListMirror, StringTable());
    EXPECT_TRUE(app.PrintReplyStream.isEmpty());
    EXPECT_TRUE(app.PrintDocId.isEmpty() && app.PrintSiteId.isEmpty());
    for (bool* flag : flags)
        EXPECT_FALSE(*flag) << "flag " << (flag - flags[0]);
    EXPECT_TRUE(app.RunStartupOnShow);
    EXPECT_TRUE(app.PrinterIdentifier.isEmpty() && app.ScannerIdentifier.isEmpty() &&
                app.SettingsPassword.isEmpty() && app.ScannerServiceUuid.isEmpty() &&
                app.ScannerCharacteristicUuid.isEmpty());
}

TEST(AppState, StartupSettingsComeFromTheFile) {
    // Which pair goes with which name is the identifier choice's own test; here it must be applied.
    const ScannerIdentifiers fff0 = ChooseScannerIdentifiers("");
    const ScannerIdentifiers ae30 = ChooseScannerIdentifiers("BARCODE SCANNER");
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> stored;
        QString printer, scanner, password;
        ScannerIdentifiers scannerIds;
    } cases[] = {
        {"first run, no file", {}, "", "", DefaultSettingsPassword(), fff0},
        {"devices and a plain password",
         {{"IdentPrint", "00:11:22:33:44:55"},
          {"IdentBarCode", "{6E400001-B5A3-F393-E0A9-E50E24DCCA9E}"},
          {"numeBarCode", "Barcode Scanner"},
          {"pass", "Secret12"}},
         "00:11:22:33:44:55",
         "{6E400001-B5A3-F393-E0A9-E50E24DCCA9E}",
         "Secret12",
         ae30},
        {"other scanner, empty password",
         {{"numeBarCode", "HC-05"}, {"pass", ""}},
         "",
         "",
         "",
         fff0},
    };
    for (const auto& c : cases) {
        // Each case gets its own TempHome, created before the SettingsFile, so entries written for
        // one case are not read in the next. The first case writes nothing at all.
        TempHome home;
        const SettingsFile file;
        if (!c.stored.empty())
            ASSERT_TRUE(file.WriteStrings(c.stored)) << c.what;
        // A fresh AppState rather than App(), so reading the file leaves the shared state
        // untouched.
        AppState state;
        ReadStartupSettings(state, file);
        EXPECT_EQ(state.PrinterIdentifier, c.printer) << c.what;
        EXPECT_EQ(state.ScannerIdentifier, c.scanner) << c.what;
        EXPECT_EQ(state.SettingsPassword, c.password) << c.what;
        EXPECT_EQ(state.ScannerServiceUuid, c.scannerIds.ServiceUuid) << c.what;
        EXPECT_EQ(state.ScannerCharacteristicUuid, c.scannerIds.CharacteristicUuid) << c.what;
    }
}
