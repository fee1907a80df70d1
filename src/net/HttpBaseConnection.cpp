/*
 * Sends form requests over libcurl with a fresh easy handle per request and turns each reply into
 * a TBaseStringList. Request is the path every call takes: it clears the status and both replies,
 * configures curl, collects the body under a size cap, converts its charset to UTF-8, turns p and
 * br tags into CR LF, shortens doubled line breaks, loads FReply and, unless FRawMode is set,
 * reads the status from it. SessionPost, GetParsed, GetRaw, GetTexts and Logon set FRawMode and
 * build the address and body before calling Request. Logon fills the shared session data whose
 * LoginID, SessionID and TerminalID SessionPost then sends.
 */
#include "net/HttpBaseConnection.h"

#include "net/AgentBaseData.h"
#include "platform/Convert.h"

#include <curl/curl.h>

#include <QStringDecoder>

#include <memory>
#include <mutex>

namespace {

// curl_global_init has to run before any easy handle is made; call_once runs it a single time even
// when connections are built on several threads.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Filled by AppendBody; TooLarge tells Request that the write error came from the size cap and not
// from the network.
struct TReceived {
    QByteArray Body;
    qsizetype Limit = 0;
    bool TooLarge = false;
};

// libcurl hands over size * count bytes per call and aborts the transfer when fewer are reported
// as taken. With Limit 1000 and 900 bytes held, a 200-byte chunk (1100 > 1000) stops it, while a
// 100-byte chunk still fits exactly.
size_t AppendBody(char* data, size_t size, size_t count, void* target) {
    auto& received = *static_cast<TReceived*>(target);
    const qsizetype bytes = static_cast<qsizetype>(size * count);
    if (received.Body.size() + bytes > received.Limit) {
        received.TooLarge = true;
        return 0; // ends the transfer with a write error
    }
    received.Body.append(data, bytes);
    return size * count;
}

// These let the unique_ptrs free the handle and the header list on every return path of Request.
struct TCurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct TSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

const char* const UserAgent = "Mozilla/3.0 (compatible; Kalvo Terminal)";

} // namespace

THttpBaseConnection::THttpBaseConnection() {
    GlobalInit();
}

THttpBaseConnection::~THttpBaseConnection() = default;

// The split is at the first "=", so "a=b=c" becomes name "a" with value "b=c"; a line without "="
// becomes a name with an empty value, later sent as "name=".
TFormPairs THttpBaseConnection::PairsFromLines(const QStringList& lines) {
    TFormPairs pairs;
    pairs.reserve(lines.size());
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            pairs.append({line, QString()});
        else
            pairs.append({line.left(eq), line.mid(eq + 1)});
    }
    return pairs;
}

