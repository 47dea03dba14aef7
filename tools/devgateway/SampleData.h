#pragma once

#include <string>
#include <vector>

struct SampleAgent {
    std::string id; // ERP identifier: the "AgentId"/"UserId" the application sends
    std::string name;
};

struct SampleShop {
    std::string partnerAddressId;
    std::string name;
    std::string clientId; // the company that owns the shop
    std::string clientName;
    std::string address;
    std::string siteId;                // ERP site that takes the shop's orders
    std::vector<std::string> agentIds; // agents who serve the shop
};

struct SampleProduct {
    std::string itemId;
    std::string code; // supplier article code
    std::string name;
    std::string barcodes; // EAN-13 codes, ";" between two
    std::string stock;    // decimal text with three decimals, "12.000"
    std::string side;     // "L", "R" or empty
};

struct SampleOrderLine {
    std::string itemId;
    std::string quantity; // decimal text, "1.000"
    std::string side;     // "L", "R" or empty
};

struct SampleOrder {
    std::string docId;
    std::string siteId;
    std::string orderNo;
    std::string erpOrderNo;
    std::string date; // "yyyy-mm-dd HH:MM:SS", local time
    std::string status;
    std::string labStatus;
    std::string partnerAddressId;
    std::string agentId;
    bool fitting = false;
    std::string frameType; // frame type code of the fitting service, empty without one
    bool printed = false;
    bool invoiced = false;
    std::vector<SampleOrderLine> lines;

    int Lenses() const; // the whole parts of the line quantities, added up
};

struct SampleFrameType {
    std::string code;
    std::string name;
};

// What the substitute gateway answers from: an ERP's worth of shops, agents, lenses and orders.
struct SampleData {
    std::vector<SampleAgent> agents;
    std::vector<SampleShop> shops;
    std::vector<SampleProduct> products;
    std::vector<SampleFrameType> frameTypes;
    std::vector<SampleOrder> orders;

    // 5 agents, 20 shops of 8 clients, 300 lenses and the orders of the last five days up to
    // now, dated from the clock at the time of the call.
    static SampleData Standard();
    // The same, with count generated lenses instead of 300.
    static SampleData WithProducts(int count);

    const SampleAgent* FindAgent(const std::string& id) const;
    const SampleShop* FindShop(const std::string& partnerAddressId) const;
    const SampleProduct* FindProduct(const std::string& itemId) const;
    const SampleFrameType* FindFrameType(const std::string& code) const;
    SampleOrder* FindOrder(const std::string& docId, const std::string& siteId);
    const SampleOrder* FindOrder(const std::string& docId, const std::string& siteId) const;
};
