/*
 * Fills a table once from the console's glyphs, measuring each so that later appends need no
 * strlen.
 */
#include "bulletin/renditions/private/glyph_texts.h"

#include <cstring>

#include "platform/console/cp437.h"

namespace zam::bulletin {

const GlyphTexts& utf8_glyph_texts() {
  static const GlyphTexts texts = [] {
    GlyphTexts table;
    for (int byte = 0; byte < 256; ++byte) {
      const char* glyph = platform::cp437_glyph(static_cast<std::uint8_t>(byte));
      const std::size_t size = std::strlen(glyph);
      // The terminator is left out because size carries the length; a glyph's UTF-8 bytes must fit
      // the entry's seven.
      std::memcpy(table[static_cast<std::size_t>(byte)].bytes, glyph, size);
      table[static_cast<std::size_t>(byte)].size = static_cast<std::uint8_t>(size);
    }
    return table;
  }();
  return texts;
}

}  // namespace zam::bulletin