// Works on UTF-8 bytes and keeps only A-Z, a-z, 0-9 and "-._~"; everything else becomes %XX in
// upper-case hex. A space becomes "%20" rather than "+", and "é" (bytes C3 A9) becomes "%C3%A9".
QString THttpBaseConnection::EncodeComponent(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += QLatin1Char(static_cast<char>(c));
        } else {
            out += u'%';
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

QString THttpBaseConnection::EncodeForm(const TFormPairs& pairs) {
    QString out;
    for (const auto& [name, value] : pairs) {
        // Every encoded pair holds at least "=", so only the first pair goes in without a leading
        // "&".
        if (!out.isEmpty())
            out += u'&';
        out += EncodeComponent(name);
        out += u'=';
        out += EncodeComponent(value);
    }
    return out;
}

namespace {

// A tag that stands for a line break: p or br, with or without a closing slash and attributes of br.
// A "p" anywhere but first (closing p tags among them) marks a tag that stays.
bool IsBreakTag(QByteArrayView inside) {
    // Pure ASCII takes the byte path below; otherwise the tag is trimmed and lowered as a QString.
    bool ascii = true;
    for (const char c : inside)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) {
        // Blanks beyond ASCII trim as characters; the names themselves are ASCII either way.
        const QString tag = QString::fromUtf8(inside).trimmed().toLower();
        // A "p" after the first character keeps the tag: "/p" has one at index 1, so closing p
        // tags are never turned into breaks.
        if (tag.indexOf(u'p', 1) >= 0)
            return false;
        const qsizetype slash = tag.indexOf(u'/');
        const QString head = (slash < 0 ? tag : tag.left(slash)).trimmed();
        return head == u"p" || head == u"br";
    }
    // For example "br", "BR/", " br / " and "p" all give a head of "p" or "br"; a head with
    // anything more after the name, such as "p class=x", fails the comparison and the tag stays.
    const QByteArrayView tag = inside.trimmed();
    for (qsizetype i = 1; i < tag.size(); ++i)
        if (tag[i] == 'p' || tag[i] == 'P')
            return false;
    const qsizetype slash = tag.indexOf('/');
    const QByteArrayView head = (slash < 0 ? tag : tag.first(slash)).trimmed();
    return head.compare("p", Qt::CaseInsensitive) == 0 || head.compare("br", Qt::CaseInsensitive) == 0;
}

// The first CR LF CR LF in [from, end), or end. Any four bytes in a row hold one of every fourth
// byte, so looking at those, and around the ones that are CR or LF, finds the first one while reading
// a quarter of a reply that has none.
const char* FindDoubledBreak(const char* from, const char* end) {
    // Only the bytes at from+3, from+7, ... are read first; a CR LF CR LF window holds only CR and
    // LF, so the one checked byte inside it triggers the inner search. For "ab\r\n\r\nc", the byte
    // at 3 is LF, and the windows starting at 0..3 are tried, matching at 2. The end - s >= 4 test
    // keeps the four-byte compare inside the buffer.
    for (const char* p = from + 3; p < end; p += 4) {
        if (*p != '\r' && *p != '\n')
            continue;
        for (const char* s = p - 3; s <= p; ++s)
            if (s >= from && end - s >= 4 && s[0] == '\r' && s[1] == '\n' && s[2] == '\r' && s[3] == '\n')
                return s;
    }
    return end;
}

} // namespace

// Goes through the UTF-8 routine so text and byte replies are normalised the same way.
QString THttpBaseConnection::NormaliseReply(const QString& body) {
    return QString::fromUtf8(NormaliseUtf8Reply(body.toUtf8()));
}

QByteArray THttpBaseConnection::NormaliseUtf8Reply(const QByteArray& body) {
    // Plain key=value replies have no tags and rarely a doubled line break: they pass as they came.
    static const QByteArrayView lineBreak("\r\n");
    QByteArray cut;
    qsizetype pos = 0;
    const qsizetype n = body.size();
    // Scans each "<" to the next ">": text between tags is copied as is, break tags become CR LF
    // and other tags are copied whole. An unmatched "<" stops the scan and the rest is copied
    // unchanged; "a<br>b<b>c" becomes "a\r\nb<b>c".
    if (body.indexOf('<') >= 0) {
        cut.reserve(n);
        while (pos < n) {
            const qsizetype open = body.indexOf('<', pos);
            if (open < 0)
                break;
            const qsizetype close = body.indexOf('>', open + 1);
            if (close < 0)
                break;
            cut.append(body.constData() + pos, open - pos);
            if (IsBreakTag(QByteArrayView(body).sliced(open + 1, close - open - 1)))
                cut.append(lineBreak);
            else
                cut.append(body.constData() + open, close - open + 1);
            pos = close + 1;
        }
        cut.append(body.constData() + pos, n - pos);
    } else {
        cut = body;
    }

    // One pass, left to right, without overlap: a run of three line breaks becomes two.
    const char* const begin = cut.constData();
    const char* const end = begin + cut.size();
    const char* from = begin;
    const char* at = FindDoubledBreak(from, end);
    // Without a doubled break the converted text is returned without a second copy.
    if (at == end)
        return cut;
    QByteArray out;
    out.reserve(cut.size());
    // Each CR LF CR LF becomes one CR LF and the search resumes after it: three breaks become two
    // (the first pair shrinks, the third is copied), and four become two.
    while (at != end) {
        out.append(from, at - from);
        out.append(lineBreak);
        from = at + 4;
        at = FindDoubledBreak(from, end);
    }
    out.append(from, end - from);
    return out;
}

