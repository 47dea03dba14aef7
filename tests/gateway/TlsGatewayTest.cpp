// The gateway over TLS: certificate and host checks, and a refused certificate's message.
#include "support/AppFixture.h"

#include "common/GatewayExchange.h"
#include "orders/TicketPrinter.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/Dialogs.h"
#include "shell/Unit2.h"

#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <memory>
#include <thread>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

// A key and a self-signed certificate made for one test, naming the host it stands for.
class TestCertificate {
public:
    explicit TestCertificate(const char* subjectAltName)
        : key_(EVP_EC_gen("P-256"), EVP_PKEY_free), cert_(X509_new(), X509_free) {
        if (!key_ || !cert_)
            return;
        X509* cert = cert_.get();
        // The version field counts from zero, so 2 marks a version 3 certificate, the version that
        // carries extensions such as the subject alternative name.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // The certificate is valid from an hour before now to a day after, a window that spans the
        // whole test.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key_.get());
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("test gateway"), -1, -1,
                                   0);
        // The issuer is the subject itself, which makes the certificate self-signed. A client that
        // does not trust it reports "self-signed certificate", the reason the tests look for.
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // The certificate is passed as both issuer and subject, so the extension is built against
        // it alone, with no request or revocation list.
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* names =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, subjectAltName);
        // Ok() is true only when the extension was built, added and the certificate signed with
        // SHA-256. X509_add_ext stores its own copy, so the built extension is freed here in every
        // case, and freeing a null one does nothing.
        ok_ = names && X509_add_ext(cert, names, -1) == 1 &&
              X509_sign(cert, key_.get(), EVP_sha256()) > 0;
        X509_EXTENSION_free(names);
    }

    bool Ok() const { return ok_; }
    X509* Cert() const { return cert_.get(); }
    EVP_PKEY* Key() const { return key_.get(); }

    // The memory BIO owns the written PEM text until it is freed. BIO_get_mem_data gives a pointer
    // into that text and its length, so the string copies exactly that many bytes before the BIO
    // goes out of scope.
    std::string Pem() const {
        const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        PEM_write_bio_X509(bio.get(), cert_.get());
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, static_cast<size_t>(size));
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
    std::unique_ptr<X509, decltype(&X509_free)> cert_;
    bool ok_ = false;
};

// Both gateway endpoints over TLS on 127.0.0.1, answering one row to every request.
class TlsGateway {
public:
    // The server takes the certificate and key of the given TestCertificate, which must outlive
    // it. Both endpoints share one handler that counts the request and answers the same single
    // JSON row.
    explicit TlsGateway(const TestCertificate& certificate)
        : server_(certificate.Cert(), certificate.Key()) {
        const auto answer = [this](const httplib::Request&, httplib::Response& response) {
            // requests_ is atomic because the handler runs on the listening thread while the test
            // reads the count.
            ++requests_;
            response.set_content("[[\"7\",\"Agent\"]]", "application/json");
        };
        server_.Get(kQueryEndpoint, answer);
        server_.Post(kPostEndpoint, answer);
        // Binding first, on a port the system picks, fixes the port before Address() is asked for
        // it. port_ stays -1 when the server could not be set up or bound, and then no thread is
        // started.
        port_ = server_.is_valid() ? server_.bind_to_any_port("127.0.0.1") : -1;
        if (port_ > 0)
            listener_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // stop() ends listen_after_bind so that join can return; joining first would wait forever.
    ~TlsGateway() {
        server_.stop();
        if (listener_.joinable())
            listener_.join();
    }

    bool Listening() const { return port_ > 0; }
    QString Address() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }
    int Requests() const { return requests_; }

private:
    // server_ is declared before listener_, so it exists before the thread that uses it starts,
    // and the destructor joins that thread before any member is destroyed.
    httplib::SSLServer server_;
    int port_ = -1;
    std::thread listener_;
    std::atomic<int> requests_{0};
};

