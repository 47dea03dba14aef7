// Gateway exchanges with a loopback server: intact values, statuses, turns, holds and limits.
#include "common/GatewayExchange.h"
#include "platform/http/HttpClient.h"
#include "support/TestTime.h"
#include "tools/devgateway/DevGateway.h"

#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Starts a fresh DevGateway for each test and fails setup if it cannot start. TearDown releases
// any held replies so no request is left waiting.
class GatewayServer : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gateway.Start()); }
    void TearDown() override { gateway.ReleaseHeld(); }

    QString Server() const { return QString::fromStdString(gateway.Address()); }
    // The newest request recorded under an operation key, or an empty GatewayRequest when none
    // arrived.
    GatewayRequest Last(const std::string& operation) const {
        const auto requests = gateway.RequestsFor(operation);
        return requests.empty() ? GatewayRequest{} : requests.back();
    }

    DevGateway gateway;
};

// A zero wait makes this a poll that never blocks.
template <typename T> bool Ready(const std::future<T>& f) {
    return f.wait_for(0s) == std::future_status::ready;
}

// A loopback port with nothing listening: bound once by us, then released.
int DeadPort() {
    // Binding port 0 lets the system pick a free loopback port, getsockname reads it back, and
    // closing the socket leaves nothing listening there.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

} // namespace

TEST_F(GatewayServer, ValuesArriveIntactInAQueryAndInAForm) {
    gateway.SetReply("id=search", {200, "[]"});
    gateway.SetReply("idPOST=addmontaj", {200, "[]"});
    // Values that carry query and form separators and reserved characters ("&", "=", "+", "#",
    // "%", "/", "?"), as well as an empty value, CR LF and non-ASCII text. Each must arrive
    // exactly as sent.
    const char* const values[] = {"a b", "a&DocNo=7", "x=y", "1+1", "#top",        "Țară ș ă",
                                  "%41", "/?",        "~*'", "",    "line\r\nnext"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        const QString value = QString::fromUtf8(v);
        GatewayExchange exchange(Server());
        EXPECT_EQ(exchange.Get("search", {{"UserId", value}, {"DocNo", "7"}}, false), "[]");
        EXPECT_EQ(exchange.Post({{"idPOST", "addmontaj"}, {"DocId", value}, {"SiteId", "1"}}),
                  "[]");
        EXPECT_TRUE(exchange.Success()) << exchange.LastError().toStdString();

        const GatewayRequest get = Last("id=search");
        EXPECT_EQ(get.method, "GET");
        // The gateway's decoded parameters must give back each raw value, even "a&DocNo=7", which
        // would split into two parameters if it were not encoded.
        EXPECT_EQ(get.params, (Pairs{{"id", "search"}, {"UserId", v}, {"DocNo", "7"}}));
        // The address goes out as built: nothing re-encoded on the way.
        const std::string address =
            QueryAddress(Server(), "search", {{"UserId", value}, {"DocNo", "7"}});
        // The recorded request target must equal what QueryAddress built.
        EXPECT_EQ("http://" + gateway.Address() + get.target, address);

        const GatewayRequest post = Last("idPOST=addmontaj");
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(post.fields, (Pairs{{"idPOST", "addmontaj"}, {"DocId", v}, {"SiteId", "1"}}));
        // The POST body must be byte for byte what FormEncode makes of the same fields.
        EXPECT_EQ(post.body,
                  FormEncode({{"idPOST", "addmontaj"}, {"DocId", value}, {"SiteId", "1"}}));
    }
}

TEST_F(GatewayServer, TrailingSlashOnTheServerIsSentAsEntered) {
    gateway.SetReply("id=agenti", {200, "[]"});
    gateway.SetReply("idPOST=print", {200, "[]"});
    GatewayExchange exchange(Server() + "/");
    EXPECT_EQ(exchange.Get("agenti", {}, true), "[]");
    EXPECT_EQ(exchange.Post({{"idPOST", "print"}}), "[]");
    // Server "host/" joined with "/test_json/..." gives a path that starts with "//": the slash is
    // neither trimmed nor merged.
    EXPECT_EQ(Last("id=agenti").path, "//test_json/test_exec_procMSSQL.php");
    EXPECT_EQ(Last("idPOST=print").path, "//test_json/test_post_procMSSQL.php");
}

TEST_F(GatewayServer, StatusDecidesWhetherTheBodyIsAReply) {
    const std::string page = "<html><body><h1>Not Found</h1></body></html>";
    const struct {
        int status;
        std::string body;
        bool tolerate404;
        std::string text; // what Get returns; empty when the request fails
        bool readOk;      // whether the text then reads as a reply
    } cases[] = {
        {200, "[]", false, "[]", true}, {200, R"([["1","Ana"]])", true, R"([["1","Ana"]])", true},
        {201, "[]", false, "[]", true}, {404, "[]", true, "[]", true},
        {404, page, true, page, false}, {404, "[]", false, "", false},
        {500, "[]", true, "", false},   {302, "[]", true, "", false},
        {200, "", true, "", false},     {200, page, true, page, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.body << " " << c.tolerate404);
        gateway.SetReply("id=agenti", {c.status, c.body});
        GatewayExchange exchange(Server());
        const std::string text = exchange.Get("agenti", {}, c.tolerate404);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(exchange.Success(), !c.text.empty());
        if (!c.text.empty()) {
            const GatewayReply reply = exchange.Read(text, 2);
            EXPECT_EQ(reply.Ok(), c.readOk);
            EXPECT_EQ(exchange.Success(), c.readOk);
        }
    }

    gateway.SetReply("idPOST=new", {500, "[]"});
    GatewayExchange exchange(Server());
    // Reading the empty text left by a failed POST must not replace the request's reason with a
    // reader error.
    exchange.Read(exchange.Post({{"idPOST", "new"}}), 0);
    EXPECT_FALSE(exchange.Success());
    // Reading the failed request's missing reply keeps the request's own reason.
    EXPECT_EQ(exchange.LastError(), "HTTP status 500");
    gateway.SetReply("idPOST=new", {200, ""});
    exchange.Read(exchange.Post({{"idPOST", "new"}}), 0);
    // A 200 with an empty body fails with its own reason, "empty reply".
    EXPECT_EQ(exchange.LastError(), "empty reply");
}

