#include "HttpClient.h"

#include "platform/tasks/Tasks.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<long long> stallLimitMs{HttpClient::kDefaultStallLimit.count()};
std::atomic<size_t> replySizeLimit{HttpClient::kDefaultReplySizeLimit};

std::mutex trustedMutex;
std::string trustedPem; // guarded by trustedMutex

std::string TrustedCertificates() {
    const std::lock_guard lock(trustedMutex);
    return trustedPem;
}

constexpr char kQuitting[] = "application is quitting";
constexpr char kTooLarge[] = "reply too large";

// What the callbacks of one request share.
struct Transfer {
    std::string* body;
    void* curl;
    size_t sizeLimit;
    std::chrono::milliseconds stallLimit;
    curl_off_t received = 0; // header and body bytes
    curl_off_t lastSeen = -1;
    Clock::time_point lastActivity = Clock::now();
    const char* cutOff = nullptr; // why a callback ended the transfer
    std::string stallText;
};

bool GlobalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

size_t Collect(char* data, size_t size, size_t count, void* target) {
    auto* transfer = static_cast<Transfer*>(target);
    const size_t n = size * count;
    transfer->received += static_cast<curl_off_t>(n);
    // A short count makes libcurl abort the transfer; an exception must not cross it.
    if (n > transfer->sizeLimit - transfer->body->size()) {
        transfer->cutOff = kTooLarge;
        return 0;
    }
    try {
        // A reply that announces its size gets it at once, with room for a reader's padding,
        // instead of growing and copying as it arrives.
        curl_off_t announced = -1;
        if (transfer->body->empty() &&
            curl_easy_getinfo(static_cast<CURL*>(transfer->curl),
                              CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0 && static_cast<size_t>(announced) <= transfer->sizeLimit)
            transfer->body->reserve(static_cast<size_t>(announced) + HttpClient::kBodySlack);
        transfer->body->append(data, n);
        return n;
    } catch (...) {
        transfer->cutOff = kTooLarge;
        return 0;
    }
}

size_t CountHeader(char*, size_t size, size_t count, void* target) {
    static_cast<Transfer*>(target)->received += static_cast<curl_off_t>(size * count);
    return size * count;
}

// libcurl calls this as data flows and at every wake of RunTransfer while none does.
int CheckProgress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto* transfer = static_cast<Transfer*>(target);
    if (ApplicationQuitting()) {
        transfer->cutOff = kQuitting;
        return 1;
    }
    const curl_off_t seen = transfer->received + sent;
    const Clock::time_point now = Clock::now();
    if (seen != transfer->lastSeen) {
        transfer->lastSeen = seen;
        transfer->lastActivity = now;
    } else if (now - transfer->lastActivity >= transfer->stallLimit) {
        transfer->cutOff = transfer->stallText.c_str();
        return 1;
    }
    return 0;
}

// curl_easy_perform wakes only once a second while nothing arrives; this loop wakes ten times
// as often, so the progress check ends a stalled or abandoned transfer close to its moment.
// The multi handle keeps the connection for the client's next request.
CURLcode RunTransfer(CURLM* multi, CURL* curl) {
    constexpr int kWakeMs = 100;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OK;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK ||
            (running && curl_multi_poll(multi, nullptr, 0, kWakeMs, nullptr) != CURLM_OK)) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            code = message->data.result;
    curl_multi_remove_handle(multi, curl);
    return code;
}

} // namespace

void HttpClient::SetStallLimit(std::chrono::milliseconds limit) {
    stallLimitMs = limit.count();
}

std::chrono::milliseconds HttpClient::StallLimit() {
    return std::chrono::milliseconds(stallLimitMs.load());
}

void HttpClient::SetReplySizeLimit(size_t bytes) {
    replySizeLimit = bytes;
}

size_t HttpClient::ReplySizeLimit() {
    return replySizeLimit.load();
}

void HttpClient::SetTrustedCertificates(std::string pem) {
    const std::lock_guard lock(trustedMutex);
    trustedPem = std::move(pem);
}

size_t HttpClient::ReplySizeLimitNow() const {
    return largeReplies_ ? ReplySizeLimit() : std::min(kOrdinaryReplySizeLimit, ReplySizeLimit());
}

HttpClient::HttpClient() {
    if (GlobalInit()) {
        handle_ = curl_easy_init();
        multi_ = curl_multi_init();
    }
}

HttpClient::~HttpClient() {
    if (multi_)
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
    if (handle_)
        curl_easy_cleanup(static_cast<CURL*>(handle_));
}

HttpResult HttpClient::Get(const std::string& url, bool tolerate404) {
    return Perform(url, nullptr, tolerate404);
}

HttpResult HttpClient::Post(const std::string& url, const std::string& body) {
    return Perform(url, &body, false);
}

HttpResult HttpClient::Perform(const std::string& url, const std::string* postBody,
                               bool tolerate404) {
    HttpResult result;
    try {
        CURL* curl = static_cast<CURL*>(handle_);
        if (!curl || !multi_) {
            result.error = "HTTP client could not be created";
            return result;
        }
        if (ApplicationQuitting()) {
            result.error = kQuitting;
            return result;
        }
        Transfer transfer{&result.body, curl, ReplySizeLimitNow(), StallLimit()};
        transfer.stallText =
            "nothing sent or received for " + std::to_string(transfer.stallLimit.count()) + " ms";
        // Clears the options of the previous request but keeps its connection.
        curl_easy_reset(curl);
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // The address is the whole route: no proxy from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        // Over https the server must prove it is the host named in the address.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        const std::string trusted = TrustedCertificates();
        if (!trusted.empty()) {
            curl_blob blob{const_cast<char*>(trusted.data()), trusted.size(), CURL_BLOB_COPY};
            curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
        }
        // Worker threads: no SIGALRM for name look-up limits.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CountHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
        // Not CURLOPT_LOW_SPEED_*: its speed is averaged over seconds and cuts off a slow
        // reply that is still arriving.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        // A reply that announces its size is refused before any of it is read.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(transfer.sizeLimit));
        if (connectLimitMs_)
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(*connectLimitMs_));
        if (replyLimitMs_)
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(*replyLimitMs_));

        curl_slist* headers = nullptr;
        if (postBody) {
            headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(postBody->size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }

        const CURLcode code = RunTransfer(static_cast<CURLM*>(multi_), curl);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_slist_free_all(headers);

        if (code != CURLE_OK) {
            if (transfer.cutOff)
                result.error = transfer.cutOff;
            else if (code == CURLE_FILESIZE_EXCEEDED)
                result.error = kTooLarge;
            else
                result.error = errorText[0] ? errorText : curl_easy_strerror(code);
            result.body.clear();
            return result;
        }
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        result.ok =
            (result.status >= 200 && result.status <= 299) || (tolerate404 && result.status == 404);
        if (!result.ok) {
            result.error = "HTTP status " + std::to_string(result.status);
            result.body.clear();
        }
    } catch (...) {
        // Only an allocation can fail here; report it without allocating more than a few bytes.
        result.ok = false;
        result.status = 0;
        result.body.clear();
        result.body.shrink_to_fit();
        try {
            result.error = "out of memory";
        } catch (...) {
        }
    }
    return result;
}
