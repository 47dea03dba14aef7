#pragma once

#include <chrono>
#include <cstddef>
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

// An HTTP and HTTPS client on one libcurl easy handle, kept for every request made through it so
// the connection can be reused. Not for use from two threads at once. Never throws.
//
// Every request fails as a transport failure when nothing has been sent or received for the
// stall limit (counted from its start; a slow but living reply goes on for as long as it takes),
// when the reply body grows past the size limit, and at once when the application is quitting.
//
// The size limit is the ordinary one (32 MB) unless the client allows large replies, and never
// more than the process-wide limit (256 MB): only the catalogue and stock downloads need room
// for a large reply; any other reply that large is a fault, ended before it fills the memory.
class HttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultStallLimit{30'000};
    static constexpr size_t kDefaultReplySizeLimit = size_t{256} * 1024 * 1024;
    static constexpr size_t kOrdinaryReplySizeLimit = size_t{32} * 1024 * 1024;
    // Room a body of announced size has after its end, for a JSON reader that pads its text
    // (simdjson's 64 bytes), so a large reply is read without being copied.
    static constexpr size_t kBodySlack = 64;

    // Process-wide; tests shorten them. They apply to requests started afterwards.
    static void SetStallLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds StallLimit();
    static void SetReplySizeLimit(size_t bytes);
    static size_t ReplySizeLimit();
    // Certificates (PEM) an https server's chain may end in, in place of the system's; empty, the
    // default, means the system's. Process-wide; a test trusts a certificate it made itself.
    static void SetTrustedCertificates(std::string pem);

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Time allowed to connect; none (the library's own) when not set.
    void SetConnectLimitMs(std::optional<int> ms) { connectLimitMs_ = ms; }
    // Time allowed for a whole request; none by default.
    void SetReplyLimitMs(std::optional<int> ms) { replyLimitMs_ = ms; }
    // Replies up to the process-wide limit from now on, instead of the ordinary limit.
    void AllowLargeReplies() { largeReplies_ = true; }
    // The size limit of a request started now.
    size_t ReplySizeLimitNow() const;

    // A status in 200..299 succeeds; so does 404 when tolerate404 is set.
    HttpResult Get(const std::string& url, bool tolerate404 = false);
    // body is already form-encoded; sent as application/x-www-form-urlencoded.
    HttpResult Post(const std::string& url, const std::string& body);

private:
    HttpResult Perform(const std::string& url, const std::string* postBody, bool tolerate404);

    void* handle_ = nullptr; // CURL*
    void* multi_ = nullptr;  // CURLM*, runs handle_'s transfers
    std::optional<int> connectLimitMs_;
    std::optional<int> replyLimitMs_;
    bool largeReplies_ = false;
};
