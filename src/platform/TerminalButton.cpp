#include "platform/TerminalButton.h"

#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>

namespace {

// Room the face's bevel and rounded ends take at each side: a caption stays inside it.
constexpr int CaptionSideMargin = 7;
constexpr int CaptionTopMargin = 3;

QString ImagePath(const char* name) {
    // Beside the program first; a build tree keeps the images beside the executable while the
    // configuration may live in a separate home folder.
    const QString inHome = ProgramFolder() + QLatin1String(name);
    if (QFileInfo::exists(inHome) || !QCoreApplication::instance())
        return inHome;
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name);
    return QFileInfo::exists(beside) ? beside : inHome;
}

} // namespace

QString TTerminalButton::NormalImagePath() {
    return ImagePath("BtnBlank1.jpg");
}
QString TTerminalButton::PressedImagePath() {
    return ImagePath("BtnBlank2.jpg");
}

TTerminalButton::TTerminalButton(QWidget* owner, QAbstractButton* source, int top, const QColor& textColour,
                                 int tag)
    : QFrame(source->parentWidget()), FTextColour(textColour) {
    InitButton(owner);
    CopyBtn(source, false);
    setVisible(true);
    if (tag != 0)
        setTag(tag);
    setTop(top);
}

TTerminalButton::TTerminalButton(QWidget* owner, QAbstractButton* source, const QColor& textColour, int tag,
                                 bool centre, bool visible)
    : QFrame(source->parentWidget()), FTextColour(textColour) {
    InitButton(owner);
    CopyBtn(source, centre);
    setVisible(visible);
    if (tag != 0)
        setTag(tag);
}

TTerminalButton::~TTerminalButton() = default;

void TTerminalButton::InitButton(QWidget* owner) {
    Q_UNUSED(owner); // the parent owns the button and, through it, its image and label
    resize(DefaultWidth, DefaultHeight);
    setFocusPolicy(Qt::StrongFocus);
    FImage = new QLabel(this);
    FImage->setObjectName(QStringLiteral("imgFace"));
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("labCaption"));
    InitImage();
}

void TTerminalButton::InitImage() {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    FImage->setScaledContents(true);
    FImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
    FLabel->setContentsMargins(CaptionSideMargin, CaptionTopMargin, CaptionSideMargin, CaptionTopMargin);
    QFont font(FFontName);
    // Scaled up from the design's point size: these are touch targets read from arm's length.
    font.setPointSizeF(FFontSize * 1.5);
    font.setBold(true);
    FLabel->setFont(font);
    FLabel->setAttribute(Qt::WA_TranslucentBackground);
    ApplyTextColour();
    FImage->setGeometry(rect());
    FLabel->setGeometry(rect());
    if (!DrawImage(NormalImagePath())) {
        FSavedColour = palette().color(QPalette::Window);
        QPalette pal = FLabel->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        FLabel->setPalette(pal);
        ReportMissingFace();
    }
    FLabel->raise();
}

bool TTerminalButton::FacesMissing() {
    return QPixmap(NormalImagePath()).isNull();
}

void TTerminalButton::ReportMissingFace() {
    // One message per form however many buttons it has. The form closes on its own, from the event loop
    // and not in the middle of building itself; the main window then ends the program.
    static constexpr const char* Shown = "MissingFaceShown";
    QWidget* form = window();
    if (form->property(Shown).toBool())
        return;
    form->setProperty(Shown, true);
    Dialogs::ShowMessage(QString::fromLatin1(MissingFaceText));
    QMetaObject::invokeMethod(form, &QWidget::close, Qt::QueuedConnection);
}

bool TTerminalButton::DrawImage(const QString& path) {
    // Twelve buttons on the main window and more on every dialog draw the same two files.
    QPixmap pixmap;
    if (!QFileInfo::exists(path) || (!QPixmapCache::find(path, &pixmap) && !pixmap.load(path))) {
        FShownImage = 0;
        return false;
    }
    QPixmapCache::insert(path, pixmap);
    FImage->setPixmap(pixmap);
    FShownImage = path == NormalImagePath() ? 1 : 2;
    FLabel->raise();
    return true;
}

void TTerminalButton::ApplyTextColour() {
    QPalette pal = FLabel->palette();
    pal.setColor(QPalette::WindowText, isEnabled() ? FTextColour : FDisabledColour);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, FDisabledColour);
    FLabel->setPalette(pal);
}

