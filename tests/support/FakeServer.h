#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QString>

namespace httplib {
class Server;
struct Request;
} // namespace httplib

using TPairs = std::vector<std::pair<std::string, std::string>>;

struct TRecordedRequest {
    std::string Method;
    std::string Path;
    std::string Query; // raw, as sent
    TPairs QueryPairs; // decoded, in order
    TPairs FormPairs;  // decoded body pairs, in order (POST)
    std::string Body;  // raw body
    std::map<std::string, std::string> Headers;

    // First value of a decoded body or query name; empty when absent.
    std::string Form(const std::string& name) const;
    std::string QueryValue(const std::string& name) const;
};

struct TCannedReply {
    std::string Body;
    int Status = 200;
    std::string ContentType = "text/plain; charset=utf-8";
    std::chrono::milliseconds Delay{0};
};

// A scripted HTTP server on 127.0.0.1 with a free port: canned replies per path, every request
// recorded. With a certificate and key it speaks HTTPS instead.
class TFakeServer {
public:
    TFakeServer();
    TFakeServer(const std::string& certFile, const std::string& keyFile);
    ~TFakeServer();

    int Port() const { return FPort; }
    // "http://127.0.0.1:PORT" (or https).
    QString BaseUrl() const;

    void Reply(const std::string& path, const std::string& body, int status = 200);
    void Reply(const std::string& path, const TCannedReply& reply);
    void ReplyWith(const std::string& path, std::function<TCannedReply(const TRecordedRequest&)> handler);
    // Answers the requests to path with replies in turn; the last one repeats.
    void ReplyInTurn(const std::string& path, std::vector<TCannedReply> replies);
    void ReplyInTurn(const std::string& path, const std::vector<std::string>& bodies);

    std::vector<TRecordedRequest> Requests() const;
    TRecordedRequest LastRequest() const;
    // The requests to one path, oldest first.
    std::vector<TRecordedRequest> RequestsTo(const std::string& path) const;
    size_t RequestCount() const;

    static TPairs DecodeForm(const std::string& text);
    static std::string PercentDecode(const std::string& text);

private:
    void Start();
    void Handle(const httplib::Request& req, std::string& body, int& status, std::string& contentType,
                std::chrono::milliseconds& delay);

    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    int FPort = 0;
    bool FTls = false;
    mutable std::mutex FMutex;
    std::vector<TRecordedRequest> FRequests;
    std::map<std::string, std::function<TCannedReply(const TRecordedRequest&)>> FHandlers;
};

// A throwaway self-signed certificate for 127.0.0.1 / localhost, written as PEM files in a folder.
struct TSelfSignedCert {
    explicit TSelfSignedCert(const std::string& folder);
    std::string CertFile;
    std::string KeyFile;
};
