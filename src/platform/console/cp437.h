// Code page 437 as the screen shows it: every byte is a glyph, the control
// bytes included, so a cell's byte never reaches a terminal as a control.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zam::platform {

// The glyph of a CP437 byte as a NUL-terminated UTF-8 string: 0x01-0x1F and
// 0x7F in their graphical reading, 0x00 as a blank, 0xFF as a no-break space.
const char* cp437_glyph(std::uint8_t ch);

// Appends the glyph of ch to out.
void append_cp437_glyph(std::string& out, std::uint8_t ch);

// Text for a reader of UTF-8, from bytes that mix the two encodings a message
// meets (UTF-8 from the system, code page 437 from GT's files and the
// settings): each valid, shortest-form UTF-8 sequence is kept, ASCII
// included, and each other byte is taken as code page 437 and given as its
// glyph.
std::string utf8_or_cp437_text(std::string_view bytes);

// The reverse, for the screen's cells: each valid UTF-8 sequence of two bytes
// or more becomes the CP437 byte of its character, or '?' where code page
// 437 has none, and every other byte is kept as the CP437 it already is.
// For text from the system (GTPATH) on the screen beside GT's own.
std::string cp437_screen_text(std::string_view bytes);

// The CP437 byte 0x80-0xFF whose glyph is the Unicode code point, for keys
// typed as UTF-8; nullopt for anything else.
std::optional<std::uint8_t> cp437_from_unicode(char32_t code_point);

}  // namespace zam::platform
