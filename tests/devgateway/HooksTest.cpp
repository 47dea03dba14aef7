// The substitute gateway's test hooks: canned, delayed and held replies, the request record.
#include "GatewayTestSupport.h"

#include <QTest>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

namespace {

class Hooks : public GatewayTest {
protected:
    // A GET sent from another thread, so the test can look at the gateway while it waits.
    std::future<httplib::Result> GetLater(const std::string& query) {
        return std::async(std::launch::async, [this, query] {
            httplib::Client c = Client();
            c.set_read_timeout(120, 0);
            return c.Get(std::string(kQueryPath) + "?" + query);
        });
    }
    static bool Ready(const std::future<httplib::Result>& f) {
        return f.wait_for(0s) == std::future_status::ready;
    }
};

} // namespace

TEST_F(Hooks, CannedReplyStandsInUntilCleared) {
    const struct {
        int status;
        std::string body;
    } cases[] = {{500, "Internal Server Error"},
                 {200, ""},
                 {404, "<html><body>Not Found</body></html>"},
                 {200, "[[\"1\"]"},
                 {200, "{\"rows\":[]}"}};
    const Rows own = GetRows("id=agenti");
    for (const auto& c : cases) {
        gateway.SetReply("id=agenti", {c.status, c.body});
        const auto res = Get("id=agenti");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->body, c.body);
        EXPECT_FALSE(GetRows("id=client&AgentId=101").empty()) << "other operations answer as ever";
    }
    gateway.ClearReply("id=agenti");
    EXPECT_EQ(GetRows("id=agenti"), own);

    gateway.SetReply("id=agenti", {200, "[]"});
    gateway.SetReply("idPOST=print", {200, "[]"});
    gateway.ClearReplies();
    EXPECT_EQ(GetRows("id=agenti"), own);
}

TEST_F(Hooks, DelayedReplyComesLateAndStopCutsTheWaitShort) {
    gateway.SetReply("id=agenti", {200, "[[\"late\"]]", 10ms});
    EXPECT_EQ(GetRows("id=agenti"), (Rows{{"late"}}));

    gateway.SetReply("id=agenti", {200, "[[\"late\"]]", 600s});
    auto reply = GetLater("id=agenti");
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.RequestsFor("id=agenti").size() == 2; }));
    EXPECT_FALSE(Ready(reply));
    gateway.Stop();
    const auto res = reply.get();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "[[\"late\"]]");
}

TEST_F(Hooks, HeldRepliesWaitForRelease) {
    gateway.SetReply("id=agenti", {200, "[[\"held\"]]", 0ms, true});
    auto first = GetLater("id=agenti");
    auto second = GetLater("id=agenti");
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 2; }));
    EXPECT_FALSE(Ready(first) || Ready(second));
    EXPECT_FALSE(GetRows("id=client&AgentId=101").empty()) << "a hold blocks only its operation";

    gateway.ReleaseHeld();
    EXPECT_EQ(first.get()->body, "[[\"held\"]]");
    EXPECT_EQ(second.get()->body, "[[\"held\"]]");
    EXPECT_EQ(gateway.HeldCount(), 0);

    // The hold stays in place for later requests; with useOwnReply they get the real answer.
    CannedReply own{200, "", 0ms, true};
    own.useOwnReply = true;
    gateway.SetReply("id=agenti", own);
    auto third = GetLater("id=agenti");
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }));
    gateway.ReleaseHeld();
    EXPECT_EQ(ReadRows(third.get()->body)->size(), gateway.Data().agents.size());
}

TEST_F(Hooks, StopReleasesHeldRequests) {
    gateway.SetReply("idPOST=new", {200, "[]", 0ms, true});
    auto reply = std::async(std::launch::async, [this] { return Post({{"idPOST", "new"}}); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }));
    gateway.Stop();
    reply.get();
    EXPECT_EQ(gateway.HeldCount(), 0);
}

TEST_F(Hooks, RecordsEveryRequestDecodedInOrder) {
    const std::string target = std::string(kQueryPath) +
                               "?id=client&AgentId=1%2001%26x%3Dy%2B%23%C8%99&Extra=a+b&id=client";
    ASSERT_TRUE(Client().Get(target));
    const std::string body = "idPOST=print&DocId=40001&SiteId=2&Note=%C8%9Bar+%22x%22&Empty=";
    ASSERT_TRUE(Client().Post(kPostPath, body, "application/x-www-form-urlencoded"));

    const auto all = gateway.Requests();
    ASSERT_EQ(all.size(), 2u);
    const GatewayRequest& get = all[0];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.path, kQueryPath);
    EXPECT_EQ(get.target, target);
    EXPECT_EQ(get.operation, "id=client");
    EXPECT_EQ(
        get.params,
        (Fields{{"id", "client"}, {"AgentId", "1 01&x=y+#ș"}, {"Extra", "a b"}, {"id", "client"}}));
    EXPECT_TRUE(get.fields.empty());

    const GatewayRequest& post = all[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.operation, "idPOST=print");
    EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(post.body, body);
    EXPECT_EQ(post.fields, (Fields{{"idPOST", "print"},
                                   {"DocId", "40001"},
                                   {"SiteId", "2"},
                                   {"Note", "țar \"x\""},
                                   {"Empty", ""}}));

    ASSERT_EQ(gateway.RequestsFor("idPOST=print").size(), 1u);
    EXPECT_EQ(gateway.RequestsFor("idPOST=print")[0].body, body);
    gateway.ClearRequests();
    EXPECT_TRUE(gateway.Requests().empty());
}

