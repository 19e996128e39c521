// Whole runs inside the test process: the console in memory, the board in a
// temporary directory, the clock pinned.
#include "bulletin/run_bulletins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "config/config_record.h"
#include "exit_code.h"
#include "fake_clock.h"
#include "golden_cases.h"
#include "gt/gt_home.h"
#include "memory_console.h"
#include "platform/console/console.h"
#include "platform/process/environment.h"
#include "user_records.h"

namespace zam::bulletin {
namespace {

using platform::console;

std::string fixture(const std::string& name) {
  return std::string(ZAM_TEST_DATA_DIR) + "/" + name;
}

// A board on drive C: C:\GT\ holds the user file, C:\BBS\ the bulletins.
class Board : public test::BoardTree {
 public:
  explicit Board(int layout, const std::string& user_file = "") : BoardTree(layout) {
    test::make_dirs(path("BBS"));
    if (!user_file.empty()) {
      test::write_file(user_file_path(), test::read_file(fixture(user_file)));
    }
    // The GT paths as a run finds them: GTPATH, and a GT.CNF with no LAN directory.
    test::write_file(gt_cnf(), "");
    platform::set_env("ZAM_DRIVE_C", drive_c());
    platform::set_env("GTPATH", "C:\\GT");
    gt::locate_gt_home();
    record_ = config::default_config();
    config::set_field_text(record_.ascii_path, "C:\\BBS\\NEW.ASC");
    config::set_field_text(record_.ansi_path, "C:\\BBS\\NEW.ANS");
    record_.gt_version = layout == 2 ? '2' : '1';
  }
  ~Board() {
    platform::set_env("GTPATH", std::nullopt);
    platform::set_env("ZAM_DRIVE_C", std::nullopt);
  }

  config::ConfigRecord& record() {
    return record_;
  }

  // Runs with the console in memory and returns the exit code.
  int run(platform::LocalDate today, const ScanOptions& scan = {}) {
    clock_.today = today;
    config::live_config() = record_;
    test::use_memory_backend();
    return test::exit_code_of([this, &scan] {
             run_bulletins(
                 layout() == 2 ? gt::UserFileLayout::layout2 : gt::UserFileLayout::layout1, {},
                 scan);
           })
        .value_or(-1);
  }
  // The same with a backend of the caller's, started on the console first,
  // and the list written as JSON too, at json_path().
  int run(platform::LocalDate today,
          const ScanOptions& scan,
          std::unique_ptr<platform::Backend> backend) {
    clock_.today = today;
    config::live_config() = record_;
    test::use_memory_backend();
    platform::install_backend(std::move(backend));
    RunRequest request;
    request.renditions.json = json_path();
    return test::exit_code_of([this, &scan, &request] {
             run_bulletins(
                 layout() == 2 ? gt::UserFileLayout::layout2 : gt::UserFileLayout::layout1, request,
                 scan);
           })
        .value_or(-1);
  }
  std::string json_path() const {
    return path("BBS/list.json");
  }

 private:
  test::FakeClock clock_;
  config::ConfigRecord record_;
};

using test::december_15_2024;
using test::march_15_2024;
using test::november_15_2024;

// Everything of the console that a frame or a later drawing can show.
struct Screen {
  std::vector<platform::Cell> cells;
  int col = 0;
  int row = 0;
  platform::Rect window;
  platform::CursorShape shape = platform::CursorShape::normal;
  bool operator==(const Screen&) const = default;
};

Screen take_screen(const platform::Console& con) {
  Screen s;
  for (int row = 1; row <= platform::screen_rows; ++row) {
    for (int col = 1; col <= platform::screen_cols; ++col) {
      s.cells.push_back(con.cell(col, row));
    }
  }
  s.col = con.screen_cursor_col();
  s.row = con.screen_cursor_row();
  s.window = con.window();
  s.shape = con.cursor_shape();
  return s;
}

// Keeps the last screen that shows the examining window (its corner at
// column 35, row 10): the screen as the scan left it, last name included,
// which the closing screens then cover with the saved one.
class ScanEndBackend : public platform::MemoryBackend {
 public:
  explicit ScanEndBackend(Screen& scan_end, int& bells) : scan_end_(scan_end), bells_(bells) {}
  void start(platform::Console& con) override {
    MemoryBackend::start(con);
    console_ = &con;
  }
  void console_changed() override {
    if (console_->cell(35, 10).ch == 0xC9) {
      scan_end_ = take_screen(*console_);
    }
  }
  void console_bell() override {
    ++bells_;
  }

