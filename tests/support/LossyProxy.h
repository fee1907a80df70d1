#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback TCP proxy in front of a server that can lose a reply on its way back: the request
// reaches the server whole and is carried out, the connection then closes before the terminal sees
// a byte of the answer. This is the network failure after which a retry must not repeat the work.
class TLossyProxy {
public:
    explicit TLossyProxy(int serverPort);
    ~TLossyProxy();
    TLossyProxy(const TLossyProxy&) = delete;
    TLossyProxy& operator=(const TLossyProxy&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(FPort); }
    // The next reply of the server is dropped; later ones pass.
    void LoseNextReply() { FLoseNext = true; }
    int LostReplies() const { return FLost; }

private:
    void Accept();
    void Carry(int client);

    int FServerPort;
    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FLoseNext{false};
    std::atomic<int> FLost{0};
    std::thread FAcceptor;
    std::mutex FLock;
    std::vector<std::thread> FConnections;
    std::vector<int> FSockets;
};
