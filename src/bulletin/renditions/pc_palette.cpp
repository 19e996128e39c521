#include "bulletin/renditions/pc_palette.h"

#include <array>
#include <cstddef>

namespace zam::bulletin {

namespace {

// VGA's text palette: the dark colours at two thirds, the bright ones a third
// higher, and brown (6) with its green halved instead of the dark yellow the
// numbers would give.
constexpr std::array<Rgb, 16> palette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

constexpr std::array<const char*, 16> hex = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

}  // namespace

Rgb pc_colour(int colour) {
  return palette[static_cast<std::size_t>(colour & 15)];
}

const char* pc_colour_hex(int colour) {
  return hex[static_cast<std::size_t>(colour & 15)];
}

}  // namespace zam::bulletin