// The client trusts this certificate alone for the life of the object. A test that must not
// trust its server's certificate trusts another one rather than the system's store, which a
// machine may lack.
struct TrustedForTheTest {
    // SetTrustedCertificates is static, so the trust holds for every client created while this
    // object lives; the destructor passes an empty value.
    explicit TrustedForTheTest(const TestCertificate& certificate) {
        HttpClient::SetTrustedCertificates(certificate.Pem());
    }
    ~TrustedForTheTest() { HttpClient::SetTrustedCertificates({}); }
};

} // namespace

// An https address reaches the gateway over TLS, and the server must prove both its chain and
// the host name of the address.
TEST(TlsGateway, AnHttpsAddressIsCheckedAsAnyHttpsClientChecksIt) {
    // There are three cases, each changing one thing: whether the server's own certificate is
    // trusted, or which host that certificate names.
    struct Case {
        const char* what;
        const char* names;
        bool trusted;
        const char* reason; // nullptr: the exchange succeeds
    } cases[] = {
        {"trusted, for this host", "IP:127.0.0.1", true, nullptr},
        {"self-signed, not trusted", "IP:127.0.0.1", false, "self-signed certificate"},
        {"trusted, for another host", "DNS:gateway.invalid", true,
         "no alternative certificate subject name matches target host name '127.0.0.1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TestCertificate certificate(c.names);
        ASSERT_TRUE(certificate.Ok());
        TlsGateway gateway(certificate);
        ASSERT_TRUE(gateway.Listening());
        // This is a second, separately generated key and certificate for the same address.
        // Trusting it instead of the server's leaves the server's chain unproven while the host
        // name still matches, so only the chain check can fail.
        const TestCertificate other("IP:127.0.0.1");
        const TrustedForTheTest trusted(c.trusted ? certificate : other);

        // Both calls are made in every case. When the certificate is refused, the exchange fails
        // before any HTTP request, so the handler never runs and the count stays 0. On success the
        // GET and the POST make it 2.
        GatewayExchange exchange(gateway.Address());
        const std::string got = exchange.Get("agenti", {}, true);
        const std::string posted = exchange.Post({{"idPOST", "print"}, {"DocId", "1"}});
        if (!c.reason) {
            EXPECT_TRUE(exchange.Success()) << exchange.LastError().toStdString();
            EXPECT_EQ(got, "[[\"7\",\"Agent\"]]");
            EXPECT_EQ(posted, "[[\"7\",\"Agent\"]]");
            EXPECT_EQ(gateway.Requests(), 2);
        } else {
            EXPECT_FALSE(exchange.Success());
            // HasSubstr is used because the reason is only part of the error text.
            EXPECT_THAT(exchange.LastError().toStdString(), HasSubstr(c.reason));
            EXPECT_EQ(gateway.Requests(), 0);
        }
    }
}

class TlsGatewayForm : public AppFixture {};

// Where a failure message carries its reason, a refused certificate is named in it.
TEST_F(TlsGatewayForm, ARefusedCertificateIsNamedInTheFailureMessage) {
    StartApplication();
    ASSERT_TRUE(WaitForStartup());
    const TestCertificate certificate("IP:127.0.0.1");
    ASSERT_TRUE(certificate.Ok());
    TlsGateway tls(certificate);
    ASSERT_TRUE(tls.Listening());
    const TestCertificate other("IP:127.0.0.1");
    const TrustedForTheTest trusted(other);

    // The address goes into Form2->Edit5, and SendPrintedMark is then expected to fail against the
    // TLS server. Exactly one message must open, starting with kGatewayFailure and naming the
    // certificate's reason, and no request may reach the server.
    Form2->Edit5->setText(tls.Address());
    SendPrintedMark("1", "1");
    // The test waits up to ScaledMs(10000) for a message to open; CloseAllMessages at the end
    // leaves none open.
    ASSERT_TRUE(QTest::qWaitFor([] { return !OpenMessages().isEmpty(); }, ScaledMs(10000)));
    const QStringList messages = OpenMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_THAT(messages[0].toStdString(), StartsWith(kGatewayFailure.toStdString()));
    EXPECT_THAT(messages[0].toStdString(), HasSubstr("self-signed certificate"));
    EXPECT_EQ(tls.Requests(), 0);
    CloseAllMessages();
}
