#pragma once

#include <QString>

class BluetoothLE;
class BluetoothLEDevice;

// What the order and history forms ask of the main menu and of the settings form behind it,
// without knowing either. The main menu installs itself when it is made and goes away with it;
// with none installed (a form made alone) no download runs, the settings read empty and
// nothing prints.
class MainMenuLink {
public:
    virtual ~MainMenuLink() = default;

    // The settings form's server address and agent as their edits hold them now: an exchange
    // reads them when it starts, so a changed setting counts from the next exchange.
    virtual QString LiveServer() const = 0;
    virtual QString LiveAgent() const = 0;
    // True from the start of a reference download until its result has been applied.
    virtual bool DownloadRunning() const = 0;
    // A sender raises its print request with its own two flags: the ready flag when the
    // printer is known, else the lookup flag and a search.
    virtual void RaisePrintRequest(bool& readyFlag, bool& lookupFlag) = 0;
    // The printer's component and the printer found on it (null while none is known).
    virtual BluetoothLE* PrinterComponent() const = 0;
    virtual BluetoothLEDevice* Printer() const = 0;
    // Marks the order's row in the order list as printed.
    virtual void MarkPrintedInOrderList(const QString& docId) = 0;
};

// The installed link, or one that answers "none" to everything.
MainMenuLink& MainMenu();
bool MainMenuInstalled();
void InstallMainMenu(MainMenuLink* link);
// Removes the link if it is the installed one.
void RemoveMainMenu(MainMenuLink* link);
