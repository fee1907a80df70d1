#pragma once

// Benchmarks that show how a cost grows with the size of what is handled. Each takes its sizes from
// the command line (--sizes=500,5000,50000; its own defaults otherwise) and, after the usual table,
// prints the cost at each size, the ratio to the size before and that ratio per record: a cost that
// grows linearly shows a ratio per record of about 1, a flat one (rows in view only) about 1/10.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Takes --sizes=a,b,c out of argv (so that the benchmark library never sees it); the defaults when
// it is not there. A size that is not a positive number ends the run with a message.
inline std::vector<int64_t> TakeSizes(int& argc, char** argv, std::vector<int64_t> sizes) {
    static const char Flag[] = "--sizes=";
    for (int a = 1; a < argc; ++a) {
        if (std::strncmp(argv[a], Flag, sizeof Flag - 1) != 0)
            continue;
        sizes.clear();
        const char* at = argv[a] + sizeof Flag - 1;
        while (*at != '\0') {
            char* end = nullptr;
            const long long size = std::strtoll(at, &end, 10);
            if (end == at || size <= 0 || (*end != ',' && *end != '\0')) {
                std::fprintf(stderr, "--sizes takes positive numbers separated by commas: %s\n", argv[a]);
                std::exit(2);
            }
            sizes.push_back(size);
            at = *end == ',' ? end + 1 : end;
        }
        for (int b = a; b + 1 < argc; ++b)
            argv[b] = argv[b + 1];
        --argc;
        --a;
    }
    return sizes;
}

inline void ApplySizes(benchmark::internal::Benchmark* benchmark, const std::vector<int64_t>& sizes) {
    for (const int64_t size : sizes)
        benchmark->Arg(size);
}

// Prints, for every benchmark run at several sizes, its cost per size and the growth between sizes.
// Times are per iteration: CPU time, or real time where the benchmark measures real time. A counter
// named "anchor_ms" (a cost the same machine has for the same bytes, memchr for one) is printed
// beside it with the share the measured cost reaches of it.
class TGrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            const size_t slash = name.find('/');
            if (slash == std::string::npos || name[slash + 1] < '0' || name[slash + 1] > '9')
                continue;
            TPoint point;
            point.Size = std::atoll(name.c_str() + slash + 1);
            const bool realTime = name.find("/real_time") != std::string::npos;
            point.Ms = (realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) * MsPer(run.time_unit);
            const auto anchor = run.counters.find("anchor_ms");
            if (anchor != run.counters.end())
                point.AnchorMs = anchor->second.value;
            const auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end())
                point.MBps = bytes->second.value / 1e6;
            std::vector<TPoint>& family = FFamilies[name.substr(0, slash)];
            if (family.empty())
                FOrder.push_back(name.substr(0, slash));
            family.push_back(point);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const std::string& name : FOrder) {
            const std::vector<TPoint>& points = FFamilies[name];
            std::printf("\n%s: growth with size\n", name.c_str());
            std::printf("  %10s %12s %12s %10s %14s %10s", "size", "ms", "us/record", "ratio", "ratio/record",
                        "MB/s");
            const bool anchored = points.front().AnchorMs > 0;
            if (anchored)
                std::printf(" %12s %8s", "anchor ms", "share");
            std::printf("\n");
            for (size_t k = 0; k < points.size(); ++k) {
                const TPoint& p = points[k];
                std::printf("  %10lld %12.3f %12.4f", static_cast<long long>(p.Size), p.Ms,
                            p.Ms * 1000.0 / static_cast<double>(p.Size));
                if (k == 0 || points[k - 1].Ms <= 0) {
                    std::printf(" %10s %14s", "-", "-");
                } else {
                    const double ratio = p.Ms / points[k - 1].Ms;
                    const double sizes = static_cast<double>(p.Size) / static_cast<double>(points[k - 1].Size);
                    std::printf(" %10.2f %14.2f", ratio, ratio / sizes);
                }
                if (p.MBps > 0)
                    std::printf(" %10.0f", p.MBps);
                else
                    std::printf(" %10s", "-");
                if (anchored && p.AnchorMs > 0)
                    std::printf(" %12.3f %7.1f%%", p.AnchorMs, 100.0 * p.AnchorMs / p.Ms);
                std::printf("\n");
            }
        }
        std::fflush(stdout);
    }

private:
    struct TPoint {
        int64_t Size = 0;
        double Ms = 0;
        double AnchorMs = 0;
        double MBps = 0;
    };

    static double MsPer(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1.0;
        default:
            return 1e3;
        }
    }

    std::map<std::string, std::vector<TPoint>> FFamilies;
    std::vector<std::string> FOrder;
};
