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
    {"s", {key::typed('s')}},
    {"S", {key::typed('S')}},
    {"1", {key::typed('1')}},
    {" ", {key::typed(' ')}},
    {"aZ0!@~", {key::typed('a'), key::typed('Z'), key::typed('0'), key::typed('!'),
                key::typed('@'), key::typed('~')}},
    {"-=[];'`\\,./", {key::typed('-'), key::typed('='), key::typed('['), key::typed(']'),
                      key::typed(';'), key::typed('\''), key::typed('`'), key::typed('\\'),
                      key::typed(','), key::typed('.'), key::typed('/')}},
    // Enter, Backspace, Tab
    {"\r", {key::enter}},
    {"\n", {key::enter}},
    {"\x7F", {key::backspace}},
    {"\x08", {key::backspace}},
    {"\t", {key::tab}},
    // Ctrl+letter: the letter's scan code with characters 1-26
    {"\x01", {key::ctrl('a')}},
    {"\x12", {key::ctrl('r')}},
    {"\x1A", {key::ctrl('z')}},
    {std::string(1, '\0'), {key::ctrl_at}},
    // arrows, CSI and SS3
    {"\x1B[A\x1B[B\x1B[D\x1B[C", {key::up, key::down, key::left, key::right}},
    {"\x1BOA\x1BOB\x1BOD\x1BOC", {key::up, key::down, key::left, key::right}},
    // Home, End, PgUp, PgDn, Ins, Del in their common forms
    {"\x1B[H\x1B[F\x1BOH\x1BOF", {key::home, key::end, key::home, key::end}},
    {"\x1B[1~\x1B[4~\x1B[7~\x1B[8~", {key::home, key::end, key::home, key::end}},
    {"\x1B[5~\x1B[6~\x1B[2~\x1B[3~", {key::page_up, key::page_down, key::insert, key::del}},
    // F1-F10: SS3 P-S, CSI 11~-15~, CSI 17~-21~, Linux console CSI [A-E
    {"\x1BOP\x1BOQ\x1BOR\x1BOS", {key::f1, key::f2, key::f3, key::f4}},
    {"\x1B[11~\x1B[12~\x1B[13~\x1B[14~\x1B[15~", {key::f1, key::f2, key::f3, key::f4, key::f5}},
    {"\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~", {key::f6, key::f7, key::f8, key::f9, key::f10}},
    {"\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E", {key::f1, key::f2, key::f3, key::f4, key::f5}},
    // Shift, Ctrl and Alt with F1-F10 (xterm modifier forms)
    {"\x1B[1;2P\x1B[15;2~\x1B[21;2~", {key::shift_f(1), key::shift_f(5), key::shift_f(10)}},
    {"\x1B[1;5P\x1B[1;5S\x1B[17;5~\x1B[21;5~",
     {key::ctrl_f(1), key::ctrl_f(4), key::ctrl_f(6), key::ctrl_f(10)}},
    {"\x1B[1;3P\x1B[18;3~\x1B[21;3~", {key::alt_f(1), key::alt_f(7), key::alt_f(10)}},
    {"\x1BO2P\x1BO5Q", {key::shift_f(1), key::ctrl_f(2)}},
    // modified cursor keys
    {"\x1B[1;5D\x1B[1;5C\x1B[1;3A\x1B[1;2B",
     {key::ctrl_left, key::ctrl_right, key::alt_up, key::down}},
    {"\x1B[5;5~\x1B[6;5~\x1B[Z", {key::ctrl_page_up, key::ctrl_page_down, key::shift_tab}},
    // keypad in application mode, as with NumLock on
    {"\x1BOq\x1BOr\x1BOs\x1BOt\x1BOu",
     {key::keypad_1, key::keypad_2, key::keypad_3, key::keypad_4, key::keypad_5}},
    {"\x1BOv\x1BOw\x1BOx\x1BOy\x1BOp",
     {key::keypad_6, key::keypad_7, key::keypad_8, key::keypad_9, key::keypad_0}},
    {"\x1BOM", {key::enter}},
    // ESC when nothing follows
    {"\x1B", {key::esc}},
    // UTF-8 text becomes the CP437 character
    {"\xC3\xA9", {key::character(0x82)}},
    {"\xE2\x96\x91", {key::character(0xB0)}},
    // unknown sequences give one code each, never stray characters
    {"\x1B[99~", {unknown_key_code}},
    {"\x1B[?1;2c", {unknown_key_code}},
    {"\x1B[<0;10;5M", {unknown_key_code}},
    {"\x1B[1;2;3A", {unknown_key_code}},
    {"\x1B[1 q", {unknown_key_code}},
    {"\x1B[3A", {unknown_key_code}},
    {"\x1BOz", {unknown_key_code}},
    {"\x1B[[Z", {unknown_key_code}},
    {"\x1B[" + std::string(100, '1') + "~x", {unknown_key_code, key::typed('x')}},
    {"\x1B[" + std::string(39, '0') + "1~", {unknown_key_code}},
    {"\x1B[" + std::string(40, '1') + " 2~",
     {unknown_key_code, key::typed('2'), key::typed('~')}},
    {"\xE2\x82\xAC", {unknown_key_code}},  // a euro sign has no CP437 glyph
    // cut short by a byte that cannot continue: that byte is a key again
    {"\x1B[1\r", {unknown_key_code, key::enter}},
    {"\xE2\x96" "a", {unknown_key_code, key::typed('a')}},
};

// A terminal, where ESC and a key arriving together are Alt+key.
const Case terminal_cases[] = {
    // Alt+letter gives the scan code with character 0
    {"\x1Br", {key::alt_r}},
    {"\x1BR", {key::alt_r}},
    {"\x1Bs", {key::alt_s}},
    {"\x1B" "1" "\x1B" "0" "\x1B-", {key::alt('!'), key::alt(')'), key::alt('-')}},
    {"\x1B\r", {key::alt_enter}},
    // 8-bit meta
    {"\xF2", {key::alt_r}},
    {"\xE1\xE2", {key::alt('a'), key::alt('b')}},
    // ESC [ and ESC O alone were typed: Alt+[ and Alt+O
    {"\x1B[", {key::alt('[')}},
    {"\x1BO", {key::alt('o')}},
    // ESC ESC is two ESC keys
    {"\x1B\x1B", {key::esc, key::esc}},
    {"\x1B\x1B[A", {key::esc, key::up}},
};

// A pipe: ESC not followed by [ or O is ESC itself.
const Case pipe_cases[] = {
    {"\x1Br", {key::esc, key::typed('r')}},
    {"\x1B\x1B", {key::esc, key::esc}},
    {"\x1B\r", {key::esc, key::enter}},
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
  EXPECT_EQ(hex(codes), hex({key::ctrl_up, key::typed('x')}));
  EXPECT_FALSE(parser.has_pending());

  // The timeout passes between ESC and the letter: ESC, then the letter.
  codes.clear();
  parser.feed("\x1B", codes);
  parser.resolve_pending(codes);
  parser.feed("r", codes);
  EXPECT_EQ(hex(codes), hex({key::esc, key::typed('r')}));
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
