#pragma once

#include "GatewayReply.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HttpClient;
struct HttpResult;

inline constexpr char kQueryEndpoint[] = "/test_json/test_exec_procMSSQL.php";
inline constexpr char kPostEndpoint[] = "/test_json/test_post_procMSSQL.php";
inline constexpr int kConnectLimitMs = 1500;

// What the user is told when a gateway exchange fails.
extern const QString kGatewayFailure;

using GatewayParams = std::vector<std::pair<QString, QString>>; // name, value; in order

// RFC 3986: UTF-8 bytes, unreserved characters kept, every other byte as upper-case "%XX".
std::string PercentEncode(const QString& value);
// HTML form encoding (application/x-www-form-urlencoded, UTF-8), fields in the given order.
std::string FormEncode(const GatewayParams& fields);
// ServerAddress + endpoint + "?id=<operation>" + "&name=value"...
std::string QueryAddress(const QString& server, const QString& operation,
                         const GatewayParams& params);
std::string PostAddress(const QString& server);
// "http://" + server address as entered + path (which carries its own query, if any); an
// address that starts with "http://" or "https://" (any letter case) keeps its own scheme.
std::string ServerAddress(const QString& server, std::string_view path);

// One exchange with the gateway: one HTTP client for all its requests and the success flag,
// true at the start and false from the first failed request on.
class GatewayExchange {
public:
    explicit GatewayExchange(QString server, std::optional<int> connectLimitMs = kConnectLimitMs);
    ~GatewayExchange();

    // GET of the query endpoint; returns the reply text, empty when the request failed
    // (which also clears the success flag). An empty reply text clears it too.
    std::string Get(const QString& operation, const GatewayParams& params, bool tolerate404);
    // POST of form fields to the post endpoint; the first field is "idPOST".
    std::string Post(const GatewayParams& fields);
    // Reads a reply as Get/Post returned it; a bad reply clears the success flag.
    GatewayReply Read(const std::string& text, int minValues);
    // The same, taking the text over: a large reply is not held twice while it is read.
    GatewayReply Read(std::string&& text, int minValues);
    // Streams a reply as Get/Post returned it to onRow (see GatewayReply::ReadRows); a bad reply
    // clears the success flag.
    ReplyStatus ReadRows(std::string&& text, int minValues, const GatewayReply::RowSink& onRow);

    // Time allowed for each whole request from now on; none by default.
    void SetReplyLimitMs(std::optional<int> ms);
    // Replies up to the process-wide size limit from now on, for the catalogue and stock
    // downloads; every other exchange keeps the ordinary limit (HttpClient).
    void AllowLargeReplies();

    bool Success() const { return success_; }
    void Fail() { success_ = false; }
    // Why the last failed request or read failed; for logs, not for the user.
    const QString& LastError() const { return lastError_; }

private:
    std::string Finish(HttpResult result);
    std::string Failed(const char* why);
    GatewayReply Checked(GatewayReply reply);
    void Check(bool ok, const QString& error);

    QString server_;
    std::unique_ptr<HttpClient> client_;
    bool success_ = true;
    bool requestFailed_ = false; // the last Get/Post failed
    QString lastError_;
};
