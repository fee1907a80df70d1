// Reply handling on the terminal's hot path: normalising a large body and reading every key of a
// large indexed reply (records of 30 keys each), as a fixture list download does.
#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

QString BuildReply(int records, bool html) {
    QString text;
    text.reserve(records * 30 * 24);
    text += html ? QStringLiteral("<html><body><p>STATUS=0<br>") : QStringLiteral("STATUS=0\r\n");
    const QString sep = html ? QStringLiteral("<br>") : QStringLiteral("\r\n");
    for (int r = 1; r <= records; ++r)
        for (int k = 0; k < 30; ++k)
            text += QStringLiteral("KEY%1_%2=%3.25").arg(k).arg(r).arg(r % 97) + sep;
    text += QStringLiteral("ITEM_COUNT=%1").arg(records);
    if (html)
        text += QStringLiteral("</p></body></html>");
    return text;
}

void BM_NormaliseHtmlReply(benchmark::State& state) {
    const QString body = BuildReply(static_cast<int>(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(THttpBaseConnection::NormaliseReply(body));
    state.SetBytesProcessed(state.iterations() * body.size() * 2);
    state.counters["lines"] = static_cast<double>(state.range(0)) * 30;
}

void BM_ReadEveryKey(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const QString body = BuildReply(records, false);
    const QString keys[] = {"KEY0",  "KEY1",  "KEY2",  "KEY3",  "KEY4",  "KEY5",  "KEY6",  "KEY7",
                            "KEY8",  "KEY9",  "KEY10", "KEY11", "KEY12", "KEY13", "KEY14", "KEY15",
                            "KEY16", "KEY17", "KEY18", "KEY19", "KEY20", "KEY21", "KEY22", "KEY23",
                            "KEY24", "KEY25", "KEY26", "KEY27", "KEY28", "KEY29"};
    for (auto _ : state) {
        TBaseStringList reply;
        reply.SetText(body);
        double sum = 0;
        const int count = reply.IntValue("ITEM_COUNT");
        for (int r = 1; r <= count; ++r)
            for (const QString& key : keys)
                sum += reply.FloatValue(key, r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * records * 30);
    state.SetBytesProcessed(state.iterations() * body.size()); // the reply's characters, one byte each
    state.SetComplexityN(records);
}

} // namespace

BENCHMARK(BM_NormaliseHtmlReply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryKey)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

namespace {

// Prints, after the table, what a reply download costs and whether reading stays linear: the CPU time
// of reading every key of 1,000 and of 10,000 records, their ratio (10 when linear) and the throughput.
class TReadingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (run.run_type != Run::RT_Iteration || name.rfind("BM_ReadEveryKey/", 0) != 0)
                continue;
            const double ms = run.GetAdjustedCPUTime();
            const auto bytes = run.counters.find("bytes_per_second");
            FMs[name.substr(name.find('/') + 1)] = ms;
            if (bytes != run.counters.end())
                FRate[name.substr(name.find('/') + 1)] = bytes->second.value / 1e6;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (!FMs.count("1000") || !FMs.count("10000"))
            return;
        std::printf("\nreading every key: 1,000 records %.2f ms, 10,000 records %.2f ms CPU; "
                    "ratio %.1f (linear: 10); %.0f MB/s at 10,000 records\n",
                    FMs["1000"], FMs["10000"], FMs["10000"] / FMs["1000"], FRate["10000"]);
    }

private:
    std::map<std::string, double> FMs;
    std::map<std::string, double> FRate;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TReadingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
