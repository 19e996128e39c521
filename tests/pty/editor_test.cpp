// The configuration editor through the real `zam CONFIG` in a pseudo-terminal,
// read back through a terminal emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "cell_attr.h"
#include "child_process.h"
#include "config/config_record.h"
#include "config/trailer.h"
#include "default_main_screen.h"
#include "pty_harness.h"

namespace zam {
namespace {

namespace keys = test::pty_keys;
using test::attr;

// PC colour numbers as the emulator shows them.
constexpr int red = 4;
constexpr int blue = 1;
constexpr int yellow = 14;
constexpr int white = 15;

class EditorPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_dirs(dir_ / "gt");
    test::write_file(dir_ / "gt/GT.CNF", "XX=1\r\n");
    program_ = dir_ / "zam";
    // A program file that already carries the default settings, so that the
    // editor opens without the first-run notice.
    const auto record = config::serialise(config::default_config());
    test::write_file(program_, test::read_file(test::zam_binary()) + "\nConfig!" +
                                   std::string(record.begin(), record.end()));
    ASSERT_EQ(chmod(program_.c_str(), 0755), 0);
  }

  test::PtyOptions options() const {
    test::PtyOptions o;
    o.argv = {program_, "CONFIG"};
    o.env = {{"GTPATH", dir_ / "gt"}};
    return o;
  }

  // Keeps a text picture of the screen when ZAM_EDITOR_CAPTURE_DIR names a
  // directory (for the documentation); does nothing otherwise.
  static void capture(const test::PtySession& pty, const std::string& name) {
    const char* dir = std::getenv("ZAM_EDITOR_CAPTURE_DIR");
    if (dir == nullptr || *dir == '\0') {
      return;
    }
    std::ofstream out(std::string(dir) + "/" + name + ".txt");
    for (int row = 1; row <= pty.rows(); ++row) {
      out << pty.row_text(row) << "\n";
    }
  }

  // Waits until the screen is complete after a key.
  static void settle(test::PtySession& pty) {
    pty.wait_quiet(150);
  }

  test::TempDir dir_;
  std::string program_;
};

