#pragma once

#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// A fixed share of one core for one process, so that the database and the load generator keep the
// rest of the machine: a group of the cgroup v1 cpu controller of its own (a quota per period), or
// where that cannot be written, Debian's cpulimit, which stops and continues the process instead.
class TCpuCap {
public:
    TCpuCap(qint64 pid, double coreShare, const std::string& name) {
        const std::filesystem::path group = std::filesystem::path(Root) / name;
        std::error_code ec;
        std::filesystem::create_directory(group, ec);
        if (!ec && Write(group / "cpu.cfs_period_us", std::to_string(PeriodUs)) &&
            Write(group / "cpu.cfs_quota_us", std::to_string(static_cast<long>(coreShare * PeriodUs))) &&
            Write(group / "cgroup.procs", std::to_string(pid))) {
            FGroup = group;
            FHow = "cgroup";
            return;
        }
        std::filesystem::remove(group, ec);
        const QString cpulimit = QStandardPaths::findExecutable("cpulimit");
        if (cpulimit.isEmpty())
            return;
        FLimiter.start(cpulimit, {"-p", QString::number(pid), "-l",
                                  QString::number(static_cast<int>(coreShare * 100)), "-z"});
        if (FLimiter.waitForStarted(5000))
            FHow = "cpulimit";
    }

    ~TCpuCap() {
        if (FLimiter.state() != QProcess::NotRunning) {
            FLimiter.terminate();
            FLimiter.waitForFinished(5000);
        }
        if (!FGroup.empty()) {
            // The process must have left the group (ended) before it can go.
            std::error_code ec;
            for (int i = 0; i < 50 && !std::filesystem::remove(FGroup, ec); ++i)
                ::usleep(100000);
        }
    }

    TCpuCap(const TCpuCap&) = delete;
    TCpuCap& operator=(const TCpuCap&) = delete;

    // "cgroup", "cpulimit", or empty when the process runs uncapped.
    const std::string& How() const { return FHow; }

    // The share of periods in which the group used its whole quota and waited: near 1 means the
    // process did all the work its share allows; well below, something else held it up.
    double ThrottledShare() const {
        if (FGroup.empty())
            return 0;
        std::ifstream in(FGroup / "cpu.stat");
        std::string key;
        long long value = 0, periods = 0, throttled = 0;
        while (in >> key >> value) {
            if (key == "nr_periods")
                periods = value;
            else if (key == "nr_throttled")
                throttled = value;
        }
        return periods > 0 ? static_cast<double>(throttled) / static_cast<double>(periods) : 0;
    }

    static constexpr const char* Root = "/sys/fs/cgroup/cpu";
    static constexpr long PeriodUs = 100000;

private:
    static bool Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream out(file);
        out << text;
        out.flush();
        return static_cast<bool>(out);
    }

    std::filesystem::path FGroup;
    QProcess FLimiter;
    std::string FHow;
};
