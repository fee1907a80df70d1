/*
 * Lists every region libphonenumber supports, with its calling code, English name and EU
 * membership, sorted by name. The list is built once and kept.
 */
#include "sms/CountryCodes.h"

#include <QCollator>
#include <QLocale>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <array>
#include <set>

namespace kalvo_server {

namespace {

using i18n::phonenumbers::PhoneNumberUtil;

// Membership is a political fact that no package we build on keeps; it changes rarely and by treaty.
constexpr std::array<const char*, 27> EuMembers = {"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES",
                                                   "FI", "FR", "GR", "HR", "HU", "IE", "IT", "LT", "LU",
                                                   "LV", "MT", "NL", "PL", "PT", "RO", "SE", "SI", "SK"};

// Falls back to the region code itself when Qt knows no territory for it.
std::string EnglishName(const std::string& region) {
    const QLocale::Territory territory = QLocale::codeToTerritory(QString::fromStdString(region));
    if (territory == QLocale::AnyTerritory)
        return region;
    return QLocale::territoryToString(territory).toStdString();
}

std::vector<TCountryCode> Build() {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    std::set<std::string> regions;
    util.GetSupportedRegions(&regions);
    std::vector<TCountryCode> codes;
    codes.reserve(regions.size());
    for (const std::string& region : regions)
        codes.push_back({region, EnglishName(region), util.GetCountryCodeForRegion(region),
                         TCountryCodes::IsEuMember(region)});
    // Collation in the English locale orders names the way people read them, not by byte value.
    QCollator collator{QLocale(QLocale::English)};
    std::sort(codes.begin(), codes.end(), [&](const TCountryCode& a, const TCountryCode& b) {
        return collator.compare(QString::fromStdString(a.Name), QString::fromStdString(b.Name)) < 0;
    });
    return codes;
}

} // namespace

const std::vector<TCountryCode>& TCountryCodes::All() {
    // A function-local static: the list is built on the first call and shared by every later call.
    static const std::vector<TCountryCode> codes = Build();
    return codes;
}

std::optional<int> TCountryCodes::CallingCode(const std::string& region) {
    const int code = PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(region);
    // libphonenumber answers 0 for a region it does not know.
    if (code == 0)
        return std::nullopt;
    return code;
}

bool TCountryCodes::IsEuMember(const std::string& region) {
    // A linear search of the 27 codes; matching is exact and case-sensitive.
    return std::find(EuMembers.begin(), EuMembers.end(), region) != EuMembers.end();
}

} // namespace kalvo_server
