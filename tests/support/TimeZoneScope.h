#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Runs the program as if its computer were set to another time zone (TZ), until the scope ends.
class TTimeZoneScope {
public:
    explicit TTimeZoneScope(const char* zone) : FHad(qEnvironmentVariableIsSet("TZ")), FOld(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TTimeZoneScope() {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }
    TTimeZoneScope(const TTimeZoneScope&) = delete;
    TTimeZoneScope& operator=(const TTimeZoneScope&) = delete;

private:
    bool FHad;
    QByteArray FOld;
};