// Takes the charset parameter of Content-Type, the last one if repeated, with quotes removed. A
// charset other than UTF-8 that QStringDecoder knows, such as "windows-1252", is decoded and
// re-encoded as UTF-8 and returned at once; otherwise the bytes are kept and only a leading UTF-8
// byte order mark is dropped.
QByteArray THttpBaseConnection::BodyAsUtf8(const QByteArray& body, const QString& contentType) {
    QString charset;
    for (const QString& parameter : contentType.split(u';').mid(1)) {
        const qsizetype eq = parameter.indexOf(u'=');
        if (eq >= 0 && parameter.left(eq).trimmed().compare(u"charset", Qt::CaseInsensitive) == 0)
            charset = parameter.mid(eq + 1).trimmed().remove(u'"');
    }
    if (!charset.isEmpty()) {
        const QByteArray name = charset.toLatin1();
        const auto known = QStringConverter::encodingForName(name.constData());
        if (!known || *known != QStringConverter::Utf8) {
            QStringDecoder decoder(name.constData());
            if (decoder.isValid())
                return QString(decoder.decode(body)).toUtf8();
        }
    }
    if (body.startsWith("\xEF\xBB\xBF"))
        return body.sliced(3);
    return body;
}

int THttpBaseConnection::Request(TMethod method, const QString& url, const QByteArray& body) {
    // Cleared first so that a failed request never leaves the previous reply for callers to read.
    FStatus.Reset();
    FReply.Clear();
    FRawReply.clear();

    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) {
        FStatus.SetTransportFailure(
            THttpConnectStatus::ExceptTransport,
            QStringLiteral("Request(%1): %2")
                .arg(method == TMethod::Get ? QStringLiteral("Get") : QStringLiteral("Post"), url));
        return FStatus.StatusCode();
    }
    CURL* h = curl.get();
    // libcurl writes a detailed message here on failure; it must stay alive until
    // curl_easy_perform returns.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    TReceived received;
    received.Limit = FOptions.MaxReplyBytes;
    const QByteArray address = url.toUtf8();

    std::unique_ptr<curl_slist, TSlistDeleter> headers(curl_slist_append(nullptr, "Accept: text/html, */*"));
    // Each append takes the list released from the unique_ptr and the returned head is owned
    // again.
    if (method == TMethod::Post)
        headers.reset(curl_slist_append(headers.release(),
                                        "Content-Type: application/x-www-form-urlencoded; charset=utf-8"));
    // No "Expect: 100-continue" round trip: some servers never answer it and the request would stall.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));

    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which it otherwise may do when resolving
    // names, unsafe with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Only http and https are allowed, for redirects too, and at most 10 redirects are followed.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_USERAGENT, UserAgent);
    // The terminal talks to its server directly; a stray proxy variable on a shop machine must not
    // send the bets elsewhere or cut the counter off. The empty name overrides the environment.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, ""); // whatever this libcurl can decode
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    // std::max turns a zero or negative setting into one second instead of passing it to libcurl.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(std::max(1, FOptions.ConnectTimeoutSeconds)));
    // The transfer is aborted when less than one byte per second arrives for StallTimeoutSeconds,
    // that is when the server goes silent that long.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, FOptions.StallTimeoutSeconds)));
    // The server certificate and host name are checked and TLS 1.2 is the lowest accepted version;
    // a set CaFile replaces the default certificate bundle.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    const QByteArray caFile = FOptions.CaFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
    if (method == TMethod::Post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // The size is set before COPYPOSTFIELDS so libcurl copies exactly body.size() bytes
        // instead of stopping at a zero byte.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.constData());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode result = curl_easy_perform(h);
    if (result != CURLE_OK) {
        // The size cap is tested first because libcurl only reports it as a write error; then
        // libcurl's detailed message, then its text for the code.
        const QString message =
            received.TooLarge
                ? QStringLiteral("The reply from %1 is larger than %2 bytes").arg(url).arg(received.Limit)
            : errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                             : QString::fromUtf8(curl_easy_strerror(result));
        FStatus.SetTransportFailure(THttpConnectStatus::ExceptTransport, message);
        return FStatus.StatusCode();
    }
    long httpCode = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &httpCode);
    // Redirects have already been followed; 4xx and 5xx answers are failures and any other code
    // has its body read.
    if (httpCode >= 400) {
        FStatus.SetTransportFailure(THttpConnectStatus::ExceptTransport,
                                    QStringLiteral("HTTP error %1 from %2").arg(httpCode).arg(url));
        return FStatus.StatusCode();
    }

    const char* contentType = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
    // No Content-Type header gives a null pointer and so an empty type, which keeps the bytes as
    // UTF-8.
    FRawReply = BodyAsUtf8(received.Body, contentType ? QString::fromLatin1(contentType) : QString());
    FReply.SetUtf8Text(NormaliseUtf8Reply(FRawReply));
    // A raw request's reply is not read for status fields, so FStatus stays as Reset left it.
    if (!FRawMode)
        FStatus.ReadFrom(FReply);
    return FStatus.StatusCode();
}

