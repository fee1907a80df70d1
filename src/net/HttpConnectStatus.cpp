/*
 * Reduces the status keys of a parsed reply to one record. ReadFrom fills it from a reply,
 * SetTransportFailure marks a request that got no usable reply, and StatusCode folds the stored
 * status into 0, 103 or 1108 for callers.
 */
#include "net/HttpConnectStatus.h"

#include "net/BaseStringList.h"
#include "platform/Convert.h"

void THttpConnectStatus::Reset() {
    *this = THttpConnectStatus();
}

void THttpConnectStatus::ReadFrom(const TBaseStringList& reply) {
    FStatusDesc = reply.Value(QStringLiteral("STATUS_DESC"));
    const QString status = reply.Value(QStringLiteral("STATUS"));
    if (status.isEmpty()) {
        FStatus = StatusEmpty;
        FStatusDesc = QStringLiteral("TRANS_STATUS_EMPTY");
    } else {
        // A STATUS that is not an integer, such as "OK", becomes StatusUndefined and so gets the
        // WEB_UNDEFINED label below.
        FStatus = StrToIntDef(status, StatusUndefined);
    }
    if (FStatus == StatusUndefined)
        FStatusDesc = QStringLiteral("WEB_UNDEFINED");
    // An absent or non-numeric ERRCODE falls back to 114, not 0.
    FErrCode = StrToIntDef(reply.Value(QStringLiteral("ERRCODE")), 114);
    FErrMsg = reply.Value(QStringLiteral("ERRMSG"));
    FExceptNum = reply.IntValue(QStringLiteral("EXCEPTNUM"));
    FExceptNumLow = reply.IntValue(QStringLiteral("EXCEPTNUMLOW"));
    FExceptNumHigh = reply.IntValue(QStringLiteral("EXCEPTNUMHIGH"));
    FExceptMsg = reply.Value(QStringLiteral("EXCEPTMSG"));
}

void THttpConnectStatus::SetTransportFailure(int exceptionNumber, const QString& message) {
    FStatus = StatusFailed;
    FExceptNum = exceptionNumber;
    FExceptMsg = message;
}

int THttpConnectStatus::StatusCode() const {
    // For example, StatusEmpty (101) and StatusUndefined (999999) both come out as 1108.
    if (FStatus == StatusSessionRefused)
        return StatusSessionRefused;
    if (FStatus == StatusOk)
        return StatusOk;
    return StatusFailed;
}
