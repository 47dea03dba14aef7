// Sending an order to the gateway: the fields posted, each reply's outcome, the print data.
#include "orders/OrderDocument.h"
#include "orders/SendOrder.h"

#include "common/GatewayReply.h"
#include "tools/devgateway/DevGateway.h"

#include "support/QStringPrint.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <thread>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class SendOrderRequestTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gateway.Start()); }

    // A left and a right lens of a shop the first agent serves, ready to be accepted.
    OrderSend AcceptableSend() {
        const SampleData data = gateway.Data();
        const SampleAgent& agent = data.agents.front();
        const SampleShop* shop = nullptr;
        for (const SampleShop& s : data.shops)
            if (std::find(s.agentIds.begin(), s.agentIds.end(), agent.id) != s.agentIds.end())
                shop = &s;
        const SampleProduct* left = nullptr;
        const SampleProduct* right = nullptr;
        for (const SampleProduct& p : data.products) {
            if (p.side == "L" && !left)
                left = &p;
            if (p.side == "R" && !right)
                right = &p;
        }
        if (!shop || !left || !right)
            ADD_FAILURE() << "sample data lacks a shop or a lens";

        const QDateTime now(QDate(2026, 3, 7), QTime(9, 5, 3));
        OrderDocumentInput in;
        in.agent = QString::fromStdString(agent.id);
        in.orderNo = OrderNo(in.agent, now);
        in.shopItem = QString::fromStdString(shop->partnerAddressId + "." + shop->name);
        in.montaj = true;
        in.frameItem = "11.Pinfeel";
        in.lines.SetColCount(6);
        in.lines.AppendRow({QString::fromStdString(left->itemId), "", "1", "Stang", "0", "0"});
        in.lines.AppendRow({QString::fromStdString(right->itemId), "", "1", "Drept", "1", "0"});
        return {Server(), in.agent, in.orderNo, OrderDocument(in, [now] { return now; })};
    }

    QString Server() const { return QString::fromStdString(gateway.Address()); }
    size_t PrintRequests() const { return gateway.RequestsFor("idPOST=print").size(); }

    DevGateway gateway;
};

void ExpectTransportFailure(const SendOrderOutcome& outcome) {
    EXPECT_FALSE(outcome.rulatHTTP);
    const SendOrderScreen screen = SendOrderScreenFor(outcome);
    EXPECT_EQ(screen.result, SendResult::TransportFailure);
    EXPECT_EQ(screen.message, kSendServerFailure);
    EXPECT_FALSE(screen.raisePrint);
}

} // namespace

TEST_F(SendOrderRequestTest, SixFieldsArriveInOrderFormEncodedAndIntact) {
    OrderSend send{Server(), "10 1&x", "ZUDA10 1&x07032026090503", {}};
    OrderDocumentInput in;
    in.orderNo = send.orderNo;
    in.agent = send.agent;
    in.shopItem = "10231.Optica";
    in.lines.SetColCount(6);
    in.lines.AppendRow({"A&B\"C'<D> +%=", "", "1", "N/A", "0", "0"});
    send.document = OrderDocument(in, [] { return QDateTime::currentDateTime(); });
    ASSERT_TRUE(send.document.contains('\n'));

    const SendOrderOutcome outcome = SendOrderRequest(send);

    const auto requests = gateway.RequestsFor("idPOST=new");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, kPostEndpoint);
    EXPECT_TRUE(requests[0].contentType.starts_with("application/x-www-form-urlencoded"));
    EXPECT_EQ(requests[0].fields, (Pairs{{"idPOST", "new"},
                                         {"OrderNo", send.orderNo.toStdString()},
                                         {"SiteId", "0"},
                                         {"UserId", "10 1&x"},
                                         {"ImportConfigId", "26"},
                                         {"Data", send.document.toStdString()}}));
    // An unknown agent: the gateway refuses, and no print data is asked for.
    EXPECT_TRUE(outcome.rulatHTTP);
    EXPECT_FALSE(outcome.rulat);
    EXPECT_EQ(PrintRequests(), 0u);
}

