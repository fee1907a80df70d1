#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kalvo_server {

// The countries a client's mobile number can come from: every region libphonenumber's metadata
// knows, with its calling code, its English name (Qt's CLDR data) and whether it is in the EU.
struct TCountryCode {
    std::string Region; // ISO 3166 alpha-2, "SE"
    std::string Name;   // "Sweden"
    int CallingCode = 0;
    bool EuMember = false;
};

class TCountryCodes {
public:
    // Sorted by name; built once, on first use.
    static const std::vector<TCountryCode>& All();
    // The calling code of a region; nothing for a region the metadata does not know.
    static std::optional<int> CallingCode(const std::string& region);
    static bool IsEuMember(const std::string& region);
};

} // namespace kalvo_server
