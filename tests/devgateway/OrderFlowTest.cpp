// Orders through the substitute gateway: accepted or refused, with fitting, listed and printed.
#include "GatewayTestSupport.h"

#include <algorithm>
#include <optional>

namespace {

class OrderFlow : public GatewayTest {
protected:
    const SampleData data = gateway.Data();
    const SampleShop& shop = *std::find_if(data.shops.begin(), data.shops.end(), [](const auto& s) {
        return std::find(s.agentIds.begin(), s.agentIds.end(), "101") != s.agentIds.end();
    });
    const SampleProduct& lensA = data.products[3];
    const SampleProduct& lensB = data.products[17];
    const std::string orderNo = "ZUDA101" + OrderDateNow().substr(8, 2) + "0000000000000";

    static Fields NewOrder(const std::string& orderNo, const std::string& user,
                           const std::string& document) {
        return {{"idPOST", "new"}, {"OrderNo", orderNo},     {"SiteId", "0"},
                {"UserId", user},  {"ImportConfigId", "26"}, {"Data", document}};
    }
    Fields PairOrder() const {
        return NewOrder(orderNo, "101",
                        OrderDocumentText(orderNo, shop.partnerAddressId, "101",
                                          {{lensA.itemId, "1", "L"}, {lensB.itemId, "2", "null"}}));
    }
    Rows TodaysList() const {
        return GetRows("id=view&UserId=101&StartDate=" + Today() + "&EndDate=" + Today());
    }
    static std::optional<std::vector<std::string>> RowOf(const Rows& rows,
                                                         const std::string& docId) {
        for (const auto& r : rows)
            if (r[0] == docId)
                return r;
        return std::nullopt;
    }
    // The fitting reply with its brackets and blanks taken away: empty means added.
    std::string AddFitting(const SampleOrder& o, const std::string& frame) const {
        const auto res = Post({{"idPOST", "addmontaj"},
                               {"DocId", o.docId},
                               {"SiteId", o.siteId},
                               {"FrameId", frame}});
        EXPECT_TRUE(res && res->status == 200);
        std::string text;
        for (char c : res ? res->body : std::string())
            if (c != '[' && c != ']' && c != ' ' && c != '\n')
                text += c;
        return text;
    }
};

} // namespace

TEST_F(OrderFlow, AcceptedOrderIsListedPrintedAndMarked) {
    const auto res = Post(PairOrder());
    ASSERT_TRUE(res);
    ASSERT_NE(res->body.find("\"Valid\""), std::string::npos) << res->body;
    const Rows accepted = ReadRows(res->body).value();
    ASSERT_FALSE(accepted.empty());
    ASSERT_GE(accepted[0].size(), 2u);
    const std::string docId = accepted[0][0], siteId = accepted[0][1];
    EXPECT_EQ(siteId, shop.siteId);
    EXPECT_FALSE(data.FindOrder(docId, siteId)) << "a new document identifier";

    const auto listed = RowOf(TodaysList(), docId);
    ASSERT_TRUE(listed);
    EXPECT_EQ((*listed)[1], siteId);
    EXPECT_EQ((*listed)[2], orderNo);
    EXPECT_EQ((*listed)[6], shop.clientName);
    EXPECT_EQ((*listed)[7], shop.name);
    EXPECT_EQ((*listed)[8], "NU");
    EXPECT_EQ((*listed)[9], "NULL");
    EXPECT_EQ((*listed)[10], "0");
    EXPECT_EQ((*listed)[17], "0");
    EXPECT_TRUE(RowOf(GetRows("id=search&UserId=101&StartDate=null&EndDate=null&ClientId=null&"
                              "DocNo=" +
                              orderNo),
                      docId));

    const std::string ids = "DocId=" + docId + "&SiteId=" + siteId;
    EXPECT_EQ(GetRows("id=detalii&" + ids),
              (Rows{{lensA.itemId, lensA.name, "1.000", "L", lensA.barcodes.substr(0, 13)},
                    {lensB.itemId, lensB.name, "2.000", "", lensB.barcodes.substr(0, 13)}}));

    const Rows print = PostRows({{"idPOST", "print"}, {"DocId", docId}, {"SiteId", siteId}});
    ASSERT_EQ(print.size(), 2u);
    for (const auto& row : print) {
        EXPECT_EQ(row[1], orderNo);
        EXPECT_EQ(row[2].substr(0, 10), Today());
        EXPECT_EQ(row[5], shop.name);
        EXPECT_EQ(row[7], shop.address);
        EXPECT_EQ(row[15], "3") << "vials: one per lens";
    }
    EXPECT_EQ(print[0][11], lensA.name);
    EXPECT_EQ(print[0][12], "1.000");
    EXPECT_EQ(print[1][11], lensB.name);
    EXPECT_EQ(print[1][12], "2.000");

    const auto mark = Get("id=printat&" + ids);
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->body.empty());
    EXPECT_EQ(RowOf(TodaysList(), docId).value()[10], "1");
    EXPECT_TRUE(gateway.Data().FindOrder(docId, siteId)->printed);
}

TEST_F(OrderFlow, FittingOrderKeepsItsFrame) {
    const Fields order =
        NewOrder(orderNo, "101",
                 OrderDocumentText(orderNo, shop.partnerAddressId, "101",
                                   {{lensA.itemId, "1", "L"}, {lensA.itemId, "1", "R"}}, "5"));
    const Rows accepted = PostRows(order);
    ASSERT_FALSE(accepted.empty());
    const auto listed = RowOf(TodaysList(), accepted[0][0]);
    ASSERT_TRUE(listed);
    EXPECT_EQ((*listed)[8], "DA");
    EXPECT_EQ((*listed)[9], "5");
    const Rows print =
        PostRows({{"idPOST", "print"}, {"DocId", accepted[0][0]}, {"SiteId", accepted[0][1]}});
    ASSERT_EQ(print.size(), 2u);
    EXPECT_EQ(print[0][13], "DA");
    EXPECT_EQ(print[1][10], "R");
}