TEST_F(Hooks, UnknownOperationsGetA404AndAreStillRecorded) {
    const struct {
        std::string method, target, body, contentType;
    } cases[] = {
        {"GET", std::string(kQueryPath) + "?id=nope", "", ""},
        {"GET", std::string(kQueryPath) + "?AgentId=101", "", ""},
        {"GET", std::string(kQueryPath) + "?ID=client", "", ""},
        {"GET", std::string(kPostPath) + "?idPOST=new", "", ""},
        {"POST", kPostPath, "idPOST=nope", "application/x-www-form-urlencoded"},
        {"POST", kPostPath, "idPOST=new", "text/plain"}, // not a form: no fields
        {"POST", std::string(kQueryPath) + "?id=client", "AgentId=101",
         "application/x-www-form-urlencoded"},
    };
    for (const auto& c : cases) {
        gateway.ClearRequests();
        const auto res = c.method == "GET" ? Client().Get(c.target)
                                           : Client().Post(c.target, c.body, c.contentType.c_str());
        ASSERT_TRUE(res) << c.target;
        EXPECT_EQ(res->status, 404) << c.target << " " << c.body;
        EXPECT_FALSE(res->body.empty());
        EXPECT_LT(res->body.size(), 64u);
        ASSERT_EQ(gateway.Requests().size(), 1u);
        EXPECT_EQ(gateway.Requests()[0].operation, "") << c.target;
        EXPECT_EQ(gateway.Requests()[0].target, c.target);
    }
    // The keyed-code look-up has a name for canned replies, and no answer of its own.
    gateway.ClearRequests();
    const auto keyed = Client().Get("/test_json/json_tst.php?idprod=5948123000000");
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->status, 404);
    ASSERT_EQ(gateway.Requests().size(), 1u);
    EXPECT_EQ(gateway.Requests()[0].operation, "json_tst");
}

TEST_F(Hooks, RepeatedSlashesReachTheEndpoint) {
    // A server address entered with a trailing "/" puts "//" before the endpoint path.
    const auto res = Client().Get("//test_json/test_exec_procMSSQL.php?id=agenti");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(gateway.Requests().back().path, "//test_json/test_exec_procMSSQL.php");
    EXPECT_EQ(gateway.Requests().back().operation, "id=agenti");
}

TEST_F(Hooks, MalformedInputNeverBreaksTheGateway) {
    const std::string garbage("\xff\xfe\x00<doc\x01&amp", 11);
    const std::vector<std::string> queries = {
        "id=detalii",
        "id=view&UserId=101&StartDate=%ZZ&EndDate=%",
        "id=search&UserId=%00&StartDate='%20OR%201=1%20--&EndDate=null&ClientId=null&DocNo=%FF",
        "id=printat&DocId=&SiteId=",
        "id=client&AgentId=" + std::string(5000, 'x'),
        "id=stoc&=&&&UserId",
    };
    for (const auto& q : queries) {
        const auto res = Get(q);
        const std::string what = q.substr(0, 60);
        ASSERT_TRUE(res) << what;
        EXPECT_EQ(res->status, 200) << what;
        EXPECT_TRUE(ReadRows(res->body)) << what;
    }
    const std::vector<Fields> posts = {
        {{"idPOST", "new"}},
        {{"idPOST", "new"},
         {"OrderNo", "Z1"},
         {"SiteId", "0"},
         {"UserId", "101"},
         {"ImportConfigId", "26"},
         {"Data", garbage}},
        {{"idPOST", "new"},
         {"OrderNo", "Z1"},
         {"SiteId", "0"},
         {"UserId", "101"},
         {"ImportConfigId", "26"},
         {"Data", OrderDocumentText("Z1", "\xff\xc3", "101", {{"1", "1", "L"}})}},
        {{"idPOST", "new"},
         {"OrderNo", "Z1"},
         {"SiteId", "0"},
         {"UserId", "101"},
         {"ImportConfigId", "26"},
         {"Data", std::string(1 << 20, '<')}},
        {{"idPOST", "print"}, {"DocId", "'; DROP TABLE x; --"}},
        {{"idPOST", "addmontaj"}},
    };
    for (const auto& f : posts) {
        const auto res = Post(f);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_TRUE(ReadRows(res->body)) << "not valid UTF-8 JSON: " << res->body.substr(0, 200);
    }
    EXPECT_FALSE(GetRows("id=agenti").empty());
}

TEST(DevGateway, ListensOnLoopbackPortsItPicks) {
    DevGateway a, b;
    ASSERT_TRUE(a.Start());
    EXPECT_GT(a.Port(), 0);
    EXPECT_EQ(a.Address(), "127.0.0.1:" + std::to_string(a.Port()));
    EXPECT_FALSE(a.Start()) << "already listening";
    EXPECT_FALSE(b.Start(a.Port())) << "port taken";

    a.Stop();
    httplib::Client gone("127.0.0.1", a.Port());
    EXPECT_FALSE(gone.Get("/test_json/test_exec_procMSSQL.php?id=agenti"));
    ASSERT_TRUE(a.Start());
    httplib::Client again("127.0.0.1", a.Port());
    const auto res = again.Get("/test_json/test_exec_procMSSQL.php?id=agenti");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}