void TTerminalButton::CopyBtn(QAbstractButton* source, bool centre) {
    FSource = source;
    setCaption(source->text());
    move(source->pos());
    FAlwaysEnabled = source->isEnabled();
    setEnabled(source->isEnabled());
    if (FTag == 0)
        setTag(source->property("Tag").toInt());
    source->hide();
    setWidth(std::max(source->width(), DefaultWidth));
    // In a form laid out by a layout the button takes the source's place in it and follows it.
    if (QLayout* layout = parentWidget() ? parentWidget()->layout() : nullptr) {
        if (QLayoutItem* old = layout->replaceWidget(source, this)) {
            delete old;
            setMinimumSize(width(), DefaultHeight);
        }
    }
    // The source's own handlers run on a click through its clicked signal; see Click().
    if (centre)
        AlignCenterToParent();
}

void TTerminalButton::AlignCenterToParent() {
    if (parentWidget())
        move((parentWidget()->width() - width()) / 2, y());
}

void TTerminalButton::LeftJustify(int left) {
    move(left, y());
}

void TTerminalButton::RightJustify(int margin) {
    if (parentWidget())
        move(parentWidget()->width() - width() - margin, y());
}

void TTerminalButton::setTxtColor(const QColor& colour) {
    FTextColour = colour;
    ApplyTextColour();
}

void TTerminalButton::setVisible(bool visible) {
    FVisible = visible;
    QFrame::setVisible(visible);
}

void TTerminalButton::setEnabled(bool enabled) {
    const bool on = enabled || FAlwaysEnabled;
    QFrame::setEnabled(on);
    if (!DrawImage(on ? NormalImagePath() : PressedImagePath())) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, on ? FSavedColour : QColor(Qt::gray));
        setPalette(pal);
    }
    ApplyTextColour();
}

void TTerminalButton::setTag(int tag) {
    FTag = tag;
    setProperty("Tag", tag);
    FLabel->setProperty("Tag", tag);
    // Handlers on the covered button that look at their sender's tag see this button's tag.
    if (FSource)
        FSource->setProperty("Tag", tag);
}

void TTerminalButton::setTop(int top) {
    move(x(), top);
}

void TTerminalButton::setWidth(int width) {
    resize(width, height());
}

void TTerminalButton::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    FImage->setGeometry(rect());
    FLabel->setGeometry(rect());
    FitCaption();
}

QString TTerminalButton::getCaption() const {
    return FLabel->text();
}
void TTerminalButton::setCaption(const QString& caption) {
    FLabel->setText(caption);
    FitCaption();
}

void TTerminalButton::FitCaption() {
    // Server texts are worded per region and are often longer than the English the buttons were sized
    // for: the caption wraps and, if it still does not fit, shrinks until it does, never clipped. It is
    // measured against the label's contents, inside the face's edges, not against the whole face.
    constexpr double MinimumPointSize = 6.0;
    const QRect room = FLabel->contentsRect().isEmpty() ? rect() : FLabel->contentsRect();
    QFont font = FLabel->font();
    for (double size = FFontSize * 1.5; size >= MinimumPointSize; size -= 0.5) {
        font.setPointSizeF(size);
        const QRect used =
            QFontMetrics(font).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, FLabel->text());
        if (room.contains(used))
            break;
    }
    FLabel->setFont(font);
}

void TTerminalButton::OnPressAction() {
    if (!DrawImage(PressedImagePath())) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::gray);
        setPalette(pal);
    }
    repaint();
    // Paint only: a second touch arriving now must not start a second action inside this one.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(200);
    if (!DrawImage(NormalImagePath())) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, FSavedColour);
        setPalette(pal);
    }
    FLabel->raise();
}

void TTerminalButton::FollowSourceEnabling() {
    if (FSource)
        FSource->installEventFilter(this);
}

bool TTerminalButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FSource && event->type() == QEvent::EnabledChange)
        setEnabled(FSource->isEnabled());
    return QFrame::eventFilter(watched, event);
}

void TTerminalButton::Click() {
    if (!isEnabled())
        return;
    const int tag = FTag;
    const QPointer<TTerminalButton> self(this);
    if (FClick)
        FClick();
    else if (FSource)
        emit FSource->clicked(false);
    // A handler may close the form and take this button with it.
    if (self)
        emit Clicked(tag);
}

int TTerminalButton::TagOf(const QObject* sender) {
    return sender ? sender->property("Tag").toInt() : 0;
}

void TTerminalButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QFrame::mousePressEvent(event);
        return;
    }
    FDown = true;
    OnPressAction();
}

void TTerminalButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasDown = FDown;
    FDown = false;
    if (wasDown && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
    else
        QFrame::mouseReleaseEvent(event);
}

void TTerminalButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        Click();
        return;
    }
    QFrame::keyPressEvent(event);
}

QAbstractButton* TTerminalButton::Source() const {
    return FSource;
}
