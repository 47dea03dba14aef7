#pragma once

#include "common/CodedItem.h"
#include "common/StringTable.h"
#include "common/TextColumn.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr int kProductCatalogueColumns = 5; // ItemId, name, stock, row number, side

// What the forms share for the whole run. One instance, reached through App(); it lives in
// memory only and is never saved.
struct AppState {
    // Reference data, refilled by each download. Lists hold coded items ("code.name").
    QStringList ShopList;
    QStringList ShopClientList; // index-aligned with ShopList
    QStringList AgentList;
    // Index-aligned with ProductCatalogue, and empty or as long as it is: a download empties them
    // at its start and a failed product reply leaves them empty beside the old catalogue.
    CodedItemList ProductList; // made from the catalogue's ItemId and name
    TextList ProductBarcodeList;
    StringTable ProductCatalogue{kProductCatalogueColumns, 0};
    StringTable OrderListMirror; // the order list gives it its columns

    // The hand-over of a ticket print to the printer link.
    QByteArray PrintReplyStream;
    QString PrintDocId;
    QString PrintSiteId;
    bool PrintMontaj = false;
    bool NewOrderPrintLookup = false;
    bool NewOrderPrintReady = false;
    bool DetailsPrintLookup = false;
    bool DetailsPrintReady = false;

    // Device searches under way.
    bool PrinterStartupLookup = false;
    bool PrinterSettingsSearch = false;
    bool ScannerStartupLookup = false;
    bool ScannerSettingsSearch = false;
    bool ScanToNewOrder = false;

    bool RunStartupOnShow = true;
    bool OrdersViewMode = false;
    bool OrdersSearchMode = false;

    // Read from the settings file once, when the main menu is created.
    QString PrinterIdentifier;
    QString ScannerIdentifier;
    QString SettingsPassword; // digest form, plain value, or the build's default
    QString ScannerServiceUuid;
    QString ScannerCharacteristicUuid;
};

AppState& App();
// Back to the state of a freshly created AppState (tests).
void ResetAppState();

// Empties the five reference lists, in the order a download empties them.
void ClearReferenceLists(AppState& state);
