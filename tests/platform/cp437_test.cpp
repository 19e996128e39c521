#include "platform/console/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zam::platform {
namespace {

// One row of sixteen glyphs per high nibble; 0x00 is a blank, 0xFF a no-break
// space.
// clang-format off
const char* const expected_rows[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼",
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",
    " !\"#$%&'()*+,-./",
    "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO",
    "PQRSTUVWXYZ[\\]^_",
    "`abcdefghijklmno",
    "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ",
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",
    "áíóúñÑªº¿⌐¬½¼¡«»",
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
    "αßΓπΣσµτΦΘΩδ∞φε∩",
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};
// clang-format on

std::vector<std::string> split_utf8(const std::string& text) {
  std::vector<std::string> glyphs;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    glyphs.push_back(text.substr(i, length));
    i += length;
  }
  return glyphs;
}

TEST(Cp437, EveryGlyph) {
  for (int high = 0; high < 16; ++high) {
    const std::vector<std::string> row = split_utf8(expected_rows[high]);
    ASSERT_EQ(row.size(), 16u) << "row " << high;
    for (int low = 0; low < 16; ++low) {
      const int ch = high * 16 + low;
      EXPECT_EQ(cp437_glyph(static_cast<std::uint8_t>(ch)), row[static_cast<std::size_t>(low)])
          << "byte 0x" << std::hex << ch;
    }
  }
}

TEST(Cp437, NoGlyphIsAControlByte) {
  for (int ch = 0; ch < 256; ++ch) {
    for (const char* p = cp437_glyph(static_cast<std::uint8_t>(ch)); *p != '\0'; ++p) {
      const auto b = static_cast<unsigned char>(*p);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte 0x" << std::hex << ch;
    }
  }
}

TEST(Cp437, FromUnicodeFindsTheUpperHalfOnly) {
  struct Case {
    char32_t code_point;
    int expected;  // -1: none
  };
  const Case cases[] = {
      // the upper half
      {U'Ç', 0x80},
      {U'é', 0x82},
      {U'░', 0xB0},
      {U'█', 0xDB},
      {U'■', 0xFE},
      {0xA0, 0xFF},
      // ASCII, the control glyphs and the rest of Unicode are not typed characters
      {U'a', -1},
      {U'☺', -1},
      {U'⌂', -1},
      {U'€', -1},
  };
  for (const Case& c : cases) {
    const std::optional<std::uint8_t> ch = cp437_from_unicode(c.code_point);
    EXPECT_EQ(ch ? int{*ch} : -1, c.expected) << "U+" << std::hex << int(c.code_point);
  }
}

// A message that joins a system text (UTF-8) and a DOS path from the settings
// (code page 437) reads as UTF-8 throughout.
TEST(Cp437, MixedBytesBecomeUtf8Text) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      // UTF-8 and ASCII (line ends included) kept as they are
      {"C:\\BBS\\NEW.TXT\r\n", "C:\\BBS\\NEW.TXT\r\n"},
      {"Acc\xC3\xA8s refus\xC3\xA9", "Accès refusé"},
      {"\xF0\x9F\x98\x80", "😀"},
      // code page 437 bytes as their glyphs
      {"CAF\x82.TXT", "CAFé.TXT"},
      {"\xC9\xCD \xB0\xBB", "╔═ ░╗"},
      // both in one line, and what only looks like UTF-8: cut short, overlong,
      // a surrogate
      {"C:\\CAF\x90: Acc\xC3\xA8s", "C:\\CAFÉ: Accès"},
      {"x\xC3", "x├"},
      {"\xC0\xAF", "└»"},
      {"\xED\xA0\x80", "φáÇ"},
      // the price of guessing: two CP437 bytes that form a UTF-8 sequence read as it
      {"\xCD\xBB", "\u037B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_or_cp437_text(c.bytes), c.text) << c.bytes;
  }
}

// What the screen's cells get of a path that GTPATH (UTF-8) and GT.CNF (code
// page 437) made together.
TEST(Cp437, MixedBytesBecomeScreenCells) {
  struct Case {
    std::string bytes;
    std::string cells;
  };
  const Case cases[] = {
      {"C:\\GT\\GT.CNF", "C:\\GT\\GT.CNF"},
      {"C:\\ZAM\xC3\x9C\\GT", "C:\\ZAM\x9A\\GT"},
      {"C:\\B\xC3\xB6"
       "ARD\\CAF\x82",
       "C:\\B\x94"
       "ARD\\CAF\x82"},
      // no such character in code page 437
      {"C:\\\xE2\x82\xAC\\GT", "C:\\?\\GT"},
      {"\xF0\x9F\x98\x80", "?"},
      // not UTF-8: cut short, overlong, a surrogate, box drawing
      {"x\xC3", "x\xC3"},
      {"\xC0\xAF", "\xC0\xAF"},
      {"\xED\xA0\x80", "\xED\xA0\x80"},
      {"\xC9\xCD\xCD", "\xC9\xCD\xCD"},
      // the price of guessing, as above: two CP437 bytes that form a UTF-8 sequence
      {"\xCD\xBB", "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_screen_text(c.bytes), c.cells) << c.bytes;
  }
}

}  // namespace
}  // namespace zam::platform
