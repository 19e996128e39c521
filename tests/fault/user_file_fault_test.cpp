// Damaged and huge user files, through the real program: a run lists the whole
// records it can read and nothing else, and never crashes or hangs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

std::string summary(int users) {
  return " " + std::to_string(users) + " New Users Added To";
}

struct DamagedCase {
  const char* what;
  int layout;
  int whole_users;  // records after the unexamined first one
  int extra_bytes;  // of a further, partial record
  bool keep_first;  // false: not even the first record is whole
};

TEST(UserFileFault, TruncatedFilesListTheWholeRecordsOnly) {
  const DamagedCase cases[] = {
      // A partial record at the end is ignored, in both layouts.
      {"three and a bit, layout 1", 1, 3, 100, true},
      {"three and a bit, layout 2", 2, 3, 511, true},
      {"one byte over, layout 1", 1, 2, 1, true},
      // Files that hold no record to list.
      {"zero length", 1, 0, 0, false},
      {"zero length, layout 2", 2, 0, 0, false},
      {"part of the first record", 1, 0, 90, false},
      {"only the first record", 2, 0, 0, true},
      {"first record and a part", 1, 0, 175, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board(c.layout);
    std::vector<UserSpec> users = new_users(c.layout, c.whole_users + 1);
    std::string file = user_file(c.layout, users);
    std::size_t size = static_cast<std::size_t>(user_record_size(c.layout)) *
                           (c.keep_first ? c.whole_users + 1 : 0) +
                       static_cast<std::size_t>(c.extra_bytes);
    write_file(board.user_file_path(), file.substr(0, size));
    ChildResult r = board.run_zam();
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(summary(c.whole_users)), std::string::npos) << r.out;
    std::string ascii = read_file(board.ascii_bulletin());
    std::string ansi = read_file(board.ansi_bulletin());
    EXPECT_EQ(count_substr(ascii, "USER 0"), c.whole_users) << ascii;
    EXPECT_EQ(count_substr(ansi, "USER 0"), c.whole_users);
    EXPECT_NE(ascii.find("Callers Name"), std::string::npos) << "the table head is written";
    EXPECT_EQ(ascii.find("FIRST RECORD"), std::string::npos) << "the first record is not listed";
  }
}

// A directory cannot be opened as a user file, as on DOS: the failure window
// and exit code 1, with the bulletins untouched.
TEST(UserFileFault, DirectoryInPlaceOfTheUserFile) {
  for (int layout : {1, 2}) {
    SCOPED_TRACE(layout);
    Board board(layout);
    std::remove(board.user_file_path().c_str());
    make_dirs(board.user_file_path());
    write_file(board.ascii_bulletin(), "old");
    ChildResult r = board.run_zam();
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Unable To Open"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(layout == 1 ? "C:\\GT\\USER.CTL" : "C:\\GT\\_USER.CTL"), std::string::npos)
        << r.out;
    EXPECT_EQ(read_file(board.ascii_bulletin()), "old");
    EXPECT_EQ(list_dir(board.out_dir()), std::vector<std::string>{"NEW.TXT"});
  }
}

// A million records, one in a thousand new: read once, in bounded time.
TEST(UserFileFault, MillionRecords) {
  constexpr int records = 1000000;
  Board board(1);
  {
    std::ofstream out(board.user_file_path(), std::ios::binary | std::ios::trunc);
    out << user_record(1, {"FIRST RECORD", "NOWHERE", first_call_today(1)});
    const std::string old_date = first_call_long_ago(1);
    const std::string today = first_call_today(1);
    for (int i = 1; i <= records; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "USER %07d", i);
      bool fresh = i % 1000 == 0;
      out << user_record(
          1, {name, "SOMEWHERE", fresh ? today : old_date, static_cast<std::int16_t>(i % 1000)});
    }
    ASSERT_TRUE(out.good());
  }
  ChildResult r = board.run_zam({}, "", std::nullopt, 400000);
  std::remove(board.user_file_path().c_str());
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(summary(records / 1000)), std::string::npos) << r.out;
  std::string ascii = read_file(board.ascii_bulletin());
  EXPECT_EQ(count_substr(ascii, "USER "), records / 1000);
  EXPECT_NE(ascii.find("USER 1000000"), std::string::npos);
}

}  // namespace
}  // namespace zam::test
