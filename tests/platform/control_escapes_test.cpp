// Quoted text that a terminal must not act on: what escape_controls leaves
// and what it writes out.
#include "platform/console/control_escapes.h"

#include <gtest/gtest.h>

#include <string>

namespace zam::platform {
namespace {

using namespace std::string_literals;

TEST(ControlEscapes, TerminalControlsAreWrittenOut) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // Octal escapes where a hex one would run on into the next letter.
  const Case cases[] = {
      {"--versoin", "--versoin"},
      {"C:\\BBS\\NEW.TXT ~ok!", "C:\\BBS\\NEW.TXT ~ok!"},
      {"--html\nERROR: something else", "--html\\nERROR: something else"},
      {"--x\x1b[31mRED", "--x\\x1b[31mRED"},
      {"a\rb\tc\ad\x7f", "a\\rb\\tc\\x07d\\x7f"},
      {"a\0b"s, "a\\x00b"},
      // UTF-8 stays, a Windows user's CP437 bytes are no UTF-8 and go.
      {"C:\\ZAM\xc3\x9c\\GT", "C:\\ZAM\xc3\x9c\\GT"},
      {"\xe2\x95\x94\xf0\x9f\x98\x80", "\xe2\x95\x94\xf0\x9f\x98\x80"},
      {"C:\\ZAM\x9a\\GT", "C:\\ZAM\\x9a\\GT"},
      // C1 controls, the one-byte CSI and its UTF-8 form among them.
      {"x\23331m", "x\\x9b31m"},
      {"x\xc2\23331m", "x\\xc2\\x9b31m"},
      // Cut short, overlong, a surrogate, beyond U+10FFFF.
      {"end\xe2\x95", "end\\xe2\\x95"},
      {"\xc0\212x", "\\xc0\\x8ax"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_controls(c.text), c.shown) << c.text;
  }
}

// Every byte value, each standing alone (no two of them make a UTF-8
// sequence), comes out as printable ASCII.
TEST(ControlEscapes, EveryLoneByteComesOutPrintable) {
  std::string all;
  for (int c = 0; c < 256; ++c) {
    all += static_cast<char>(c);
  }
  const std::string shown = escape_controls(all + all);
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << static_cast<int>(byte);
  }
  // Nothing dropped: 95 printable bytes as they are, 3 by name, 158 as \xHH.
  EXPECT_EQ(shown.size(), 2u * (95 + 3 * 2 + 158 * 4)) << shown;
}

}  // namespace
}  // namespace zam::platform
