#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Types one character into a widget as the keyboard would: a press carrying the text, then a release.
inline void TypeKey(QWidget* widget, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Types each character of text in turn.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        TypeKey(widget, c.toUpper().unicode(), QString(c));
}
