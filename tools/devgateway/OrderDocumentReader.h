#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ImportedOrderLine {
    std::string itemId;
    int quantity = 0;
    std::string side; // "L", "R" or empty (sent as "null")
};

// An order document as the ERP import reads it: one block of attribute lines per product, the
// values of the header attributes the same in every block.
struct ImportedOrder {
    bool ok = false;
    std::string error; // why the document was not read, for the refusal
    std::string orderNo;
    std::string orderDate; // as sent, "yyyy.mm.dd HH:mm"
    std::string partnerAddressId;
    std::string userId;
    bool fitting = false;
    std::string frameType;
    std::vector<ImportedOrderLine> lines;
};

ImportedOrder ReadOrderDocument(std::string_view text);
