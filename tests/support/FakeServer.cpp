/*
 * Runs an httplib server on its own thread that sends every GET and POST through Handle, which
 * records the request under FMutex and answers from the handler registered for its exact path, or
 * with 404. Reply and ReplyInTurn wrap canned replies into such handlers. The query methods return
 * copies of the record, so tests can read it while the server runs. TSelfSignedCert writes a key
 * and certificate a TLS server can be built from.
 */
#include "FakeServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

std::string TRecordedRequest::Form(const std::string& name) const {
    // A linear scan, so with a name repeated the first value wins.
    for (const auto& [n, v] : FormPairs)
        if (n == name)
            return v;
    return {};
}

std::string TRecordedRequest::QueryValue(const std::string& name) const {
    for (const auto& [n, v] : QueryPairs)
        if (n == name)
            return v;
    return {};
}

// '+' becomes a space and "%20" a space too; a '%' without two hex digits after it is kept as it
// is, as in "100%".
std::string TFakeServer::PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() + 0 &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

TPairs TFakeServer::DecodeForm(const std::string& text) {
    TPairs pairs;
    size_t start = 0;
    // Empty text gives no pairs; an item without '=' gets an empty value, and a trailing '&' adds
    // one pair with empty name and value.
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
            pairs.emplace_back(PercentDecode(item), std::string());
        else
            pairs.emplace_back(PercentDecode(item.substr(0, eq)), PercentDecode(item.substr(eq + 1)));
        start = end + 1;
        if (end == text.size())
            break;
    }
    return pairs;
}

TFakeServer::TFakeServer() : FServer(std::make_unique<httplib::Server>()) {
    Start();
}

TFakeServer::TFakeServer(const std::string& certFile, const std::string& keyFile)
    : FServer(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), FTls(true) {
    // A certificate or key that fails to load leaves the server invalid, so construction throws
    // instead of starting.
    if (!FServer->is_valid())
        throw std::runtime_error("TLS fake server could not load its certificate");
    Start();
}

void TFakeServer::Start() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        std::string body;
        int status = 200;
        std::string contentType;
        std::chrono::milliseconds delay{0};
        Handle(req, body, status, contentType, delay);
        // The delay runs on the server's request thread, after Handle has released FMutex.
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        res.status = status;
        res.set_content(body, contentType.c_str());
    };
    FServer->Get(".*", handler);
    FServer->Post(".*", handler);
    // Binding to any port lets the system pick a free one; it is kept in FPort for BaseUrl.
    FPort = FServer->bind_to_any_port("127.0.0.1");
    if (FPort <= 0)
        throw std::runtime_error("fake server could not bind");
    FThread = std::thread([this] { FServer->listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so a server destroyed at once would never end.
    while (!FServer->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TFakeServer::~TFakeServer() {
    // stop ends listen_after_bind, so the thread can be joined.
    FServer->stop();
    if (FThread.joinable())
        FThread.join();
}

QString TFakeServer::BaseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(FPort);
}

void TFakeServer::Reply(const std::string& path, const std::string& body, int status) {
    TCannedReply reply;
    reply.Body = body;
    reply.Status = status;
    Reply(path, reply);
}

void TFakeServer::Reply(const std::string& path, const TCannedReply& reply) {
    // The reply is captured by value, so later changes to the caller's object have no effect.
    ReplyWith(path, [reply](const TRecordedRequest&) { return reply; });
}

void TFakeServer::ReplyWith(const std::string& path,
                            std::function<TCannedReply(const TRecordedRequest&)> handler) {
    std::lock_guard lock(FMutex);
    FHandlers[path] = std::move(handler);
}

void TFakeServer::ReplyInTurn(const std::string& path, std::vector<TCannedReply> replies) {
    if (replies.empty())
        throw std::invalid_argument("ReplyInTurn needs at least one reply");
    // Handle copies the handler for each request, so the count lives behind a shared pointer; a
    // counter captured by value would start at zero in each copy. With three replies, requests get
    // 0, 1, 2, then 2 again.
    auto next = std::make_shared<size_t>(0);
    ReplyWith(path, [replies = std::move(replies), next](const TRecordedRequest&) {
        const TCannedReply& reply = replies[std::min(*next, replies.size() - 1)];
        ++*next;
        return reply;
    });
}

void TFakeServer::ReplyInTurn(const std::string& path, const std::vector<std::string>& bodies) {
    std::vector<TCannedReply> replies;
    for (const std::string& body : bodies)
        replies.push_back(TCannedReply{body});
    ReplyInTurn(path, std::move(replies));
}

void TFakeServer::Handle(const httplib::Request& req, std::string& body, int& status,
                         std::string& contentType, std::chrono::milliseconds& delay) {
    TRecordedRequest rec;
    rec.Method = req.method;
    rec.Path = req.path;
    const size_t q = req.target.find('?');
    // The query is taken from the raw target, everything after the first '?'.
    rec.Query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    rec.QueryPairs = DecodeForm(rec.Query);
    rec.Body = req.body;
    // Only POST bodies are decoded as form pairs; Body keeps the raw text for every method.
    if (req.method == "POST")
        rec.FormPairs = DecodeForm(req.body);
    for (const auto& [name, value] : req.headers)
        rec.Headers.emplace(name, value);

    std::function<TCannedReply(const TRecordedRequest&)> handler;
    {
        std::lock_guard lock(FMutex);
        FRequests.push_back(rec);
        auto it = FHandlers.find(rec.Path);
        if (it != FHandlers.end())
            handler = it->second;
    }
    if (!handler) {
        status = 404;
        body = "not scripted: " + rec.Path;
        contentType = "text/plain";
        return;
    }
    const TCannedReply reply = handler(rec);
    body = reply.Body;
    status = reply.Status;
    contentType = reply.ContentType;
    delay = reply.Delay;
}

std::vector<TRecordedRequest> TFakeServer::Requests() const {
    std::lock_guard lock(FMutex);
    return FRequests;
}

TRecordedRequest TFakeServer::LastRequest() const {
    std::lock_guard lock(FMutex);
    return FRequests.empty() ? TRecordedRequest() : FRequests.back();
}

std::vector<TRecordedRequest> TFakeServer::RequestsTo(const std::string& path) const {
    std::lock_guard lock(FMutex);
    std::vector<TRecordedRequest> out;
    for (const TRecordedRequest& r : FRequests)
        if (r.Path == path)
            out.push_back(r);
    return out;
}

size_t TFakeServer::RequestCount() const {
    std::lock_guard lock(FMutex);
    return FRequests.size();
}

TSelfSignedCert::TSelfSignedCert(const std::string& folder)
    : CertFile(folder + "/cert.pem"), KeyFile(folder + "/key.pem") {
    // A P-256 key, serial 1, valid from an hour before now to a day after, with subject and issuer
    // both CN=127.0.0.1.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (const char* ext : {"IP:127.0.0.1,DNS:localhost"}) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, ext);
        X509_add_ext(cert, e, -1);
        X509_EXTENSION_free(e);
    }
    // CA:TRUE lets the certificate act as its own trust anchor.
    X509_EXTENSION* bc = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(cert, bc, -1);
    X509_EXTENSION_free(bc);
    X509_sign(cert, key, EVP_sha256());

    // Existing files are overwritten, and the key is written without a passphrase.
    FILE* f = std::fopen(CertFile.c_str(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(KeyFile.c_str(), "wb");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}