TEST_F(SendOrderRequestTest, AcceptedOrderIsHeldByTheGatewayAndItsPrintDataFetched) {
    const OrderSend send = AcceptableSend();

    const SendOrderOutcome outcome = SendOrderRequest(send);

    ASSERT_TRUE(outcome.rulatHTTP) << outcome.error.toStdString();
    ASSERT_TRUE(outcome.rulat);
    const SampleData data = gateway.Data();
    const SampleOrder& order = data.orders.back();
    EXPECT_EQ(order.orderNo, send.orderNo.toStdString());
    EXPECT_TRUE(order.fitting);
    EXPECT_EQ(order.frameType, "11");
    ASSERT_EQ(order.lines.size(), 2u);
    EXPECT_EQ(order.lines[0].side, "L");
    EXPECT_EQ(order.lines[1].side, "R");

    EXPECT_EQ(outcome.PrintDocId.toStdString(), order.docId);
    EXPECT_EQ(outcome.PrintSiteId.toStdString(), order.siteId);
    const auto prints = gateway.RequestsFor("idPOST=print");
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].fields,
              (Pairs{{"idPOST", "print"}, {"DocId", order.docId}, {"SiteId", order.siteId}}));
    EXPECT_EQ(GatewayReply::Read(outcome.PrintReplyStream.toStdString(), 16).RowCount(), 2);

    const SendOrderScreen screen = SendOrderScreenFor(outcome);
    EXPECT_EQ(screen.result, SendResult::Accepted);
    EXPECT_EQ(screen.label10, kOrderAccepted);
    EXPECT_EQ(screen.label12, kPrintDataReady);
    EXPECT_EQ(screen.panelWidth, 350);
    EXPECT_TRUE(screen.raisePrint);
}

TEST_F(SendOrderRequestTest, EveryReplyHasItsOutcome) {
    const std::string accepted = R"([["7","2","Valid"]])";
    const struct {
        const char* what;
        CannedReply newOrder;
        std::optional<CannedReply> print;
        SendResult result;
        const char* label12;
        bool raisePrint;
        bool printSent;
    } cases[] = {
        {"print rows",
         {200, accepted},
         CannedReply{200, R"([["a"],["b"]])"},
         SendResult::Accepted,
         kPrintDataReady,
         true,
         true},
        {"print reply with no rows",
         {200, accepted},
         CannedReply{200, "[]"},
         SendResult::Accepted,
         "",
         false,
         true},
        {"numbers and a short second row",
         {200, R"([[7,2,"Valid"],[1]])"},
         CannedReply{200, "[[1]]"},
         SendResult::Accepted,
         kPrintDataReady,
         true,
         true},
        {"refused with a reason",
         {200, R"([["0","0","Eroare","Stoc insuficient"]])"},
         {},
         SendResult::Refused,
         "Stoc insuficient",
         false,
         false},
        {"refused with no rows", {200, "[]"}, {}, SendResult::Refused, "", false, false},
        {"Valid without its quotes",
         {200, R"([["7","2","is Valid now"]])"},
         {},
         SendResult::Refused,
         "is Valid now",
         false,
         false},
        {"Invalid",
         {200, R"([["7","2","Invalid"]])"},
         {},
         SendResult::Refused,
         "Invalid",
         false,
         false},
        // Accepted, though not readable as rows: the gateway holds the order, so no failure
        // message may invite a second send; there are no identifiers to print by.
        {"accepted, not JSON",
         {200, R"(<html>"Valid"</html>)"},
         {},
         SendResult::Accepted,
         "",
         false,
         false},
        {"accepted, HTML around the rows",
         {200, R"(<html><body>[["7","2","Valid"]]</body></html>)"},
         {},
         SendResult::Accepted,
         "",
         false,
         false},
        {"accepted, an object",
         {200, R"({"r":"Valid"})"},
         {},
         SendResult::Accepted,
         "",
         false,
         false},
        {"accepted row of one value",
         {200, R"([["Valid"]])"},
         {},
         SendResult::Accepted,
         "",
         false,
         false},
        {"accepted, a damaged later row",
         {200, R"([["7","2","Valid"],[1,)"},
         {},
         SendResult::Accepted,
         "",
         false,
         false},
        {"refused row of no value",
         {200, "[[]]"},
         {},
         SendResult::TransportFailure,
         "",
         false,
         false},
        {"error status", {500, accepted}, {}, SendResult::TransportFailure, "", false, false},
        {"empty body", {200, ""}, {}, SendResult::TransportFailure, "", false, false},
        // The order is with the gateway: a failed print request must not read as a failed send.
        {"print status 500",
         {200, accepted},
         CannedReply{500, "[[\"a\"]]"},
         SendResult::Accepted,
         "",
         false,
         true},
        {"print empty body",
         {200, accepted},
         CannedReply{200, ""},
         SendResult::Accepted,
         "",
         false,
         true},
        {"print reply an object",
         {200, accepted},
         CannedReply{200, R"({"rows":[["a"]]})"},
         SendResult::Accepted,
         "",
         false,
         true},
        {"print reply of bare values",
         {200, accepted},
         CannedReply{200, "[1,2]"},
         SendResult::Accepted,
         "",
         false,
         true},
    };
    const OrderSend send = AcceptableSend();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gateway.ClearReplies();
        gateway.ClearRequests();
        gateway.SetReply("idPOST=new", c.newOrder);
        if (c.print)
            gateway.SetReply("idPOST=print", *c.print);

        const SendOrderOutcome outcome = SendOrderRequest(send);
        const SendOrderScreen screen = SendOrderScreenFor(outcome);

        EXPECT_EQ(screen.result, c.result) << outcome.error.toStdString();
        EXPECT_EQ(screen.label12, c.label12);
        EXPECT_EQ(screen.raisePrint, c.raisePrint);
        EXPECT_EQ(PrintRequests(), c.printSent ? 1u : 0u);
        switch (c.result) {
        case SendResult::Accepted:
            EXPECT_EQ(screen.label10, kOrderAccepted);
            EXPECT_EQ(screen.panelWidth, 350);
            EXPECT_EQ(outcome.identifiersRead, c.printSent);
            if (!c.printSent) {
                EXPECT_TRUE(outcome.PrintDocId.isEmpty());
                EXPECT_TRUE(outcome.PrintReplyStream.isEmpty());
                break;
            }
            EXPECT_EQ(outcome.PrintDocId, "7");
            EXPECT_EQ(outcome.PrintSiteId, "2");
            if (c.print->status == 200)
                EXPECT_EQ(outcome.PrintReplyStream.toStdString(), c.print->body);
            break;
        case SendResult::Refused:
            EXPECT_EQ(screen.label10, kOrderRefused);
            EXPECT_EQ(screen.panelWidth, 510);
            break;
        case SendResult::TransportFailure:
            ExpectTransportFailure(outcome);
            break;
        }
    }
}

