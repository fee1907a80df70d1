#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QLabel;

// The large picture button of the counter terminal. Forms are laid out with ordinary buttons; at run
// time each is covered by one of these, which takes over its caption, place, tag, enabled state and
// click handler and hides it. A press shows the sunken face for a moment so a touch is seen.
class TTerminalButton : public QFrame {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 130;
    static constexpr int DefaultHeight = 35;
    static constexpr const char* MissingFaceText = "Graphics file not found, program must close...";

    // Whether the normal face cannot be drawn. The terminal must not go on without its buttons, so the
    // main window asks this before it builds any and ends the program when it is true.
    static bool FacesMissing();

    // Covers source and moves to top.
    TTerminalButton(QWidget* owner, QAbstractButton* source, int top, const QColor& textColour, int tag);
    // Covers source, centred in its parent on request.
    TTerminalButton(QWidget* owner, QAbstractButton* source, const QColor& textColour, int tag, bool centre,
                    bool visible);
    ~TTerminalButton() override;

    void CopyBtn(QAbstractButton* source, bool centre);
    void AlignCenterToParent();
    void LeftJustify(int left);
    void RightJustify(int margin);

    void setTxtColor(const QColor& colour);
    QColor getTxtColor() const { return FTextColour; }
    void setVisible(bool visible) override;
    bool getVisible() const { return FVisible; }
    bool getEnabled() const { return isEnabled(); }
    // A button copied from one that was enabled in the design is never disabled.
    void setEnabled(bool enabled);
    bool AlwaysEnabled() const { return FAlwaysEnabled; }
    void setTag(int tag);
    int getTag() const { return FTag; }
    void setTop(int top);
    int getTop() const { return y(); }
    void setWidth(int width);
    int getWidth() const { return width(); }
    void setClick(std::function<void()> handler) { FClick = std::move(handler); }
    QString getCaption() const;
    void setCaption(const QString& caption);
    void SetText(const QString& caption) { setCaption(caption); }
    QLabel* CaptionLabel() const { return FLabel; }
    // The form's own button this one covers.
    QAbstractButton* Source() const;
    // The face currently drawn: 1 normal, 2 pressed or disabled, 0 none (file missing).
    int ShownImage() const { return FShownImage; }

    // Press effect: the sunken face, a short pause, the normal face again. Blocks about 200 ms.
    void OnPressAction();
    // What a completed touch does: the handler, then Clicked(tag).
    void Click();
    // For forms that switch the covered button on and off themselves: the cover follows it.
    void FollowSourceEnabling();

    // The tag of the control a click came from: a terminal button, or a source button it covers.
    static int TagOf(const QObject* sender);

    static QString NormalImagePath();
    static QString PressedImagePath();

signals:
    void Clicked(int tag);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitButton(QWidget* owner);
    void InitImage();
    bool DrawImage(const QString& path);
    void ApplyTextColour();
    void ReportMissingFace();
    void FitCaption();

    bool FAlwaysEnabled = false;
    bool FVisible = true;
    bool FDown = false;
    int FTag = 0;
    int FShownImage = 0;
    QLabel* FImage = nullptr;
    QLabel* FLabel = nullptr;
    QColor FTextColour;
    QColor FSavedColour;
    // Dark grey: the disabled face is grey itself, and a light grey caption on it cannot be read.
    QColor FDisabledColour = QColor(48, 48, 48);
    QString FFontName = QStringLiteral("Tahoma");
    int FFontSize = 8;
    QPointer<QAbstractButton> FSource;
    std::function<void()> FClick;
};
