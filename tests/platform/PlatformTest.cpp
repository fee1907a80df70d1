/*
 * Tests the platform layer: strict and tolerant number conversion under changing locales and an
 * amount range, and fixed formatting that never prints an out-of-range value as anything but plain
 * digits. Further tests cover the application surviving an exception thrown from an event handler,
 * the dialog helpers' title, buttons, placement, results and translations, and the process runner
 * that accepts only absolute programs. The plain web view, the web engine's refusal to run as
 * root, and the recording and PDF print canvases are also checked. Locale, translations and the
 * PDF folder are process-wide, so the tests that change them scope or reset them.
 */
#include "DialogRecorder.h"
#include "LocaleScope.h"
#include "platform/Convert.h"
#include "platform/Exceptions.h"
#include "platform/ExecProcess.h"
#include "platform/KalvoApplication.h"
#include "platform/QPrinterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/WebEngineSandbox.h"
#include "platform/WebView.h"

#include "platform/Dialogs.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>

// Strict parsing ignores a leading space and covers the whole int range. The default-taking form
// returns its default for overflow, empty text or a lone sign, while the throwing form quotes the
// bad text in its message.
TEST(Convert, StrictConversionsNameTheBadText) {
    EXPECT_EQ(StrToInt(" 42"), 42);
    // The minimum is written as an int expression because the literal 2147483648 does not fit in
    // int.
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(StrToIntDef("2147483648", -1), -1);
    EXPECT_EQ(StrToIntDef("", 7), 7);
    EXPECT_EQ(StrToIntDef("+", 7), 7);
    try {
        StrToInt("12a");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
    }
    EXPECT_DOUBLE_EQ(StrToFloat("1.5e2"), 150.0);
    EXPECT_THROW(StrToFloat("1.5.1"), EConvertError);
    // A lone point has no digits and is refused.
    EXPECT_THROW(StrToFloat("."), EConvertError);
    try {
        StrToFloat("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
    }
}

// Under German rules the strict parser wants a decimal comma and refuses a point. The tolerant
// parser takes either, and FormatFixed always writes a point.
TEST(Convert, StrictFloatFollowsTheLocaleTolerantAcceptsBoth) {
    {
        const TLocaleScope german(QLocale::German);
        EXPECT_DOUBLE_EQ(StrToFloat("2,5"), 2.5);
        EXPECT_THROW(StrToFloat("2.5"), EConvertError);
        EXPECT_DOUBLE_EQ(TolerantStrToFloat("2.5"), 2.5);
        EXPECT_DOUBLE_EQ(TolerantStrToFloat("2,5"), 2.5);
        EXPECT_EQ(FormatFixed(2.5, 2), "2.50");
    }
    const TLocaleScope english(QLocale::English);
    // Under English rules a comma makes the text unreadable to the tolerant parser, which then
    // returns 0. Infinity and an overflowing exponent also give 0 instead of throwing.
    EXPECT_DOUBLE_EQ(TolerantStrToFloat("2,5"), 0.0);
    EXPECT_DOUBLE_EQ(TolerantStrToFloat("5."), 5.0);
    EXPECT_DOUBLE_EQ(TolerantStrToFloat(".5"), 0.5);
    EXPECT_DOUBLE_EQ(TolerantStrToFloat("inf"), 0.0);
    EXPECT_DOUBLE_EQ(TolerantStrToFloat("1e999"), 0.0);
}

// Magnitudes from 1e12 up are refused by every parser, while 999999999999.99 still passes.
TEST(Convert, NumbersBeyondAnAmountOrAPriceAreRefusedAndNeverPrintedAsWords) {
    const TLocaleScope english(QLocale::English);
    for (const char* text : {"1e307", "-1e307", "1e12", "1000000000000", "-1000000000000.00"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TryStrToFloat(QString::fromLatin1(text)).has_value());
        EXPECT_THROW(StrToFloat(QString::fromLatin1(text)), EConvertError);
        EXPECT_DOUBLE_EQ(TolerantStrToFloat(QString::fromLatin1(text)), 0.0);
    }
    EXPECT_DOUBLE_EQ(StrToFloat("999999999999.99"), 999999999999.99);
    // Leading zeros do not count toward the size limit.
    EXPECT_DOUBLE_EQ(StrToFloat("0000000000000000000000000000000000000000000000000000000000000000001.5"),
                     1.5);
    // Huge values, infinity and NaN must still format as plain digits, with optional leading
    // spaces, sign and decimals, that read back as 0. An exponent or a word is never produced.
    for (double value : {1e307, -1e307, 1e12, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        for (int decimals : {0, 2, 4}) {
            const QString text = FormatFixed(value, decimals, 12);
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(QRegularExpression("^ *-?[0-9]+(\\.[0-9]+)?$").match(text).hasMatch());
            EXPECT_EQ(text.trimmed().toDouble(), 0.0);
        }
    }
    EXPECT_EQ(FormatFixed(999999999999.99, 2), "999999999999.99");
}

namespace {

// The object throws a conversion error from its handler for user events, so the throw happens
// inside event dispatch.
class TThrowingObject : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw EConvertError("'x' is not a valid integer value");
        return QObject::event(e);
    }
};

} // namespace

