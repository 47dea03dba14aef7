// A short HTTP stall limit for one test.
#pragma once

#include "platform/http/HttpClient.h"

#include <chrono>

// Shortens the HTTP stall limit for one test, so a silent gateway fails its request quickly.
class ShortStall {
public:
    explicit ShortStall(std::chrono::milliseconds limit) { HttpClient::SetStallLimit(limit); }
    ~ShortStall() { HttpClient::SetStallLimit(HttpClient::kDefaultStallLimit); }
    ShortStall(const ShortStall&) = delete;
    ShortStall& operator=(const ShortStall&) = delete;
};
