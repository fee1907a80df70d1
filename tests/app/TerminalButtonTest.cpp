/*
 * Tests the touch button that takes the place of a form's push button. Each case builds a form
 * with a source button, wraps it, then checks geometry, tag, enabled state, the face image shown,
 * how clicks are routed and whether the caption can be read. TTestHome supplies the face images,
 * and one case deletes a face to check the closing message. Two helpers measure colour contrast
 * the way accessibility checks do, and a progress monitor's texts and delayed close are checked
 * alongside.
 */
#include "platform/TerminalButton.h"
#include "DialogRecorder.h"
#include "TestHome.h"
#include "platform/ProgressMonitor.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Builds a 400 by 300 parent holding one "Pay" source button at x 30, y 40, 30 high, with the
// width, enabled state and "Tag" property each test needs; the parent owns the button, so it goes
// when the form does.
struct TForm {
    QWidget parent;
    QPushButton* source;
    explicit TForm(int width = 100, bool enabled = true, int tag = 0) {
        parent.resize(400, 300);
        source = new QPushButton("Pay", &parent);
        source->setGeometry(30, 40, width, 30);
        source->setEnabled(enabled);
        source->setProperty("Tag", tag);
    }
};

// Sends a left press and its release straight to the widget with sendEvent, so the click is
// handled before this returns and no event loop has to run.
void ClickAt(QWidget* widget, QPoint pos) {
    QMouseEvent press(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double Luminance(const QColor& c) {
    // Linearises one sRGB channel in 0..1: small values scale down linearly, the rest follow the
    // 2.4 power curve.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The ratio runs from 1 for equal colours up to 21 for white against black, (1 + 0.05) / (0 +
    // 0.05); the 0.05 terms keep black from dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Plain mean of the red, green and blue channels over every pixel, used as the background a
// caption is read against.
QColor AverageColour(const QImage& image) {
    double r = 0, g = 0, b = 0;
    const int n = image.width() * image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
        }
    return QColor::fromRgbF(r / n, g / n, b / n);
}

} // namespace

TEST(TerminalButton, CopiesTheSourceAndHidesIt) {
    TTestHome home;
    TForm form(100, true, 7);
    form.parent.show();
    // This overload takes the top, 90 here, in place of the source's, while x 30 still comes from
    // the source.
    TTerminalButton button(&form.parent, form.source, 90, Qt::yellow, 0);
    EXPECT_EQ(button.getCaption(), "Pay");
    EXPECT_EQ(button.x(), 30);
    EXPECT_EQ(button.getTop(), 90);
    EXPECT_EQ(button.getTag(), 7); // a zero tag keeps the source's
    // The button takes over from the source, which is hidden once the copy is made.
    EXPECT_FALSE(form.source->isVisible());
    EXPECT_TRUE(button.isVisible());
    // Face 1 is the raised face of an enabled button, as the click test below also expects after a
    // press.
    EXPECT_EQ(button.ShownImage(), 1);
}

TEST(TerminalButton, WidthIsAtLeastTheDefault) {
    TTestHome home;
    // Source width 100 gives 130 and 185 is kept: the width is the larger of the source's width
    // and the default.
    for (const auto& [source, expected] : {std::pair{100, 130}, std::pair{185, 185}}) {
        TForm form(source);
        TTerminalButton button(&form.parent, form.source, Qt::yellow, 3, false, true);
        EXPECT_EQ(button.getWidth(), expected);
        EXPECT_EQ(button.getTag(), 3);
    }
}

TEST(TerminalButton, DesignEnabledButtonsCannotBeDisabled) {
    TTestHome home;
    TForm on(100, true);
    // Built from an enabled source, the button keeps reporting enabled after setEnabled(false).
    TTerminalButton always(&on.parent, on.source, Qt::yellow, 0, false, true);
    always.setEnabled(false);
    EXPECT_TRUE(always.getEnabled());

    TForm off(100, false);
    // Built from a disabled source, the state follows setEnabled, and the face switches from 2,
    // the disabled face, to 1.
    TTerminalButton task(&off.parent, off.source, Qt::yellow, 0, false, true);
    EXPECT_FALSE(task.getEnabled());
    EXPECT_EQ(task.ShownImage(), 2);
    task.setEnabled(true);
    EXPECT_TRUE(task.getEnabled());
    EXPECT_EQ(task.ShownImage(), 1);
}

TEST(TerminalButton, ClickOnTheCaptionRunsTheSourceHandlerWithTheButtonsTag) {
    TTestHome home;
    TForm form(100, true, 1);
    int seenTag = -1;
    int clickedTag = -1;
    QObject::connect(form.source, &QPushButton::clicked, &form.parent,
                     [&] { seenTag = TTerminalButton::TagOf(form.source); });
    // With the first flag set the button is centred on its parent: (400 - 130) / 2 = 135, the
    // check below.
    TTerminalButton button(&form.parent, form.source, Qt::yellow, 12, true, true);
    QObject::connect(&button, &TTerminalButton::Clicked, [&](int tag) { clickedTag = tag; });
    EXPECT_EQ(button.x(), (400 - 130) / 2);
    // The press lands on the caption label, not on the button itself, yet it still reaches the
    // source's clicked handler.
    ClickAt(&button, button.CaptionLabel()->geometry().center());
    // While the source handler runs, TagOf(source) reports 12, the button's tag, rather than the
    // source's own 1.
    EXPECT_EQ(seenTag, 12);
    EXPECT_EQ(clickedTag, 12);
    EXPECT_EQ(button.ShownImage(), 1); // back to the raised face after the press

    seenTag = -1;
    // setClick replaces the handler that Click() runs, so the source's handler is not called here.
    button.setClick([&] { seenTag = 99; });
    button.Click();
    EXPECT_EQ(seenTag, 99);
}

TEST(TerminalButton, DisabledButtonIgnoresClicks) {
    TTestHome home;
    TForm form(100, false);
    int clicks = 0;
    TTerminalButton button(&form.parent, form.source, Qt::yellow, 4, false, true);
    button.setClick([&] { ++clicks; });
    // Neither a mouse click nor a direct Click() reaches the handler while the button is disabled.
    ClickAt(&button, {10, 10});
    button.Click();
    EXPECT_EQ(clicks, 0);
}

TEST(TerminalButton, MissingFaceShowsOneMessagePerFormAndClosesIt) {
    TTestHome home;
    // With the blank face removed from the test home, the buttons built below cannot load their
    // face.
    QFile::remove(home.Path() + "BtnBlank1.jpg");
    TDialogRecorder recorder;
    TForm form;
    form.parent.show();
    auto* second = new QPushButton("Exit", &form.parent);
    TTerminalButton button(&form.parent, form.source, Qt::yellow, 0, false, true);
    // There are two buttons on the same form, yet the recorder expects a single message.
    TTerminalButton other(&form.parent, second, Qt::yellow, 0, false, true);
    EXPECT_TRUE(TTerminalButton::FacesMissing());
    EXPECT_EQ(recorder.Messages(), QStringList{"Graphics file not found, program must close..."});
    EXPECT_EQ(button.ShownImage(), 0);
    // The form is closed through the event loop, so it stays shown until pending events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.parent.isVisible());
}

TEST(ProgressMonitor, EmptiedTextShowsTheDefaultAndDelayedCloseRestarts) {
    TF_ProgressMonitor monitor;
    EXPECT_EQ(monitor.windowTitle(), "Loading in Progress, please wait...");
    // An empty log text is replaced by the idle text when the monitor is shown; hiding keeps the
    // current text, and closing puts the idle text back.
    monitor.SetLogText("");
    monitor.show();
    EXPECT_EQ(monitor.LogText(), "Loading data...");
    monitor.SetLogText("Loading fixtures 3 of 9");
    monitor.hide();
    EXPECT_EQ(monitor.LogText(), "Loading fixtures 3 of 9");
    monitor.show();
    monitor.close();
    EXPECT_EQ(monitor.LogText(), "Loading data...");
    // Worded by the counter's texts once they are in, the idle text too.
    monitor.SetWording("Bitte warten", "Daten werden geladen...");
    EXPECT_EQ(monitor.windowTitle(), "Bitte warten");
    EXPECT_EQ(monitor.LogText(), "Daten werden geladen...");
    monitor.SetLogText("");
    monitor.show();
    EXPECT_EQ(monitor.LogText(), "Daten werden geladen...");
    monitor.close();

    QTimer timer;
    timer.setInterval(5000);
    timer.start();
    // DelayedClose leaves the timer running but with a 500 ms interval in place of its 5000 ms
    // one.
    DelayedClose(timer);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 500);
}

