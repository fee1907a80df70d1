#pragma once

// The feature switches of the counter's shift and receipt tasks, as the terminal parameters send them.
namespace ShiftFeature {
inline constexpr int Shift = 13;
inline constexpr int BetCheck = 14;
inline constexpr int Cancel = 15;
inline constexpr int Reprint = 16;
inline constexpr int Scanner = 17;
} // namespace ShiftFeature