TEST_F(EditorPtyTest, VisitChangingSettingsAndSaving) {
  test::PtySession pty(options());
  ASSERT_TRUE(pty.wait_for_text("Zamrite Config")) << pty.dump();
  settle(pty);
  capture(pty, "main_screen");
  // The terminal shows what the console holds: the main screen as the editor's own tests draw
  // it, the title in light cyan, the captions white and the values yellow, on red.
  const test::Screen main_screen = pty.screen();
  EXPECT_TRUE(main_screen.shows(test::default_main_screen));
  EXPECT_TRUE(main_screen.has_attrs({
      {10, 2, 1, attr(0, red)},
      {35, 3, 14, attr(11, red)},
      {17, 5, 16, attr(white, red)},
      {33, 5, 6, attr(yellow, red)},
  }));
  EXPECT_FALSE(pty.cursor_visible());

  // Days.
  pty.send("1");
  ASSERT_TRUE(pty.wait_for_text("Days To Consider As New User")) << pty.dump();
  settle(pty);
  EXPECT_EQ(pty.cursor_col(), 41);
  EXPECT_EQ(pty.cursor_row(), 20);
  EXPECT_TRUE(pty.cursor_visible());
  pty.send("14\r");
  ASSERT_TRUE(pty.wait_for_text("Include Days:  14 ")) << pty.dump();

  // The board's name, with a Backspace on the way.
  pty.send("3");
  ASSERT_TRUE(pty.wait_for_text("Enter The Name Of Your BBS")) << pty.dump();
  pty.send("The Boardx");
  pty.send(keys::backspace);
  pty.send("\r");
  ASSERT_TRUE(pty.wait_for_text("Your BBS Name: The Board ")) << pty.dump();

  // A path without a directory is refused, then a full one accepted.
  pty.send("4");
  ASSERT_TRUE(pty.wait_for_text("ASCII Bulletin")) << pty.dump();
  pty.send("C:NEW.TXT\r");
  ASSERT_TRUE(pty.wait_for_text("Full Path And Filename Required")) << pty.dump();
  settle(pty);
  capture(pty, "path_refused");
  EXPECT_EQ(pty.cell(26, 21).text, " ") << pty.dump();
  EXPECT_EQ(pty.cell(27, 21).text, "F");
  EXPECT_EQ(pty.cell(57, 21).text, "d");
  EXPECT_EQ(pty.cell(27, 21).pc_fg(), red);
  EXPECT_TRUE(pty.cell(27, 21).blink);
  EXPECT_EQ(pty.cell(27, 21).pc_bg(), blue);
  EXPECT_FALSE(pty.cursor_visible());
  pty.send("x");
  settle(pty);
  EXPECT_EQ(pty.row_text(21).find("Full Path"), std::string::npos) << pty.dump();
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_EQ(pty.cursor_col(), 23);
  pty.send("c:\\bbs\\new.txt\r");
  ASSERT_TRUE(pty.wait_for_text("ASCII Bulletin C:\\BBS\\NEW.TXT")) << pty.dump();

  // The colour editor: F2 steps BBS Name from yellow to white, Alt+R back.
  pty.send("6");
  ASSERT_TRUE(pty.wait_for_text("Use F1 thru F10 to change Colors")) << pty.dump();
  settle(pty);
  capture(pty, "colour_editor");
  // " The Unknown BBS " starts at screen column 34 of row 7.
  EXPECT_EQ(pty.cell(35, 7).text, "T") << pty.dump();
  EXPECT_EQ(pty.cell(35, 7).pc_fg(), yellow);
  EXPECT_EQ(pty.cell(35, 7).pc_bg(), 7);
  EXPECT_EQ(pty.cell(17, 7).pc_fg(), blue);  // "New Users Joining" in Headr
  EXPECT_EQ(pty.cell(2, 3).pc_bg(), 3);      // BGnd2 outside the boxes
  pty.send(keys::function[2]);
  settle(pty);
  EXPECT_EQ(pty.cell(35, 7).pc_fg(), white) << pty.dump();
  pty.send("\x1Br");  // Alt+R as an xterm sends it
  settle(pty);
  EXPECT_EQ(pty.cell(35, 7).pc_fg(), yellow) << pty.dump();
  pty.send(keys::escape);
  ASSERT_TRUE(pty.wait_for_text("Zamrite Config")) << pty.dump();

  // The GT version picker, left as it was, and the sort picker, entry 5.
  pty.send("7");
  ASSERT_TRUE(pty.wait_for_text("Select Your GT Version")) << pty.dump();
  settle(pty);
  capture(pty, "gt_version_picker");
  EXPECT_EQ(pty.cell(21, 14).pc_fg(), blue);
  EXPECT_EQ(pty.cell(21, 14).pc_bg(), 7);
  EXPECT_EQ(pty.cell(21, 15).pc_bg(), blue);
  pty.send(keys::enter);
  settle(pty);

  pty.send("b");
  ASSERT_TRUE(pty.wait_for_text("ZAM Sort Options")) << pty.dump();
  for (int i = 0; i < 4; ++i) {
    pty.send(keys::down);
  }
  settle(pty);
  capture(pty, "sort_picker");
  EXPECT_EQ(pty.cell(40, 18).pc_bg(), 7) << pty.dump();  // entry 5 highlighted
  EXPECT_EQ(pty.cell(40, 14).pc_bg(), blue);
  pty.send(keys::enter);
  ASSERT_TRUE(pty.wait_for_text("Sort Users By:  Ascending By User's First Call")) << pty.dump();
  settle(pty);
  capture(pty, "main_screen_changed");

  pty.send("S");
  EXPECT_EQ(pty.wait_exit(), 0) << pty.dump();
  bool farewell = false;
  for (int row = 1; row <= 5; ++row) {
    farewell = farewell || pty.row_text(row).find("Thank you for Using ZAM 2.00") == 0;
  }
  EXPECT_TRUE(farewell) << pty.dump();

  const config::StoredConfig stored = config::read_stored_configuration(program_);
  ASSERT_TRUE(stored.found) << stored.error;
  config::ConfigRecord expected = config::default_config();
  expected.include_days = 14;
  config::set_field_text(expected.bbs_name, "The Board");
  config::set_field_text(expected.ascii_path, "C:\\BBS\\NEW.TXT");
  expected.sort_order = '5';
  EXPECT_EQ(config::serialise(stored.record), config::serialise(expected));
}