 private:
  Screen& scan_end_;
  int& bells_;
  platform::Console* console_ = nullptr;
};

// What a run gives a user: both bulletins, the screen when the scan ended,
// the bells rung, and the final screen.
struct RunOutcome {
  int exit_code = -1;
  std::string ascii;
  std::string ansi;
  std::string json;  // which numbers each user by the record
  Screen scan_end;
  int bells = 0;
  Screen final_screen;
};

RunOutcome run_with(Board& board, platform::LocalDate today, const ScanOptions& scan) {
  RunOutcome outcome;
  outcome.exit_code =
      board.run(today, scan, std::make_unique<ScanEndBackend>(outcome.scan_end, outcome.bells));
  outcome.ascii = test::read_file(board.path("BBS/NEW.ASC"));
  outcome.ansi = test::read_file(board.path("BBS/NEW.ANS"));
  outcome.json = test::read_file(board.json_path());
  outcome.final_screen = take_screen(console());
  return outcome;
}

// A board's worth of users as callers name themselves, around 15 March
// 2024: plain names, names that fill the examining window's 30 columns,
// names with line controls and bells; new, old, flagged and high-level
// users; the last one named last_name.
std::string mixed_user_file(int layout, int count, const std::string& last_name) {
  std::mt19937 rng(static_cast<unsigned>(layout * 1000 + count));
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<test::UserSpec> users;
  for (int i = 0; i < count; ++i) {
    test::UserSpec user;
    const int kind = below(12);
    const int length = kind == 0 ? 30 : kind == 1 ? 29 : 3 + below(24);
    for (int c = 0; c < length; ++c) {
      user.name += static_cast<char>(below(7) == 0 ? ' ' : 'A' + below(26));
    }
    if (kind == 2) {
      const char controls[] = {'\n', '\r', '\b', '\a'};
      user.name[static_cast<std::size_t>(below(length))] = controls[below(4)];
    }
    user.city = "TOWN " + std::to_string(below(500));
    char date[24];  // room for any int, so that no build warns of truncation
    const bool fresh = below(4) == 0;
    const int day = 1 + below(15);
    if (layout == 2) {
      std::snprintf(date, sizeof date, "%s%02d", fresh ? "202403" : "202001", day);
    } else {
      std::snprintf(date, sizeof date, "%s-%02d-%s", fresh ? "03" : "01", day, fresh ? "24" : "20");
    }
    user.first_call = date;
    user.calls = static_cast<std::int16_t>(below(3000));
    user.access = below(10) == 0 ? 'z' : 'A' + static_cast<std::uint32_t>(below(20));
    user.skip_flag_a = below(20) == 0 ? 1 : 0;
    user.skip_flag_b = below(20) == 0 ? 1 : 0;
    user.zero_skip_byte = below(30) == 0 ? 0 : 1;
    users.push_back(user);
  }
  users.back().name = last_name;
  return test::user_file(layout, users);
}

// The plain way (one record after another, every name drawn) and the ranges
// read by threads, with the names thinned, give the same bulletins and list
// (its users' record numbers among it), the
// same screen at the end of the scan (the last name, and the window as a
// last 30-character name scrolled it) and the same final screen.
TEST(RunBulletins, ReadingInRangesGivesWhatReadingOneByOneGives) {
  const std::string thirty(30, 'W');
  struct BoardCase {
    const char* what;
    int layout;
    std::string user_file;
  };
  const BoardCase boards[] = {
      {"layout 1 fixture", 1, test::read_file(fixture("user_layout1.ctl"))},
      {"layout 2 fixture", 2, test::read_file(fixture("user_layout2.ctl"))},
      {"layout 1, last name of 30", 1, mixed_user_file(1, 3000, thirty)},
      {"layout 2, last name of 30", 2, mixed_user_file(2, 2000, thirty)},
      {"layout 1, short name after", 1, mixed_user_file(1, 2500, "BO")},
      {"layout 2, partial record", 2, mixed_user_file(2, 700, "ED") + std::string(300, 'X')},
      {"only GT's record", 1, mixed_user_file(1, 1, "X").substr(0, 176)},
  };
  const ScanOptions ways[] = {
      {},
      {.readers = 3, .range_records = 7},
      {.readers = 4, .range_records = 1},
      {.readers = 1, .range_records = 64},
      {.readers = 2, .range_records = 1000},
      {.readers = 4, .range_records = 3},
      {.readers = 2, .range_records = 1},
      {.readers = 3, .range_records = 64},
  };
  for (const BoardCase& b : boards) {
    SCOPED_TRACE(b.what);
    Board board(b.layout);
    test::write_file(board.user_file_path(), b.user_file);
    board.record().sort_order = '3';
    board.record().include_days = 30;
    const RunOutcome plain = run_with(board, march_15_2024, ScanOptions{.one_by_one = true});
    ASSERT_EQ(plain.exit_code, 0);
    for (const ScanOptions& way : ways) {
      SCOPED_TRACE("readers " + std::to_string(way.readers) + ", range " +
                   std::to_string(way.range_records));
      const RunOutcome ranges = run_with(board, march_15_2024, way);
      EXPECT_EQ(ranges.exit_code, 0);
      EXPECT_EQ(ranges.ascii, plain.ascii);
      EXPECT_EQ(ranges.ansi, plain.ansi);
      EXPECT_EQ(ranges.json, plain.json);
      EXPECT_TRUE(ranges.scan_end == plain.scan_end) << "the screens at the end of the scan differ";
      EXPECT_EQ(ranges.bells, plain.bells);
      EXPECT_TRUE(ranges.final_screen == plain.final_screen) << "the final screens differ";
    }
  }
}

TEST(RunBulletins, WritesTheGoldenBulletins) {
  for (const test::GoldenCase& c : test::golden_cases()) {
    Board board(c.layout, c.user_file());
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
    test::use_memory_backend();
    console().go_to(5, 3);
    console().set_text_colour(2);
    const platform::Cell untouched = console().cell(1, 1);
    config::live_config() = board.record();
    EXPECT_EQ(test::exit_code_of([] { run_bulletins(gt::UserFileLayout::layout1, {}); }), 0)
        << ascii;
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
  EXPECT_EQ(board.run(march_15_2024), 7);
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
