// A settings trailer written by some other tool: text fields that fill their
// whole span with no NUL, and colour slots at the ends of the 16-bit range.
// The run must read no byte outside a field or a colour table, and the editor
// must show the values without crashing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

const std::string bbs_name(37, 'B');
const std::string ascii_name = std::string(30, 'A') + ".TXT";  // C:\OUT\ + 34 = 41 bytes
const std::string ansi_name = std::string(30, 'N') + ".ANS";

void put16(std::string& record, std::size_t offset, std::int16_t value) {
  auto v = static_cast<std::uint16_t>(value);
  record[offset] = static_cast<char>(v & 0xFF);
  record[offset + 1] = static_cast<char>(v >> 8);
}

// The 177-byte record, laid out field by field, every text without a NUL.
std::string hostile_record() {
  std::string record;
  record.append(2, '\0');
  put16(record, 0, 32767);             // include_days
  record += 'z';                       // min_access
  record += bbs_name;                  // 37
  record += "C:\\OUT\\" + ascii_name;  // 41
  record += "C:\\OUT\\" + ansi_name;   // 41
  record +=
      "Y8"
      "1"
      "1";                                 // clear_screen, ascii_bits, gt_version, sort_order
  record += std::string(31, '~');          // exclude_levels
  for (int slot = 0; slot < 10; ++slot) {  // colours
    record.append(2, '\0');
    put16(record, record.size() - 2, slot % 2 == 0 ? -32768 : 32767);
  }
  return record;
}

// Whether text at `at` (just after an ESC) is a sequence the ANSI bulletin
// always writes ("[2J", "[K", "[0m", "[<n>C") or a colour pair from the
// tables ("[1;33;44m"); gives its length.
std::size_t known_sequence(const std::string& text, std::size_t at) {
  auto is = [&](std::size_t i, char lo, char hi) {
    return at + i < text.size() && text[at + i] >= lo && text[at + i] <= hi;
  };
  for (const char* fixed : {"[2J", "[K", "[0m"}) {
    if (text.compare(at, std::string::traits_type::length(fixed), fixed) == 0) {
      return std::string::traits_type::length(fixed);
    }
  }
  if (is(0, '[', '[') && is(1, '0', '1') && is(2, ';', ';') && is(3, '3', '3') && is(4, '0', '7') &&
      is(5, ';', ';') && is(6, '4', '4') && is(7, '0', '7') && is(8, 'm', 'm')) {
    return 9;
  }
  if (is(0, '[', '[')) {
    std::size_t i = 1;
    if (is(i, '-', '-')) {
      ++i;
    }
    std::size_t digits = 0;
    while (is(i, '0', '9')) {
      ++i;
      ++digits;
    }
    if (digits > 0 && is(i, 'C', 'C')) {
      return i + 1;
    }
  }
  return 0;
}

class TrailerFault : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string record = hostile_record();
    ASSERT_EQ(record.size(), 177u);
    write_file(board.program(), read_file(zam_binary()) + "\nConfig!" + record);
    ASSERT_EQ(chmod(board.program().c_str(), 0755), 0);
    board.write_users(new_users(1, 3));
  }
  Board board;
};

TEST_F(TrailerFault, RunReadsNothingOutsideFieldsOrTables) {
  ChildResult r = board.run_zam();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" 3 New Users Added To"), std::string::npos) << r.out;
  std::string ascii = read_file(board.out_dir() + "/" + ascii_name);
  std::string ansi = read_file(board.out_dir() + "/" + ansi_name);
  // The name is the whole 37-byte field and stops there: the next field
  // (the ASCII path) does not follow it.
  const std::string title = "New Users Joining " + bbs_name + " In The Past 32767 Days";
  EXPECT_NE(ascii.find(title), std::string::npos) << ascii;
  EXPECT_EQ(count_substr(ascii, "USER 0"), 3);
  EXPECT_EQ(count_substr(ansi, "USER 0"), 3);
  EXPECT_NE(ansi.find(bbs_name), std::string::npos);
  EXPECT_EQ(ansi.find(bbs_name + "C:"), std::string::npos);
  // Every escape sequence is one the bulletin always writes or a colour pair
  // from the tables.
  std::size_t escapes = 0;
  for (std::size_t at = ansi.find('\x1B'); at != std::string::npos;
       at = ansi.find('\x1B', at + 1)) {
    ++escapes;
    EXPECT_NE(known_sequence(ansi, at + 1), 0u)
        << "an escape sequence outside the colour tables at " << at << ": "
        << ansi.substr(at + 1, 12);
  }
  EXPECT_GT(escapes, 3u);
}

// Headless, the screen at the end goes to standard output: running out of keys
// (exit code 4) shows the screen the editor was waiting on.
TEST_F(TrailerFault, EditorShowsTheValues) {
  std::string before = read_file(board.program());
  struct Visit {
    const char* what;
    std::string keys;
    int exit_code;
    std::string shown;
  };
  const Visit visits[] = {
      {"main screen", "", 4, std::string(36, 'B')},
      {"colour editor after F1 and F10", "6\x1BOP\x1B[21~", 4, "Use F1 thru F10"},
      {"colour editor and back", "6\x1B", 4, std::string(36, 'B')},
      {"abandoned", "\x1By", 0, ""},
  };
  for (const auto& v : visits) {
    SCOPED_TRACE(v.what);
    ChildResult r = board.run_zam({"CONFIG"}, v.keys);
    EXPECT_EQ(r.exit_code, v.exit_code) << r.out << r.err;
    EXPECT_NE(r.out.find(v.shown), std::string::npos) << r.out;
    EXPECT_TRUE(read_file(board.program()) == before) << "the program file changed";
  }
}

TEST_F(TrailerFault, ZamcfgShowsTheValues) {
  ChildResult r = board.run_zamcfg("show", {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(bbs_name), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("-32768"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("32767"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zam::test
