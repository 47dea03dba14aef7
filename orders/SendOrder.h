#pragma once

#include "common/GatewayExchange.h"

#include <QByteArray>
#include <QString>

inline constexpr char kSendingText[] = "Se trimite comanda catre server";
inline constexpr char kOrderAccepted[] = "Comanda s-a transmis cu SUCCESS....";
inline constexpr char kPrintDataReady[] = "Informatia de PRINT a fost executata....";
inline constexpr char kOrderRefused[] = "Este o problema cu transmiterea acestei COMENZI....";
inline constexpr char kSendServerFailure[] =
    "Este o problema cu serverul de jSON (URL), vezi conexiunea de NET...";

// One send as the user-interface thread hands it to the task: nothing in it refers to a control.
struct OrderSend {
    QString server; // the Live server address
    QString agent;  // the agent's ERP identifier
    QString orderNo;
    QString document;
    bool montaj = false; // the order carries the fitting service: its ticket gets the banner
};

// What the send task found out; the user-interface thread copies the print values into the
// shared state.
struct SendOrderOutcome {
    bool rulatHTTP = true; // false when the new-order exchange failed or its reply was unreadable
    bool rulat = true;     // false when the gateway refused the order
    QString s_label10;
    QString s_label12;
    // Set for an accepted order whose reply gave its identifiers, and so asked for print data;
    // else the shared print values stay as they are.
    bool identifiersRead = false;
    QString PrintDocId;
    QString PrintSiteId;
    QByteArray PrintReplyStream; // the print reply byte for byte; empty when that request failed
    bool printRows = false;      // the print reply was read and holds at least one row
    bool PrintMontaj = false;    // of this send, not of whatever the form shows now
    QString error;               // why an exchange failed, for logs
};

// The fields of the new-order POST, in the order the gateway expects them.
GatewayParams NewOrderFields(const OrderSend& send);
// The fields of the print-data POST; the reprint sends the same request.
GatewayParams PrintFields(const QString& docId, const QString& siteId);

// The new-order POST and, after an acceptance, the print-data POST, on one client with the
// connect limit. Blocks; run it in a task. Never throws.
SendOrderOutcome SendOrderRequest(const OrderSend& send);

enum class SendResult { TransportFailure, Accepted, Refused };

// What the result panel shows for an outcome.
struct SendOrderScreen {
    SendResult result = SendResult::TransportFailure;
    QString label10;
    QString label12;
    int panelWidth = 0;
    bool raisePrint = false;
    QString message; // shown after the form closes on a transport failure
};

SendOrderScreen SendOrderScreenFor(const SendOrderOutcome& outcome);

// The result panel is as wide as its first line: 10 pixels per character.
int ResultPanelWidth(const QString& label10);
