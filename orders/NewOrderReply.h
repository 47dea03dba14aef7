#pragma once

#include "orders/SendOrder.h"

#include <string_view>

// An outcome for a failed exchange or an unreadable reply.
SendOrderOutcome TransportFailure(const QString& why);

// What the new-order reply says: accepted (with the print identifiers of its first row when it
// can be read), refused with the reason in the last value of its first row, or unreadable (a
// transport failure).
// The print values stay to be fetched for an accepted order.
SendOrderOutcome ReadNewOrderReply(std::string_view body);
