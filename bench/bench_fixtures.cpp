// Opening a large fixture set: from the reply text received to the rows shown and clickable. The coupon
// list builds widgets only for the rows in view; the eager variant, kept here for comparison only,
// builds every row's widgets as a list of panels would. The in-view list and scrolling run at each
// size of set, with the growth between them; the eager one at its one size.
//
//   bench_fixtures [--sizes=500,5000,50000] [benchmark options]
#include "BenchSizes.h"
#include "coupon/EventDataListClass.h"
#include "coupon/FixtureEventList.h"
#include "slip/BetSlip400.h"
#include "net/BaseStringList.h"
#include "BenchDialogs.h"
#include "platform/Globals.h"
#include "settings/AppTextStrings.h"
#include "slip/BetSlip400.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

namespace {

// The same height places both the list's own rows and the eager rows in BuildEveryRow, so the two
// variants lay out identically.
constexpr int RowHeight = 30;
constexpr int ScrollBarWidth = 20;

// Each record adds 21 lines of the form KEY_n=value, with n counted from 1. The reserve guesses 30
// lines of 24 characters per record. CS_EVID is nonzero only when n is a multiple of 3, HF_EVID
// only for multiples of 5, and ACTIVEX is 0 only for multiples of 7. KICKOFFVAL grows by 1 every
// 40 records and by 1/96 for each record within those 40.
QString BuildFixtureReply(int records) {
    QString text = QStringLiteral("STATUS=0\r\nLigaName=Big Set\r\nITEM_COUNT=%1").arg(records);
    text.reserve(records * 30 * 24);
    for (int n = 1; n <= records; ++n) {
        const QString s = QStringLiteral("_%1=").arg(n);
        auto add = [&](const char* key, const QString& value) {
            text += QStringLiteral("\r\n") + QLatin1String(key) + s + value;
        };
        add("FIXNAME", QStringLiteral("Home%1 v Away%1").arg(n));
        add("OTCODE", QStringLiteral("X"));
        add("OTNAME", QStringLiteral("Match"));
        add("OTSHORTNAME", QStringLiteral("1X2"));
        add("CS_EVID", QString::number(n % 3 ? 0 : 100000 + n));
        add("HF_EVID", QString::number(n % 5 ? 0 : 200000 + n));
        add("KICKOFFVAL", QString::number(45729.5 + n / 40 + (n % 40) / 96.0, 'f', 6));
        add("MIN_ACC", QString::number(1 + n % 3));
        add("EVENTCODE", QString::number(n));
        add("FIXTUREID", QString::number(n));
        add("EVENTID", QString::number(n));
        add("COMPID1", QString::number(n * 10 + 1));
        add("COMPIDX", QString::number(n * 10 + 2));
        add("COMPID2", QString::number(n * 10 + 3));
        add("ACTIVEX", QString::number(n % 7 ? 1 : 0));
        add("OBJDESC21", QStringLiteral("Home%1").arg(n));
        add("OBJDESC2X", QStringLiteral("Draw"));
        add("OBJDESC22", QStringLiteral("Away%1").arg(n));
        add("ODDS1", QStringLiteral("2.50"));
        add("ODDSX", QStringLiteral("3.20"));
        add("ODDS2", QStringLiteral("2.75"));
    }
    return text;
}

// The second field of statm is resident pages; multiplying by the page size in KB gives KB. With
// 4096-byte pages each page counts 4.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the operator waits for: read the reply, build the list, paint it and have the last row ready.
struct TOpenSet {
    QWidget Host;
    TBetSlip400 Slip;
    TEventDataListClass Events;
    std::unique_ptr<TFixtureEventList> List;
    std::vector<std::unique_ptr<TFixtureRowView>> EagerRows;
    TRowViewHandlers Handlers;

