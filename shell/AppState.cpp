/*
 * Keeps the single process-wide AppState behind App(). Also resets it to defaults, clears its
 * reference lists and loads startup settings from a SettingsFile.
 */
#include "AppState.h"

#include "ScannerIdentifiers.h"
#include "SettingsFile.h"
#include "SettingsPassword.h"

AppState& App() {
    // A function-local static is built once, on the first call, even across threads.
    static AppState state;
    return state;
}

void ResetAppState() {
    App() = AppState{};
}

void ClearReferenceLists(AppState& state) {
    state.ShopList.clear();
    state.ShopClientList.clear();
    state.ProductList.clear();
    state.ProductBarcodeList.clear();
    state.AgentList.clear();
}

void ReadStartupSettings(AppState& state, const SettingsFile& file) {
    state.PrinterIdentifier = file.ReadString(QLatin1String(kSettingIdentPrint));
    state.ScannerIdentifier = file.ReadString(QLatin1String(kSettingIdentBarCode));
    const QString scannerName = file.ReadString(QLatin1String(kSettingNumeBarCode));
    state.SettingsPassword =
        file.ReadString(QLatin1String(kSettingPass), DefaultSettingsPassword());
    // The scanner's service and characteristic identifiers are chosen from the stored scanner
    // name, not read from the file.
    const ScannerIdentifiers ids = ChooseScannerIdentifiers(scannerName);
    state.ScannerServiceUuid = ids.ServiceUuid;
    state.ScannerCharacteristicUuid = ids.CharacteristicUuid;
}
