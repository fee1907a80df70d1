// Reply handling on the terminal's hot path, from the bytes received to every key read: a large
// indexed reply (records of 30 keys each), as a fixture list download is, read key by key; the same
// reply declared in Windows-1252 (turned into UTF-8 once, up front); and an HTML reply normalised.
// The anchor is memchr finding every line end of the same bytes: no reading of a reply can be faster
// than looking at each byte once.
//
//   bench_reply [--sizes=1000,10000,100000] [benchmark options]
#include "BenchSizes.h"
#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr int KeysPerRecord = 30;

QByteArray BuildReply(int records, bool html) {
    QByteArray text;
    text.reserve(static_cast<qsizetype>(records) * KeysPerRecord * 20 + 64);
    text += html ? "<html><body><p>STATUS=0<br>" : "STATUS=0\r\n";
    const char* sep = html ? "<br>" : "\r\n";
    char line[64];
    for (int r = 1; r <= records; ++r)
        for (int k = 0; k < KeysPerRecord; ++k)
            text.append(line, std::snprintf(line, sizeof line, "KEY%d_%d=%d.25%s", k, r, r % 97, sep));
    text += "ITEM_COUNT=" + QByteArray::number(records);
    if (html)
        text += "</p></body></html>";
    return text;
}

// Milliseconds memchr takes to find every line end of body, best of a few rounds.
double MemchrMs(const QByteArray& body) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const char* at = body.constData();
        const char* end = at + body.size();
        size_t lines = 0;
        while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) != nullptr) {
            ++lines;
            ++at;
        }
        benchmark::DoNotOptimize(lines);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The Windows-1252 form of body: the same keys, a euro sign in each value.
QByteArray InWindows1252(const QByteArray& body) {
    QByteArray out = body;
    out.replace(".25\r\n", ".25\x80\r\n");
    return out;
}

void ReadEveryKey(benchmark::State& state, const char* contentType, bool windows1252) {
    const int records = static_cast<int>(state.range(0));
    QByteArray body = BuildReply(records, false);
    if (windows1252)
        body = InWindows1252(body);
    const QString type = QString::fromLatin1(contentType);
    QString keys[KeysPerRecord];
    for (int k = 0; k < KeysPerRecord; ++k)
        keys[k] = QStringLiteral("KEY%1").arg(k);
    for (auto _ : state) {
        const TBaseStringList reply = TBaseStringList::FromUtf8(
            THttpBaseConnection::NormaliseUtf8Reply(THttpBaseConnection::BodyAsUtf8(body, type)));
        double sum = 0;
        const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
        for (int r = 1; r <= count; ++r)
            for (const QString& key : keys)
                sum += reply.FloatValue(key, r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["anchor_ms"] = MemchrMs(body);
}

void BM_ReadEveryKey(benchmark::State& state) {
    ReadEveryKey(state, "text/plain; charset=utf-8", false);
}

void BM_ReadEveryKeyWindows1252(benchmark::State& state) {
    ReadEveryKey(state, "text/plain; charset=windows-1252", true);
}

void BM_NormaliseHtmlReply(benchmark::State& state) {
    const QByteArray body = BuildReply(static_cast<int>(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(THttpBaseConnection::NormaliseUtf8Reply(body));
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["anchor_ms"] = MemchrMs(body);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::vector<int64_t> sizes = TakeSizes(argc, argv, {1000, 10000, 100000});
    ApplySizes(benchmark::RegisterBenchmark("BM_ReadEveryKey", BM_ReadEveryKey)->Unit(benchmark::kMillisecond), sizes);
    ApplySizes(benchmark::RegisterBenchmark("BM_ReadEveryKeyWindows1252", BM_ReadEveryKeyWindows1252)
                   ->Unit(benchmark::kMillisecond),
               sizes);
    ApplySizes(benchmark::RegisterBenchmark("BM_NormaliseHtmlReply", BM_NormaliseHtmlReply)
                   ->Unit(benchmark::kMillisecond),
               sizes);
    benchmark::Initialize(&argc, argv);
    TGrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
