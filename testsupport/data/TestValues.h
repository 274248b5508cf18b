#pragma once

// Values many tests compare against: opaque primary colours as 0xAARRGGBB
// (a TColor32 and a QRgb alike) and a quiet NaN. Tests say
// "using trvtest::kRed;" where they used to define their own.

#include <cstdint>
#include <limits>

namespace trvtest {

inline constexpr uint32_t kBlack = 0xFF000000u;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kRed = 0xFFFF0000u;
inline constexpr uint32_t kGreen = 0xFF00FF00u;
inline constexpr uint32_t kBlue = 0xFF0000FFu;
inline constexpr uint32_t kGrey = 0xFF808080u;
inline constexpr uint32_t kCyan = 0xFF00FFFFu;
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace trvtest
