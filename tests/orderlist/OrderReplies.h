// Order-list replies for the order list's and order details' tests.
#pragma once

#include <string>
#include <vector>

// Order-list replies for the tests: rows of the gateway's layout, as JSON text.
struct ReplyOrder {
    std::string orderNo;
    std::string date = "2024-03-05 10:22:13";
    std::string client = "Optiplus Vision SRL";
    std::string printed = "0";
    std::string invoiced = "0"; // value [17], sent only in rows of 19 values
    int values = 19;
};

inline std::string JsonText(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Positions 0 to 18: document, site, order number, ERP number, date, status, client, shop,
// fitting, frame, printed, 11 to 15 unread, lab status, invoiced, invoice number.
inline std::string ReplyRow(const ReplyOrder& order, int index) {
    const std::string n = std::to_string(index);
    const std::vector<std::string> values{"4" + n,
                                          "2",
                                          order.orderNo,
                                          "CMZ" + n,
                                          order.date,
                                          "Lansata",
                                          order.client,
                                          "Optica Brasov " + n,
                                          index % 2 ? "DA" : "NU",
                                          index % 2 ? "6" : "NULL",
                                          order.printed,
                                          "10231",
                                          "5012",
                                          "2.000",
                                          "x",
                                          "A" + n,
                                          "In lucru",
                                          order.invoiced,
                                          "FZ" + n};
    std::string row = "[";
    for (int p = 0; p < order.values; ++p) {
        if (p)
            row += ',';
        row += JsonText(values.at(p));
    }
    return row + "]";
}

inline std::string ReplyOf(const std::vector<ReplyOrder>& orders) {
    std::string text = "[";
    for (size_t i = 0; i < orders.size(); ++i) {
        if (i)
            text += ',';
        text += ReplyRow(orders[i], static_cast<int>(i));
    }
    return text + "]";
}

// count rows numbered from first, order numbers "ZU<agent>-<n>".
inline std::string ManyOrders(int count, const std::string& prefix = "ZU7-") {
    std::vector<ReplyOrder> orders;
    for (int i = 0; i < count; ++i)
        orders.push_back({.orderNo = prefix + std::to_string(i)});
    return ReplyOf(orders);
}
