#include "HttpClient.h"

#include <curl/curl.h>

#include <mutex>

namespace {

bool GlobalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

size_t Collect(char* data, size_t size, size_t count, void* target) {
    // An exception must not cross libcurl; a short count makes it abort the transfer.
    try {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    } catch (...) {
        return 0;
    }
}

} // namespace

HttpClient::HttpClient() {
    if (GlobalInit())
        handle_ = curl_easy_init();
}

HttpClient::~HttpClient() {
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
        if (!curl) {
            result.error = "HTTP client could not be created";
            return result;
        }
        // Clears the options of the previous request but keeps its connection.
        curl_easy_reset(curl);
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // The address is the whole route: no proxy from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        // Worker threads: no SIGALRM for name look-up limits.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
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

        const CURLcode code = curl_easy_perform(curl);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_slist_free_all(headers);

        if (code != CURLE_OK) {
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