TEST(Application, AnExceptionLeavingAHandlerIsShownAndTheProgramGoesOn) {
    TDialogRecorder recorder;
    TThrowingObject target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // The posted event is delivered here, inside the event loop's own dispatch.
    QCoreApplication::processEvents();
    // The recorder captures the message that would have been shown in a box.
    EXPECT_EQ(recorder.Messages(), QStringList{"'x' is not a valid integer value"});
    bool ranAfter = false;
    // A timer queued after the failure still runs, which shows the event loop went on.
    QTimer::singleShot(0, [&] { ranAfter = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ranAfter);
}

// The desktop's own boxes, answered by a timer as the operator would: the message and the positioned
// information carry the program's title, the text and only OK; a modal dialog gives back its result.
TEST(Dialogs, DesktopBoxesCarryTitleTextAndOkAndModalsGiveTheirResult) {
    QStringList seen;
    QPoint infoPos;
    // Each helper blocks in its own modal loop, and a zero timer queued just before fires inside
    // that loop. This lets the lambda read the open box and press OK.
    const auto answer = [&seen, &infoPos] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        seen << QStringLiteral("%1|%2|%3")
                    .arg(box->windowTitle(), box->text())
                    .arg(box->standardButtons() == QMessageBox::Ok ? "OK only" : "other buttons");
        infoPos = box->pos();
        box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(0, answer);
    Dialogs::ShowMessage("Stake too low");
    QTimer::singleShot(0, answer);
    Dialogs::Information("Refused", QPoint(10, 20));
    EXPECT_EQ(seen, (QStringList{Dialogs::Title() + "|Stake too low|OK only",
                                 Dialogs::Title() + "|Refused|OK only"}));
    EXPECT_EQ(infoPos, QPoint(10, 20));

    QDialog dialog;
    // Ending the dialog with 7 leaves its modal loop, and RunModal returns that code.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(7); });
    EXPECT_EQ(Dialogs::RunModal(dialog), 7);
}

// A bet's dialogs are owned by the placing form, which never shows: they must still open over the
// window the operator works in, not in the corner of the screen.
TEST(Dialogs, AModalOpensCentredOverTheNearestShownOwner) {
    QWidget main;
    main.setGeometry(420, 300, 360, 260);
    main.show();
    // The placing dialog is never shown, so the box's nearest shown owner is the main widget two
    // levels up.
    QDialog placing(&main);
    QDialog box(&placing);
    box.resize(200, 120);
    QPoint centre;
    QTimer::singleShot(0, &box, [&box, &centre] {
        centre = box.geometry().center();
        box.done(1);
    });
    EXPECT_EQ(Dialogs::RunModal(box), 1);
    // A 20-pixel tolerance allows for window frames measured differently by the window system.
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 20)
        << centre.x() << "," << centre.y();
}

TEST(ExecProcess, RunsOnlyAnAbsoluteProgramAndWaitsForIt) {
    QTemporaryDir dir;
    const QString script = dir.path() + "/updater.sh";
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script sleeps before writing its marker, so the marker exists at this point only if Run
    // waited for the exit. Exit code 3 is then checked.
    file.write("#!/bin/sh\nsleep 0.2\necho done > \"$(dirname \"$0\")/ran\"\nexit 3\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    TExecProcess exec;
    // Run with no program fails.
    EXPECT_FALSE(exec.Run());
    EXPECT_TRUE(exec.Run(script));
    EXPECT_TRUE(QFile::exists(dir.path() + "/ran")); // it waited for the end
    EXPECT_EQ(exec.ExitCode(), 3);

    // A bare name is refused even though a file of that name exists in the temporary folder. The
    // refusal leaves a nonzero error code and an "Error Code: " text.
    EXPECT_FALSE(exec.Run("updater.sh"));
    EXPECT_NE(exec.ErrorCode(), 0);
    EXPECT_TRUE(exec.ErrorText().startsWith("Error Code: "));
    // An absolute path to a file that does not exist fails the same way.
    EXPECT_FALSE(exec.Run(dir.path() + "/missing"));
    EXPECT_TRUE(exec.ErrorText().startsWith("Error Code: "));
}

TEST(WebView, RemembersTheAddressInThePlainView) {
    TWebView view;
    EXPECT_TRUE(view.Url().isEmpty());
    view.Navigate("http://127.0.0.1:1/main");
    // Url() returns the address given to Navigate, and the labAddress label shows the same text.
    EXPECT_EQ(view.Url(), "http://127.0.0.1:1/main");
    auto* label = view.findChild<QLabel*>("labAddress");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "http://127.0.0.1:1/main");
}

// Name is used as the test name, and environment entries are NAME=VALUE text. Refused is whether a
// refusal text is expected.
struct EngineCase {
    const char* name;
    unsigned uid;
    QStringList environment;
    QStringList arguments;
    bool refused;
};

class WebEngineRoot : public ::testing::TestWithParam<EngineCase> {};

