/*
 * Replaces the dialog backend for its lifetime and records every call in FLog. Confirmations take
 * the answers queued with AnswerConfirm, and modal dialogs run the script stored under their class
 * name. The destructor puts back the backend it replaced and checks that the queue was used up.
 */
#include "DialogRecorder.h"

#include <QCoreApplication>
#include <QDialog>
#include <gtest/gtest.h>

TDialogRecorder::TDialogRecorder() : FPrevious(Dialogs::SetBackend(this)) {}

TDialogRecorder::~TDialogRecorder() {
    Dialogs::SetBackend(FPrevious);
    EXPECT_TRUE(FAnswers.empty()) << FAnswers.size()
                                  << " planned confirmation answer(s) were never asked for";
}

void TDialogRecorder::OnModal(const std::string& className, TModalScript script) {
    FScripts[className] = std::move(script);
}

QStringList TDialogRecorder::Messages() const {
    QStringList out;
    for (const QString& line : FLog)
        if (line.startsWith(QStringLiteral("message: ")))
            out << line.mid(9);
    return out;
}

void TDialogRecorder::ClearLog() {
    // Queued answers and modal scripts stay.
    FLog.clear();
    FBeeps = 0;
}

void TDialogRecorder::ShowMessage(const QString& text) {
    FLog << QStringLiteral("message: ") + text;
}

bool TDialogRecorder::Confirm(const QString& text) {
    FLog << QStringLiteral("confirm: ") + text;
    if (FAnswers.empty()) {
        ADD_FAILURE() << "unexpected confirmation: " << text.toStdString();
        // An unplanned confirmation is still logged, and is answered no.
        return false;
    }
    const bool answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
}

void TDialogRecorder::Information(const QString& text, const QPoint& topLeft) {
    FLastInfoPos = topLeft;
    FLog << QStringLiteral("info: ") + text;
}

void TDialogRecorder::Beep() {
    ++FBeeps;
    FLog << QStringLiteral("beep");
}

void TDialogRecorder::ProcessMessages(int times) {
    for (int i = 0; i < times; ++i)
        QCoreApplication::processEvents();
}

int TDialogRecorder::RunModal(QDialog& dialog) {
    const std::string name = dialog.metaObject()->className();
    FLog << QStringLiteral("modal: ") + QString::fromStdString(name);
    auto it = FScripts.find(name);
    if (it == FScripts.end()) {
        // An unscripted dialog fails the test and counts as rejected; it is never shown.
        ADD_FAILURE() << "unscripted modal dialog: " << name;
        return QDialog::Rejected;
    }
    // Shown and given one event pass before the script runs, and hidden afterwards whatever the
    // script returns.
    dialog.show();
    QCoreApplication::processEvents();
    const int result = it->second(dialog);
    dialog.hide();
    return result;
}
