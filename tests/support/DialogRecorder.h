#pragma once

#include "platform/Dialogs.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>

// Stands in for every message box, confirmation, beep and modal dialog while it lives. Messages are
// logged in order ("message: ...", "confirm: ...", "info: ...", "beep"); confirmations are answered
// from a queue and modal dialogs by a script registered for their class. Anything unplanned fails
// the running test instead of blocking it.
class TDialogRecorder : public Dialogs::TBackend {
public:
    using TModalScript = std::function<int(QDialog&)>;

    TDialogRecorder();
    ~TDialogRecorder() override;

    void AnswerConfirm(bool yes) { FAnswers.push_back(yes); }
    // Script for dialogs whose class (metaObject()->className()) is className.
    void OnModal(const std::string& className, TModalScript script);
    // Runs dialogs of className in a real nested modal loop, as the program does: once the loop runs,
    // operate acts on the shown dialog as the operator would, and the dialog's own timers work.
    template <class TDialog = QDialog, class TOperate>
    void OperateModal(const std::string& className, TOperate operate) {
        OnModal(className, [operate](QDialog& shown) {
            auto& dialog = dynamic_cast<TDialog&>(shown);
            QTimer::singleShot(0, &dialog, [&dialog, operate] { operate(dialog); });
            return dialog.exec();
        });
    }
    // The same for the dialogs of class TDialog.
    template <class TDialog, class TOperate> void OperateModal(TOperate operate) {
        OperateModal<TDialog>(TDialog::staticMetaObject.className(), std::move(operate));
    }

    const QStringList& Log() const { return FLog; }
    // Just the texts of plain messages, in order.
    QStringList Messages() const;
    int Beeps() const { return FBeeps; }
    void ClearLog();

    void ShowMessage(const QString& text) override;
    bool Confirm(const QString& text) override;
    void Information(const QString& text, const QPoint& topLeft) override;
    void Beep() override;
    void ProcessMessages(int times) override;
    int RunModal(QDialog& dialog) override;

    QPoint LastInformationPos() const { return FLastInfoPos; }

private:
    Dialogs::TBackend* FPrevious;
    QStringList FLog;
    std::deque<bool> FAnswers;
    std::map<std::string, TModalScript> FScripts;
    int FBeeps = 0;
    QPoint FLastInfoPos;
};
