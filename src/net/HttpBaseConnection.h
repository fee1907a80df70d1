#pragma once

#include "net/BaseStringList.h"
#include "net/HttpConnectStatus.h"
#include "net/WebSession.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>

using TFormPairs = QList<QPair<QString, QString>>;

// Something a feature keeps for as long as the connection lives (the country codes read once per
// connection, for one); the connection frees it with itself without knowing what it is.
class TConnectionAttachment {
public:
    virtual ~TConnectionAttachment() = default;
};

struct TConnectionOptions {
    // A CA bundle to trust instead of the system's; for a server with its own certificate.
    QString CaFile;
    int ConnectTimeoutSeconds = 10;
    // A reply that sends nothing for this long is given up, so a dead server never hangs the counter.
    int StallTimeoutSeconds = 30;
    // No reply the terminal reads comes near this; a larger one is a fault and fails the request
    // instead of filling the memory of the counter.
    qsizetype MaxReplyBytes = 32 * 1024 * 1024;
};

// The terminal's one channel to the server: blocking HTTP(S) GETs and form POSTs on libcurl, one
// fresh connection per request. Every request leaves its normalised reply lines in ReplyList() and
// its status in Status(); nothing ever throws out of here, a failure is a transport status instead.
class THttpBaseConnection {
public:
    THttpBaseConnection();
    ~THttpBaseConnection();
    THttpBaseConnection(const THttpBaseConnection&) = delete;
    THttpBaseConnection& operator=(const THttpBaseConnection&) = delete;

    void SetOptions(const TConnectionOptions& options) { FOptions = options; }
    const TConnectionOptions& Options() const { return FOptions; }

    // Parameter lines are name=value; each name and value is encoded on its own, so a value can
    // hold "&", "=" or line breaks without adding or changing a parameter.
    bool PostForm(const QString& url, const QStringList& params = {});
    bool PostFormWithQuery(const QString& url, const QString& extraQuery, const QStringList& params = {});
    // A STATUS of 103 on a GET is not a refusal of the session; it is cleared to 0.
    bool GetParsed(const QString& url, const QString& query);
    // The reply is not searched for status keys; true unless the transport failed.
    bool GetRaw(const QString& url, const QString& query);
    // Display text download; copies the reply's VERSION into the session record.
    bool GetTexts(const QString& url, int regionId, int type);
    // The logon request; on status 0 the reply fills the session record.
    bool Logon(const QString& url, const QString& userName, const QString& password, bool force);
    void Logout(const QString& url, int logId);

    QString ReplyText() const { return FReply.Text(); }
    const TBaseStringList& ReplyList() const { return FReply; }
    QString RawReply() const { return QString::fromUtf8(FRawReply); }
    int StatusCode() const { return FStatus.StatusCode(); }
    QString StatusDescription() const { return FStatus.StatusDescription(); }
    bool IsActivated() const;
    const THttpConnectStatus& Status() const { return FStatus; }
    THttpConnectStatus& Status() { return FStatus; }
    const TWebSession& WebSession() const { return FWebSession; }

    // The connection's one T, made on first use and freed with the session: a logon or logout drops
    // every T, so what the server told one counter is never shown to the next one.
    template <class T> T& Attached() {
        static_assert(std::is_base_of_v<TConnectionAttachment, T>);
        std::unique_ptr<TConnectionAttachment>& slot = FAttachments[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }

    // name=value lines as pairs, split at the first "="; a line without "=" is a name with no value.
    static TFormPairs PairsFromLines(const QStringList& lines);
    // application/x-www-form-urlencoded: every name and value percent-encoded, joined by "&".
    static QString EncodeForm(const TFormPairs& pairs);
    static QString EncodeComponent(const QString& text);
    // Cuts an HTML reply at its p and br tags and folds doubled line breaks, so that a page and a
    // plain key=value body give the same lines.
    static QString NormaliseReply(const QString& body);
    static QByteArray NormaliseUtf8Reply(const QByteArray& body);
    // The reply body as UTF-8, read in the charset its Content-Type declares; taken as UTF-8 when it
    // declares none or one this system cannot decode. A UTF-8 body is passed on as it came.
    static QByteArray BodyAsUtf8(const QByteArray& body, const QString& contentType);

private:
    enum class TMethod { Get, Post };
    int Request(TMethod method, const QString& url, const QByteArray& body);
    bool SessionPost(const QString& url, const QString& extraQuery, const QStringList& params);

    TConnectionOptions FOptions;
    bool FRawMode = false;
    QByteArray FRawReply; // UTF-8
    TBaseStringList FReply;
    TWebSession FWebSession;
    THttpConnectStatus FStatus;
    std::map<std::type_index, std::unique_ptr<TConnectionAttachment>> FAttachments;
};
