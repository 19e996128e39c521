// Code page 437 as the screen shows it: every byte is a glyph, the control
// bytes included, so a cell's byte never reaches a terminal as a control.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zam::platform {

// The glyph of a CP437 byte as a NUL-terminated UTF-8 string: 0x01-0x1F and
// 0x7F in their graphical reading, 0x00 as a blank, 0xFF as a no-break space.
const char* cp437_glyph(std::uint8_t ch);

// Appends the glyph of ch to out.
void append_cp437_glyph(std::string& out, std::uint8_t ch);

// The CP437 byte 0x80-0xFF whose glyph is the Unicode code point, for keys
// typed as UTF-8; nullopt for anything else.
std::optional<std::uint8_t> cp437_from_unicode(char32_t code_point);

}  // namespace zam::platform