TEST_F(SendOrderRequestTest, GatewayDownIsATransportFailure) {
    const OrderSend send = AcceptableSend();
    DevGateway down;
    ASSERT_TRUE(down.Start());
    const QString address = QString::fromStdString(down.Address());
    down.Stop(); // a loopback port with nothing listening

    ExpectTransportFailure(SendOrderRequest({address, send.agent, send.orderNo, send.document}));
}

// The gateway takes the order and goes away before the print data can be asked for.
TEST_F(SendOrderRequestTest, PrintRequestWithNoConnectionStillShowsTheAcceptance) {
    httplib::Server server;
    server.set_keep_alive_max_count(1);
    int newOrders = 0;
    server.Post(kPostEndpoint, [&](const httplib::Request& req, httplib::Response& res) {
        if (req.body.starts_with("idPOST=new")) {
            ++newOrders;
            server.stop(); // stops listening before this reply goes out
            res.set_content(R"([["7","2","Valid"]])", "application/json");
        } else {
            res.set_content(R"([["a"]])", "application/json");
        }
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listener([&] { server.listen_after_bind(); });

    const OrderSend send = AcceptableSend();
    const SendOrderOutcome outcome = SendOrderRequest(
        {QStringLiteral("127.0.0.1:%1").arg(port), send.agent, send.orderNo, send.document});
    listener.join();

    EXPECT_EQ(newOrders, 1);
    const SendOrderScreen screen = SendOrderScreenFor(outcome);
    EXPECT_EQ(screen.result, SendResult::Accepted) << outcome.error.toStdString();
    EXPECT_EQ(screen.label10, kOrderAccepted);
    EXPECT_EQ(screen.label12, "");
    EXPECT_EQ(screen.panelWidth, 350);
    EXPECT_FALSE(screen.raisePrint);
    EXPECT_FALSE(outcome.error.isEmpty());
}
