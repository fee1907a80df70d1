#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvo_server {

// Status codes and refusal codes of the script replies.
namespace Status {
inline constexpr int Ok = 0;
inline constexpr int SessionRefused = 103;
inline constexpr int ServerError = 500;
} // namespace Status

namespace ErrCode {
inline constexpr int None = 0;
inline constexpr int WrongLogon = 1201;
inline constexpr int OutdatedVersion = 1202;
// The password checks are all taken; the logon may be sent again in a moment.
inline constexpr int LogonBusy = 1203;
// The address has used up its logon tries for now.
inline constexpr int TooManyLogons = 1204;
// Too many wrong passwords in a row for this user name; the logon is refused until the lock ends.
inline constexpr int LogonLocked = 1205;
inline constexpr int BadRequest = 1400;
inline constexpr int UnknownTextType = 1401;
inline constexpr int UnknownRegion = 1402;
inline constexpr int NotFound = 1404;
inline constexpr int UnknownFixtureSet = 1410;
inline constexpr int UnknownEvent = 1411;
inline constexpr int UnknownOddsType = 1412;
inline constexpr int UnknownPrebetCode = 1413;
inline constexpr int BadOfferCodes = 1414;
inline constexpr int ServerError = 1500;
} // namespace ErrCode

// A script reply: KEY=VALUE lines joined by CR LF, the status keys first. A value never carries a
// line break, whatever it was given.
class TReply {
public:
    TReply() = default;

    void Ok() { SetStatus(Status::Ok, "OK", ErrCode::None, ""); }
    // The request was handled and the task refused: STATUS 0 with the refusal's code and text.
    void Refuse(int errCode, std::string_view message) { SetStatus(Status::Ok, "OK", errCode, message); }
    void SessionRefused();
    // Something broke on our side; the terminal shows it as a failed request.
    void ServerError(std::string_view message);
    void SetStatus(int status, std::string_view description, int errCode, std::string_view message);

    // Adds a line, or replaces the value of a key already set.
    void Set(std::string_view key, std::string_view value);
    void Set(std::string_view key, const char* value) { Set(key, std::string_view(value)); }
    void Set(std::string_view key, const std::string& value) { Set(key, std::string_view(value)); }
    void Set(std::string_view key, std::int64_t value) { Set(key, std::to_string(value)); }
    void Set(std::string_view key, int value) { Set(key, std::to_string(value)); }

    // Adds a line without looking for an earlier one of that key: for the indexed keys of a list,
    // which are new by construction, so a list of thousands of records stays quick to build.
    void Add(std::string_view key, std::string_view value) { FLines.emplace_back(Clean(key), Clean(value)); }

    int StatusCode() const { return FStatus; }
    int ErrorCode() const { return FErrCode; }
    const std::string& ErrorMessage() const { return FErrMsg; }
    std::string Text() const;

    // Line breaks become blanks, so a value can never add a line of its own.
    static std::string Clean(std::string_view value);

private:
    int FStatus = Status::Ok;
    std::string FStatusDesc = "OK";
    int FErrCode = ErrCode::None;
    std::string FErrMsg;
    int FExceptNum = 0;
    std::string FExceptMsg;
    std::vector<std::pair<std::string, std::string>> FLines;
};

} // namespace kalvo_server
