#pragma once

#include <optional>
#include <string>

// The outcome of one request. ok is false on a transport failure and on a status that is not
// accepted; status is 0 when no reply came.
struct HttpResult {
    bool ok = false;
    long status = 0;
    std::string body;
    std::string error;
};

// A plain HTTP client on one libcurl easy handle, kept for every request made through it so the
// connection can be reused. Not for use from two threads at once. Never throws.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Time allowed to connect; none (the library's own) when not set.
    void SetConnectLimitMs(std::optional<int> ms) { connectLimitMs_ = ms; }
    // Time allowed for a whole request; none by default.
    void SetReplyLimitMs(std::optional<int> ms) { replyLimitMs_ = ms; }

    // A status in 200..299 succeeds; so does 404 when tolerate404 is set.
    HttpResult Get(const std::string& url, bool tolerate404 = false);
    // body is already form-encoded; sent as application/x-www-form-urlencoded.
    HttpResult Post(const std::string& url, const std::string& body);

private:
    HttpResult Perform(const std::string& url, const std::string* postBody, bool tolerate404);

    void* handle_ = nullptr; // CURL*
    std::optional<int> connectLimitMs_;
    std::optional<int> replyLimitMs_;
};
