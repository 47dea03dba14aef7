/*
 * Builds the gateway's query addresses and form bodies, sends them through an HttpClient and
 * records failures in success_, requestFailed_ and lastError_. Get and Post pass the client's
 * result through Finish, which clears requestFailed_ and turns a failed or empty reply into an
 * empty string. The Read methods then parse a reply and pass its outcome to Check. After a failed
 * request, Check keeps the request's own error in lastError_ rather than the parse error, so a Get
 * or Post followed by its Read leaves lastError_ describing the first failure.
 */
#include "GatewayExchange.h"

#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <new>

const QString kGatewayFailure =
    QStringLiteral("Este o problema cu URL-ul de jSON. Verificati conexiunea de INTERNET...");

namespace {

void Append(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
}

bool IsAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The form serializer keeps alphanumerics and *-._, writes a blank as "+" and every other
// byte as upper-case "%XX" (so "~" is escaped here, unlike in a query value).
void AppendFormEncoded(std::string& out, const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsAlphanumeric(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // Each other byte of the UTF-8 text is escaped on its own: the byte 0xC3 of "é" gives
            // "%C3", and the high nibble picks the first hex digit.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
}

} // namespace

std::string PercentEncode(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // The early return means libcurl is never given a length of zero, which it would take as a
    // request to measure the string itself.
    if (utf8.isEmpty())
        return {};
    // libcurl keeps exactly the unreserved characters and writes "%XX" in upper case.
    char* escaped = curl_easy_escape(nullptr, utf8.constData(), static_cast<int>(utf8.size()));
    // A null result is treated as running out of memory; Get and Post catch the exception and
    // report the request as not built.
    if (!escaped)
        throw std::bad_alloc();
    // The text is copied before curl_free releases libcurl's own buffer.
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

std::string FormEncode(const GatewayParams& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Fields are joined with "&", and an empty list gives an empty body; for example, the
        // field "a b" with value "x&y" is written as "a+b=x%26y".
        if (!body.empty())
            body += '&';
        AppendFormEncoded(body, name);
        body += '=';
        AppendFormEncoded(body, value);
    }
    return body;
}

// A scheme is matched in any letter case, as a phone keyboard may capitalise the first letter.
static bool NamesItsScheme(const QString& server) {
    return server.startsWith(u"http://", Qt::CaseInsensitive) ||
           server.startsWith(u"https://", Qt::CaseInsensitive);
}

std::string ServerAddress(const QString& server, std::string_view path) {
    std::string address = NamesItsScheme(server) ? "" : "http://";
    Append(address, server);
    address += path;
    return address;
}

std::string QueryAddress(const QString& server, const QString& operation,
                         const GatewayParams& params) {
    std::string address = ServerAddress(server, kQueryEndpoint);
    address += "?id=";
    Append(address, operation);
    // Parameter names go in as raw UTF-8, and only the values are percent-encoded.
    for (const auto& [name, value] : params) {
        address += '&';
        Append(address, name);
        address += '=';
        address += PercentEncode(value);
    }
    return address;
}

std::string PostAddress(const QString& server) {
    return ServerAddress(server, kPostEndpoint);
}

GatewayExchange::GatewayExchange(QString server, std::optional<int> connectLimitMs)
    : server_(std::move(server)), client_(std::make_unique<HttpClient>()) {
    client_->SetConnectLimitMs(connectLimitMs);
}

GatewayExchange::~GatewayExchange() = default;

void GatewayExchange::SetReplyLimitMs(std::optional<int> ms) {
    client_->SetReplyLimitMs(ms);
}

void GatewayExchange::AllowLargeReplies() {
    client_->AllowLargeReplies();
}

std::string GatewayExchange::Get(const QString& operation, const GatewayParams& params,
                                 bool tolerate404) {
    // Any exception thrown while the address is built or the request is sent, such as the
    // bad_alloc from PercentEncode, becomes a failed request with an empty reply.
    try {
        return Finish(client_->Get(QueryAddress(server_, operation, params), tolerate404));
    } catch (...) {
        return Failed("request could not be built");
    }
}

std::string GatewayExchange::Post(const GatewayParams& fields) {
    try {
        return Finish(client_->Post(PostAddress(server_), FormEncode(fields)));
    } catch (...) {
        return Failed("request could not be built");
    }
}

// This overload reads a view of the caller's text, while the one taking an rvalue hands the text
// over to the reply.
GatewayReply GatewayExchange::Read(const std::string& text, int minValues) {
    return Checked(GatewayReply::Read(std::string_view(text), minValues));
}

GatewayReply GatewayExchange::Read(std::string&& text, int minValues) {
    return Checked(GatewayReply::ReadTaking(std::move(text), minValues));
}

ReplyStatus GatewayExchange::ReadRows(std::string&& text, int minValues,
                                      const GatewayReply::RowSink& onRow) {
    // Dropped once read, as a reply that takes its text over drops it with itself.
    std::string reply = std::move(text);
    ReplyStatus status = GatewayReply::ReadRows(reply, minValues, onRow);
    // A failed read clears success_, but the status is still returned so the caller can act on its
    // error.
    Check(status.ok, status.error);
    return status;
}

GatewayReply GatewayExchange::Checked(GatewayReply reply) {
    Check(reply.Ok(), reply.Error());
    return reply;
}

void GatewayExchange::Check(bool ok, const QString& error) {
    if (ok)
        return;
    // Check and Failed only ever clear success_, so one failure stays visible through later calls
    // of these methods.
    success_ = false;
    // A failed request has no reply: its own failure says why, not "empty reply".
    if (!requestFailed_)
        lastError_ = error;
}

std::string GatewayExchange::Finish(HttpResult result) {
    // requestFailed_ is cleared for each request, so a parse error after a good request is
    // recorded by Check; Failed sets the flag again.
    requestFailed_ = false;
    if (!result.ok)
        return Failed(result.error.c_str());
    // A transfer that succeeds but brings no body also counts as a failure, with the message
    // "empty reply".
    if (result.body.empty())
        return Failed("empty reply");
    return std::move(result.body);
}

std::string GatewayExchange::Failed(const char* why) {
    // The empty string becomes the caller's reply text, and requestFailed_ makes the next Check
    // keep this message.
    success_ = false;
    requestFailed_ = true;
    lastError_ = QString::fromUtf8(why);
    return {};
}
