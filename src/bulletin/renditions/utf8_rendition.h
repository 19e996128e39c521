// A bulletin for callers whose terminals speak UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace zam::bulletin {

// The bytes with every CP437 glyph (0x80-0xFF) as its Unicode character from
// the console's own table; ASCII, and so every escape sequence, control and
// line end, stays as it is.
std::string utf8_rendition(std::string_view cp437_bytes);

}  // namespace zam::bulletin
