// Fixture printouts: paging a list, opening its preview (at each size, with the growth between them),
// and a 50-page list on the PDF printer.
//
//   bench_fixture_print [--sizes=1000,10000,100000] [benchmark options]
#include "BenchDialogs.h"
#include "BenchSizes.h"
#include "fixturelist/FixturePrnList.h"
#include "fixturelist/PrintFixtures.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "platform/RecordingCanvas.h"
#include "settings/AppTextStrings.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds count rows that differ only in the first cell, numbered from 1000 (1000, 1001, …); every
// row has the same seven cells, so a list's layout cost depends on the number of rows and not on
// their text.
TFixturePrnList::TGridRows Rows(int count) {
    TFixturePrnList::TGridRows rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.push_back({QString::number(1000 + i), QStringLiteral("Northbridge Rovers v Dunmore Celtic"),
                        "1.85", "3.40", "4.20", "1", "         15:00"});
    return rows;
}

// Blocks of 40 matches under their own titles, as a shop's weekend list looks.
TFixturePrnList BigList(int count) {
    TFixturePrnList list;
    const TFixturePrnList::TGridRows rows = Rows(40);
    // Adds whole blocks of 40 and never splits one, so the count is rounded up to a multiple of
    // 40: 1000 gives 25 blocks, 1010 gives 26 blocks and 1040 rows. The lambda answers true for
    // every index it is given.
    for (int added = 0; added < count; added += 40)
        list.AddOddsBlock(QStringLiteral("Set %1").arg(added / 40), rows, [](int) { return true; });
    list.PageLabel = QStringLiteral("Page");
    return list;
}

// The list is built once per size, outside the timed loop, so only Print is measured; the pages
// counter keeps the last iteration's figure.
void BM_PaginateFixtureList(benchmark::State& state) {
    TFixturePrnList list = BigList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new canvas each iteration, so Pages() counts this print alone and not the pages of
        // earlier rounds.
        TRecordingCanvas canvas(4960, 7016);
        list.Print(canvas, QImage(), QStringLiteral("13/12/2026 09:00    "));
        state.counters["pages"] = canvas.Pages();
    }
}

// The grid has one row more than the data, and row 0 stays empty. It is filled once before timing,
// and QTableWidget takes ownership of each item.
void BM_OpenPreview(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTableWidget grid(count + 1, 7);
    const TFixturePrnList::TGridRows rows = Rows(count);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < 7; ++c)
            grid.setItem(r + 1, c, new QTableWidgetItem(rows[r][c]));
    for (auto _ : state) {
        TF_PrintFixtures form(nullptr);
        form.show();
        form.AddOddsBlock(QStringLiteral("Grand Coupon"), grid);
        // Runs the pending events inside the timed part, so the preview's layout and painting
        // after show() are counted and not left for later.
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.imgPreview->isVisible());
    }
}

// The probe prints 800 rows once, untimed, to learn how many fit on a page. Its result scales the
// list to about 53 pages: if 800 rows take 20 pages, rows is 800*53/20 = 2120, and BigList(2160)
// builds 54 blocks. std::max keeps a zero page count from dividing by zero.
void BM_PrintPdf(benchmark::State& state) {
    QTemporaryDir folder;
    // The PDFs go into a temporary folder that is removed with it. The folder is reset to an empty
    // string at the end.
    Printers::SetPdfFolder(folder.path());
    const int pdf = static_cast<int>(Printers::Names().indexOf(Printers::PdfPrinterName()));
    TFixturePrnList probe = BigList(800);
    probe.Print(*Printers::CreateCanvas(pdf), QImage(), QStringLiteral("13/12/2026 09:00    "));
    const int rows = 800 * 53 / std::max(1, probe.Pages());
    TFixturePrnList list = BigList(rows + 40);
    for (auto _ : state) {
        list.Print(*Printers::CreateCanvas(pdf), QImage(), QStringLiteral("13/12/2026 09:00    "));
        state.counters["pages"] = list.Pages();
    }
    Printers::SetPdfFolder(QString());
}

} // namespace

// The offscreen platform is chosen unless the caller set one. XDG_CONFIG_HOME must point at the
// temporary folder before QApplication exists, so that settings land there. TBenchDialogs then
// makes any message box end the run, and --sizes is taken out of argv before benchmark::Initialize
// reads it.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    TBenchDialogs dialogs;
    SetApplicationName(QStringLiteral("KalvoBench"));
    InstallTexts(std::make_unique<TAppTextStrings>(ApplicationName()));
    const std::vector<int64_t> sizes = TakeSizes(argc, argv, {1000, 10000, 100000});
    ApplySizes(benchmark::RegisterBenchmark("BM_PaginateFixtureList", BM_PaginateFixtureList)
                   ->Unit(benchmark::kMillisecond),
               sizes);
    ApplySizes(benchmark::RegisterBenchmark("BM_OpenPreview", BM_OpenPreview)
                   ->Unit(benchmark::kMillisecond)
                   ->Iterations(2)
                   ->UseRealTime(),
               sizes);
    // Not run at several sizes: its name ends in "/iterations:2", so TGrowthReporter finds no
    // digit after the slash and leaves it out of the growth tables.
    benchmark::RegisterBenchmark("BM_PrintPdf", BM_PrintPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::Initialize(&argc, argv);
    TGrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ReleaseGlobals();
    return 0;
}
