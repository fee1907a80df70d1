#pragma once

#include "http/FormData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kalvo_server {

// A PLACE request read and checked for form alone: every field present, every number a number, the
// arrays of one length, no event twice. Whether the events, outcomes and prices exist is the bet
// book's business; this never touches the database.

struct TOrderSelection {
    int BetType = 0;
    std::int64_t ObjectId = 0;
    std::int64_t EventId = 0;
    std::string OddsText;
    int OutcomeCode = 0;
    std::string CheckNumber;
};

struct TPlaceOrder {
    static constexpr int MaxSelections = 20;
    // No stake at a shop counter comes near this; anything above is a typing or encoding accident.
    static constexpr std::int64_t MaxStakeCents = 100000000; // 1,000,000.00

    std::int64_t StakeCents = 0;
    std::vector<TOrderSelection> Selections;
    std::string TotalOddsText;
    std::uint32_t Rnd = 0;

    // What makes two requests the same bet: stake, selections, prices and check numbers. The terminal
    // keeps a slip's check numbers while it retries it, and the receipt it prints must show the stored ones.
    std::string Fingerprint() const;
    // The request's own pairs again, urlencoded, so a bet waiting for authorisation can be read back
    // with ParsePlaceOrder when it is placed.
    std::string Body() const;
};

struct TOrderError {
    int Code = 0;
    std::string Message;
};

namespace OrderCodes {
constexpr int Malformed = -3501;
constexpr int SelectionCount = -3502;
constexpr int BadStake = -3508;
constexpr int DuplicateEvent = -3506;
} // namespace OrderCodes

std::variant<TPlaceOrder, TOrderError> ParsePlaceOrder(const TFormData& form);

// Strict readers shared by the betting routes: plain digits, an optional "." and at most two decimals
// for amounts; no sign, no blanks, nothing else.
std::optional<std::int64_t> ParseAmountCents(const std::string& text);
std::optional<std::int64_t> ParseId(const std::string& text);
// Total odds in the same form, of any size a double holds: twenty long prices multiply far past what
// an amount in cents can be, and such a bet is for the limits to refuse, not the form check.
std::optional<double> ParseTotalOdds(const std::string& text);
std::string FormatCents(std::int64_t cents);

} // namespace kalvo_server
