#include "SendOrder.h"

#include "common/GatewayReply.h"

namespace {

// The new-order reply's own acceptance mark, looked for in the text before it is parsed.
constexpr char16_t kAcceptedMark[] = u"\"Valid\"";

SendOrderOutcome TransportFailure(const QString& why) {
    SendOrderOutcome out;
    out.rulatHTTP = false;
    out.error = why;
    return out;
}

// The order is already with the gateway: a failed print-data request costs the ticket only, and
// the agent must not be led to send the order again.
void FetchPrintReply(GatewayExchange& exchange, SendOrderOutcome& out) {
    const std::string body = exchange.Post(PrintFields(out.PrintDocId, out.PrintSiteId));
    out.PrintReplyStream = QByteArray(body.data(), static_cast<qsizetype>(body.size()));
    if (!exchange.Success()) {
        out.error = exchange.LastError();
        return;
    }
    const GatewayReply reply = GatewayReply::Read(body, 0);
    if (!reply.Ok()) {
        out.error = reply.Error();
        return;
    }
    out.printRows = reply.RowCount() > 0;
    if (out.printRows)
        out.s_label12 = QString::fromUtf8(kPrintDataReady);
}

SendOrderOutcome Send(const OrderSend& send) {
    GatewayExchange exchange(send.server, kConnectLimitMs);
    const std::string body = exchange.Post(NewOrderFields(send));
    if (!exchange.Success())
        return TransportFailure(exchange.LastError());

    const bool accepted = QString::fromUtf8(body).contains(kAcceptedMark);
    const GatewayReply reply = GatewayReply::Read(body, 0);
    SendOrderOutcome out;
    if (accepted) {
        // The gateway holds the order whatever else its reply says: a failure message would
        // invite a second send. Without readable identifiers there is only no ticket.
        out.s_label10 = QString::fromUtf8(kOrderAccepted);
        if (!reply.Ok() || reply.RowCount() == 0 || reply.ValueCount(0) < 2) {
            out.error = reply.Ok() ? QStringLiteral("accepted reply without its identifiers")
                                   : reply.Error();
            return out;
        }
        out.identifiersRead = true;
        out.PrintDocId = reply.Value(0, 0);
        out.PrintSiteId = reply.Value(0, 1);
        out.PrintMontaj = send.montaj;
        FetchPrintReply(exchange, out);
        return out;
    }
    if (!reply.Ok())
        return TransportFailure(reply.Error());
    if (reply.RowCount() > 0 && reply.ValueCount(0) == 0)
        return TransportFailure(QStringLiteral("refusal without its reason"));
    out.rulat = false;
    out.s_label10 = QString::fromUtf8(kOrderRefused);
    if (reply.RowCount() > 0)
        out.s_label12 = reply.Value(0, reply.ValueCount(0) - 1);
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
        return TransportFailure(QStringLiteral("unexpected failure"));
    }
}

int ResultPanelWidth(const QString& label10) {
    return 10 * static_cast<int>(label10.size());
}

SendOrderScreen SendOrderScreenFor(const SendOrderOutcome& outcome) {
    SendOrderScreen screen;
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
