// Whole runs inside the test process: the console in memory, the board in a
// temporary directory, the clock pinned.
#include "bulletin/run_bulletins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "config/config_record.h"
#include "exit_code.h"
#include "gt/gt_home.h"
#include "platform/backend/memory_backend.h"
#include "platform/console/console.h"
#include "platform/process/environment.h"

namespace zam::bulletin {
namespace {

using platform::console;

std::string fixture(const std::string& name) {
  return std::string(ZAM_TEST_DATA_DIR) + "/" + name;
}

// A board on drive C: C:\GT\ holds the user file, C:\BBS\ the bulletins.
class Board {
 public:
  explicit Board(int layout, const std::string& user_file = "") : layout_(layout) {
    test::make_dirs(dir_ / "GT");
    test::make_dirs(dir_ / "BBS");
    if (!user_file.empty()) {
      test::write_file(user_file_path(), test::read_file(fixture(user_file)));
    }
    platform::set_env("ZAM_DRIVE_C", dir_.path());
    gt::set_gt_paths_for_testing(gt::GtPaths{"C:\\GT\\", std::nullopt});
    record_ = config::default_config();
    config::set_field_text(record_.ascii_path, "C:\\BBS\\NEW.ASC");
    config::set_field_text(record_.ansi_path, "C:\\BBS\\NEW.ANS");
    record_.gt_version = layout == 2 ? '2' : '1';
  }
  ~Board() {
    platform::set_clock_for_testing({});
    platform::set_env("ZAM_DRIVE_C", std::nullopt);
  }

  std::string user_file_path() const {
    return dir_ / (layout_ == 2 ? "GT/_USER.CTL" : "GT/USER.CTL");
  }
  std::string path(const std::string& name) const {
    return dir_ / name;
  }
  config::ConfigRecord& record() {
    return record_;
  }

  // Runs with the console in memory and returns the exit code.
  int run(platform::LocalDate today) {
    platform::set_clock_for_testing([today] { return today; });
    config::live_config() = record_;
    platform::use_memory_backend();
    return test::exit_code_of([this] { run_bulletins(layout_); }).value_or(-1);
  }

