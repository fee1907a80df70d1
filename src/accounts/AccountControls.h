#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;
class TTerminalButton;

// The pieces the client account forms share: captions by number, named controls, field colours,
// touch buttons, key rules of the edits and the folder the receipt logos come from.
namespace AccountForms {

// The light grey of an input that is switched off.
inline const QColor FieldOffColour(237, 237, 237);
inline const QColor FieldSilver(192, 192, 192);

QString T(int n);

template <class W, class... A> W* Make(QWidget* parent, const char* name, A&&... args) {
    auto* w = new W(std::forward<A>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The window colour of the palette, or the given colour, as the field's background.
void PaintField(QWidget* field, const QColor& colour);
void PaintFieldNormal(QWidget* field);

// A touch button over source (whose design enabled state it keeps) that runs click.
TTerminalButton* CoverButton(QDialog* owner, QPushButton* source, int tag, std::function<void()> click);

// The data folder of the configuration, where the receipt logos are kept.
QString ReceiptDataFolder();

// What a typed character becomes in an edit: itself to pass, another character to type that instead,
// or a null QChar to swallow it.
using TKeyRule = std::function<QChar(QChar)>;

// Applies a key rule to every character typed into an edit; a swallowed one beeps when asked to.
// Keys that type nothing (arrows, Tab, Enter) and backspace keep their usual meaning.
class TKeyFilter : public QObject {
public:
    TKeyFilter(QLineEdit* edit, TKeyRule rule, bool beep);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* FEdit;
    TKeyRule FRule;
    bool FBeep;
};

// Digits and "." pass (the mobile number, the receipt code).
QChar DigitsAndDot(QChar c);
// Digits, "." and the locale's decimal separator pass (an amount).
QChar AmountKey(QChar c);
// Every character passes as upper case (an account identifier).
QChar UpperCase(QChar c);
// Only the letters A to Z pass, as capitals, and "." (a request code).
QChar LetterOrDot(QChar c);

} // namespace AccountForms
