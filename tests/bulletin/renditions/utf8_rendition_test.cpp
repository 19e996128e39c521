// The UTF-8 rendition: glyphs become Unicode, everything a terminal obeys
// stays byte for byte.
#include "bulletin/renditions/utf8_rendition.h"

#include <gtest/gtest.h>

#include <string>

#include "bulletin/renditions/ansi_interpreter.h"
#include "golden_boards.h"

namespace zam::bulletin {
namespace {

TEST(Utf8Rendition, GlyphsBecomeUnicodeAndSequencesStay) {
  struct Case {
    const char* what;
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII", "Calls 12", "Calls 12"},
      {"frames", "\xD5\xCD\xB8\xB3\xDB\xDF", "╒═╕│█▀"},
      {"letters", "JOS\x90 M\x81LLER, K\x94ln", "JOSÉ MüLLER, Köln"},
      {"the last glyphs", "\xE1\xE6\xEE\xF9\xFA\xFE\xFF", "ßµε∙·■\u00A0"},
      {"sequences and line ends", "\x1B[0;30;47m\xB3\x1B[K\r\n\x1B[13C\x1B[0m",
       "\x1B[0;30;47m│\x1B[K\r\n\x1B[13C\x1B[0m"},
      {"controls stay controls", std::string("\x00\x07\x08\x7F", 4),
       std::string("\x00\x07\x08\x7F", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_rendition(c.cp437), c.utf8) << c.what;
  }
}

// What a UTF-8 terminal makes of the rendition is what a CP437 terminal makes
// of the bulletin: the rendition's bytes, read back to CP437, are the bulletin's.
TEST(Utf8Rendition, TheGoldenBulletinsKeepEveryByteButTheirGlyphs) {
  for (const test::GoldenBoard& board : test::golden_boards()) {
    const std::string bulletin = test::golden_ansi(board);
    const std::string utf8 = utf8_rendition(bulletin);
    std::string ascii_part_in;
    std::string ascii_part_out;
    for (const char ch : bulletin) {
      if (static_cast<unsigned char>(ch) < 0x80) {
        ascii_part_in += ch;
      }
    }
    for (const char ch : utf8) {
      if (static_cast<unsigned char>(ch) < 0x80) {
        ascii_part_out += ch;
      }
    }
    EXPECT_EQ(ascii_part_out, ascii_part_in) << board.name;
    EXPECT_GT(utf8.size(), bulletin.size()) << board.name;
  }
}

}  // namespace
}  // namespace zam::bulletin
