#pragma once

#include <QPoint>
#include <QString>

class QDialog;
class QLocale;

// Every message box, confirmation, beep, modal dialog and forced message processing of the program
// goes through here, so tests can swap in a recorder that logs and answers instead of blocking.
namespace Dialogs {

class TBackend {
public:
    virtual ~TBackend() = default;
    virtual void ShowMessage(const QString& text) = 0;
    virtual bool Confirm(const QString& text) = 0;
    virtual void Information(const QString& text, const QPoint& topLeft) = 0;
    virtual void Beep() = 0;
    virtual void ProcessMessages(int times) = 0;
    virtual int RunModal(QDialog& dialog) = 0;
};

// A plain message with an OK button.
void ShowMessage(const QString& text);
// A Yes/No question; true for Yes.
bool Confirm(const QString& text);
// An information box with OK whose top-left corner sits at a global screen position.
void Information(const QString& text, const QPoint& topLeft);
void Beep();
// Lets the interface repaint and handle input `times` times; used only where the flow asks for it.
void ProcessMessages(int times = 1);
// Shows the dialog modally, centred over its owner's window, and returns its result code
// (QDialog::Accepted / Rejected / done(n)).
int RunModal(QDialog& dialog);
// Centres a dialog that is about to open over the nearest shown window among its owners. Qt centres
// on the owner's own window only, and many dialogs are owned by a form that never shows (the placing
// form of a bet), which would put them in the screen's top-left corner.
void PlaceOverOwner(QDialog& dialog);

// The caption of every message box: the program's title, then its application name once the configuration
// names it. Kept here and not as Qt's application display name, which the window system would append to
// every window title.
void SetTitle(const QString& title);
const QString& Title();

// Loads Qt's own translations (the standard buttons' Yes, No, Cancel ...) for the locale, replacing any
// loaded before, so message boxes speak the operator's language. False when there are none for it.
bool UseQtTranslations(const QLocale& locale);

// Installs a backend (tests) or restores the desktop one with nullptr. Returns the previous backend.
TBackend* SetBackend(TBackend* backend);

} // namespace Dialogs
