/*
 * Runs nginx on loopback as a load balancer for tests. The constructor picks a free port and
 * rewrites the shipped example configuration with the caller's program ports and that port. It
 * writes that file and a main nginx.conf into the caller's folder, starts nginx in the foreground
 * and polls it over HTTP until it answers or exits. Failures are recorded in FError instead of
 * thrown. The destructor stops a running nginx, gently first and then by force, and AccessLog
 * reads back the upstream log the generated configuration writes.
 */
#include "NginxBalancer.h"

#include <QStandardPaths>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The example's upstream names three programs on these ports and listens on 8080.
constexpr int ExamplePrograms = 3;
// Configure looks for the example's lines for ports 8081, 8082 and 8083.
constexpr int FirstExamplePort = 8081;

// A port nobody listens on now: nginx cannot be asked for a free one.
int FreePort() {
    // Binding to port 0 lets the kernel choose a free port, and getsockname reads it back; the
    // socket is closed before nginx binds that number.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

QString TNginxBalancer::Program() {
    return QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/local/sbin"});
}

TNginxBalancer::TNginxBalancer(const std::filesystem::path& folder, const std::vector<int>& ports)
    : FFolder(folder), FPort(FreePort()) {
    // Each early return leaves FError set and nginx unstarted, so the destructor finds it
    // NotRunning and does nothing.
    if (Program().isEmpty()) {
        FError = "nginx is not installed";
        return;
    }
    if (!Configure(ports))
        return;
    const std::string dir = FFolder.string();
    FNginx.setProcessChannelMode(QProcess::MergedChannels);
    FNginx.start(Program(),
                 {"-p", QString::fromStdString(dir + "/"), "-c", QString::fromStdString(dir + "/nginx.conf"),
                  "-e", QString::fromStdString(dir + "/error.log")});
    // Up to 200 tries 50 ms apart, about 10 seconds, ending early if nginx exits; any HTTP
    // response, whatever its status, counts as an answer.
    for (int i = 0; i < 200 && FNginx.state() != QProcess::NotRunning; ++i) {
        httplib::Client probe("127.0.0.1", FPort);
        if (probe.Get("/web/version.txt"))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reached on timeout or exit; nginx's merged console output and its error log are both kept
    // for the test to report.
    FError = "nginx did not answer: " + FNginx.readAll().toStdString() + FileText(FFolder / "error.log");
}

TNginxBalancer::~TNginxBalancer() {
    if (FNginx.state() == QProcess::NotRunning)
        return;
    FNginx.terminate();
    // nginx gets up to 10 seconds to shut down after terminate before it is killed.
    if (!FNginx.waitForFinished(10000))
        FNginx.kill();
}

std::string TNginxBalancer::AccessLog() const {
    return FileText(FFolder / "access.log");
}

bool TNginxBalancer::Configure(const std::vector<int>& ports) {
    std::string conf = FileText(KALVO_BALANCER_CONF);
    // Only the first occurrence is replaced, and a missing text is recorded in FError by name.
    auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = conf.find(from);
        if (at == std::string::npos) {
            FError = "the example has no " + from;
            return false;
        }
        conf.replace(at, from.size(), to);
        return true;
    };
    // Checked first, so ports[i] is only read for an index below ports.size().
    if (ports.empty() || ports.size() > ExamplePrograms) {
        FError = "the example has room for 1 to 3 programs";
        return false;
    }
    // Example: ports {9001, 9002} turns the 8081 line into 9001 and the 8082 line into 9002, and
    // comments out the 8083 line.
    for (std::size_t i = 0; i < ExamplePrograms; ++i) {
        const std::string line = "server 127.0.0.1:" + std::to_string(FirstExamplePort + static_cast<int>(i));
        // A program the caller has not started leaves the upstream: its line becomes a comment.
        if (!replace(line, i < ports.size() ? "server 127.0.0.1:" + std::to_string(ports[i]) : "# " + line))
            return false;
    }
    if (!replace("listen 8080;", "listen 127.0.0.1:" + std::to_string(FPort) + ";"))
        return false;
    const std::string dir = FFolder.string();
    std::ofstream(dir + "/kalvo-balancer.conf") << conf;
    // "user root" appears only when the test runs as root, so workers keep that user. All pid, log
    // and temporary paths point into the folder, and the access log writes "$upstream_addr
    // $status" per request.
    std::ofstream(dir + "/nginx.conf")
        << (::geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes auto;\npid " << dir
        << "/nginx.pid;\nerror_log " << dir << "/error.log warn;\nevents { worker_connections 1024; }\n"
        << "http {\n  log_format upstream '$upstream_addr $status';\n  access_log " << dir
        << "/access.log upstream;\n  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir
        << "/proxy;\n  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir
        << "/uwsgi;\n  scgi_temp_path " << dir << "/scgi;\n  include " << dir << "/kalvo-balancer.conf;\n}\n";
    return true;
}
