// Gateway requests: query and form encoding, and the address made of server and endpoint.
#include "common/GatewayExchange.h"

#include <gtest/gtest.h>

// A query value keeps only the unreserved characters; a form value follows the HTML form
// serializer, which keeps *-._ but not ~, and writes a blank as "+".
TEST(GatewayEncoding, QueryValuesAndFormValues) {
    // Each case holds the UTF-8 input and the text expected from each of the two encoders.
    struct Case {
        const char* value; // UTF-8
        const char* query;
        const char* form;
    } cases[] = {
        {"", "", ""},
        {"AZaz09-._", "AZaz09-._", "AZaz09-._"},
        {"a b", "a%20b", "a+b"},
        {"&", "%26", "%26"},
        {"=", "%3D", "%3D"},
        {"+", "%2B", "%2B"},
        {"#", "%23", "%23"},
        {"/", "%2F", "%2F"},
        {"%", "%25", "%25"},
        {"~", "~", "%7E"},
        {"*", "%2A", "*"},
        {"?'()!", "%3F%27%28%29%21", "%3F%27%28%29%21"},
        {"line1\r\nline2\n\t", "line1%0D%0Aline2%0A%09", "line1%0D%0Aline2%0A%09"},
        {"ș", "%C8%99", "%C8%99"},
        {"ă", "%C4%83", "%C4%83"},
        {"Țară", "%C8%9Aar%C4%83", "%C8%9Aar%C4%83"},
        {"😀", "%F0%9F%98%80", "%F0%9F%98%80"},
        {"2024-01-31", "2024-01-31", "2024-01-31"},
    };
    // Each value is decoded from UTF-8 before encoding, so a multi-byte character comes out as one
    // %XX per byte: ș gives %C8%99. The streamed value names a failing case.
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(PercentEncode(value), c.query) << c.value;
        // As the only field, Data puts its value after "Data="; a blank becomes + here but %20 in
        // the query.
        EXPECT_EQ(FormEncode({{"Data", value}}), std::string("Data=") + c.form) << c.value;
    }
}

TEST(FormEncode, JoinsFieldsInTheGivenOrderAndEncodesNames) {
    // An empty field list gives an empty string, with no separator.
    EXPECT_EQ(FormEncode({}), "");
    // Names are encoded like values, so "a b&c" becomes "a+b%26c", and an empty value still keeps
    // its "=".
    EXPECT_EQ(FormEncode({{"idPOST", "new"},
                          {"OrderNo", "A 1"},
                          {"SiteId", "0"},
                          {"UserId", ""},
                          {"a b&c", "x=y"}}),
              "idPOST=new&OrderNo=A+1&SiteId=0&UserId=&a+b%26c=x%3Dy");
}

TEST(GatewayAddress, IsServerAsEnteredThenEndpointThenParameters) {
    struct Case {
        const char* server;
        const char* operation;
        GatewayParams params;
        const char* address;
    } cases[] = {
        {"127.0.0.1:8080",
         "agenti",
         {},
         "http://127.0.0.1:8080/test_json/test_exec_procMSSQL.php?id=agenti"},
        {"127.0.0.1:8080/",
         "agenti",
         {},
         "http://127.0.0.1:8080//test_json/test_exec_procMSSQL.php?id=agenti"},
        {" 127.0.0.1 ",
         "agenti",
         {},
         "http:// 127.0.0.1 /test_json/test_exec_procMSSQL.php?id=agenti"},
        {"", "agenti", {}, "http:///test_json/test_exec_procMSSQL.php?id=agenti"},
        {"127.0.0.1/erp",
         "client",
         {{"AgentId", "12"}},
         "http://127.0.0.1/erp/test_json/test_exec_procMSSQL.php?id=client&AgentId=12"},
        {"127.0.0.1",
         "client",
         {{"AgentId", ""}},
         "http://127.0.0.1/test_json/test_exec_procMSSQL.php?id=client&AgentId="},
        {"127.0.0.1",
         "view",
         {{"UserId", "7"}, {"StartDate", "2024-01-01"}, {"EndDate", "2024-01-31"}},
         "http://127.0.0.1/test_json/"
         "test_exec_procMSSQL.php?id=view&UserId=7&StartDate=2024-01-01&EndDate=2024-01-31"},
        {"127.0.0.1",
         "search",
         {{"ClientId", "null"}, {"DocNo", "A B&C=D+E#F"}},
         "http://127.0.0.1/test_json/"
         "test_exec_procMSSQL.php?id=search&ClientId=null&DocNo=A%20B%26C%3DD%2BE%23F"},
    };
    // Parameters follow "id=" and the operation, joined by & in the given order. Their values are
    // percent-encoded as query values, so "A B" gives "A%20B".
    for (const auto& c : cases)
        EXPECT_EQ(QueryAddress(c.server, c.operation, c.params), c.address) << c.server;

    // The post address follows the same prefix rule but has no query part.
    EXPECT_EQ(PostAddress("127.0.0.1:8080"),
              "http://127.0.0.1:8080/test_json/test_post_procMSSQL.php");
    EXPECT_EQ(PostAddress("127.0.0.1:8080/"),
              "http://127.0.0.1:8080//test_json/test_post_procMSSQL.php");
}

// An address typed with its scheme is used as written; anything else gets "http://" in front.
TEST(GatewayAddress, KeepsTheSchemeTheAddressNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://erp.example:8443", "https://erp.example:8443"},
        {"https://erp.example/gw/", "https://erp.example/gw/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"HTTPS://erp.example", "HTTPS://erp.example"},
        {"Http://erp.example", "Http://erp.example"},
        {"https://", "https://"},
        {"https:/erp.example", "http://https:/erp.example"},
        {"https:erp.example", "http://https:erp.example"},
        {" https://erp.example", "http:// https://erp.example"},
        {"ftp://erp.example", "http://ftp://erp.example"},
        {"httpsx://erp.example", "http://httpsx://erp.example"},
        {"erp.example/https://", "http://erp.example/https://"},
    };
    // All three address builders follow the same prefix rule, so each server is checked through
    // each of them.
    for (const auto& [server, start] : cases) {
        const std::string base = start;
        EXPECT_EQ(QueryAddress(server, "agenti", {{"UserId", "7"}}),
                  base + "/test_json/test_exec_procMSSQL.php?id=agenti&UserId=7")
            << server;
        EXPECT_EQ(PostAddress(server), base + "/test_json/test_post_procMSSQL.php") << server;
        // ServerAddress appends the given path unchanged after the kept or added prefix.
        EXPECT_EQ(ServerAddress(server, "/test_json/json_tst.php?idprod="),
                  base + "/test_json/json_tst.php?idprod=")
            << server;
    }
}
