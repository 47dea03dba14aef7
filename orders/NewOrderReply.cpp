#include "orders/NewOrderReply.h"

#include "common/GatewayReply.h"

namespace {

// The new-order reply's own acceptance mark, looked for in the text before it is parsed.
constexpr char16_t kAcceptedMark[] = u"\"Valid\"";

} // namespace

SendOrderOutcome TransportFailure(const QString& why) {
    SendOrderOutcome out;
    out.rulatHTTP = false;
    out.error = why;
    return out;
}

SendOrderOutcome ReadNewOrderReply(std::string_view body) {
    const bool accepted =
        QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size())).contains(kAcceptedMark);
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