// Sends loginid and sessionid only once LoginID is positive, then the caller's lines. With
// TerminalID 42 and extraQuery "a=1" the address is url?data1=42&a=1; extraQuery must already be
// encoded.
bool THttpBaseConnection::SessionPost(const QString& url, const QString& extraQuery,
                                      const QStringList& params) {
    TFormPairs pairs;
    const TAgentBaseData& session = Session();
    if (session.LoginID > 0) {
        pairs.append({QStringLiteral("loginid"), QString::number(session.LoginID)});
        pairs.append({QStringLiteral("sessionid"), QString::number(session.SessionID)});
    }
    pairs.append(PairsFromLines(params));
    // "?data1=" is appended unconditionally, so url is expected to carry no query of its own.
    QString address = url + QStringLiteral("?data1=") + QString::number(session.TerminalID);
    if (!extraQuery.isEmpty())
        address += u'&' + extraQuery;
    FRawMode = false;
    return Request(TMethod::Post, address, EncodeForm(pairs).toUtf8()) == THttpConnectStatus::StatusOk;
}

bool THttpBaseConnection::PostForm(const QString& url, const QStringList& params) {
    return SessionPost(url, QString(), params);
}

bool THttpBaseConnection::PostFormWithQuery(const QString& url, const QString& extraQuery,
                                            const QStringList& params) {
    return SessionPost(url, extraQuery, params);
}

bool THttpBaseConnection::GetParsed(const QString& url, const QString& query) {
    FRawMode = false;
    Request(TMethod::Get, query.isEmpty() ? url : url + u'?' + query, {});
    // A refused session is turned into OK before the check; a GET here sends no session pair.
    if (FStatus.Status() == THttpConnectStatus::StatusSessionRefused)
        FStatus.SetStatus(THttpConnectStatus::StatusOk);
    return FStatus.StatusCode() == THttpConnectStatus::StatusOk;
}

// Succeeds for any status but StatusFailed. FReply keeps the normalised lines and FRawReply the
// converted body; FRawMode is reset so later calls read the status again.
bool THttpBaseConnection::GetRaw(const QString& url, const QString& query) {
    FRawMode = true;
    Request(TMethod::Get, query.isEmpty() ? url : url + u'?' + query, {});
    FRawMode = false;
    return FStatus.Status() != THttpConnectStatus::StatusFailed;
}

