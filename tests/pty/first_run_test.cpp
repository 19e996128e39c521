// The first-run notice of the real program in a pseudo-terminal, read back
// through a terminal emulator: texts, colours, shadow, the one key it takes,
// and the frame left on the screen when the process ends.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>

#include "child_process.h"
#include "pty_harness.h"

namespace zam {
namespace {

// PC colour numbers as the emulator shows them.
constexpr int black = 0;
constexpr int red = 4;
constexpr int light_grey = 7;
constexpr int yellow = 14;
constexpr int white = 15;

class FirstRunPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_dirs(dir_ / "c/GT");
    test::write_file(dir_ / "c/GT/GT.CNF", "NODES=1\r\n");
    // A fresh program file: no stored configuration yet.
    program_ = dir_ / "zam";
    test::copy_file(test::zam_binary(), program_);
  }

  test::PtyOptions options() const {
    test::PtyOptions o;
    o.argv = {program_};
    o.env = {{"GTPATH", "C:\\GT"}, {"ZAM_DRIVE_C", dir_ / "c"}};
    return o;
  }

  test::TempDir dir_;
  std::string program_;
};

// The row on which "Zamrite" stands (the notice's first interior row), or 0.
int title_row(const test::PtySession& pty) {
  for (int row = 1; row <= pty.rows(); ++row) {
    if (pty.row_text(row).find("Zamrite") != std::string::npos) {
      return row;
    }
  }
  return 0;
}

// Checks the notice with its title on row t (6 while the program runs).
void expect_notice(const test::PtySession& pty, int t) {
  struct TextCell {
    int row_offset;
    const char* text;
    int col;
    int fg;
  };
  const TextCell texts[] = {
      {0, "Zamrite", 37, white},
      {2, "An Error Has Occured Reading", 27, yellow},
      {3, "Your Configuration Options", 28, yellow},
      {4, "Please Press Enter For Config Mode", 24, yellow},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.text);
    const std::string row = pty.row_text(t + c.row_offset);
    // Columns count as UTF-8 here: the frame's glyphs are three bytes each.
    EXPECT_EQ(pty.cell(c.col, t + c.row_offset).text, std::string(1, c.text[0]));
    EXPECT_NE(row.find(c.text), std::string::npos) << row;
    EXPECT_EQ(pty.cell(c.col - 1, t + c.row_offset).text, " ");
    const std::size_t last = static_cast<std::size_t>(c.col) + std::string(c.text).size() - 1;
    EXPECT_EQ(pty.cell(static_cast<int>(last), t + c.row_offset).text,
              std::string(1, c.text[std::string(c.text).size() - 1]));
    EXPECT_EQ(pty.cell(c.col, t + c.row_offset).pc_fg(), c.fg);
    EXPECT_EQ(pty.cell(c.col, t + c.row_offset).pc_bg(), red);
  }
  // The double frame, white on red, and the red interior.
  const int top = t - 1;
  const int bottom = t + 7;
  EXPECT_EQ(pty.cell(10, top).text, "\u2554");
  EXPECT_EQ(pty.cell(40, top).text, "\u2550");
  EXPECT_EQ(pty.cell(70, top).text, "\u2557");
  EXPECT_EQ(pty.cell(10, t + 3).text, "\u2551");
  EXPECT_EQ(pty.cell(70, t + 3).text, "\u2551");
  EXPECT_EQ(pty.cell(10, bottom).text, "\u255A");
  EXPECT_EQ(pty.cell(70, bottom).text, "\u255D");
  EXPECT_EQ(pty.cell(10, top).pc_fg(), white);
  EXPECT_EQ(pty.cell(10, top).pc_bg(), red);
  EXPECT_EQ(pty.cell(50, t + 6).pc_bg(), red);
  // The shadow: full blocks, black on red, right of and below the window.
  for (const auto& [col, row] : {std::pair{71, t}, std::pair{72, t + 8}, std::pair{18, t + 8},
                                 std::pair{45, t + 8}, std::pair{72, t + 4}}) {
    SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
    EXPECT_EQ(pty.cell(col, row).text, "\u2588");
    EXPECT_EQ(pty.cell(col, row).pc_fg(), black);
    EXPECT_EQ(pty.cell(col, row).pc_bg(), red);
  }
  // Outside the shadow: the light grey backdrop.
  for (const auto& [col, row] :
       {std::pair{71, top}, std::pair{17, t + 8}, std::pair{73, t + 3}, std::pair{40, t + 9}}) {
    SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
    EXPECT_EQ(pty.cell(col, row).text, " ");
    EXPECT_EQ(pty.cell(col, row).pc_bg(), light_grey);
  }
}

