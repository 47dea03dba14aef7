// Stalled, slow, cut-off and oversized gateway replies, and quitting with a request in flight.
#include "common/GatewayExchange.h"
#include "platform/http/HttpClient.h"
#include "platform/tasks/Tasks.h"
#include "support/ShortStall.h"
#include "support/TestTime.h"
#include "tools/devgateway/DevGateway.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

using namespace std::chrono_literals;

namespace {

class StalledReply : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gateway.Start()); }
    // The reply size limit and the quitting flag are process-wide, so each test puts them back
    // before the next one runs.
    void TearDown() override {
        HttpClient::SetReplySizeLimit(HttpClient::kDefaultReplySizeLimit);
        SetApplicationQuitting(false);
    }

    QString Server() const { return QString::fromStdString(gateway.Address()); }

    // Runs one exchange on a worker and waits for it; a request that does not end in time is
    // ended by stopping the gateway, and counts as not finished.
    bool Finished(const std::function<void(GatewayExchange&)>& exchange, QString* lastError,
                  bool* success, int timeoutMs = 15000) {
        // The exchange runs on a worker so the test thread can keep waiting with a deadline. The
        // lambda captures the exchange by value, so it outlives the call.
        auto done = std::async(std::launch::async, [this, exchange] {
            GatewayExchange e(Server());
            exchange(e);
            return std::pair{e.Success(), e.LastError()};
        });
        const bool inTime = QTest::qWaitFor(
            [&] { return done.wait_for(0s) == std::future_status::ready; }, ScaledMs(timeoutMs));
        // Stopping the gateway ends the stuck request, so the get below returns instead of
        // blocking. The result still counts as not finished.
        if (!inTime)
            gateway.Stop();
        const auto [ok, error] = done.get();
        *success = ok;
        *lastError = error;
        return inTime;
    }

    DevGateway gateway;
};

void GetAgents(GatewayExchange& e) {
    // Reads the reply with a minimum of 2 values per row, so a failed read clears Success.
    e.Read(e.Get("agenti", {}, true), 2);
}

void PostOrder(GatewayExchange& e) {
    // A minimum of 0 values, so any reply that reads is accepted.
    e.Read(e.Post({{"idPOST", "new"}, {"Data", "x"}}), 0);
}

} // namespace

TEST_F(StalledReply, NothingArrivingForTheStallLimitFailsTheRequestWithItsOwnReason) {
    // Shortens the stall limit to 300 ms for this test, and the expected error text names that
    // figure.
    const ShortStall stall(300ms);
    const std::string body = R"([["1","Ion"],["2","Ana"]])";
    const struct {
        const char* name;
        const char* operation;
        CannedReply reply;
        void (*exchange)(GatewayExchange&);
    } cases[] = {
        {"never answers a GET", "id=agenti", {.hold = true}, GetAgents},
        {"never answers a POST", "idPOST=new", {.hold = true}, PostOrder},
        {"stops half-way", "id=agenti", {.body = body, .breakOff = true}, GetAgents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.SetReply(c.operation, c.reply);
        QString error;
        bool success = true;
        ASSERT_TRUE(Finished(c.exchange, &error, &success));
        EXPECT_FALSE(success);
        EXPECT_EQ(error, "nothing sent or received for 300 ms");
        // Releases the held request before the next case sets a new reply.
        gateway.ReleaseHeld();
    }
}

TEST_F(StalledReply, AConnectionClosedHalfWayFailsWithoutWaitingForTheStallLimit) {
    // The connection is closed part-way through the body. The request must fail with a reason
    // other than the stall message, within 10 s.
    gateway.SetReply("id=agenti", {.body = R"([["1","Ion"],["2","Ana"]])", .cutShort = true});
    QString error;
    bool success = true;
    ASSERT_TRUE(Finished(GetAgents, &error, &success, 10000));
    EXPECT_FALSE(success);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.startsWith("nothing sent or received")) << error.toStdString();
}

TEST_F(StalledReply, ASlowReplyThatKeepsArrivingCompletes) {
    // One byte every 0.4 s for about 3.5 s, well past the 1 s limit (both scaled, since a
    // slow run stretches the pauses).
    const ShortStall stall(std::chrono::milliseconds(ScaledMs(1000)));
    const std::string body = R"([["ab"]])";
    gateway.SetReply("id=agenti",
                     {.body = body, .trickle = std::chrono::milliseconds(ScaledMs(400))});
    HttpClient client;
    const HttpResult result = client.Get(QueryAddress(Server(), "agenti", {}), true);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.body, body);
}