TEST_P(WebEngineRoot, KeepsRootToThePlainViewUnlessTheSandboxIsSwitchedOff) {
    const EngineCase& c = GetParam();
    QProcessEnvironment environment;
    for (const QString& pair : c.environment)
        environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    // An empty refusal means the engine may start.
    const QString refusal = WebEngineRefusal(c.uid, environment, c.arguments);
    EXPECT_EQ(!refusal.isEmpty(), c.refused) << refusal.toStdString();
    if (c.refused) {
        EXPECT_TRUE(refusal.contains("normal user"));
        EXPECT_TRUE(refusal.contains("QTWEBENGINE_DISABLE_SANDBOX=1"));
    }
}

// Uid 0 is refused unless the sandbox is switched off by the variable, by --no-sandbox among the
// Chromium flags, or by --no-sandbox in the program arguments. Other Chromium flags alone do not
// count.
INSTANTIATE_TEST_SUITE_P(
    Platform, WebEngineRoot,
    ::testing::Values(
        EngineCase{"NormalUser", 1000, {}, {}, false},
        EngineCase{"Root", 0, {"LANG=C"}, {"kalvo-terminal"}, true},
        EngineCase{"RootWithSandboxVariable", 0, {"QTWEBENGINE_DISABLE_SANDBOX=1"}, {}, false},
        EngineCase{"RootWithChromiumFlag", 0, {"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox"}, {},
                   false},
        EngineCase{"RootWithOtherChromiumFlags", 0, {"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"}, {}, true},
        EngineCase{"RootWithArgument", 0, {}, {"kalvo-terminal", "--no-sandbox"}, false}),
    [](const ::testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });

TEST(PrintCanvas, RecordingCanvasUsesItsDocumentedMetrics) {
    TRecordingCanvas canvas(500, 700);
    // While set, this makes BeginDoc report failure. Clearing it lets the next BeginDoc succeed.
    canvas.FailBeginDoc(true);
    EXPECT_FALSE(canvas.BeginDoc("receipt"));
    canvas.FailBeginDoc(false);
    ASSERT_TRUE(canvas.BeginDoc("receipt"));
    canvas.SetFontSize(12);
    canvas.SetFontBold(true);
    // The expected numbers are 60 for five characters at size 12 and 24, twice the size, for the
    // height.
    EXPECT_EQ(canvas.TextWidth("Total"), 60);
    EXPECT_EQ(canvas.TextHeight("Total"), 24);
    canvas.TextOut(5, 30, "Total");
    canvas.NewPage();
    canvas.TextOut(5, 0, "Page 2");
    canvas.EndDoc();
    ASSERT_EQ(canvas.Texts().size(), 2u);
    EXPECT_TRUE(canvas.Texts()[0].Bold);
    // Pages count from 1, so the text after NewPage is on page 2.
    EXPECT_EQ(canvas.Texts()[1].Page, 2);
    EXPECT_EQ(canvas.Calls().last(), "EndDoc");
    EXPECT_EQ(canvas.DocumentsEnded(), 1);
}

TEST(PrintCanvas, PdfPrinterWritesAFileIntoItsFolder) {
    QTemporaryDir dir;
    Printers::SetPdfFolder(dir.path());
    const QStringList names = Printers::Names();
    // With a PDF folder set, the PDF printer is the last name, so its index is the list size minus
    // one.
    ASSERT_EQ(names.last(), Printers::PdfPrinterName());
    {
        auto canvas = Printers::CreateCanvas(static_cast<int>(names.size() - 1));
        ASSERT_TRUE(canvas->BeginDoc("test"));
        EXPECT_GT(canvas->PageWidth(), 1000);
        canvas->SetFontSize(10);
        EXPECT_GT(canvas->TextWidth("WWW"), canvas->TextWidth("W"));
        canvas->TextOut(100, 100, "Kalvo");
        canvas->StretchDraw(QRect(0, 0, 50, 50), QImage(10, 10, QImage::Format_RGB32));
    } // ends the document
    const QStringList files = QDir(dir.path()).entryList({"*.pdf"});
    ASSERT_EQ(files.size(), 1);
    QFile pdf(dir.path() + "/" + files[0]);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    // The folder is cleared so later tests do not write into this temporary directory.
    Printers::SetPdfFolder(QString());
}

TEST(Dialogs, QuestionButtonsSpeakTheLocalesLanguage) {
    QStringList buttons;
    auto readAndAnswer = [&buttons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* b : box->buttons())
            buttons << b->text().remove(u'&');
        box->button(QMessageBox::No)->click();
    };
    const struct {
        QLocale locale;
        QStringList expected;
    } cases[] = {{QLocale(QLocale::German, QLocale::Germany), {"Ja", "Nein"}},
                 {QLocale(QLocale::English, QLocale::UnitedKingdom), {"No", "Yes"}}};
    for (const auto& c : cases) {
        const TLocaleScope scope(c.locale);
        Dialogs::UseQtTranslations(c.locale);
        buttons.clear();
        QTimer::singleShot(50, readAndAnswer);
        // The timer presses No, so Confirm returns false.
        EXPECT_FALSE(Dialogs::Confirm("?"));
        buttons.sort();
        EXPECT_EQ(buttons, c.expected);
    }
}