TEST_F(EditorPtyTest, DosShellInCookedModeThenBack) {
  const std::string log = dir_ / "prompt.log";
  const std::string script = dir_ / "command.sh";
  test::write_file(script,
                   "#!/bin/sh\n"
                   "printf '%s\\n' \"$PROMPT\" > \"$ZAM_TEST_LOG\"\n"
                   "printf 'child running\\n'\n"
                   "read answer\n"
                   "printf 'child got %s\\n' \"$answer\"\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  test::PtyOptions o = options();
  o.env["COMSPEC"] = script;
  o.env["PROMPT"] = "$p$g";
  o.env["ZAM_TEST_LOG"] = log;
  test::PtySession pty(o);
  ASSERT_TRUE(pty.wait_for_text("Zamrite Config")) << pty.dump();
  settle(pty);

  pty.send("8");  // a change made before the shell
  settle(pty);
  pty.send("D");
  ASSERT_TRUE(pty.wait_for_text("child running")) << pty.dump();
  EXPECT_EQ(pty.row_text(1).rfind("EXIT Returns To ZAM", 0), 0u) << pty.dump();
  EXPECT_EQ(pty.row_text(2).rfind("child running", 0), 0u) << pty.dump();
  const termios modes = pty.terminal_modes();
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  EXPECT_TRUE(pty.cursor_visible());
  pty.send("hello\r");  // a cooked line, echoed by the terminal
  ASSERT_TRUE(pty.wait_for_text("Zamrite Config")) << pty.dump();
  settle(pty);
  EXPECT_EQ(test::read_file(log), "EXIT Returns To ZAM$_$p$g\n");
  EXPECT_NE(pty.row_text(15).find("Display? [N]"), std::string::npos) << pty.dump();
  EXPECT_FALSE(pty.cursor_visible());

  // Raw again: one key, no Enter, leaves.
  pty.send(keys::escape);
  ASSERT_TRUE(pty.wait_for_text("Abort Changes And Exit [y/N]")) << pty.dump();
  pty.send("y");
  EXPECT_EQ(pty.wait_exit(), 0) << pty.dump();
}

// A terminal that cannot place the cursor cannot show the editor: it says so
// and ends, drawing nothing.
TEST_F(EditorPtyTest, ADumbTerminalIsRefused) {
  test::PtyOptions o = options();
  o.env["TERM"] = "dumb";
  o.capture_stderr = true;
  const std::string before = test::read_file(program_);
  test::PtySession pty(o);
  EXPECT_EQ(pty.wait_exit(), 4) << pty.dump();
  EXPECT_EQ(pty.stderr_text(),
            "zam: the configuration editor needs a terminal with cursor addressing (TERM=dumb)\n");
  EXPECT_EQ(pty.output().find('\x1B'), std::string::npos) << pty.output();
  EXPECT_EQ(test::read_file(program_), before);
}

// `zam CONFIG > file` from a terminal: the editor is drawn on the terminal,
// and nothing of it goes to the file; the D key's shell is on the terminal
// too, with the way back that a POSIX shell knows.
TEST_F(EditorPtyTest, StandardOutputElsewhereStillDrawsOnTheTerminal) {
  const std::string out = dir_ / "out.txt";
  test::PtyOptions o = options();
  o.argv = {"/bin/sh", "-c", "exec \"$0\" CONFIG > \"$1\"", program_, out};
  o.env["SHELL"] = "/bin/sh";
  test::PtySession pty(o);
  ASSERT_TRUE(pty.wait_for_text("Zamrite Config")) << pty.dump();
  settle(pty);
  EXPECT_EQ(pty.cell(10, 2).text, "\u2554") << pty.dump();
  pty.send("8");
  ASSERT_TRUE(pty.wait_for_text("Display? [N]")) << pty.dump();

  pty.send("D");
  ASSERT_TRUE(pty.wait_for_text("exit Returns To ZAM")) << pty.dump();
  settle(pty);
  EXPECT_EQ(pty.row_text(1).rfind("exit Returns To ZAM", 0), 0u) << pty.dump();
  pty.send("echo shell-says-$((6*7))\r");
  ASSERT_TRUE(pty.wait_for_text("shell-says-42")) << pty.dump();
  pty.send("exit\r");
  ASSERT_TRUE(pty.wait_for_text("Zamrite Config")) << pty.dump();
  settle(pty);
  EXPECT_NE(pty.row_text(15).find("Display? [N]"), std::string::npos) << pty.dump();

  pty.send("S");
  EXPECT_EQ(pty.wait_exit(), 0) << pty.dump();
  EXPECT_EQ(test::read_file(out), "");
  const config::StoredConfig stored = config::read_stored_configuration(program_);
  ASSERT_TRUE(stored.found);
  EXPECT_EQ(stored.record.clear_screen, 'N');
}

}  // namespace
}  // namespace zam