TEST_F(StalledReply, AnExchangesReplyLimitEndsEvenAReplyThatKeepsArriving) {
    // A byte every 200 ms keeps the connection from stalling. Only the exchange's 300 ms limit on
    // the whole reply can end it.
    gateway.SetReply("idPOST=print", {.body = R"([["ab"]])", .trickle = 200ms});
    QString error;
    bool success = true;
    ASSERT_TRUE(Finished(
        [](GatewayExchange& e) {
            e.SetReplyLimitMs(300);
            e.Post({{"idPOST", "print"}, {"DocId", "7"}, {"SiteId", "2"}});
        },
        &error, &success));
    EXPECT_FALSE(success);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StalledReply, AReplyOverTheSizeLimitFails) {
    // Shrinks the process-wide limit to 100 bytes, so 100 passes and 101 fails.
    HttpClient::SetReplySizeLimit(100);
    const struct {
        const char* name;
        size_t size;
        std::chrono::milliseconds trickle; // a trickled reply has no length announced
        bool ok;
    } cases[] = {
        {"at the limit", 100, 0ms, true},
        {"announced over the limit", 101, 0ms, false},
        {"at the limit, length unknown", 100, 1ms, true},
        {"over the limit, length unknown", 101, 1ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body(c.size, 'x');
        // With a trickle, no length is announced, so the limit has to be enforced while the body
        // arrives rather than from the header.
        gateway.SetReply("id=agenti", {.body = body, .trickle = c.trickle});
        HttpClient client;
        const HttpResult result = client.Get(QueryAddress(Server(), "agenti", {}), true);
        EXPECT_EQ(result.ok, c.ok) << result.error;
        // A reply over the limit hands back no partial body.
        EXPECT_EQ(result.body, c.ok ? body : "");
        if (!c.ok)
            EXPECT_EQ(result.error, "reply too large");
    }
}

TEST_F(StalledReply, OnlyAnExchangeThatAllowsLargeRepliesGoesPastTheOrdinaryLimit) {
    // Without AllowLargeReplies an exchange is capped at the ordinary limit. With it, the exchange
    // is capped by the process-wide limit, which can be lower still, as the last case shows.
    constexpr size_t kOrdinary = HttpClient::kOrdinaryReplySizeLimit;
    static_assert(kOrdinary < HttpClient::kDefaultReplySizeLimit);
    const struct {
        const char* name;
        size_t processLimit;
        bool large;
        size_t size;
        bool ok;
    } cases[] = {
        {"ordinary, at its limit", HttpClient::kDefaultReplySizeLimit, false, kOrdinary, true},
        {"ordinary, over its limit", HttpClient::kDefaultReplySizeLimit, false, kOrdinary + 1,
         false},
        {"large, over the ordinary limit", HttpClient::kDefaultReplySizeLimit, true, kOrdinary + 1,
         true},
        {"large, over a shortened process-wide limit", 100, true, 101, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient::SetReplySizeLimit(c.processLimit);
        gateway.SetReply("id=produs", {.body = std::string(c.size, 'x')});
        GatewayExchange exchange(Server());
        if (c.large)
            exchange.AllowLargeReplies();
        const std::string body = exchange.Get("produs", {}, true);
        EXPECT_EQ(exchange.Success(), c.ok) << exchange.LastError().toStdString();
        EXPECT_EQ(body.size(), c.ok ? c.size : 0);
        if (!c.ok)
            EXPECT_EQ(exchange.LastError(), "reply too large");
    }
}

TEST_F(StalledReply, QuittingCutsOffTheRequestInFlightAndFailsLaterOnesAtOnce) {
    // The gateway holds every request without answering, so the first Get waits until something
    // ends it.
    gateway.SetSilent(true);
    // The stall limit stays at its 30 s: only the flag can end this request in time.
    auto first = std::async(std::launch::async, [server = Server()] {
        GatewayExchange e(server);
        e.Get("client", {}, true);
        const QString afterFirst = e.LastError();
        e.Get("agenti", {}, true);
        return std::pair{afterFirst, e.LastError()};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }, ScaledMs(10000)));
    // Setting the flag must cut off the request in flight and make the next Get fail at once.
    SetApplicationQuitting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.wait_for(0s) == std::future_status::ready; },
                                ScaledMs(10000)));
    const auto [afterFirst, afterSecond] = first.get();
    EXPECT_EQ(afterFirst, "application is quitting");
    EXPECT_EQ(afterSecond, "application is quitting");
    // Only one request reached the gateway: the second Get failed without being sent.
    EXPECT_EQ(gateway.Requests().size(), 1u);
}
