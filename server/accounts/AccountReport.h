#pragma once

#include "http/FormData.h"
#include "http/Reply.h"
#include "http/Sessions.h"

#include <optional>
#include <string>

namespace kalvo_server {

class TDatabase;

// GETREPORT: the figures of the counter's shop over whole days of the shop's own calendar.
class TAccountReport {
public:
    static constexpr int MaxDays = 400;
    // The days a report may name.
    static constexpr int FirstYear = 2000;
    static constexpr int LastYear = 2100;

    static void Report(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
    // The UTC moment ("YYYY-MM-DD HH:MM:SS") at which the day "YYYY-MM-DD" begins in the time zone;
    // nothing when the text is no such day or one outside FirstYear .. LastYear.
    static std::optional<std::string> DayStartUtc(const std::string& day, const std::string& zone);
};

} // namespace kalvo_server
