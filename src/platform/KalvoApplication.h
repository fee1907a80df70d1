#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler is shown to the operator and
// the program goes on, the way a counter terminal must keep serving after one bad input.
class TKalvoApplication : public QApplication {
    Q_OBJECT
public:
    TKalvoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an exception's message through the dialog layer; public so the program entry can reuse it.
    static void ShowException(const std::exception_ptr& error);
};