TEST_F(FirstRunPtyTest, NoticeShowsAndStaysAfterTheEnd) {
  test::PtySession pty(options());
  ASSERT_TRUE(pty.wait_for_text("Please Press Enter For Config Mode")) << pty.dump();
  pty.wait_quiet();
  expect_notice(pty, 6);
  // The backdrop: a single frame round the whole screen, black on light grey.
  EXPECT_EQ(pty.cell(1, 1).text, "\u250C") << pty.dump();
  EXPECT_EQ(pty.cell(80, 1).text, "\u2510");
  EXPECT_EQ(pty.cell(1, 25).text, "\u2514");
  EXPECT_EQ(pty.cell(80, 25).text, "\u2518");
  EXPECT_EQ(pty.cell(1, 1).pc_fg(), black);
  EXPECT_EQ(pty.cell(1, 1).pc_bg(), light_grey);
  EXPECT_FALSE(pty.cursor_visible());
  EXPECT_EQ(pty.bells(), 1) << "the beep rings the bell once";

  // Ended while the notice is up: the terminal is given back and the last
  // frame stays, above the line the shell's prompt goes on.
  pty.signal(SIGTERM);
  EXPECT_NE(pty.wait_exit(), -1);
  const int t = title_row(pty);
  ASSERT_GT(t, 1) << pty.dump();
  EXPECT_LE(t, 6) << pty.dump();
  expect_notice(pty, t);
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_GT(pty.cursor_row(), t + 8) << pty.dump();
}

// Keys typed during the beep do not answer the notice; the next one does,
// and the editor opens.
TEST_F(FirstRunPtyTest, OnlyAKeyPressedWhileShownDismissesIt) {
  test::PtySession pty(options());
  for (int i = 0; i < 50 && pty.bells() == 0; ++i) {
    pty.pump(20);
  }
  ASSERT_EQ(pty.bells(), 1) << pty.dump();
  pty.send("x\r");
  ASSERT_TRUE(pty.wait_for_text("Please Press Enter For Config Mode")) << pty.dump();
  pty.wait_quiet(500);
  EXPECT_NE(pty.row_text(10).find("Please Press Enter For Config Mode"), std::string::npos)
      << pty.dump();

  pty.send("\r");
  ASSERT_TRUE(pty.wait_for_text("Zamrite Config")) << pty.dump();
  pty.send(test::pty_keys::escape);
  ASSERT_TRUE(pty.wait_for_text("Abort Changes And Exit")) << pty.dump();
  pty.send("y");
  EXPECT_EQ(pty.wait_exit(), 0) << pty.dump();
  EXPECT_EQ(test::read_file(program_), test::read_file(test::zam_binary()))
      << "abandoned: nothing stored";
}

// A function or cursor key typed during the beep is discarded whole: neither
// half of it answers a later question.
TEST_F(FirstRunPtyTest, AKeyTypedDuringTheBeepIsDiscardedWhole) {
  struct Case {
    const char* what;
    std::string_view key;
  };
  const Case cases[] = {
      {"Shift+F6 (its scan code reads as Y)", "\x1B[17;2~"},
      {"Up (its scan code reads as H)", test::pty_keys::up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::copy_file(test::zam_binary(), program_);
    test::PtySession pty(options());
    for (int i = 0; i < 50 && pty.bells() == 0; ++i) {
      pty.pump(20);
    }
    ASSERT_EQ(pty.bells(), 1) << pty.dump();
    pty.send(c.key);
    ASSERT_TRUE(pty.wait_for_text("Please Press Enter For Config Mode")) << pty.dump();
    pty.wait_quiet();
    pty.send("\r");
    ASSERT_TRUE(pty.wait_for_text("Zamrite Config")) << pty.dump();
    pty.wait_quiet();
    pty.send(test::pty_keys::escape);
    ASSERT_TRUE(pty.wait_for_text("Abort Changes And Exit [y/N]")) << pty.dump();
    pty.wait_quiet(300);
    EXPECT_FALSE(pty.exited()) << "the question was answered for the operator\n" << pty.dump();
    pty.send("n");
    pty.send("3");
    ASSERT_TRUE(pty.wait_for_text("Enter The Name Of Your BBS")) << pty.dump();
    pty.send("Owl\r");
    EXPECT_TRUE(pty.wait_for_text("Your BBS Name: Owl ")) << pty.dump();
    pty.send(test::pty_keys::escape);
    ASSERT_TRUE(pty.wait_for_text("Abort Changes And Exit [y/N]")) << pty.dump();
    pty.send("y");
    EXPECT_EQ(pty.wait_exit(), 0) << pty.dump();
  }
}

}  // namespace
}  // namespace zam
