/*
 * Builds the window host, adds the main menu first and then the other five forms in order, and
 * hands the host to the caller.
 */
#include "Startup.h"

#include "Unit1.h"
#include "Unit2.h"
#include "history/Unit4.h"
#include "history/Unit5.h"
#include "history/Unit6.h"
#include "orders/Unit3.h"

#include "platform/ui/FormHost.h"

FormHost* CreateApplicationForms(BluetoothLE* printerComponent, BluetoothLE* scannerComponent) {
    auto* host = new FormHost;
    // The main menu is built here rather than by CreateForm because it takes the two Bluetooth
    // components.
    host->AddForm(new TForm1(printerComponent, scannerComponent));
    host->CreateForm<TForm2>();
    host->CreateForm<TForm3>();
    host->CreateForm<TForm4>();
    host->CreateForm<TForm5>();
    host->CreateForm<TForm6>();
    return host;
}
