// A reply body as the server (or anything answering in its place) might send it, read the way the
// connection reads every reply: normalised, cut into lines, its status block read, then its keys.
#include "Invariants.h"
#include "net/HttpBaseConnection.h"
#include "net/HttpConnectStatus.h"

namespace {

const char* const StatusKeys[] = {"STATUS",    "STATUS_DESC",  "ERRCODE",       "ERRMSG",
                                  "EXCEPTNUM", "EXCEPTNUMLOW", "EXCEPTNUMHIGH", "EXCEPTMSG"};

void CheckLines(const TBaseStringList& reply) {
    for (int i = 0; i < reply.Count(); ++i)
        FUZZ_CHECK(!reply.Strings(i).contains(u'\r') && !reply.Strings(i).contains(u'\n'),
                   "line %d keeps a line break", i);
    FUZZ_CHECK(TBaseStringList::FromText(reply.Text()).Lines() == reply.Lines(),
               "the lines do not survive Text and SetText");
    for (int n = -1; n <= reply.Count(); ++n) {
        const QString expected = n >= 0 && n < reply.Count() ? reply.Strings(n).trimmed() : QString();
        FUZZ_CHECK(reply.Line(n) == expected, "Line(%d)", n);
    }
}

void CheckStatus(const TBaseStringList& reply) {
    THttpConnectStatus status;
    status.ReadFrom(reply);
    const int code = status.StatusCode();
    FUZZ_CHECK(code == THttpConnectStatus::StatusOk || code == THttpConnectStatus::StatusSessionRefused ||
                   code == THttpConnectStatus::StatusFailed,
               "status code %d", code);
    FUZZ_CHECK(!status.IsGood() || code == THttpConnectStatus::StatusOk, "a good status with code %d", code);
    if (reply.Value(QStringLiteral("STATUS")).isEmpty())
        FUZZ_CHECK(status.Status() == THttpConnectStatus::StatusEmpty, "no STATUS read as %d",
                   status.Status());
}

// Looks up the reply's own names, in other cases and with indices, besides the status keys: the keys a
// caller would ask for are the ones that are there.
void CheckLookups(const TBaseStringList& reply) {
    if (!HasAsciiNames(reply.Lines()))
        return;
    for (const char* key : StatusKeys)
        CheckLookup(reply, QString::fromLatin1(key), 0, 0);
    const int names = std::min(reply.Count(), 48);
    for (int n = 0; n < names; ++n) {
        const QString name = reply.Names(n);
        CheckLookup(reply, name, 0, 0);
        CheckLookup(reply, name.toLower(), 0, 0);
        const qsizetype underscore = name.indexOf(u'_');
        if (underscore <= 0)
            continue;
        const QString base = name.left(underscore).toUpper();
        for (int i = 1; i <= 3; ++i)
            for (int j = 0; j <= 2; ++j)
                CheckLookup(reply, base, i, j);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TBaseStringList reply = TBaseStringList::FromText(THttpBaseConnection::NormaliseReply(body));
    CheckLines(reply);
    CheckStatus(reply);
    CheckLookups(reply);
    return 0;
}
