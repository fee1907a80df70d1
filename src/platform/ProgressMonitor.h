#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The small modeless "loading" window shown while a long list loads on the interface thread. The
// loading code sets panLog's text per step and processes messages so that it is painted.
class TF_ProgressMonitor : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* DefaultText = "Loading data...";

    explicit TF_ProgressMonitor(QWidget* owner = nullptr);

    QLabel* panLog = nullptr;

    void SetLogText(const QString& text);
    QString LogText() const;
    // The window's title and its text between steps, in the counter's language once the texts are in.
    void SetWording(const QString& title, const QString& defaultText);
    const QString& DefaultWording() const { return FDefaultText; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString FDefaultText = QString::fromLatin1(DefaultText);
};

// A dialog that must close itself shortly after an error message restarts its timer with 500 ms; its
// timer handler then closes it. Restarting a running timer starts the wait afresh.
void DelayedClose(QTimer& timer);

// Shows the loading window with a text, when the program has one; forms opened in tests run without it.
void ShowProgress(const QString& text);
// The same with the window's text between steps.
void ShowProgress();
void CloseProgress();
