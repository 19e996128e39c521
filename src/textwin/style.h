// Names for the numbers that popup_window and window_create take: PC colours,
// frames and shadows.
#pragma once

#include <cstdint>

namespace zam::textwin::style {

// PC colour numbers; a background keeps only the low three bits.
inline constexpr std::int16_t black = 0;
inline constexpr std::int16_t blue = 1;
inline constexpr std::int16_t green = 2;
inline constexpr std::int16_t cyan = 3;
inline constexpr std::int16_t red = 4;
inline constexpr std::int16_t magenta = 5;
inline constexpr std::int16_t brown = 6;
inline constexpr std::int16_t light_grey = 7;
inline constexpr std::int16_t dark_grey = 8;
inline constexpr std::int16_t light_blue = 9;
inline constexpr std::int16_t light_green = 10;
inline constexpr std::int16_t light_cyan = 11;
inline constexpr std::int16_t light_red = 12;
inline constexpr std::int16_t light_magenta = 13;
inline constexpr std::int16_t yellow = 14;
inline constexpr std::int16_t white = 15;

// Frames.
inline constexpr std::int16_t single_frame = 1;
inline constexpr std::int16_t double_frame = 2;
inline constexpr std::int16_t no_frame = -1;  // blanks only

// popup_window's shadow colour for a box without a shadow.
inline constexpr std::int16_t no_shadow = -1;
// window_create's shadow: the dim shadow, or none.
inline constexpr std::int16_t dim_shadow = 1;
inline constexpr std::int16_t without_shadow = 0;

}  // namespace zam::textwin::style
