/*
 * Builds name=value lines and sends them to the script stored under a URL key, through the shared
 * Connection() and UrlList(). Each sender returns true only when the transfer went through and
 * StatusCode() is StatusOk.
 */
#include "net/FormRequest.h"

#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"

QString Pair(const char* name, const QString& value) {
    return QLatin1String(name) + QLatin1Char('=') + value;
}

QString Pair(const char* name, int value) {
    return Pair(name, QString::number(value));
}

bool PostToKey(const char* urlKey, const QStringList& lines) {
    return Connection().PostForm(UrlList().URL(QLatin1String(urlKey)), lines) &&
           Connection().StatusCode() == THttpConnectStatus::StatusOk;
}

bool PostQueryToKey(const char* urlKey, const QStringList& queryLines) {
    // Each line is split at its first "=", both sides are percent-encoded on their own, and the
    // pairs are joined with "&".
    const QString query = THttpBaseConnection::EncodeForm(THttpBaseConnection::PairsFromLines(queryLines));
    return Connection().PostFormWithQuery(UrlList().URL(QLatin1String(urlKey)), query) &&
           Connection().StatusCode() == THttpConnectStatus::StatusOk;
}

bool GetFromKey(const char* urlKey, const QStringList& queryLines) {
    const QString query = THttpBaseConnection::EncodeForm(THttpBaseConnection::PairsFromLines(queryLines));
    return Connection().GetParsed(UrlList().URL(QLatin1String(urlKey)), query) &&
           Connection().StatusCode() == THttpConnectStatus::StatusOk;
}
