#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TBaseStringList;

// A request that changes something at the server and so carries an RND. The RND stays while the same
// request is sent again after a failure, so the server answers the retry with what it did the first
// time; a changed request or a completed one draws a new RND.
class TSafeRequest {
public:
    enum class TResult { Done, Refused, Failed };

    explicit TSafeRequest(QString urlKey) : FUrlKey(std::move(urlKey)) {}

    // Sends the lines with the RND; Refused leaves the server's ERRMSG in Message().
    TResult Send(const QStringList& lines);
    const TBaseStringList& Reply() const;
    const QString& Message() const { return FMessage; }
    int ErrCode() const { return FErrCode; }
    quint32 PendingRnd() const { return FRnd; }

private:
    QString FUrlKey;
    QString FPendingLines;
    quint32 FRnd = 0;
    QString FMessage;
    int FErrCode = 0;
};
