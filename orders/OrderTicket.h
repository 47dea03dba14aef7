#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>
#include <vector>

// The CPCL labels of an order's ticket, made from the print reply: the header label, then one
// items label for up to four rows, or a title label and one label per row from five rows on.
// Each label is the UTF-8 text of its lines, every line ended by LF. None when the reply is not
// an array of rows holding the positions read (16 values in row 0, 13 in every row).
std::optional<std::vector<QByteArray>> OrderTicket(std::string_view printReply, bool montaj);
