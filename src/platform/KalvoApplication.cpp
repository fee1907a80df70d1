/*
 * Catches any exception thrown while an event is delivered, shows it through the dialog layer and
 * reports the event as unhandled, so the event loop keeps running.
 */
#include "platform/KalvoApplication.h"

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

TKalvoApplication::TKalvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKalvoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
    }
    return false;
}

void TKalvoApplication::ShowException(const std::exception_ptr& error) {
    try {
        // Rethrowing lets the catch clauses sort the error: the program's Exception shows its
        // QString, other standard exceptions show their what() text.
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        Dialogs::ShowMessage(e.Message());
    } catch (const std::exception& e) {
        Dialogs::ShowMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // A thrown object that is no exception still tells the operator something went wrong.
        Dialogs::ShowMessage(QString());
    }
}
