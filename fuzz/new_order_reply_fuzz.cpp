// libFuzzer target for the new-order reply: accepted exactly with its "Valid" mark (with both
// print identifiers only when its first row holds them), refused with its reason, anything
// else a transport failure with its cause.
#include "fuzz/FuzzInput.h"

#include "common/GatewayReply.h"
#include "orders/NewOrderReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body = FuzzText(data, size);
    const SendOrderOutcome out = ReadNewOrderReply(body);
    // Read with no minimum of values per row, the same body gives the reference counts that the
    // outcome is held against.
    const GatewayReply reply = GatewayReply::Read(body, 0);
    // A plain text search for the quoted word anywhere in the body, so even a mark inside another
    // value counts.
    const bool marked = body.find("\"Valid\"") != std::string_view::npos;
    if (!out.rulatHTTP) {
        FuzzCheck(!out.error.isEmpty(), "a transport failure says why");
        FuzzCheck(out.s_label10.isEmpty() && out.PrintDocId.isEmpty(), "nothing shown on failure");
        FuzzCheck(!marked, "an accepted order is never a failure");
        // A readable reply may end as a failure only when it has rows and its first row holds no
        // values.
        FuzzCheck(!reply.Ok() || (reply.ValueCount(0) == 0 && reply.RowCount() > 0),
                  "a readable reply fails only without its reason");
        return 0;
    }
    // Past the transport check, acceptance must match the mark exactly.
    FuzzCheck(out.rulat == marked, "accepted exactly when marked");
    if (out.rulat) {
        FuzzCheck(out.s_label10 == QString::fromUtf8(kOrderAccepted), "acceptance text");
        // The identifiers need the first row's positions 0 and 1, so it must hold at least two
        // values.
        const bool readable = reply.Ok() && reply.RowCount() > 0 && reply.ValueCount(0) >= 2;
        FuzzCheck(out.identifiersRead == readable, "identifiers read exactly when readable");
        if (readable)
            FuzzCheck(out.PrintDocId == reply.Value(0, 0) && out.PrintSiteId == reply.Value(0, 1),
                      "print identifiers from the first row");
        else
            FuzzCheck(out.PrintDocId.isEmpty() && !out.error.isEmpty(), "no identifiers, a reason");
    } else {
        FuzzCheck(reply.Ok(), "a refusal only from a readable reply");
        FuzzCheck(out.s_label10 == QString::fromUtf8(kOrderRefused), "refusal text");
        FuzzCheck(out.PrintDocId.isEmpty() && out.PrintSiteId.isEmpty(), "no print on refusal");
        // With no rows the reason is empty; a first row of three values gives its value at
        // position 2.
        FuzzCheck(reply.RowCount() == 0 ? out.s_label12.isEmpty()
                                        : out.s_label12 == reply.Value(0, reply.ValueCount(0) - 1),
                  "the reason is the first row's last value");
    }
    return 0;
}