TEST(TerminalButton, TakesTheSourcesPlaceInALayout) {
    TTestHome home;
    QWidget form;
    auto* row = new QHBoxLayout(&form);
    auto* left = new QPushButton("Left", &form);
    auto* source = new QPushButton("Right", &form);
    row->addWidget(left);
    row->addWidget(source);
    // The button takes the source's slot in the layout, index 1 after "Left", and the source
    // leaves the layout.
    TTerminalButton button(&form, source, Qt::yellow, 2, false, true);
    EXPECT_EQ(row->indexOf(&button), 1);
    EXPECT_EQ(row->indexOf(source), -1);
    form.resize(600, 80);
    form.show();
    EXPECT_GT(button.x(), left->x());
    EXPECT_GE(button.width(), TTerminalButton::DefaultWidth);
    // The caption label covers the button's whole area.
    EXPECT_EQ(button.CaptionLabel()->size(), button.size());
}

TEST(TerminalButton, CaptionsFitTheirButton) {
    TTestHome home;
    for (const char* caption : {"OK", "Event Number", "Wette erfassen", "Anmeldung erzwingen", "Kontoauszahlung",
                                "Spielplan drucken bitte jetzt"}) {
        TForm form;
        TTerminalButton button(&form.parent, form.source, Qt::yellow, 0, false, true);
        // The label's font is read after setCaption; the checks below expect long captions to be
        // shrunk or wrapped to fit while keeping at least 7 points.
        button.setCaption(QString::fromUtf8(caption));
        const QLabel* label = button.CaptionLabel();
        // Inside the face's bevel and rounded ends, which take about five pixels at each side.
        const QRect room = button.rect().adjusted(5, 2, -5, -2);
        const QRect used =
            QFontMetrics(label->font()).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, label->text());
        EXPECT_TRUE(room.contains(used)) << caption << ": " << used.width() << "x" << used.height();
        EXPECT_GE(label->font().pointSizeF(), 7.0) << caption;
    }
}

TEST(TerminalButton, DisabledCaptionStaysReadable) {
    TTestHome home;
    TForm form(100, false);
    form.parent.show();
    TTerminalButton button(&form.parent, form.source, Qt::yellow, 0, false, true);
    button.setCaption("Deposit");
    ASSERT_FALSE(button.getEnabled());
    const QColor text = button.CaptionLabel()->palette().color(QPalette::Disabled, QPalette::WindowText);
    // The disabled caption colour must reach a 3:1 contrast against the average colour of the
    // rendered button, face included.
    EXPECT_GE(Contrast(text, AverageColour(button.grab().toImage())), 3.0) << text.name().toStdString();
}
