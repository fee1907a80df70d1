// The terminal's side of placing a bet: building the PLACE lines of a full 20-selection slip (check
// numbers from a fresh system-random key included) and encoding them as the form body.
#include "betting/PlaceRequest.h"
#include "net/HttpBaseConnection.h"
#include "slip/BetSlip400.h"

#include <benchmark/benchmark.h>

namespace {

void FillSlip(TBetSlip400& slip) {
    for (int i = 1; i <= TBetSlip400::MaxSelections; ++i) {
        TOdds odds(OddsNotation::Uk);
        odds.SetValueAndText(1.0 + i / 10.0, QStringLiteral("%1/10").arg(i));
        auto selection = std::make_unique<TBetEvent400>(
            QStringLiteral("Home %1 v Away %1").arg(i), QStringLiteral("League"),
            QStringLiteral("Match result"), 0, QString::number(i), 1000 + i, 5000 + i, 1, 1, QString(),
            90000 + i, QStringLiteral("1"), QStringLiteral("Home"), 4, odds, 0.0);
        slip.Add(selection);
    }
    slip.Stake = 12.5;
}

void BM_BuildAndEncodePlace20(benchmark::State& state) {
    TBetSlip400 slip;
    FillSlip(slip);
    for (auto _ : state) {
        const QStringList lines = TPlaceRequest::Build(slip);
        benchmark::DoNotOptimize(THttpBaseConnection::EncodeForm(THttpBaseConnection::PairsFromLines(lines)));
    }
}
BENCHMARK(BM_BuildAndEncodePlace20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
