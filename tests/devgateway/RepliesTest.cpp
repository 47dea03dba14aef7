// The substitute gateway's replies: each operation's row layout, value kinds, search criteria.
#include "GatewayTestSupport.h"

#include <algorithm>
#include <functional>
#include <regex>

namespace {

class Replies : public GatewayTest {
protected:
    const SampleData data = gateway.Data();
    const SampleOrder& FirstOrderOf(const std::string& agent) const {
        return *std::find_if(data.orders.begin(), data.orders.end(),
                             [&](const SampleOrder& o) { return o.agentId == agent; });
    }
    size_t OrdersOf(const std::string& agent) const {
        return std::count_if(data.orders.begin(), data.orders.end(),
                             [&](const SampleOrder& o) { return o.agentId == agent; });
    }
};

} // namespace

TEST_F(Replies, EveryOperationAnswersRowsOfItsLayout) {
    const SampleOrder& order = FirstOrderOf("101");
    const std::string ids = "DocId=" + order.docId + "&SiteId=" + order.siteId;
    const std::string today = Today();
    const struct {
        std::string query;
        size_t values;
    } cases[] = {
        {"id=client&AgentId=101", 6},
        {"id=agenti", 2},
        {"id=produs&UserId=101", 7},
        {"id=stoc&UserId=101", 6},
        {"id=view&UserId=101&StartDate=" + today + "&EndDate=" + today, 19},
        {"id=search&UserId=101&StartDate=null&EndDate=null&ClientId=null&DocNo=null", 19},
        {"id=detalii&" + ids, 5},
    };
    for (const auto& c : cases) {
        const Rows rows = GetRows(c.query);
        EXPECT_FALSE(rows.empty()) << c.query;
        for (const auto& row : rows)
            ASSERT_EQ(row.size(), c.values) << c.query;
    }
    const Rows print =
        PostRows({{"idPOST", "print"}, {"DocId", order.docId}, {"SiteId", order.siteId}});
    EXPECT_EQ(print.size(), order.lines.size());
    for (const auto& row : print)
        EXPECT_EQ(row.size(), 16u);
    EXPECT_FALSE(GetRows("id=printat&" + ids).empty());
}

TEST_F(Replies, ValuesHaveTheKindsTheFormsRead) {
    const Rows shops = GetRows("id=client&AgentId=101");
    for (const auto& s : shops) {
        const SampleShop* shop = data.FindShop(s[0]);
        ASSERT_TRUE(shop) << s[0];
        EXPECT_EQ(s[1], shop->name);
        EXPECT_EQ(s[2], shop->clientId);
        EXPECT_EQ(s[3], shop->clientName);
    }

    // Product stock is decimal text; the stock list sends the same figure as a JSON number.
    const auto products = Get("id=produs&UserId=101");
    ASSERT_TRUE(products);
    EXPECT_TRUE(std::regex_search(
        products->body,
        std::regex(R"(^\[\["\d+","[^"]*","[^"]+","BUC","\d{13}(;\d{13})?","\d+\.000","[LR]?"\])")));
    const Rows catalogue = ReadRows(products->body).value();
    ASSERT_EQ(catalogue.size(), data.products.size());
    const auto stock = Get("id=stoc&UserId=101");
    ASSERT_TRUE(stock);
    EXPECT_TRUE(std::regex_search(stock->body, std::regex(R"("Depozit Central",\d+\.000\])")));
    // Held by name: a range-for over value() of a temporary would read freed rows.
    const Rows stockRows = ReadRows(stock->body).value();
    EXPECT_FALSE(stockRows.empty());
    for (const auto& row : stockRows)
        EXPECT_NE(row[5], "0.000") << row[2];

    const Rows orders = GetRows("id=view&UserId=101&StartDate=" + Today() + "&EndDate=" + Today());
    ASSERT_FALSE(orders.empty());
    for (const auto& o : orders) {
        EXPECT_TRUE(std::regex_match(o[4], std::regex(Today() + R"( \d\d:\d\d:\d\d)"))) << o[4];
        EXPECT_TRUE(o[8] == "DA" || o[8] == "NU");
        EXPECT_EQ(o[9] == "NULL", o[8] == "NU") << o[9];
        EXPECT_TRUE(o[10] == "0" || o[10] == "1");
        EXPECT_TRUE(o[17] == "0" || o[17] == "1");
        EXPECT_EQ(o[15], "101");
    }
    EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end(),
                               [](const auto& a, const auto& b) { return a[4] > b[4]; }));
}

TEST_F(Replies, SearchNarrowsByEachCriterion) {
    const SampleOrder& order = FirstOrderOf("101");
    const SampleShop& shop = *data.FindShop(order.partnerAddressId);
    const std::string day = order.date.substr(0, 10);
    const std::string part = "zuda101" + order.orderNo.substr(7, 8); // the day, lower case
    using Check = std::function<bool(const std::vector<std::string>&)>;
    const struct {
        std::string criteria; // StartDate, EndDate, ClientId, DocNo
        size_t atLeast;
        Check row;
    } cases[] = {
        {"null&EndDate=null&ClientId=null&DocNo=null", OrdersOf("101"),
         [](const auto&) { return true; }},
        {day + "&EndDate=" + day + "&ClientId=null&DocNo=null", 1,
         [&](const auto& r) { return r[4].substr(0, 10) == day; }},
        {"null&EndDate=null&ClientId=" + shop.clientId + "&DocNo=null", 1,
         [&](const auto& r) { return r[12] == shop.clientId; }},
        {"null&EndDate=null&ClientId=null&DocNo=" + part, 1,
         [&](const auto& r) { return r[2].find(order.orderNo.substr(7, 8)) == 7; }},
        {"null&EndDate=null&ClientId=null&DocNo=" + order.orderNo, 1,
         [&](const auto& r) { return r[0] == order.docId; }},
        {Today() + "&EndDate=" + day + "&ClientId=null&DocNo=null", 0,
         [](const auto&) { return false; }},
    };
    for (const auto& c : cases) {
        const Rows rows = GetRows("id=search&UserId=101&StartDate=" + c.criteria);
        EXPECT_GE(rows.size(), c.atLeast) << c.criteria;
        for (const auto& r : rows) {
            EXPECT_TRUE(c.row(r)) << c.criteria << " gave " << r[2];
            EXPECT_EQ(r[15], "101");
        }
        if (c.atLeast == OrdersOf("101"))
            EXPECT_EQ(rows.size(), c.atLeast);
    }
    EXPECT_TRUE(GetRows("id=search&UserId=999&StartDate=null&EndDate=null&ClientId=null&DocNo=null")
                    .empty());
    EXPECT_TRUE(GetRows("id=client&AgentId=").empty());
}
