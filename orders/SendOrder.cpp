/*
 * Sends a new order to the gateway and, after an accepted one, fetches its print data over the
 * same GatewayExchange, then maps the result to what the result panel shows. SendOrderRequest
 * wraps Send so an exception becomes a transport failure instead of escaping the task. Send reads
 * the new-order reply with ReadNewOrderReply and asks for print data only when that exchange
 * succeeded, the order was accepted and its identifiers were read. SendOrderScreenFor turns the
 * outcome into the panel's labels, its width and whether the print request is raised.
 */
#include "SendOrder.h"

#include "common/GatewayReply.h"
#include "orders/NewOrderReply.h"

namespace {

// The order is already with the gateway: a failed print-data request costs the ticket only, and
// the agent must not be led to send the order again.
void FetchPrintReply(GatewayExchange& exchange, SendOrderOutcome& out) {
    const std::string body = exchange.Post(PrintFields(out.PrintDocId, out.PrintSiteId));
    out.PrintReplyStream = QByteArray(body.data(), static_cast<qsizetype>(body.size()));
    if (!exchange.Success()) {
        out.error = exchange.LastError();
        return;
    }
    // A per-row minimum of 0: here it only matters that the reply is a readable array of rows; the
    // ticket positions are checked when the labels are built.
    const GatewayReply reply = GatewayReply::Read(body, 0);
    if (!reply.Ok()) {
        out.error = reply.Error();
        return;
    }
    // An empty array leaves printRows false, which keeps raisePrint off in SendOrderScreenFor.
    out.printRows = reply.RowCount() > 0;
    if (out.printRows)
        out.s_label12 = QString::fromUtf8(kPrintDataReady);
}

SendOrderOutcome Send(const OrderSend& send) {
    GatewayExchange exchange(send.server, kConnectLimitMs);
    const std::string body = exchange.Post(NewOrderFields(send));
    if (!exchange.Success())
        return TransportFailure(exchange.LastError());

    SendOrderOutcome out = ReadNewOrderReply(body);
    // PrintMontaj is copied from the send itself, so the ticket follows the order as sent even if
    // the form changes meanwhile.
    if (out.rulatHTTP && out.rulat && out.identifiersRead) {
        out.PrintMontaj = send.montaj;
        FetchPrintReply(exchange, out);
    }
    return out;
}

} // namespace

GatewayParams NewOrderFields(const OrderSend& send) {
    return {{"idPOST", "new"},      {"OrderNo", send.orderNo}, {"SiteId", "0"},
            {"UserId", send.agent}, {"ImportConfigId", "26"},  {"Data", send.document}};
}

GatewayParams PrintFields(const QString& docId, const QString& siteId) {
    return {{"idPOST", "print"}, {"DocId", docId}, {"SiteId", siteId}};
}

SendOrderOutcome SendOrderRequest(const OrderSend& send) {
    try {
        return Send(send);
    } catch (const std::exception& error) {
        return TransportFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        // Catches what is not a std::exception too, so no exception ever leaves the task.
        return TransportFailure(QStringLiteral("unexpected failure"));
    }
}

int ResultPanelWidth(const QString& label10) {
    // A 35-character first line gives a 350-pixel panel.
    return 10 * static_cast<int>(label10.size());
}

SendOrderScreen SendOrderScreenFor(const SendOrderOutcome& outcome) {
    SendOrderScreen screen;
    // A transport failure carries only the message; labels and width stay empty and zero.
    if (!outcome.rulatHTTP) {
        screen.result = SendResult::TransportFailure;
        screen.message = QString::fromUtf8(kSendServerFailure);
        return screen;
    }
    screen.result = outcome.rulat ? SendResult::Accepted : SendResult::Refused;
    screen.label10 = outcome.s_label10;
    screen.label12 = outcome.s_label12;
    screen.panelWidth = ResultPanelWidth(screen.label10);
    screen.raisePrint = outcome.rulat && outcome.printRows;
    return screen;
}
