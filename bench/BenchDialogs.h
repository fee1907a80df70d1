#pragma once

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDialog>

#include <cstdio>
#include <cstdlib>

// No one sits at a benchmark to answer a box: a message, question or modal dialog ends the run with
// its text instead of waiting for ever. A run that shows one measures something else anyway.
class TBenchDialogs : public Dialogs::TBackend {
public:
    TBenchDialogs() { FPrevious = Dialogs::SetBackend(this); }
    ~TBenchDialogs() override { Dialogs::SetBackend(FPrevious); }
    TBenchDialogs(const TBenchDialogs&) = delete;
    TBenchDialogs& operator=(const TBenchDialogs&) = delete;

    void ShowMessage(const QString& text) override { Fail("message", text); }
    bool Confirm(const QString& text) override {
        Fail("question", text);
        return false;
    }
    void Information(const QString& text, const QPoint&) override { Fail("information", text); }
    void Beep() override {}
    void ProcessMessages(int times) override {
        for (int i = 0; i < times; ++i)
            QCoreApplication::processEvents();
    }
    int RunModal(QDialog& dialog) override {
        Fail("modal dialog", dialog.metaObject()->className());
        return QDialog::Rejected;
    }

private:
    [[noreturn]] static void Fail(const char* kind, const QString& text) {
        std::fprintf(stderr, "benchmark stopped: a %s nobody answers: %s\n", kind, qPrintable(text));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(3);
    }

    Dialogs::TBackend* FPrevious = nullptr;
};
