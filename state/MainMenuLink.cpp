/*
 * Keeps one installed MainMenuLink pointer. While none is installed, calls go to a built-in object
 * whose queries return empty, false or null and whose actions do nothing.
 */
#include "MainMenuLink.h"

namespace {

class NoMainMenu final : public MainMenuLink {
public:
    QString LiveServer() const override { return {}; }
    QString LiveAgent() const override { return {}; }
    bool DownloadRunning() const override { return false; }
    void RaisePrintRequest(bool&, bool&) override {}
    BluetoothLE* PrinterComponent() const override { return nullptr; }
    BluetoothLEDevice* Printer() const override { return nullptr; }
    void MarkPrintedInOrderList(const QString&) override {}
};

NoMainMenu noMainMenu;
MainMenuLink* installed = nullptr;

} // namespace

MainMenuLink& MainMenu() {
    return installed ? *installed : noMainMenu;
}

bool MainMenuInstalled() {
    return installed != nullptr;
}

void InstallMainMenu(MainMenuLink* link) {
    installed = link;
}

void RemoveMainMenu(MainMenuLink* link) {
    // Only the installed link clears the slot, so removing a link that has since been replaced
    // leaves the newer one in place.
    if (installed == link)
        installed = nullptr;
}
