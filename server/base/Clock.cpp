/*
 * Gives the server its time, from the system clock or from a fixed clock a test can set and move.
 * Current reads the shared atomic FixedSeconds and falls back to the system clock while it holds
 * the RealTime sentinel. TFixed sets that value for as long as it lives. Text forms are
 * "YYYY-MM-DD HH:MM:SS" in UTC, through Strftime and gmtime_r. Zone-aware conversions go through
 * QTimeZone, and an unknown zone falls back to UTC.
 */
#include "base/Clock.h"

#include <QDateTime>
#include <QTimeZone>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <limits>

namespace kalvo_server {

namespace {

// The lowest int64 marks "no fixed time", a count of seconds no test would set.
constexpr std::int64_t RealTime = std::numeric_limits<std::int64_t>::min();
// Request threads read the clock while a test moves it: one atomic count of seconds.
std::atomic<std::int64_t> FixedSeconds{RealTime};

std::string Strftime(TClock::TTime time, const char* format) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[32];
    // 32 bytes hold the longest format used here, 19 characters plus the terminator.
    std::strftime(buffer, sizeof buffer, format, &utc);
    return buffer;
}

} // namespace

std::optional<std::pair<std::string, std::string>> TClock::DayIn(const std::string& day,
                                                                 const std::string& zone) {
    const QDate date = QDate::fromString(QString::fromStdString(day), Qt::ISODate);
    // Requiring 10 characters turns away forms Qt's ISO parsing might accept that are not exactly
    // "YYYY-MM-DD".
    if (day.size() != 10 || !date.isValid())
        return std::nullopt;
    QTimeZone tz(QByteArray::fromStdString(zone));
    if (!tz.isValid())
        tz = QTimeZone::utc();
    // Local midnight in the zone, returned as a UTC text, so across a daylight saving change the
    // span is 23 or 25 hours.
    const auto startOf = [&](const QDate& d) {
        return Format(TTime(std::chrono::seconds(d.startOfDay(tz).toSecsSinceEpoch())));
    };
    // The second value is the start of the next day, so the pair bounds the day with the end
    // excluded.
    return std::make_pair(startOf(date), startOf(date.addDays(1)));
}

std::string TClock::FormatIn(TTime time, const std::string& zone) {
    // The standard library of our compiler has no time zones yet, and switching TZ for localtime would
    // change the zone under every other request thread; Qt reads the tz database without either.
    const QTimeZone tz(QByteArray::fromStdString(zone));
    // An unknown zone gives UTC text rather than an error.
    if (!tz.isValid())
        return Format(time);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, tz);
    const QDate d = local.date();
    const QTime t = local.time();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second());
    return buffer;
}

std::string TClock::ZoneAbbreviation(TTime time, const std::string& zone) {
    const QTimeZone tz(QByteArray::fromStdString(zone));
    if (!tz.isValid())
        return "UTC";
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    const QString name = tz.abbreviation(QDateTime::fromSecsSinceEpoch(seconds, tz));
    // When Qt has no abbreviation for the zone, its name is shown instead.
    return name.isEmpty() ? zone : name.toStdString();
}

TClock::TTime TClock::Current() {
    // A single atomic load, so a concurrent Set or Advance is seen either in full or not at all.
    const std::int64_t fixed = FixedSeconds.load();
    if (fixed == RealTime)
        return std::chrono::system_clock::now();
    return TTime(std::chrono::seconds(fixed));
}

std::string TClock::Now() {
    return Format(Current());
}

std::string TClock::Today() {
    return Strftime(Current(), "%Y-%m-%d");
}

std::string TClock::Format(TTime time) {
    return Strftime(time, "%Y-%m-%d %H:%M:%S");
}

std::optional<TClock::TTime> TClock::Parse(const std::string& text) {
    std::tm t{};
    int consumed = 0;
    // %n is not counted in the return value, so 6 means all six fields; comparing consumed with
    // the size refuses any trailing text.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                    &t.tm_min, &t.tm_sec, &consumed) != 6 ||
        static_cast<std::size_t>(consumed) != text.size())
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // timegm reads the fields as UTC, the inverse of Format.
    return std::chrono::system_clock::from_time_t(timegm(&t));
}

TClock::TFixed::TFixed(TTime at) {
    Set(at);
}

TClock::TFixed::~TFixed() {
    // Leaving the scope puts the real clock back, and the last stored value is overwritten with
    // the sentinel.
    FixedSeconds.store(RealTime);
}

void TClock::TFixed::Set(TTime at) {
    // Whole seconds only: any fraction of the given time is dropped.
    FixedSeconds.store(std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count());
}

void TClock::TFixed::Advance(std::chrono::seconds by) {
    // Moves a fixed clock forward by the given seconds.
    FixedSeconds.fetch_add(by.count());
}

} // namespace kalvo_server
