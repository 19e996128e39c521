/*
 * Pins the stored form of ConfigRecord and the colour tables that turn its slots into ANSI
 * sequences. The record tests go through serialise and parse as byte strings, so offsets, byte
 * order and leftover bytes can be compared directly. Text fields are filled with set_field_text
 * and read with field_text, which must agree on where a text ends. The last two tests check the
 * table contents first and then the masking that picks an entry for a slot value.
 */
#include "config/config_record.h"

#include <gtest/gtest.h>

#include <string>

namespace zam::config {
namespace {

// The length is passed explicitly because the record holds NUL bytes, at which a plain C string
// would end.
std::string bytes_of(const ConfigRecord& record) {
  auto bytes = serialise(record);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// parse receives only a pointer and no length, so the caller must supply at least record_size
// bytes.
ConfigRecord parse_string(const std::string& bytes) {
  return parse(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

// Overwrites as many bytes as the text has, so the offsets behind it do not move. No NUL is
// written: the callers rely on what is already in the string.
void put_text(std::string& bytes, std::size_t offset, const std::string& text) {
  bytes.replace(offset, text.size(), text);
}

TEST(ConfigRecord, DefaultsAsStoredBytes) {
  // Starting from zeros makes the test cover the unused bytes too: whatever is not set below must
  // be stored as 0.
  std::string expected(record_size, '\0');
  expected[0] = 30;
  expected[2] = 'z';
  put_text(expected, 3, "Unknown BBS");
  put_text(expected, 40, "NONE");
  put_text(expected, 81, "NONE");
  // Three one-character fields in a row: clear_screen at 122, ascii_bits at 123 and gt_version at
  // 124.
  put_text(expected, 122, "Y81");
  expected[125] = '1';
  put_text(expected, 126, "NONE");
  const int colours[] = {1, 14, 4, 15, 0, 9, 0, 0, 7, 3};
  for (int i = 0; i < 10; ++i) {
    // Each colour takes two bytes, low byte first, so slot 9 lies at 157 + 18 = 175. The high
    // bytes stay 0.
    expected[157 + 2 * static_cast<std::size_t>(i)] = static_cast<char>(colours[i]);
  }
  EXPECT_EQ(bytes_of(default_config()), expected);
  // Holds only as long as nothing has changed live_config earlier in this process.
  EXPECT_EQ(bytes_of(live_config()), expected);
}

// Every field at its offset, little-endian and signed where the layout says so.
TEST(ConfigRecord, LayoutOffsetsAndByteOrder) {
  ConfigRecord record = default_config();
  // -2 is 0xFFFE as a 16-bit value, so the file starts with FE FF.
  record.include_days = -2;
  record.min_access = '\xE9';
  // 36 characters are the longest text that leaves room for the NUL in the 37-byte field. The
  // other texts are likewise one short of their fields.
  set_field_text(record.bbs_name, std::string(36, 'B'));
  set_field_text(record.ascii_path, std::string(40, 'A'));
  set_field_text(record.ansi_path, std::string(40, 'N'));
  record.clear_screen = 'N';
  record.ascii_bits = '7';
  record.gt_version = '2';
  record.sort_order = '9';
  set_field_text(record.exclude_levels, std::string(30, 'x'));
  record.colours[0] = 0x1234;
  record.colours[9] = -32768;
  std::string b = bytes_of(record);
  ASSERT_EQ(b.size(), 177u);
  EXPECT_EQ(b.substr(0, 3), "\xFE\xFF\xE9");
  EXPECT_EQ(b.substr(3, 37), std::string(36, 'B') + '\0');
  EXPECT_EQ(b.substr(40, 41), std::string(40, 'A') + '\0');
  EXPECT_EQ(b.substr(81, 41), std::string(40, 'N') + '\0');
  EXPECT_EQ(b.substr(122, 4), "N729");
  EXPECT_EQ(b.substr(126, 31), std::string(30, 'x') + '\0');
  EXPECT_EQ(b.substr(157, 2), "\x34\x12");
  // The expected text starts with a NUL, so its length has to be given.
  EXPECT_EQ(b.substr(175, 2), std::string("\x00\x80", 2));
}

TEST(ConfigRecord, ParseKeepsEveryByte) {
  std::string bytes(record_size, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // 37 is odd, so the pattern repeats only after 256 bytes and all 177 values differ. A swapped
    // or lost byte therefore shows.
    bytes[i] = static_cast<char>(i * 37 + 11);
  }
  ConfigRecord record = parse_string(bytes);
  EXPECT_EQ(bytes_of(record), bytes);
  // Goes through an unsigned type because a plain char may be signed, and a byte from 0x80 up
  // would then spill ones into the high half.
  auto u8 = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  EXPECT_EQ(record.include_days, static_cast<std::int16_t>(u8(0) | (u8(1) << 8)));
  EXPECT_EQ(record.colours[9], static_cast<std::int16_t>(u8(175) | (u8(176) << 8)));
}

// A text with no NUL in its field (written by some other tool) is read up to
// the field's end and never beyond.
TEST(ConfigRecord, TextWithoutNulIsCutAtFieldEnd) {
  std::string bytes = bytes_of(default_config());
  // Each text fills its field completely and has its own letter, so reading one byte too far would
  // pick up a neighbour's letter.
  put_text(bytes, 3, std::string(37, 'N'));
  put_text(bytes, 40, std::string(41, 'A'));
  put_text(bytes, 81, std::string(41, 'S'));
  put_text(bytes, 126, std::string(31, 'E'));
  ConfigRecord record = parse_string(bytes);
  EXPECT_EQ(field_text(record.bbs_name), std::string(37, 'N'));
  EXPECT_EQ(field_text(record.ascii_path), std::string(41, 'A'));
  EXPECT_EQ(field_text(record.ansi_path), std::string(41, 'S'));
  EXPECT_EQ(field_text(record.exclude_levels), std::string(31, 'E'));
}

TEST(ConfigRecord, SetFieldTextCutsAndKeepsBytesBehindTheNul) {
  ConfigRecord record = default_config();
  set_field_text(record.bbs_name, "Short");
  // What lay behind the new end stays: a save changes only the bytes it was asked to.
  EXPECT_EQ(std::string(record.bbs_name.data(), 12), std::string("Short\0n BBS\0", 12));
  // 50 characters are cut to 36, which keeps the last byte of the field for the NUL.
  set_field_text(record.bbs_name, std::string(50, 'L'));
  EXPECT_EQ(field_text(record.bbs_name), std::string(36, 'L'));
  EXPECT_EQ(record.bbs_name[36], '\0');
}

// Only the first four characters decide, in either case of ASCII letters; what follows them does
// not matter.
TEST(ConfigRecord, IsNone) {
  struct Case {
    const char* text;
    bool none;
  };
  const Case cases[] =
      {
          {"NONE", true},     {"none", true}, {"NoNe.TXT", true}, {"NONEXISTENT", true},
          {"NON", false},     {"", false},    {" NONE", false},   {"C:\\NONE", false},
          {"N\xD2NE", false},  // a CP437 letter is not folded
      };
  for (const auto& c : cases) {
    EXPECT_EQ(is_none(c.text), c.none) << '"' << c.text << '"';
  }
}

// The tables follow one rule: PC colour order to ANSI digits 0 4 2 6 1 5 3 7,
// bold for 8 to 15.
TEST(AnsiTables, FollowThePcToAnsiRule) {
  const char digits[] = "04261537";
  for (int n = 0; n < 16; ++n) {
    // For 14 the digit is digits[6] = '3' and the bold flag is 1, giving ESC [1;33; with the
    // sequence left open for a background entry to close.
    std::string fg = std::string("\x1B[") + (n < 8 ? "0" : "1") + ";3" + digits[n % 8] + ";";
    EXPECT_EQ(ansi_foreground[static_cast<std::size_t>(n)], fg) << n;
  }
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(ansi_background[static_cast<std::size_t>(n)], std::string("4") + digits[n] + "m")
        << n;
  }
  EXPECT_EQ(std::string(foreground_for(14)) + background_for(1), "\x1B[1;33;44m");
}

// Slot values no editor stores are masked into the tables' range.
TEST(AnsiTables, OutOfRangeSlotsAreMasked) {
  // The foreground index is the low four bits and the background index the low three: 20 gives 4
  // and 4, while -1 has all bits set and gives 15 and 7.
  struct Case {
    std::int16_t value;
    int foreground;  // index the value masks to in ansi_foreground
    int background;  // and in ansi_background
  };
  const Case cases[] = {
      // in range
      {0, 0, 0},
      {7, 7, 7},
      {15, 15, 7},
      // above the tables
      {16, 0, 0},
      {20, 4, 4},
      {255, 15, 7},
      {32767, 15, 7},
      // negative
      {-1, 15, 7},
      {-16, 0, 0},
      {-32768, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(foreground_for(c.value), ansi_foreground[static_cast<std::size_t>(c.foreground)])
        << c.value;
    EXPECT_EQ(background_for(c.value), ansi_background[static_cast<std::size_t>(c.background)])
        << c.value;
  }
}

}  // namespace
}  // namespace zam::config
