/*
 * Send posts the given lines plus an RND line to the URL for the request's key. It keeps the same
 * RND for an unchanged request until the server reports success, then clears it.
 */
#include "shift/SafeRequest.h"

#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Globals.h"
#include "slip/CheckNumber.h"

TSafeRequest::TResult TSafeRequest::Send(const QStringList& lines) {
    const QString request = lines.join(u'\n');
    // The whole joined text decides: {"FLOAT=10"} sent again after a failure keeps its RND, while
    // {"FLOAT=20"} draws a new one.
    if (request != FPendingLines || FRnd == 0) {
        FPendingLines = request;
        FRnd = TCheckNumber().Key + 1; // the server takes no RND 0
    }
    QStringList sent = lines;
    sent << QStringLiteral("RND=") + QString::number(FRnd);
    FMessage.clear();
    FErrCode = 0;
    THttpBaseConnection& connection = Connection();
    if (!connection.PostForm(UrlList().URL(FUrlKey), sent))
        return TResult::Failed;
    const TBaseStringList& reply = connection.ReplyList();
    // A missing or unreadable ERRCODE counts as 114, so the call returns Refused rather than Done.
    FErrCode = StrToIntDef(reply.Value(QStringLiteral("ERRCODE")), 114);
    if (FErrCode != 0) {
        FMessage = reply.Value(QStringLiteral("ERRMSG"));
        return TResult::Refused;
    }
    // Done: whatever comes next is a new request with an RND of its own.
    FPendingLines.clear();
    FRnd = 0;
    return TResult::Done;
}

// This is whatever the shared connection last received, so read it before another request goes
// out.
const TBaseStringList& TSafeRequest::Reply() const {
    return Connection().ReplyList();
}
