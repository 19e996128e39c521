// Each CP437 byte's text in one of the renditions, found once: the
// renditions append a byte's text for every cell and every letter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zam::bulletin {

// A short text kept in place, no longer than an escaped glyph ("&quot;",
// "\u001b").
struct GlyphText {
  char bytes[7] = {};
  std::uint8_t size = 0;
  std::string_view view() const {
    return std::string_view(bytes, size);
  }
};
using GlyphTexts = std::array<GlyphText, 256>;

inline void append_glyph_text(std::string& out, const GlyphText& text) {
  out.append(text.bytes, text.size);
}

// Every byte as the console shows it, in UTF-8 (0x00-0x1F and 0x7F in their
// graphical reading, the console's own table).
const GlyphTexts& utf8_glyph_texts();

}  // namespace zam::bulletin