TEST_F(OrderFlow, RefusalGivesTheReasonLastAndKeepsNothing) {
    const auto doc = [&](const std::string& shopId, const std::string& item,
                         const std::string& frame = "") {
        return OrderDocumentText(orderNo, shopId, "101", {{item, "1", "L"}}, frame);
    };
    const std::string good = doc(shop.partnerAddressId, lensA.itemId);
    Fields wrongConfig = NewOrder(orderNo, "101", good);
    wrongConfig[4].second = "27";
    const struct {
        const char* what;
        Fields fields;
        const char* reason;
    } cases[] = {
        {"unknown shop", NewOrder(orderNo, "101", doc("99999", lensA.itemId)), "99999"},
        {"unknown product", NewOrder(orderNo, "101", doc(shop.partnerAddressId, "77")), "77"},
        {"unknown agent", NewOrder(orderNo, "999", good), "999"},
        {"document of another order", NewOrder(orderNo + "1", "101", good), "OrderNo"},
        {"malformed document", NewOrder(orderNo, "101", good.substr(0, 40)), "linia"},
        {"empty document", NewOrder(orderNo, "101", "<document>\n</document>"), "produse"},
        {"unknown frame type",
         NewOrder(orderNo, "101", doc(shop.partnerAddressId, lensA.itemId, "4")), "rama"},
        {"import configuration", wrongConfig, "27"},
    };
    for (const auto& c : cases) {
        const auto res = Post(c.fields);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->body.find("\"Valid\""), std::string::npos) << c.what;
        const auto rows = ReadRows(res->body);
        ASSERT_TRUE(rows && !rows->empty() && !(*rows)[0].empty()) << c.what << ": " << res->body;
        EXPECT_NE((*rows)[0].back().find(c.reason), std::string::npos)
            << c.what << ": " << (*rows)[0].back();
    }
    EXPECT_EQ(gateway.Data().orders.size(), data.orders.size());
}

TEST_F(OrderFlow, FittingServiceIsAddedOnlyToAnInvoicedPair) {
    std::vector<const SampleOrder*> pairs, open;
    const SampleOrder* fitted = nullptr;
    for (const SampleOrder& o : data.orders) {
        if (o.agentId != "101")
            continue;
        if (o.invoiced && !o.fitting && o.lines.size() == 2 && o.lines[0].quantity == "1.000" &&
            o.lines[1].quantity == "1.000")
            pairs.push_back(&o);
        if (!o.invoiced)
            open.push_back(&o);
        if (o.fitting && o.invoiced)
            fitted = &o;
    }
    ASSERT_GE(pairs.size(), 2u);
    ASSERT_FALSE(open.empty());
    ASSERT_TRUE(fitted);

    EXPECT_EQ(AddFitting(*pairs[0], "11"), "");
    const Rows found = GetRows("id=search&UserId=101&StartDate=null&EndDate=null&ClientId=null&"
                               "DocNo=" +
                               pairs[0]->orderNo);
    const auto row = RowOf(found, pairs[0]->docId);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[8], "DA");
    EXPECT_EQ((*row)[9], "11");

    SampleOrder unknown = *pairs[1];
    unknown.docId = "1";
    const struct {
        const char* what;
        const SampleOrder* order;
        const char* frame;
    } refused[] = {
        {"added already", pairs[0], "11"},      {"ordered with fitting", fitted, "2"},
        {"not invoiced", open[0], "2"},         {"unknown order", &unknown, "2"},
        {"unknown frame type", pairs[1], "10"},
    };
    for (const auto& c : refused)
        EXPECT_NE(AddFitting(*c.order, c.frame), "") << c.what;
    EXPECT_FALSE(gateway.Data().FindOrder(pairs[1]->docId, pairs[1]->siteId)->fitting);
}

TEST_F(OrderFlow, LongOrderFitsInOnePost) {
    std::vector<DocLine> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back({data.products[i].itemId, "1", "null"});
    const Fields order =
        NewOrder(orderNo, "101", OrderDocumentText(orderNo, shop.partnerAddressId, "101", lines));
    ASSERT_GT(FormBody(order).size(), 16000u);
    const Rows accepted = PostRows(order);
    ASSERT_FALSE(accepted.empty());
    EXPECT_EQ(GetRows("id=detalii&DocId=" + accepted[0][0] + "&SiteId=" + accepted[0][1]).size(),
              lines.size());
}

TEST_F(OrderFlow, KeptOrdersAreTheNewestByDate) {
    std::vector<SampleOrder> byDate = data.orders;
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const auto& a, const auto& b) { return a.date > b.date; });
    const auto docIds = [](const std::vector<SampleOrder>& orders, size_t count) {
        std::vector<std::string> ids;
        for (size_t i = 0; i < std::min(count, orders.size()); ++i)
            ids.push_back(orders[i].docId);
        std::sort(ids.begin(), ids.end());
        return ids;
    };

    gateway.SetKeptOrders(3);
    EXPECT_EQ(docIds(gateway.Data().orders, 99), docIds(byDate, 3));

    const Rows accepted = PostRows(PairOrder());
    ASSERT_FALSE(accepted.empty());
    std::vector<SampleOrder> expected{byDate[0], byDate[1]};
    expected.push_back(SampleOrder{.docId = accepted[0][0]});
    EXPECT_EQ(docIds(gateway.Data().orders, 99), docIds(expected, 3));
    EXPECT_TRUE(RowOf(TodaysList(), accepted[0][0]));
}
