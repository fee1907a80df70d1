#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The CPU a process has used so far, from /proc: user and system seconds, with its ended children's
// for a server that forks a process per connection.
struct TProcessUsage {
    double CpuSeconds = 0;

    static TProcessUsage Of(long pid, bool withEndedChildren = false) {
        TProcessUsage usage;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The fields after the command, which may hold blanks, closed by the last ')'.
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            return usage;
        std::istringstream fields(text.substr(close + 2));
        std::vector<std::string> f{std::istream_iterator<std::string>(fields),
                                   std::istream_iterator<std::string>()};
        if (f.size() < 15)
            return usage;
        // utime, stime, cutime, cstime are fields 14 to 17 of the line, 11 to 14 after the command.
        const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
        double cpu = std::atof(f[11].c_str()) + std::atof(f[12].c_str());
        if (withEndedChildren)
            cpu += std::atof(f[13].c_str()) + std::atof(f[14].c_str());
        usage.CpuSeconds = cpu / ticks;
        return usage;
    }

    // The process and every process whose parent it is (PostgreSQL: the postmaster and its backends).
    static TProcessUsage WithChildren(long pid) {
        TProcessUsage total = Of(pid, true);
        DIR* proc = ::opendir("/proc");
        if (!proc)
            return total;
        while (const dirent* entry = ::readdir(proc)) {
            const long child = std::atol(entry->d_name);
            if (child <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const auto close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(text.substr(close + 2));
            std::string state;
            long parent = 0;
            fields >> state >> parent;
            if (parent == pid)
                total.CpuSeconds += Of(child).CpuSeconds;
        }
        ::closedir(proc);
        return total;
    }

    TProcessUsage operator-(const TProcessUsage& before) const { return {CpuSeconds - before.CpuSeconds}; }
    TProcessUsage& operator+=(const TProcessUsage& other) {
        CpuSeconds += other.CpuSeconds;
        return *this;
    }
};
