/*
 * Copies runs of ASCII whole and puts a glyph's text for each higher byte; no state passes between
 * bytes, so a text can be converted in pieces.
 */
#include "bulletin/renditions/utf8_rendition.h"

#include <cstdint>

#include "bulletin/renditions/private/glyph_texts.h"

namespace zam::bulletin {

std::string utf8_rendition(std::string_view cp437_bytes) {
  const GlyphTexts& glyphs = utf8_glyph_texts();
  std::string out;
  // Most of a bulletin is ASCII; a box character takes three bytes.
  out.reserve(cp437_bytes.size() + cp437_bytes.size() / 2);
  std::size_t ascii_from = 0;
  for (std::size_t at = 0; at < cp437_bytes.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(cp437_bytes[at]);
    if (byte >= 0x80) {
      // For 'a', 'b', 0xC4 this appends "ab" before the glyph, and the next run starts at 3.
      out.append(cp437_bytes.data() + ascii_from, at - ascii_from);
      append_glyph_text(out, glyphs[byte]);
      ascii_from = at + 1;
    }
  }
  out.append(cp437_bytes.data() + ascii_from, cp437_bytes.size() - ascii_from);
  return out;
}

}  // namespace zam::bulletin