 private:
  int layout_ = 1;
  test::TempDir dir_;
  config::ConfigRecord record_;
};

const platform::LocalDate march_15_2024{124, 2, 15};
const platform::LocalDate november_15_2024{124, 10, 15};
const platform::LocalDate december_15_2024{124, 11, 15};

struct GoldenCase {
  const char* golden;
  int layout;
  std::function<void(config::ConfigRecord&)> settings;
  platform::LocalDate today;
};

TEST(RunBulletins, WritesTheGoldenBulletins) {
  const GoldenCase cases[] = {
      {          "l1_8bit", 1,[](config::ConfigRecord&) {},    march_15_2024},
      {  "l1_7bit_noclear", 1,
       [](config::ConfigRecord& r) {
       r.ascii_bits = '7';
       r.clear_screen = 'N';
       r.sort_order = '7';
       config::set_field_text(r.exclude_levels, "XQ");
       config::set_field_text(r.bbs_name, "The Zamrite Test Board");
       r.colours = {12, 15, 2, 11, 14, 13, 15, 8, 1, 0};
       },    march_15_2024                     },
      {          "l2_8bit", 2,
       [](config::ConfigRecord& r) {
       r.sort_order = '5';
       r.include_days = 60;
       config::set_field_text(r.exclude_levels, "none");
       config::set_field_text(r.bbs_name, "Night Owl BBS");
       }, november_15_2024                     },
      {"l2_7bit_longtitle", 2,
       [](config::ConfigRecord& r) {
       r.ascii_bits = '7';
       r.clear_screen = 'y';
       r.sort_order = '4';
       r.include_days = 100;
       config::set_field_text(r.exclude_levels, "X");
       config::set_field_text(r.bbs_name, "The Longest Board Name Of Them All!");
       r.colours = {5, 10, 6, 7, 1, 2, 3, 4, 5, 6};
       }, november_15_2024                     },
 // October to December: the month is two wide like the others.
      {      "l2_december", 2,
       [](config::ConfigRecord& r) {
       r.sort_order = '3';
       r.include_days = 75;
       config::set_field_text(r.exclude_levels, "NONE");
       config::set_field_text(r.bbs_name, "Winter BBS");
       }, december_15_2024                     },
  };
  for (const GoldenCase& c : cases) {
    Board board(c.layout, c.layout == 2 ? "user_layout2.ctl" : "user_layout1.ctl");
    c.settings(board.record());
    EXPECT_EQ(board.run(c.today), 0) << c.golden;
    const std::string golden = fixture(c.golden);
    EXPECT_EQ(test::read_file(board.path("BBS/NEW.ASC")), test::read_file(golden + ".asc"))
        << c.golden;
    EXPECT_EQ(test::read_file(board.path("BBS/NEW.ANS")), test::read_file(golden + ".ans"))
        << c.golden;
  }
}

TEST(RunBulletins, AnEmptyListGivesHeadAndFootAndTheCountZero) {
  Board board(1, "user_layout1.ctl");
  config::set_field_text(board.record().ansi_path, "NONE");
  board.record().include_days = -999;  // nobody's first call lies that far ahead
  ASSERT_EQ(board.run(march_15_2024), 0);
  const std::string golden = test::read_file(fixture("l1_8bit.asc"));
  const std::string bulletin = test::read_file(board.path("BBS/NEW.ASC"));
  // The table's head ends with the separator line, its foot is the last two
  // lines; an empty list puts nothing between them.
  const auto table = [](const std::string& text) {
    return text.substr(text.find("\r\n  \xD5") + 2);
  };
  const std::string golden_table = table(golden);
  const std::size_t head_end = golden_table.find("\r\n", golden_table.find("\xC6")) + 2;
  const std::size_t foot_start = golden_table.rfind("  \xD4");
  EXPECT_NE(bulletin.find("New Users Joining Unknown BBS In The Past -999 Days"),
            std::string::npos);
  EXPECT_EQ(table(bulletin), golden_table.substr(0, head_end) + golden_table.substr(foot_start));
  EXPECT_FALSE(std::ifstream(board.path("BBS/NEW.ANS")).good());
  EXPECT_EQ(console().row_text(8).substr(20, 29), "         0 New Users Added To");
}

TEST(RunBulletins, NothingToDoWhenBothPathsAreNone) {
  for (const char* ascii : {"NONE", "none.txt"}) {
    Board board(1, "user_layout1.ctl");
    config::set_field_text(board.record().ascii_path, ascii);
    config::set_field_text(board.record().ansi_path, "NoNe");
    platform::use_memory_backend();
    console().go_to(5, 3);
    console().set_text_colour(2);
    const platform::Cell untouched = console().cell(1, 1);
    config::live_config() = board.record();
    EXPECT_EQ(test::exit_code_of([] { run_bulletins(1); }), 0) << ascii;
    EXPECT_EQ(console().row_text(3).substr(4, 13), "Nothing To Do") << ascii;
    EXPECT_EQ(console().cell(5, 3).attr, 0x02) << ascii;
    EXPECT_EQ(console().cell(1, 1), untouched) << ascii;
    EXPECT_EQ(console().cursor_shape(), platform::CursorShape::normal) << ascii;
    EXPECT_EQ(console().screen_cursor_row(), 4) << ascii;
    EXPECT_EQ(console().screen_cursor_col(), 1) << ascii;
  }
}

TEST(RunBulletins, AMissingUserFileEndsWithCodeOneAndTouchesNoBulletin) {
  Board board(2);  // no user file
  test::write_file(board.path("BBS/NEW.ASC"), "yesterday");
  EXPECT_EQ(board.run(november_15_2024), 1);
  EXPECT_EQ(test::read_file(board.path("BBS/NEW.ASC")), "yesterday");
  EXPECT_EQ(console().row_text(7).substr(20, 40).find("C:\\GT\\_USER.CTL"), 12u);
  EXPECT_NE(console().row_text(8).find("Please Double Check Your GTPATH"), std::string::npos);
}

TEST(RunBulletins, OneBulletinThatCannotBeCreatedLeavesTheOther) {
  Board board(1, "user_layout1.ctl");
  config::set_field_text(board.record().ascii_path, "C:\\MISSING\\NEW.ASC");
  EXPECT_EQ(board.run(march_15_2024), 0);
  EXPECT_EQ(test::read_file(board.path("BBS/NEW.ANS")), test::read_file(fixture("l1_8bit.ans")));
  EXPECT_EQ(console().row_text(8).substr(20, 30), "         15 New Users Added To");
}

TEST(RunBulletins, ReplacesTheOldBulletinKeepingItsPermissions) {
  Board board(1, "user_layout1.ctl");
  test::write_file(board.path("BBS/NEW.ASC"), std::string(100000, 'x'));
  ASSERT_EQ(::chmod(board.path("BBS/NEW.ASC").c_str(), 0640), 0);
  config::set_field_text(board.record().ansi_path, "/dev/null");
  EXPECT_EQ(board.run(march_15_2024), 0);
  EXPECT_EQ(test::read_file(board.path("BBS/NEW.ASC")), test::read_file(fixture("l1_8bit.asc")));
  struct stat info {};
  ASSERT_EQ(::stat(board.path("BBS/NEW.ASC").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  // Nothing is left behind in the bulletins' directory.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(board.path("BBS"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"NEW.ASC"});
}

}  // namespace
}  // namespace zam::bulletin
