/*
 * The main menu's stock button: a press shows the waiting panel, a tap starts a background
 * download into a shared StockDownload, and the result is shown in the stock list if the form
 * still exists. stockPressPending_ links the press to its release or tap, and stockDownloads_
 * counts the downloads in flight, so a release without a tap does not hide the panel while a
 * download still needs it.
 */
#include "StockDownload.h"

#include "StockReply.h"
#include "Unit1.h"
#include "Unit2.h"
#include "history/Unit5.h"

#include "common/GatewayExchange.h"
#include "common/LocalClock.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/ReleaseWatch.h"
#include "platform/ui/StringGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

void StockDownloadRequest(StockDownload& download) {
    GatewayExchange exchange(download.link);
    exchange.AllowLargeReplies();
    StringTable rows =
        StockRows(exchange, exchange.Get("stoc", {{"UserId", download.agent}}, true));
    // Success is read after the reply is parsed; rows move into the download only then.
    download.rulat = exchange.Success();
    if (download.rulat)
        download.rows = std::move(rows);
    else
        download.error = exchange.LastError();
}

void TForm1::ConnectStockButton() {
    connect(Button4, &QPushButton::pressed, this, Guarded([this] { Button4MouseDown(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded([this] { Button4Click(); }));
    AfterMouseRelease(Button4, Guarded([this] { Button4PressEnded(); }));
}

void TForm1::Button4MouseDown() {
    stockPressPending_ = true;
    ShowWaitingPanel();
}

void TForm1::Button4Click() {
    stockPressPending_ = false;
    // Shared ownership keeps the download alive for all three task parts, whatever becomes of the
    // form.
    auto download = std::make_shared<StockDownload>();
    download->link = LiveServer();
    download->agent = LiveAgent();
    download->rulat = true;
    ++stockDownloads_;
    RunTask([download] { StockDownloadRequest(*download); },
            [download] { download->rulat = false; },
            [download, form = QPointer<TForm1>(this)] {
                // The QPointer is null once the form is destroyed, and the result is then dropped.
                if (form)
                    form->StockDownloadApply(*download);
            });
}

// A press that ended without a tap leaves nothing to wait for, unless a download is under way.
void TForm1::Button4PressEnded() {
    if (!stockPressPending_)
        return;
    stockPressPending_ = false;
    if (downloadRunning_ || stockDownloads_ > 0)
        return;
    Timer1->stop();
    Panel2->hide();
}

void TForm1::StockDownloadApply(StockDownload& download) {
    // Counted down before anything else, so a failed download is also taken off the count.
    --stockDownloads_;
    EndWaitingPanel();
    if (!download.rulat) {
        ShowDownloadFailure();
        return;
    }
    Form5->Label2->setText(StockTitle(ApplicationClock()().date()));
    // Both grids hold the same rows, shared until the filter rewrites the visible one.
    Form5->StringGrid1->SetTable(download.rows);
    // Moved only after SetTable has read the rows.
    Form5->StockMirror = std::move(download.rows);
    Form5->Show();
}
