#pragma once

#include "common/StringTable.h"

#include <QString>

// One "STOC" download: what the tap takes from the screen and what its task leaves for the
// result. Nothing in it refers to a control.
struct StockDownload {
    QString link;  // the Live server address
    QString agent; // the agent's ERP identifier
    bool rulat = true;
    StringTable rows; // name and quantity of every reply row; empty unless rulat holds
    QString error;    // why the download failed, for logs
};

// The "id=stoc" exchange of a download, on its own client with the connect limit; fills rows or
// clears rulat. Blocks; run it in a task. An exception is left to the task's failure part.
void StockDownloadRequest(StockDownload& download);
