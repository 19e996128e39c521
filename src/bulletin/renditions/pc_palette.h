// The sixteen colours of the PC's text modes, as VGA shows them.
#pragma once

#include <cstdint>

namespace zam::bulletin {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// PC colour number 0-15 (0 black, 1 blue, 4 red, 6 brown, 14 yellow); the
// low four bits of any other number.
Rgb pc_colour(int colour);
// The same as CSS wants it, "#AA5500".
const char* pc_colour_hex(int colour);

}  // namespace zam::bulletin
