#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SampleData.h"

// One request as the gateway received it.
struct GatewayRequest {
    std::string method;    // "GET" or "POST"
    std::string path;      // endpoint path as requested
    std::string target;    // path plus raw query string, exactly as sent
    std::string operation; // "id=client", "idPOST=new", ...; empty when unknown
    std::vector<std::pair<std::string, std::string>> params; // decoded query parameters, in order
    std::vector<std::pair<std::string, std::string>> fields; // decoded form fields, in order
    std::string contentType;
    std::string body; // raw body
};

// A reply that a test puts in place of the gateway's own answer to one operation.
struct CannedReply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
    bool hold = false;                    // wait until ReleaseHeld() before answering
    bool useOwnReply = false;             // after the delay or hold, answer as the gateway would
    std::chrono::milliseconds trickle{0}; // send the body one byte after each such pause
    bool breakOff = false;                // send half of the body, then nothing until Stop()
    bool cutShort =
        false; // announce the whole body's length, send half of it, close the connection
    std::string contentType = "application/json; charset=utf-8";
};

// The substitute gateway: answers both endpoints on 127.0.0.1 from sample data, remembers
// accepted orders for its lifetime and records every request.
class DevGateway {
public:
    explicit DevGateway(SampleData data = SampleData::Standard());
    ~DevGateway();
    DevGateway(const DevGateway&) = delete;
    DevGateway& operator=(const DevGateway&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false when it cannot listen.
    bool Start(int port = 0);
    void Stop();
    int Port() const;
    std::string Address() const; // "127.0.0.1:<port>", the text an agent enters as server address

    // Replaces the answer to an operation ("id=produs", "idPOST=print", ..., "json_tst" for the
    // keyed-code look-up, which has no answer of its own) until cleared.
    void SetReply(const std::string& operation, CannedReply reply);
    void ClearReply(const std::string& operation);
    void ClearReplies();
    void ReleaseHeld(); // answers every request held so far
    // While set, every request is accepted and never answered (until Stop()).
    void SetSilent(bool silent);
    // Keeps only the newest count orders (by order date, then arrival); 0, the default, keeps
    // all. A long run then lists and sends the same amount every time.
    void SetKeptOrders(int count);
    int HeldCount() const; // requests now waiting for ReleaseHeld()

    std::vector<GatewayRequest> Requests() const;
    std::vector<GatewayRequest> RequestsFor(const std::string& operation) const;
    void ClearRequests();

    // The data it answers from, including orders accepted so far (a copy).
    SampleData Data() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
