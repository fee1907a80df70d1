#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace Dialogs {
namespace {

QString& TitleText() {
    static QString title = QStringLiteral("Kalvo388");
    return title;
}

QWidget* ActiveParent() {
    return QApplication::activeWindow();
}

class TDesktopBackend : public TBackend {
public:
    void ShowMessage(const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, ActiveParent());
        box.exec();
    }

    bool Confirm(const QString& text) override {
        QMessageBox box(QMessageBox::Question, Title(), text, QMessageBox::Yes | QMessageBox::No,
                        ActiveParent());
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }

    void Information(const QString& text, const QPoint& topLeft) override {
        QMessageBox box(QMessageBox::Information, Title(), text, QMessageBox::Ok, ActiveParent());
        box.move(topLeft);
        box.exec();
    }

    void Beep() override { QApplication::beep(); }

    void ProcessMessages(int times) override {
        for (int i = 0; i < times; ++i)
            QCoreApplication::processEvents();
    }

    int RunModal(QDialog& dialog) override { return dialog.exec(); }
};

TDesktopBackend DesktopBackend;
TBackend* Current = &DesktopBackend;

} // namespace

void ShowMessage(const QString& text) {
    Current->ShowMessage(text);
}
bool Confirm(const QString& text) {
    return Current->Confirm(text);
}
void Information(const QString& text, const QPoint& topLeft) {
    Current->Information(text, topLeft);
}
void Beep() {
    Current->Beep();
}
void ProcessMessages(int times) {
    Current->ProcessMessages(times);
}
int RunModal(QDialog& dialog) {
    return Current->RunModal(dialog);
}

bool UseQtTranslations(const QLocale& locale) {
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    if (!translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void SetTitle(const QString& title) {
    TitleText() = title;
}
const QString& Title() {
    return TitleText();
}

TBackend* SetBackend(TBackend* backend) {
    TBackend* previous = Current;
    Current = backend ? backend : &DesktopBackend;
    return previous == &DesktopBackend ? nullptr : previous;
}

} // namespace Dialogs
