/*
 * Refusal codes for the shift and receipt requests. The codes are grouped by tens: 1600s for RND,
 * amount and shift state, 1610s for reading a receipt, 1620s for cancel rules, 1630 for reprint.
 */
#pragma once

namespace kalvo_server {

// Refusal codes of the shift, drawer, bet check, cancel and reprint requests.
namespace ShiftCode {
inline constexpr int BadRnd = 1600;
inline constexpr int ShiftOpenAlready = 1601;
inline constexpr int NoOpenShift = 1602;
inline constexpr int BadAmount = 1603;
inline constexpr int ReasonMissing = 1604;
inline constexpr int CommentRequired = 1605;
inline constexpr int RepeatedRnd = 1606;
inline constexpr int BadDirection = 1607;
inline constexpr int BadReceipt = 1610;
inline constexpr int UnknownReceipt = 1611;
inline constexpr int SharedReceipt = 1612;
inline constexpr int NotCancellable = 1621;
inline constexpr int CancelTooLate = 1622;
inline constexpr int EventStarted = 1623;
inline constexpr int OtherCounter = 1624;
inline constexpr int OtherShift = 1625;
inline constexpr int NothingToReprint = 1630;
} // namespace ShiftCode

} // namespace kalvo_server
