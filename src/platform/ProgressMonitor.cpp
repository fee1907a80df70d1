/*
 * Implements the modeless loading window and the free functions that drive the program's single
 * instance, found through HasProgressMonitor and ProgressMonitor. FDefaultText is the text shown
 * between steps. showEvent puts it into an empty label, closeEvent restores it, and SetWording
 * replaces it. Showing the window and activating it both process pending messages, so it is
 * painted while the loading code keeps the interface thread busy.
 */
#include "platform/ProgressMonitor.h"

#include "platform/Dialogs.h"
#include "platform/Globals.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TF_ProgressMonitor::TF_ProgressMonitor(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("F_ProgressMonitor"));
    setWindowTitle(QStringLiteral("Loading in Progress, please wait..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    panLog = new QLabel(FDefaultText, this);
    panLog->setObjectName(QStringLiteral("panLog"));
    panLog->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without autofill the white window colour set below would not be painted behind the sunken
    // panel.
    panLog->setAutoFillBackground(true);
    QPalette pal = panLog->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panLog->setPalette(pal);
    panLog->setAlignment(Qt::AlignCenter);
    panLog->setMinimumSize(360, 48);
    layout->addWidget(panLog);
}

void TF_ProgressMonitor::SetWording(const QString& title, const QString& defaultText) {
    setWindowTitle(title);
    // A step's text already in the label is kept; only a label still showing the old default gets
    // the new one.
    if (panLog->text() == FDefaultText)
        panLog->setText(defaultText);
    FDefaultText = defaultText;
}

void TF_ProgressMonitor::SetLogText(const QString& text) {
    panLog->setText(text);
}
QString TF_ProgressMonitor::LogText() const {
    return panLog->text();
}

void TF_ProgressMonitor::showEvent(QShowEvent* event) {
    if (panLog->text().isEmpty())
        panLog->setText(FDefaultText);
    if (parentWidget()) {
        // move() places the frame; centring compares the client areas.
        QRect area = geometry();
        // Centres this dialog on the top-level window of its parent, not on the parent widget
        // itself.
        area.moveCenter(parentWidget()->window()->geometry().center());
        setGeometry(area);
    }
    QDialog::showEvent(event);
    // Runs after the base class has shown the window, so the messages processed here include its
    // first paint.
    Dialogs::ProcessMessages(1);
}

void TF_ProgressMonitor::closeEvent(QCloseEvent* event) {
    panLog->setText(FDefaultText);
    QDialog::closeEvent(event);
}

bool TF_ProgressMonitor::event(QEvent* event) {
    // The base class handles the event first, so activation is complete before messages are
    // processed.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        Dialogs::ProcessMessages(2);
    return handled;
}

void DelayedClose(QTimer& timer) {
    timer.stop();
    timer.setInterval(500);
    timer.start();
    Dialogs::ProcessMessages(1);
}

void ShowProgress(const QString& text) {
    if (!HasProgressMonitor())
        return;
    ProgressMonitor().SetLogText(text);
    // Activation raises WindowActivate, which processes messages again through event().
    ProgressMonitor().show();
    ProgressMonitor().activateWindow();
}

void ShowProgress() {
    if (HasProgressMonitor())
        ShowProgress(ProgressMonitor().DefaultWording());
}

void CloseProgress() {
    // hide() does not send a close event, so the last step's text stays in the label; the next
    // ShowProgress replaces it anyway.
    if (HasProgressMonitor())
        ProgressMonitor().hide();
}
