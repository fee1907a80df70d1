#pragma once

#include <QProcess>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

// nginx on loopback in front of kalvo-server programs, configured from the example the server package
// ships (packaging/nginx/kalvo-balancer.conf) with the programs' ports put in: its prefix, logs and
// temporary files in a folder of the caller's, in the foreground, as the user running it. The access
// log names the program that answered each request and the status it gave.
class TNginxBalancer {
public:
    // The nginx program; empty when it is not installed.
    static QString Program();

    // Starts nginx in front of up to three programs and waits until it answers.
    TNginxBalancer(const std::filesystem::path& folder, const std::vector<int>& ports);
    ~TNginxBalancer();
    TNginxBalancer(const TNginxBalancer&) = delete;
    TNginxBalancer& operator=(const TNginxBalancer&) = delete;

    // Empty once nginx answers; else what went wrong.
    const std::string& Error() const { return FError; }
    int Port() const { return FPort; }
    // "<program address> <status>" per request so far.
    std::string AccessLog() const;

private:
    bool Configure(const std::vector<int>& ports);

    std::filesystem::path FFolder;
    QProcess FNginx;
    int FPort = 0;
    std::string FError;
};
