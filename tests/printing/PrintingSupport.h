// What the printing tests share: print replies and the application with the demo printer.
#pragma once

#include "support/AppFixture.h"

#include "orders/OrderTicket.h"
#include "orders/TicketPrinter.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/SimulatedDevice.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "shell/Unit1.h"
#include "state/AppState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <string>
#include <vector>

// A print reply of n rows in the gateway's layout; row i names "NAME<i>", the order "ZUDA<n>".
inline QByteArray PrintReply(int n, const QString& name0 = QStringLiteral("NAME0")) {
    QJsonArray rows;
    for (int i = 0; i < n; ++i)
        rows.append(QJsonArray::fromStringList(
            {"7", QStringLiteral("ZUDA%1").arg(n), "2026-12-15 10:42:00", "CMZ7", "P1", "Client A",
             "CA", "Str. Mare 1", "IT1", "590", "L",
             i == 0 ? name0 : QStringLiteral("NAME%1").arg(i), "2", "NU", "", "2"}));
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

inline std::vector<QByteArray> Ticket(const QByteArray& reply, bool montaj) {
    const auto labels =
        OrderTicket(std::string_view(reply.constData(), size_t(reply.size())), montaj);
    return labels ? *labels : std::vector<QByteArray>{};
}

// The whole application with the demo devices; the printer is stored in the settings unless a
// test says otherwise.
class PrintingTest : public AppFixture {
protected:
    PrintingTest() { settings["IdentPrint"] = SimulatedDevices::DemoPrinterIdentifier; }

    void Start() {
        StartApplication();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(WaitForPrinterSearch());
    }
    static bool WaitForPrinterSearch() {
        return QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); });
    }
    SimulatedCharacteristic* Printer() const { return devices->DemoPrinter(); }
    SimulatedDevice* PrinterDevice() const {
        return devices->Find(SimulatedDevices::DemoPrinterIdentifier);
    }
    // What the printer received, cut after each label's "PRINT" and empty line; a label cut off
    // by a lost link comes last, without its end.
    QList<QByteArray> ReceivedLabels() const {
        QList<QByteArray> labels;
        const QByteArray bytes = Printer()->WrittenBytes();
        static const QByteArray end("PRINT\n\n");
        qsizetype at = 0;
        for (qsizetype found; (found = bytes.indexOf(end, at)) >= 0; at = found + end.size())
            labels.append(bytes.mid(at, found + end.size() - at));
        if (at < bytes.size())
            labels.append(bytes.mid(at));
        return labels;
    }
    size_t Marks() const { return gateway.RequestsFor("id=printat").size(); }

    // The print request values as a sender leaves them.
    static void SetPrintRequest(const QByteArray& reply, const QString& docId, bool montaj,
                                const QString& siteId = QStringLiteral("2")) {
        AppState& app = App();
        app.PrintReplyStream = reply;
        app.PrintDocId = docId;
        app.PrintSiteId = siteId;
        app.PrintMontaj = montaj;
    }
    static void RaiseNewOrderPrint() {
        Form1->RaisePrintRequest(App().NewOrderPrintReady, App().NewOrderPrintLookup);
    }
    static void RaiseDetailsPrint() {
        Form1->RaisePrintRequest(App().DetailsPrintReady, App().DetailsPrintLookup);
    }
    static bool NoPrintWaiting() {
        const AppState& app = App();
        return !app.NewOrderPrintLookup && !app.NewOrderPrintReady && !app.DetailsPrintLookup &&
               !app.DetailsPrintReady;
    }
    static bool TicketsUnderWay() { return Form3->Tickets() && Form3->Tickets()->Busy(); }
    // Waits until the print raised has been served, one way or the other: its ticket written
    // or given up, and its printed mark answered.
    static bool WaitForPrint() {
        WaitForTasks(); // a reprint fetches its print data first
        if (!QTest::qWaitFor(
                [] {
                    return NoPrintWaiting() && !Form1->BluetoothLE1->IsDiscovering() &&
                           !TicketsUnderWay();
                },
                ScaledMs(10000)))
            return false;
        WaitForTasks();
        return true;
    }
};
