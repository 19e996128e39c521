// One whole bulletin run of the real program in a pseudo-terminal, read back
// through a terminal emulator: the final frame stays on the screen after the
// process has ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "bulletin/renditions/utf8_rendition.h"
#include "child_process.h"
#include "pty_harness.h"

namespace zam {
namespace {

// PC colour numbers.
constexpr int blue = 1;
constexpr int light_grey = 7;
constexpr int dark_grey = 8;
constexpr int yellow = 14;
constexpr int white = 15;

std::string layout1_record(const std::string& name, const std::string& first_call) {
  std::string record(176, '\0');
  record.replace(1, name.size(), name);
  record.replace(32, first_call.size(), first_call);
  record.replace(71, 4, "Home");
  record[113] = 1;
  record[134] = 'A';
  return record;
}

std::string today_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%y", &local);
  return text;
}

// A layout-1 board with three callers from today and a program file set up
// for it, ready to run in a pseudo-terminal.
struct PtyBoard {
  PtyBoard() {
    test::make_dirs(dir / "GT");
    test::make_dirs(dir / "BBS");
    test::write_file(dir / "GT/GT.CNF", "; pty board\r\n");
    std::string users = layout1_record("GT FIRST RECORD", "");
    for (const char* name : {"ANN ABLE", "BOB BAKER", "CY CARTER"}) {
      users += layout1_record(name, today_text());
    }
    test::write_file(dir / "GT/USER.CTL", users);
    program = dir / "zam";
    test::copy_file(test::zam_binary(), program);
    test::ChildOptions set;
    set.argv = {
        test::zamcfg_binary(),       "set", program, "gt_version=1", "ascii_path=C:\\BBS\\NEW.TXT",
        "ansi_path=C:\\BBS\\NEW.ANS"};
    EXPECT_EQ(test::run_child(set).exit_code, 0);
  }

  test::PtyOptions options() const {
    test::PtyOptions o;
    o.argv = {program};
    o.env = {{"GTPATH", "C:\\GT"}, {"ZAM_DRIVE_C", dir.path()}};
    o.capture_stderr = true;
    return o;
  }

  test::TempDir dir;
  std::string program;
};

TEST(BulletinPty, TheClosingFrameStaysAfterTheRun) {
  const PtyBoard board;
  const test::TempDir& dir = board.dir;
  const test::PtyOptions options = board.options();
  test::PtySession pty(options);
  ASSERT_EQ(pty.wait_exit(), 0) << pty.dump();
  EXPECT_EQ(pty.stderr_text(), "");

  // The frame as it stood at the end, moved up by as many rows as the
  // terminal scrolled when the shell's prompt line was given back.
  int title_row = 0;
  for (int row = 1; row <= 25 && title_row == 0; ++row) {
    title_row = pty.row_text(row).find("Zamrite") != std::string::npos ? row : 0;
  }
  ASSERT_NE(title_row, 0) << pty.dump();
  const int up = 6 - title_row;
  ASSERT_GE(up, 0) << pty.dump();
  const auto row = [&](int screen_row) { return pty.row_text(screen_row - up); };
  const auto cell = [&](int col, int screen_row) { return pty.cell(col, screen_row - up); };
  // The backdrop, the standby window with the summary, the closing window.
  EXPECT_EQ(cell(2, 2).pc_bg(), light_grey);
  EXPECT_EQ(cell(1, 2).text, "│");
  // Row text is UTF-8: the summary follows the standby window's frame.
  EXPECT_NE(row(8).find("║         3 New Users Added To"), std::string::npos) << pty.dump();
  EXPECT_EQ(cell(30, 8).pc_fg(), yellow);
  EXPECT_EQ(cell(30, 8).pc_bg(), blue);
  EXPECT_NE(row(9).find("║         The Zamrites"), std::string::npos) << pty.dump();
  EXPECT_NE(row(16).find("Thank You For Using ZAM 2.00"), std::string::npos) << pty.dump();
  EXPECT_EQ(cell(47, 16).text, "Z");
  EXPECT_EQ(cell(47, 16).pc_fg(), white);
  EXPECT_EQ(cell(47, 16).pc_bg(), blue);
  EXPECT_EQ(cell(66, 17).text, "█");
  EXPECT_EQ(cell(66, 17).pc_fg(), dark_grey);
  // No examining window and no standby line are left.
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(pty.row_text(r).find("Examining"), std::string::npos) << pty.dump();
    EXPECT_EQ(pty.row_text(r).find("Standby"), std::string::npos) << pty.dump();
  }
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_NE(test::read_file(dir / "BBS/NEW.TXT").find("CY CARTER"), std::string::npos);
}

// A terminal that cannot place the cursor gets what a log file would: no
// escape sequence, the final screen as text.
TEST(BulletinPty, ADumbTerminalGetsTheFinalScreenAsText) {
  const PtyBoard board;
  test::PtyOptions options = board.options();
  options.env["TERM"] = "dumb";
  test::PtySession pty(options);
  ASSERT_EQ(pty.wait_exit(), 0) << pty.dump();
  // ... and the run's summary line.
  std::string before_summary;
  EXPECT_NE(test::run_summary(pty.stderr_text(), &before_summary), "") << pty.stderr_text();
  EXPECT_EQ(before_summary, "");
  EXPECT_EQ(pty.output().find('\x1B'), std::string::npos) << pty.output();
  EXPECT_NE(pty.output().find("3 New Users Added To"), std::string::npos) << pty.output();
  EXPECT_NE(pty.output().find("Thank You For Using ZAM 2.00"), std::string::npos) << pty.output();
  EXPECT_NE(test::read_file(board.dir / "BBS/NEW.TXT").find("CY CARTER"), std::string::npos);
}

// On a terminal, a rendition on standard output comes once the run's screens
// are over and the terminal is given back: the sysop's preview.
TEST(BulletinPty, APreviewOnTheTerminalFollowsTheRunsScreens) {
  const PtyBoard board;
  test::PtyOptions options = board.options();
  {
    test::PtySession first(options);
    ASSERT_EQ(first.wait_exit(), 0) << first.dump();
  }
  const std::string ansi = test::read_file(board.dir / "BBS/NEW.ANS");
  options.argv = {board.program, "--dry-run", "--utf8", "-"};
  test::PtySession pty(options);
  ASSERT_EQ(pty.wait_exit(), 0) << pty.dump();
  EXPECT_NE(pty.stderr_text().find("zam: dry run: would write ANSI bulletin C:\\BBS\\NEW.ANS ("),
            std::string::npos)
      << pty.stderr_text();
  // The terminal's line discipline turns each LF into CR LF.
  std::string shown;
  for (const char c : bulletin::utf8_rendition(ansi)) {
    shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  ASSERT_GE(pty.output().size(), shown.size());
  EXPECT_EQ(pty.output().substr(pty.output().size() - shown.size()), shown);
  EXPECT_NE(pty.output().find("Standby... Creating Bulletins"), std::string::npos);
  EXPECT_LT(pty.output().rfind("Thank You For Using"), pty.output().size() - shown.size());
  EXPECT_EQ(test::read_file(board.dir / "BBS/NEW.ANS"), ansi);
}

}  // namespace
}  // namespace zam
