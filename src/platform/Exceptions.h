#pragma once

#include <QString>
#include <stdexcept>

// The base of every error this program raises on purpose. The application's default handler shows
// its message and carries on, so the text must be something an operator can read.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message) : std::runtime_error(message.toStdString()), Msg(message) {}
    const QString& Message() const { return Msg; }

private:
    QString Msg;
};

// A strict number conversion failed; the message names the offending text.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
