#include "platform/backend/key_parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zam::platform {
namespace {

using Codes = std::vector<std::uint16_t>;
using Mode = KeyParser::EscapeMode;

std::string printable(const std::string& bytes) {
  std::ostringstream out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x21 && b <= 0x7E) {
      out << c;
    } else {
      out << "\\x" << std::hex << (b >> 4) << (b & 15);
    }
  }
  return out.str();
}

std::string hex(const Codes& codes) {
  std::ostringstream out;
  for (const std::uint16_t code : codes) {
    out << std::hex << "0x" << code << ' ';
  }
  return out.str();
}

// Feeds the bytes in the given pieces and then lets the timeout pass.
Codes parse(Mode mode, const std::vector<std::string>& pieces) {
  KeyParser parser(mode);
  Codes codes;
  for (const std::string& piece : pieces) {
    parser.feed(piece, codes);
  }
  parser.resolve_pending(codes);
  return codes;
}

struct Case {
  std::string bytes;
  Codes expected;
};

// Both escape modes agree on these.
// clang-format off
const Case common_cases[] = {
    // printable ASCII with US scan codes
    {"s", {0x1F73}},
    {"S", {0x1F53}},
    {"1", {0x0231}},
    {" ", {0x3920}},
    {"aZ0!@~", {0x1E61, 0x2C5A, 0x0B30, 0x0221, 0x0340, 0x297E}},
    {"-=[];'`\\,./", {0x0C2D, 0x0D3D, 0x1A5B, 0x1B5D, 0x273B, 0x2827, 0x2960, 0x2B5C, 0x332C,
                      0x342E, 0x352F}},
    // Enter, Backspace, Tab
    {"\r", {0x1C0D}},
    {"\n", {0x1C0D}},
    {"\x7F", {0x0E08}},
    {"\x08", {0x0E08}},
    {"\t", {0x0F09}},
    // Ctrl+letter: the letter's scan code with characters 1-26
    {"\x01", {0x1E01}},
    {"\x12", {0x1312}},
    {"\x1A", {0x2C1A}},
    {std::string(1, '\0'), {0x0300}},
    // arrows, CSI and SS3
    {"\x1B[A\x1B[B\x1B[D\x1B[C", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"\x1BOA\x1BOB\x1BOD\x1BOC", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    // Home, End, PgUp, PgDn, Ins, Del in their common forms
    {"\x1B[H\x1B[F\x1BOH\x1BOF", {0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"\x1B[1~\x1B[4~\x1B[7~\x1B[8~", {0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"\x1B[5~\x1B[6~\x1B[2~\x1B[3~", {0x4900, 0x5100, 0x5200, 0x5300}},
    // F1-F10: SS3 P-S, CSI 11~-15~, CSI 17~-21~, Linux console CSI [A-E
    {"\x1BOP\x1BOQ\x1BOR\x1BOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"\x1B[11~\x1B[12~\x1B[13~\x1B[14~\x1B[15~", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~", {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    // Shift, Ctrl and Alt with F1-F10 (xterm modifier forms)
    {"\x1B[1;2P\x1B[15;2~\x1B[21;2~", {0x5400, 0x5800, 0x5D00}},
    {"\x1B[1;5P\x1B[1;5S\x1B[17;5~\x1B[21;5~", {0x5E00, 0x6100, 0x6300, 0x6700}},
    {"\x1B[1;3P\x1B[18;3~\x1B[21;3~", {0x6800, 0x6E00, 0x7100}},
    {"\x1BO2P\x1BO5Q", {0x5400, 0x5F00}},
    // modified cursor keys
    {"\x1B[1;5D\x1B[1;5C\x1B[1;3A\x1B[1;2B", {0x7300, 0x7400, 0x9800, 0x5000}},
    {"\x1B[5;5~\x1B[6;5~\x1B[Z", {0x8400, 0x7600, 0x0F00}},
    // keypad in application mode, as with NumLock on
    {"\x1BOq\x1BOr\x1BOs\x1BOt\x1BOu", {0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35}},
    {"\x1BOv\x1BOw\x1BOx\x1BOy\x1BOp", {0x4D36, 0x4737, 0x4838, 0x4939, 0x5230}},
    {"\x1BOM", {0x1C0D}},
    // ESC when nothing follows
    {"\x1B", {0x011B}},
    // UTF-8 text becomes the CP437 character
    {"\xC3\xA9", {0x0082}},
    {"\xE2\x96\x91", {0x00B0}},
    // unknown sequences give one code each, never stray characters
    {"\x1B[99~", {unknown_key_code}},
    {"\x1B[?1;2c", {unknown_key_code}},
    {"\x1B[<0;10;5M", {unknown_key_code}},
    {"\x1B[1;2;3A", {unknown_key_code}},
    {"\x1B[1 q", {unknown_key_code}},
    {"\x1B[3A", {unknown_key_code}},
    {"\x1BOz", {unknown_key_code}},
    {"\x1B[[Z", {unknown_key_code}},
    {"\x1B[" + std::string(100, '1') + "~x", {unknown_key_code, 0x2D78}},
    {"\x1B[" + std::string(39, '0') + "1~", {unknown_key_code}},
    {"\x1B[" + std::string(40, '1') + " 2~", {unknown_key_code, 0x0332, 0x297E}},
    {"\xE2\x82\xAC", {unknown_key_code}},  // a euro sign has no CP437 glyph
    // cut short by a byte that cannot continue: that byte is a key again
    {"\x1B[1\r", {unknown_key_code, 0x1C0D}},
    {"\xE2\x96" "a", {unknown_key_code, 0x1E61}},
};

// A terminal, where ESC and a key arriving together are Alt+key.
const Case terminal_cases[] = {
    // Alt+letter gives the scan code with character 0
    {"\x1Br", {0x1300}},
    {"\x1BR", {0x1300}},
    {"\x1Bs", {0x1F00}},
    {"\x1B" "1" "\x1B" "0" "\x1B-", {0x7800, 0x8100, 0x8200}},
    {"\x1B\r", {0x1C00}},
    // 8-bit meta
    {"\xF2", {0x1300}},
    {"\xE1\xE2", {0x1E00, 0x3000}},
    // ESC [ and ESC O alone were typed: Alt+[ and Alt+O
    {"\x1B[", {0x1A00}},
    {"\x1BO", {0x1800}},
    // ESC ESC is two ESC keys
    {"\x1B\x1B", {0x011B, 0x011B}},
    {"\x1B\x1B[A", {0x011B, 0x4800}},
};

// A pipe: ESC not followed by [ or O is ESC itself.
const Case pipe_cases[] = {
    {"\x1Br", {0x011B, 0x1372}},
    {"\x1B\x1B", {0x011B, 0x011B}},
    {"\x1B\r", {0x011B, 0x1C0D}},
    {"\x1B[", {unknown_key_code}},
    {"\x1BO", {unknown_key_code}},
};
// clang-format on

void check_cases(Mode mode, const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE("bytes: " + printable(c->bytes));
    const Codes whole = parse(mode, {c->bytes});
    EXPECT_EQ(hex(whole), hex(c->expected));
    EXPECT_LE(whole.size(), c->bytes.size());
    // Split at every point, and one byte at a time: the same keys.
    for (std::size_t k = 1; k < c->bytes.size(); ++k) {
      EXPECT_EQ(hex(parse(mode, {c->bytes.substr(0, k), c->bytes.substr(k)})), hex(c->expected))
          << "split at " << k;
    }
    std::vector<std::string> bytewise;
    for (const char b : c->bytes) {
      bytewise.emplace_back(1, b);
    }
    EXPECT_EQ(hex(parse(mode, bytewise)), hex(c->expected)) << "one byte at a time";
  }
}

TEST(KeyParser, CommonFormsInBothModes) {
  check_cases(Mode::alt_prefix, std::begin(common_cases), std::end(common_cases));
  check_cases(Mode::lone, std::begin(common_cases), std::end(common_cases));
}

TEST(KeyParser, TerminalAltForms) {
  check_cases(Mode::alt_prefix, std::begin(terminal_cases), std::end(terminal_cases));
}

TEST(KeyParser, PipeLoneEscape) {
  check_cases(Mode::lone, std::begin(pipe_cases), std::end(pipe_cases));
}

TEST(KeyParser, SequenceWaitsForTheRestUntilTheTimeout) {
  KeyParser parser;
  Codes codes;
  parser.feed("\x1B", codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(parser.has_pending());
  parser.feed("[1;5", codes);
  EXPECT_TRUE(codes.empty());
  parser.feed("Ax", codes);
  EXPECT_EQ(hex(codes), hex({0x8D00, 0x2D78}));
  EXPECT_FALSE(parser.has_pending());

  // The timeout passes between ESC and the letter: ESC, then the letter.
  codes.clear();
  parser.feed("\x1B", codes);
  parser.resolve_pending(codes);
  parser.feed("r", codes);
  EXPECT_EQ(hex(codes), hex({0x011B, 0x1372}));
}

TEST(KeyParser, NeverMoreKeysThanBytes) {
  std::mt19937 random(12345);
  // Bytes biased towards the ones that start and continue sequences.
  const std::string alphabet = "\x1B\x1B\x1B[[OO;;0123456789~ABCDPQRSpqrxyz\r\x7F\x80\xC3\xE2\xA9";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int length = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) {
      bytes += alphabet[random() % alphabet.size()];
    }
    for (const Mode mode : {Mode::alt_prefix, Mode::lone}) {
      const Codes codes = parse(mode, {bytes});
      ASSERT_LE(codes.size(), bytes.size()) << printable(bytes);
      ASSERT_FALSE(codes.empty()) << printable(bytes);
    }
  }
}

}  // namespace
}  // namespace zam::platform
