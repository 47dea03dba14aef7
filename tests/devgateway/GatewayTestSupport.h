// Helpers of the substitute gateway's tests: reply rows, form bodies, dates, a started gateway.
#pragma once

#include "tools/devgateway/DevGateway.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using Rows = std::vector<std::vector<std::string>>;
using Fields = std::vector<std::pair<std::string, std::string>>;

inline constexpr char kQueryPath[] = "/test_json/test_exec_procMSSQL.php";
inline constexpr char kPostPath[] = "/test_json/test_post_procMSSQL.php";

// Reads a reply as the application does: rows of values, strings unescaped, numbers, true,
// false and null as written. Empty when the text is not valid UTF-8 JSON made of such rows.
std::optional<Rows> ReadRows(const std::string& text);

// "a=1&b=2" with every name and value percent-encoded.
std::string FormBody(const Fields& fields);

// Local date as the application sends it ("yyyy-mm-dd") and as its order document writes the
// order time ("yyyy.mm.dd HH:mm").
std::string Today();
std::string OrderDateNow();

struct DocLine {
    std::string itemId;
    std::string qtty;
    std::string side; // "L", "R" or "null"
};

// An order document in the application's line-per-attribute layout; frameType empty means no
// fitting service.
std::string OrderDocumentText(const std::string& orderNo, const std::string& partnerAddressId,
                              const std::string& userId, const std::vector<DocLine>& lines,
                              const std::string& frameType = "");

// A started gateway and a client for it.
class GatewayTest : public testing::Test {
protected:
    explicit GatewayTest(SampleData data = SampleData::Standard()) : gateway(std::move(data)) {}
    void SetUp() override { ASSERT_TRUE(gateway.Start()); }

    httplib::Client Client() const;
    httplib::Result Get(const std::string& query) const; // on the query endpoint
    httplib::Result Post(const Fields& fields) const;    // form POST on the post endpoint
    // The rows of a reply that must be 200 and readable; a failed expectation otherwise.
    Rows GetRows(const std::string& query) const;
    Rows PostRows(const Fields& fields) const;

    DevGateway gateway;
};