bool THttpBaseConnection::GetTexts(const QString& url, int regionId, int type) {
    FRawMode = false;
    Request(TMethod::Get, url + QStringLiteral("?type=%1&regionid=%2").arg(type).arg(regionId), {});
    // VERSION is read even when the request failed, from the reply Request cleared at its start.
    Session().StringVersion = FReply.IntValue(QStringLiteral("VERSION"));
    return FStatus.Status() == 0 && FStatus.ExceptNum() == 0;
}

// Each attempt generates a new web session and sends its keys with the credentials, without data1
// or a session pair; Logon returns false only when Request does not report StatusOk.
bool THttpBaseConnection::Logon(const QString& url, const QString& userName, const QString& password,
                                bool force) {
    FRawMode = false;
    FAttachments.clear();
    FWebSession.Generate();
    TAgentBaseData& session = Session();
    const TFormPairs pairs = {
        {QStringLiteral("username"), userName},
        {QStringLiteral("password"), password},
        {QStringLiteral("SessionID"), TWebSession::Format(FWebSession.SessionID)},
        {QStringLiteral("CKey"), TWebSession::Format(FWebSession.CKey)},
        {QStringLiteral("SKey"), TWebSession::Format(FWebSession.SKey)},
        {QStringLiteral("AppVersion"), session.AppVersionText().trimmed()},
        {QStringLiteral("ForceLogin"), force ? QStringLiteral("1") : QStringLiteral("0")},
    };
    if (Request(TMethod::Post, url, EncodeForm(pairs).toUtf8()) != THttpConnectStatus::StatusOk)
        return false;

    const TBaseStringList& r = FReply;
    const QString euMember = r.Value(QStringLiteral("EUMEMBER"));
    // The value counts as a member when it reads as positive, with 1 passed as the fallback.
    session.EUMEMBER = StrToIntDef(euMember, 1) > 0;
    session.TerminalID = r.IntValue(QStringLiteral("TerminalID"));
    const bool echoed = r.IntValue(QStringLiteral("SessionID")) == static_cast<int>(FWebSession.SessionID);
    // The login is taken only when the reply echoes the SessionID just generated; otherwise
    // LoginID stays 0.
    session.LoginID = echoed ? r.IntValue(QStringLiteral("LoginID")) : 0;
    session.ShopName = r.Value(QStringLiteral("ShopName"));
    session.Currency = r.Value(QStringLiteral("Currency"));
    session.ReceiptHeader = r.Value(QStringLiteral("ReceiptHeader"));
    session.LastLogin = r.Value(QStringLiteral("LastLogin"));
    session.StringVersion = r.IntValue(QStringLiteral("StringVersion"));
    session.REGIONID = r.IntValue(QStringLiteral("REGIONID"));
    // ForceLogin is set whenever the login was refused or not echoed, that is whenever LoginID is
    // 0.
    session.ForceLogin = session.LoginID == 0;
    // The generated session number is stored whether or not the server echoed it.
    session.SessionID = static_cast<int>(FWebSession.SessionID);
    return true;
}

void THttpBaseConnection::Logout(const QString& url, int logId) {
    // Goes through SessionPost so the logout carries the session pair; its result is not checked,
    // and attachments are cleared either way.
    SessionPost(url, QString(), {QStringLiteral("logoutlogid=") + QString::number(logId)});
    FAttachments.clear();
}

bool THttpBaseConnection::IsActivated() const {
    // "true" and "false" in any letter case decide directly; any other value counts as activated
    // when it reads as a nonzero integer, with 0 as the fallback, so "2" is true.
    const QString value = FReply.Values(QStringLiteral("Activate")).toLower();
    if (value == u"true")
        return true;
    if (value == u"false")
        return false;
    return StrToIntDef(value, 0) != 0;
}