    // Everything here is timed: parsing the reply, loading events, building the list, painting,
    // then scrolling to the last row and painting again.
    void Open(const QByteArray& body, bool eager) {
        Host.resize(1000, 700);
        const TBaseStringList reply = TBaseStringList::FromUtf8(body);
        Events.LoadFromReply(reply, 1, OddsNotation::Decimal);
        List = std::make_unique<TFixtureEventList>(nullptr, &Host, RowHeight, ScrollBarWidth, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
        List->AddMatchEvents(Events, Slip);
        if (eager)
            BuildEveryRow();
        Host.show();
        QApplication::processEvents();
        List->EnsureRowVisible(List->RowCount() - 1);
        QApplication::processEvents();
    }

    // Every row with its own widgets, as a list of panels would hold them.
    void BuildEveryRow() {
        // The eager rows go into the scroll box's content widget at each row's own top. They lie
        // over the rows the list builds for the view, so the widget count shows the extra cost.
        QWidget* content = List->ScrollBox()->widget();
        for (int i = 0; i < List->RowCount(); ++i) {
            auto row = std::make_unique<TFixtureRowView>(content, true, Handlers);
            row->setGeometry(0, List->RowTop(i), List->RowWidth(), RowHeight);
            row->Bind(List->Row(i));
            row->show();
            EagerRows.push_back(std::move(row));
        }
    }

    // Destroys the eager rows, then the list, before any other member, Handlers included. The rows
    // are children of the list's content widget; a Qt child removes itself from its parent when
    // deleted, so the list has none of them left to delete.
    ~TOpenSet() {
        EagerRows.clear();
        List.reset();
    }
};

// The reply is built once per size, outside the loop. Counting widgets and tearing the set down
// are paused, so only opening is timed. rss_delta_kb is the mean growth per iteration; widgets is
// the last iteration's count under Host.
void OpenSet(benchmark::State& state, bool eager) {
    const QByteArray body = BuildFixtureReply(static_cast<int>(state.range(0))).toUtf8();
    long rssDelta = 0;
    int widgets = 0;
    for (auto _ : state) {
        const long before = ResidentKb();
        auto set = std::make_unique<TOpenSet>();
        set->Open(body, eager);
        state.PauseTiming();
        rssDelta += ResidentKb() - before;
        widgets = set->Host.findChildren<QWidget*>().size();
        set.reset();
        // Lets the events left by the teardown run before timing resumes, so they are not charged
        // to the next open.
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rss_delta_kb"] = static_cast<double>(rssDelta) / static_cast<double>(state.iterations());
    state.counters["widgets"] = widgets;
}

void BM_OpenFixtureSetInView(benchmark::State& state) {
    OpenSet(state, false);
}

void BM_OpenFixtureSetEager(benchmark::State& state) {
    OpenSet(state, true);
}

// Scrolling a page through the large set, re-binding the pooled row widgets.
void BM_ScrollFixtureSetPage(benchmark::State& state) {
    // The set is opened once, untimed; only the scrolling is measured.
    TOpenSet set;
    set.Open(BuildFixtureReply(static_cast<int>(state.range(0))).toUtf8(), false);
    int row = 0;
    for (auto _ : state) {
        // Steps 23 rows each time and wraps past the end: with 500 rows, 483 is followed by 6,
        // since 506 % 500 = 6.
        row = (row + 23) % set.List->RowCount();
        set.List->EnsureRowVisible(row);
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    TBenchDialogs dialogs;
    SetApplicationName(QStringLiteral("KalvoBench"));
    auto texts = std::make_unique<TAppTextStrings>(ApplicationName());
    // Both texts are stored before the object moves into InstallTexts; texts is empty after the
    // move.
    texts->StoreText(TAppTextStrings::ItemName(256), QStringLiteral("Single"));
    texts->StoreText(TAppTextStrings::ItemName(257), QStringLiteral("Min "));
    InstallTexts(std::move(texts));
    const std::vector<int64_t> sizes = TakeSizes(argc, argv, {500, 5000, 50000});
    ApplySizes(benchmark::RegisterBenchmark("BM_OpenFixtureSetInView", BM_OpenFixtureSetInView)
                   ->Unit(benchmark::kMillisecond)
                   ->Iterations(3)
                   ->UseRealTime(),
               sizes);
    ApplySizes(benchmark::RegisterBenchmark("BM_ScrollFixtureSetPage", BM_ScrollFixtureSetPage)
                   ->Unit(benchmark::kMicrosecond)
                   ->UseRealTime(),
               sizes);
    // It runs at 2000 only. Its name "BM_OpenFixtureSetEager/2000/iterations:3" has a digit after
    // the slash, so the reporter prints a one-size table with "-" for the ratios. Without
    // UseRealTime, that table shows CPU time.
    benchmark::RegisterBenchmark("BM_OpenFixtureSetEager", BM_OpenFixtureSetEager)
        ->Arg(2000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    TGrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ReleaseGlobals();
    return 0;
}