// One client serves the whole exchange: what one request set up must not leak into the next,
// and a failed request does not stop the ones after it.
TEST_F(GatewayServer, OneClientServesRequestsInTurn) {
    gateway.SetReply("id=client", {200, R"([["1","A","2","B"]])"});
    gateway.SetReply("id=agenti", {500, ""});
    gateway.SetReply("idPOST=new", {200, R"([["ok"]])"});
    gateway.SetReply("id=produs", {200, "[]"});

    GatewayExchange exchange(Server());
    EXPECT_EQ(exchange.Get("client", {{"AgentId", "4"}}, true), R"([["1","A","2","B"]])");
    EXPECT_EQ(exchange.Post({{"idPOST", "new"}, {"Data", "x"}}), R"([["ok"]])");
    EXPECT_EQ(exchange.Get("agenti", {}, true), "");
    EXPECT_EQ(exchange.Get("produs", {{"UserId", "4"}}, true), "[]");
    // The 500 on "agenti" cleared the flag, and the later successful GET does not set it again.
    EXPECT_FALSE(exchange.Success());

    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // The GETs carry no body and no content type, so nothing of the POST carried over into the
    // requests after it.
    for (size_t i : {0u, 2u, 3u}) {
        EXPECT_EQ(requests[i].method, "GET") << i;
        EXPECT_EQ(requests[i].body, "") << i;
        EXPECT_EQ(requests[i].contentType, "") << i;
    }
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "idPOST=new&Data=x");
}

TEST_F(GatewayServer, AHeldReplyArrivesOnceReleased) {
    // The fourth field holds the reply. The Get runs on a worker through std::async because it
    // blocks until the reply is released.
    gateway.SetReply("id=view", {200, R"([["5"]])", 0ms, true});
    auto text = std::async(std::launch::async, [server = Server()] {
        GatewayExchange exchange(server);
        return exchange.Get("view", {{"UserId", "1"}}, true);
    });
    // Once the gateway holds exactly one request, the result must not be ready yet: it can only
    // come after the release.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }, ScaledMs(10000)));
    EXPECT_FALSE(Ready(text));
    gateway.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ready(text); }, ScaledMs(10000)));
    EXPECT_EQ(text.get(), R"([["5"]])");
}

TEST_F(GatewayServer, AReplyTimeLimitEndsAWaitingRequest) {
    gateway.SetReply("id=stoc", {200, "[]", 0ms, true});
    HttpClient client;
    client.SetReplyLimitMs(100);
    // A plain HttpClient with a 100 ms reply limit. The held reply is never released, so only the
    // limit can end the request, and status 0 means no HTTP status was received.
    const HttpResult result = client.Get(QueryAddress(Server(), "stoc", {{"UserId", "1"}}), true);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.error.empty());
}

TEST_F(GatewayServer, EnvironmentProxyIsIgnored) {
    // The proxy points at a port with nothing listening, so a request sent through it would fail
    // instead of reaching the gateway.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(DeadPort());
    const QByteArray old = qgetenv("http_proxy");
    qputenv("http_proxy", proxy.c_str());
    gateway.SetReply("id=agenti", {200, "[]"});
    GatewayExchange exchange(Server());
    const std::string text = exchange.Get("agenti", {}, true);
    // The variable is restored as it was, and unset again when it was not set before, so later
    // tests do not see the dead proxy.
    if (old.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", old);
    EXPECT_EQ(text, "[]");
    EXPECT_EQ(gateway.RequestsFor("id=agenti").size(), 1u);
}

TEST(GatewayDown, EveryRequestFailsWithoutAReply) {
    const QString server = QStringLiteral("127.0.0.1:%1").arg(DeadPort());
    // Tried both with kConnectLimitMs and with no connect limit. Both must fail with a reason and
    // no text.
    for (const std::optional<int> connectLimit :
         {std::optional<int>(kConnectLimitMs), std::optional<int>()}) {
        GatewayExchange exchange(server, connectLimit);
        EXPECT_EQ(exchange.Get("agenti", {}, true), "");
        EXPECT_EQ(exchange.Post({{"idPOST", "print"}}), "");
        EXPECT_FALSE(exchange.Success());
        EXPECT_FALSE(exchange.LastError().isEmpty());
    }
    // An empty server, a port that is not a number, and a port above 65535.
    for (const char* bad : {"", "127.0.0.1:notaport", "127.0.0.1:99999"}) {
        GatewayExchange exchange(bad);
        EXPECT_EQ(exchange.Get("agenti", {}, true), "") << bad;
        EXPECT_FALSE(exchange.Success()) << bad;
    }
}
