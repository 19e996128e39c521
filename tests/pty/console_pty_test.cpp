// The terminal backend as a terminal shows it: console_probe in a
// pseudo-terminal, its screen read back through libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pty_harness.h"

namespace zam::test {
namespace {

// Starts a fresh probe process for each scenario, lets its output settle, and compares screen
// cells, cursor, bells and terminal modes with fixed expectations. The options built here choose
// the program and environment, and some tests then change the size. The usual order is start, wait
// for the title, wait for quiet, inspect, send a key or signal, then collect the exit code.
// Reading cells before the output is quiet could catch a half-drawn frame. The tests share no
// session, only the glyph tables and helpers, so a failure in one leaves the others unaffected.
PtyOptions probe_options(std::map<std::string, std::string> env = {}) {
  PtyOptions options;
  options.argv = {ZAM_CONSOLE_PROBE};
  options.env = std::move(env);
  return options;
}

// The glyphs of the probe's row 3, one per cell: ESC sequences, an 8-bit CSI,
// NUL, SO/SI, DEL, BEL, BS, LF, CR, TAB and ESC c, each drawn as its glyph.
const char* const hostile_glyphs[] = {"←", "[", "2", "J", "←", "]", "0", ";", "x",
                                      "¢", "3", "1", "m", " ", "☺", "♫", "☼", "⌂",
                                      "ä", "É", "•", "◘", "◙", "♪", "○", "←", "c"};
// Row 4 from column 1. Both arrows stand for ESC bytes, so the X after "[31m" would turn red if
// the terminal had obeyed the sequence.
const char* const text_row_glyphs[] = {"←", "[", "3", "1", "m", "X", "←", "c", "♫", "☼"};

// Returns void because the ASSERT macros require it. A failed one leaves this helper only, and the
// calling test goes on. Small terminals cannot use it, since they show the size notice instead of
// the title.
void start_and_settle(PtySession& pty) {
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.wait_for_text("console probe")) << pty.dump();
  pty.wait_quiet();
}

// Tests the condition before the clock, so one that already holds succeeds at once, and one met
// during the last pump still counts. A timeout returns false rather than failing, which lets the
// caller add its own message.
bool wait_until(PtySession& pty, const std::function<bool()>& condition, int timeout_ms = 5000) {
  const auto start = std::chrono::steady_clock::now();
  while (!condition()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout_ms)) {
      return false;
    }
    pty.pump(20);
  }
  return true;
}

// Raw needs all three flags clear. This is not the opposite of is_cooked: a terminal with only
// ECHO off satisfies neither.
bool is_raw(const termios& modes) {
  return (modes.c_lflag & (ECHO | ICANON | ISIG)) == 0;
}

// Compares with the whole mask, because a plain non-zero test would accept a terminal with just
// one of the flags restored.
bool is_cooked(const termios& modes) {
  return (modes.c_lflag & (ECHO | ICANON | ISIG)) == (ECHO | ICANON | ISIG);
}

// The probe's frame on the screen; row_shift rows of it have scrolled off the
// top (row 1 is then in the scrollback).
void expect_probe_frame(const PtySession& pty, int row_shift = 0) {
  // A shifted frame has lost its title row, so callers that pass 1 check the title in the
  // scrollback themselves.
  if (row_shift == 0) {
    EXPECT_EQ(pty.row_text(1).substr(0, 13), "console probe") << pty.dump();
  }
  for (std::size_t i = 0; i < std::size(hostile_glyphs); ++i) {
    // Index 0 is column 1. With a shift of 1, the probe's row 3 is read from screen row 2.
    EXPECT_EQ(pty.cell(static_cast<int>(i) + 1, 3 - row_shift).text, hostile_glyphs[i])
        << "row 3 column " << i + 1 << "\n"
        << pty.dump();
  }
}

TEST(ConsolePty, ControlBytesReachTheTerminalOnlyAsGlyphs) {
  PtySession pty(probe_options());
  start_and_settle(pty);
  expect_probe_frame(pty);
  for (std::size_t i = 0; i < std::size(text_row_glyphs); ++i) {
    const ScreenCell cell = pty.cell(static_cast<int>(i) + 1, 4);
    EXPECT_EQ(cell.text, text_row_glyphs[i]) << "row 4 column " << i + 1;
    EXPECT_EQ(cell.pc_fg(), 7) << "row 4 column " << i + 1;  // "ESC[31m" set no colour
  }
  // Nothing outside the probe's cells was touched: no clearing, no scrolling,
  // no moving of the cursor by stray bytes, no bell.
  const std::vector<std::pair<int, std::size_t>> drawn = {
      {1, 13},
      {3, std::size(hostile_glyphs)},
      {4, std::size(text_row_glyphs)},
      {5, 6},
      {6, 3},
      {7, 16},
      {8, 8},
  };
  // Rows missing from the table keep from at 0 and must be blank throughout. Row 3 has 27 glyphs,
  // so its check starts at column 28.
  for (int row = 1; row <= 25; ++row) {
    std::size_t from = 0;
    for (const auto& [drawn_row, width] : drawn) {
      if (drawn_row == row) {
        from = width;
      }
    }
    for (int col = static_cast<int>(from) + 1; col <= 80; ++col) {
      // The probe fills the bottom-right cell, where a terminal that wraps would scroll. The empty
      // scrollback checked below shows that it did not.
      if (row == 25 && col == 80) {
        EXPECT_EQ(pty.cell(col, row).text, "Z");
        continue;
      }
      // Fatal, so a spoiled screen gives one dump instead of one for each wrong cell.
      ASSERT_EQ(pty.cell(col, row).text, " ") << col << "," << row << "\n" << pty.dump();
    }
  }
  EXPECT_TRUE(pty.scrollback().empty());
  EXPECT_EQ(pty.bells(), 0);
  EXPECT_EQ(pty.cursor_col(), 1);
  EXPECT_EQ(pty.cursor_row(), 10);
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_TRUE(is_raw(pty.terminal_modes()));
  pty.send("q");
  EXPECT_EQ(pty.wait_exit(), 0);
}

TEST(ConsolePty, ColoursMapToTheTerminalsPalette) {
  PtySession pty(probe_options());
  start_and_settle(pty);
  // Blinking yellow on blue: bright through 90-97 on a 16-colour terminal.
  for (int col = 1; col <= 6; ++col) {
    const ScreenCell cell = pty.cell(col, 5);
    EXPECT_EQ(cell.fg, 11) << col;  // ANSI bright yellow
    EXPECT_EQ(cell.bg, 4) << col;   // ANSI blue
    // Brightness must come from the colour number alone. Bold here would mean that the
    // eight-colour method was used, which pc_fg would hide by giving 14 for both.
    EXPECT_FALSE(cell.bold) << col;
    EXPECT_TRUE(cell.blink) << col;
  }
  // Yellow on red.
  EXPECT_EQ(pty.cell(1, 6).pc_fg(), 14);
  // Checks one cell under both numberings: red is 4 as a PC colour but 1 in ANSI, and blue is the
  // reverse. A backend that mixed them up would show blue here.
  EXPECT_EQ(pty.cell(1, 6).pc_bg(), 4);
  EXPECT_EQ(pty.cell(1, 6).bg, 1);  // ANSI red
  EXPECT_FALSE(pty.cell(1, 6).blink);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(pty.cell(c + 1, 7).pc_fg(), c) << "text colour " << c;
    EXPECT_EQ(pty.cell(c + 1, 7).pc_bg(), 7) << "text colour " << c;
  }
  // Only eight backgrounds, because the PC attribute's top bit is used for blinking.
  for (int b = 0; b < 8; ++b) {
    EXPECT_EQ(pty.cell(b + 1, 8).pc_bg(), b) << "background " << b;
    EXPECT_EQ(pty.cell(b + 1, 8).pc_fg(), 15) << "background " << b;
  }
  pty.send("q");
  EXPECT_EQ(pty.wait_exit(), 0);
}

TEST(ConsolePty, EightColourTerminalShowsBrightAsBold) {
  PtySession pty(probe_options({{"TERM", "linux"}}));
  start_and_settle(pty);
  const ScreenCell bright = pty.cell(1, 5);
  // ANSI 3 is PC colour 6, and bold adds 8, which gives the 14 expected below.
  EXPECT_EQ(bright.fg, 3);
  EXPECT_TRUE(bright.bold);
  EXPECT_EQ(bright.pc_fg(), 14);
  EXPECT_TRUE(bright.blink);
  for (int c = 0; c < 16; ++c) {
    // The raw number must stay within 0-7, with bold carrying the upper half. Light red, PC 12,
    // arrives as ANSI 1 plus bold.
    EXPECT_LT(pty.cell(c + 1, 7).fg, 8) << "text colour " << c;
    EXPECT_EQ(pty.cell(c + 1, 7).pc_fg(), c) << "text colour " << c;
  }
  pty.send("q");
  EXPECT_EQ(pty.wait_exit(), 0);
}

TEST(ConsolePty, MonochromeSendsNoColour) {
  for (const auto& env : std::vector<std::map<std::string, std::string>>{
           {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, {{"TERM", "vt100"}}}) {
    // The map is sorted by key, so its last entry is TERM in both cases and the trace reads
    // TERM=xterm-256color or TERM=vt100.
    SCOPED_TRACE(env.rbegin()->first + "=" + env.rbegin()->second);
    PtySession pty(probe_options(env));
    start_and_settle(pty);
    for (int row = 1; row <= 8; ++row) {
      for (int col = 1; col <= 16; ++col) {
        const ScreenCell cell = pty.cell(col, row);
        // The flags are needed because default colours also read as 7 and 0, the same numbers as
        // an explicit light grey on black.
        ASSERT_TRUE(cell.default_fg && cell.default_bg) << col << "," << row;
      }
    }
    EXPECT_TRUE(pty.cell(1, 5).blink);
    EXPECT_TRUE(pty.cell(16, 7).reverse);  // white on light grey
    EXPECT_TRUE(pty.cell(16, 7).bold);
    EXPECT_FALSE(pty.cell(1, 8).reverse);  // white on black
    pty.send("q");
    EXPECT_EQ(pty.wait_exit(), 0);
  }
}

TEST(ConsolePty, LastFrameStaysAboveThePrompt) {
  // A taller terminal: the cursor goes to the line below the frame.
  {
    PtyOptions options = probe_options();
    // Five spare rows below the 25-row frame, so nothing has to scroll when the program ends.
    options.rows = 30;
    PtySession pty(options);
    start_and_settle(pty);
    pty.send("q");
    ASSERT_EQ(pty.wait_exit(), 0);
    expect_probe_frame(pty);
    EXPECT_EQ(pty.row_text(22).substr(0, 3), "bye");
    EXPECT_EQ(pty.cell(80, 25).text, "Z");
    EXPECT_EQ(pty.cursor_row(), 26);
    EXPECT_EQ(pty.cursor_col(), 1);
    EXPECT_TRUE(pty.cursor_visible());
    EXPECT_TRUE(pty.scrollback().empty());
    EXPECT_TRUE(is_cooked(pty.terminal_modes()));
    const ScreenCell after = pty.cell(1, 26);
    // Attributes left on by the frame would otherwise carry over into the shell's prompt.
    EXPECT_TRUE(after.default_fg && after.default_bg && !after.blink);
  }
  // Exactly 25 rows: the frame moves up one line to make room for the prompt.
  {
    PtySession pty(probe_options());
    start_and_settle(pty);
    pty.send("q");
    ASSERT_EQ(pty.wait_exit(), 0);
    // Fatal because the next line indexes the first entry. Scrollback lines have their trailing
    // blanks cut, so the title compares equal without padding.
    ASSERT_EQ(pty.scrollback().size(), 1u) << pty.dump();
    EXPECT_EQ(pty.scrollback()[0], "console probe");
    expect_probe_frame(pty, 1);
    // One row higher than the 22 of the taller terminal, in step with the frame.
    EXPECT_EQ(pty.row_text(21).substr(0, 3), "bye");
    EXPECT_EQ(pty.cursor_row(), 25);
    EXPECT_EQ(pty.cursor_col(), 1);
  }
}

TEST(ConsolePty, KeysArriveAsBiosCodes) {
  // A lone ESC is told from the start of a sequence by a timeout. Setting it to 30 ms keeps the 60
  // ms pause between keys long enough.
  PtySession pty(probe_options({{"ZAM_ESCDELAY", "30"}}));
  start_and_settle(pty);
  struct Case {
    std::string bytes;
    const char* shown;
  };
  // The four digits are scan code, then character: x is 2D and 78, while F1 has no character and
  // gives 3B00. The expected texts all differ, so a wait cannot be satisfied by the previous key's
  // text.
  const Case cases[] = {
      {"x", "key 2D78"},
      {std::string(pty_keys::function[1]), "key 3B00"},
      {std::string(pty_keys::function[10]), "key 4400"},
      {"\x1B[1;5D", "key 7300"},
      {"\x1BOq", "key 4F31"},
      {"\x1Br", "key 1300"},
      {std::string(pty_keys::escape), "key 011B"},
      {"\x1B[99~", "key FF00"},
  };
  for (const Case& c : cases) {
    pty.send(c.bytes);
    EXPECT_TRUE(pty.wait_for_text(c.shown)) << c.shown << "\n" << pty.dump();
    // Leave more than the ESC timeout between keys.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  pty.send("q");
  EXPECT_EQ(pty.wait_exit(), 0);
}

TEST(ConsolePty, OneBellPerToneSequence) {
  PtySession pty(probe_options());
  start_and_settle(pty);
  pty.send("b");
  ASSERT_TRUE(pty.wait_for_text("key 3062")) << pty.dump();
  EXPECT_EQ(pty.bells(), 1);
  pty.send("b");
  // The second b shows the same key text, which is already on the screen, so waiting for it would
  // return at once. The bell count is what changes.
  ASSERT_TRUE(wait_until(pty, [&] { return pty.bells() == 2; }));
  pty.send("q");
  EXPECT_EQ(pty.wait_exit(), 0);
  // Counted again after the exit, to catch a bell rung late or while closing down.
  EXPECT_EQ(pty.bells(), 2);
}

TEST(ConsolePty, SignalsAndCrashesRestoreTheTerminal) {
  struct Case {
    const char* name;
    int sig;     // sent to the program; 0: the probe aborts on key 'a'
    int expect;  // exit code
  };
  // The expected code is 128 plus the signal number, so SIGTERM, 15, gives 143.
  const Case cases[] = {
      {"SIGTERM", SIGTERM, 128 + SIGTERM}, {"SIGINT", SIGINT, 128 + SIGINT},
      {"SIGHUP", SIGHUP, 128 + SIGHUP},    {"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
      {"abort", 0, 128 + SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options = probe_options();
    options.rows = 30;
    PtySession pty(options);
    start_and_settle(pty);
    // Without this, the cooked check after the exit would also pass for a program that had never
    // changed the modes.
    ASSERT_TRUE(is_raw(pty.terminal_modes()));
    if (c.sig != 0) {
      pty.signal(c.sig);
    } else {
      pty.send("a");
    }
    EXPECT_EQ(pty.wait_exit(), c.expect);
    EXPECT_TRUE(is_cooked(pty.terminal_modes()));
    EXPECT_TRUE(pty.cursor_visible());
    EXPECT_EQ(pty.cursor_row(), 26);
    expect_probe_frame(pty);
  }
}

TEST(ConsolePty, StopAndContinueRedraws) {
  PtySession pty(probe_options());
  start_and_settle(pty);
  pty.signal(SIGTSTP);
  // The modes may be read only once the process has stopped. Before that, the terminal could still
  // be raw.
  ASSERT_TRUE(pty.wait_stopped()) << pty.dump();
  EXPECT_TRUE(is_cooked(pty.terminal_modes()));
  EXPECT_TRUE(pty.cursor_visible());
  // The shell writes over the screen meanwhile.
  pty.inject("\x1B[H\x1B[2Jshell was here");
  pty.signal(SIGCONT);
  ASSERT_TRUE(wait_until(pty, [&] { return is_raw(pty.terminal_modes()); }));
  // The injected text cleared the screen, so this title can only come from a redraw after SIGCONT
  // and not from the first frame.
  ASSERT_TRUE(pty.wait_for_text("console probe")) << pty.dump();
  pty.wait_quiet();
  expect_probe_frame(pty);
  EXPECT_EQ(pty.row_text(1).find("shell"), std::string::npos);
  pty.send("x");
  EXPECT_TRUE(pty.wait_for_text("key 2D78")) << pty.dump();
  pty.send("q");
  EXPECT_EQ(pty.wait_exit(), 0);
}

TEST(ConsolePty, SuspendForAChildAndResume) {
  PtySession pty(probe_options());
  start_and_settle(pty);
  pty.send("s");
  // Waits on the modes because the injected child output must not arrive before the program has
  // let go of the terminal.
  ASSERT_TRUE(wait_until(pty, [&] { return is_cooked(pty.terminal_modes()); })) << pty.dump();
  EXPECT_TRUE(pty.cursor_visible());
  pty.inject("\x1B[H\x1B[2Jchild output");
  // In cooked mode the line is handed over only when the Return arrives, and it ends the
  // suspension.
  pty.send("done\r");
  ASSERT_TRUE(wait_until(pty, [&] { return is_raw(pty.terminal_modes()); }));
  // The code of the s key itself, scan code 1F and character 73. The screen was cleared in
  // between, so it was drawn after the resume.
  ASSERT_TRUE(pty.wait_for_text("key 1F73")) << pty.dump();
  pty.wait_quiet();
  expect_probe_frame(pty);
  EXPECT_EQ(pty.row_text(1).find("child"), std::string::npos);
  pty.send("q");
  EXPECT_EQ(pty.wait_exit(), 0);
}

// Below 80x25 the terminal shows what it lacks instead of a clipped screen;
// keys still reach the program, and the whole frame returns with the size.
TEST(ConsolePty, SmallTerminalShowsTheSizeItNeedsUntilResized) {
  PtyOptions options = probe_options();
  options.rows = 24;
  PtySession pty(options);
  ASSERT_TRUE(pty.wait_for_text("zam needs 80x25; this terminal is 80x24")) << pty.dump();
  pty.wait_quiet();
  // The notice is 39 characters long, and 41 blanks fill the row to 80, as row_text includes empty
  // columns.
  EXPECT_EQ(pty.row_text(1), "zam needs 80x25; this terminal is 80x24" + std::string(41, ' '));
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(pty.row_text(row), std::string(80, ' ')) << pty.dump();
  }
  EXPECT_FALSE(pty.cursor_visible());
  pty.send("k");  // drawn in the console while hidden
  pty.resize(60, 20);
  ASSERT_TRUE(pty.wait_for_text("zam needs 80x25; this terminal is 60x20")) << pty.dump();
  pty.wait_quiet();
  EXPECT_EQ(pty.row_text(2), std::string(60, ' ')) << pty.dump();
  pty.send("m");
  pty.resize(80, 25);
  // The corner cell exists only at the full size, so its Z shows that the resized frame has been
  // drawn to its end.
  ASSERT_TRUE(wait_until(pty, [&] { return pty.cell(80, 25).text == "Z"; })) << pty.dump();
  pty.wait_quiet();
  expect_probe_frame(pty);
  // The later key, m, is 326D. It was typed while the notice hid the frame, so its text shows that
  // drawing went on unseen.
  EXPECT_EQ(pty.row_text(20).substr(0, 8), "key 326D") << pty.dump();
  EXPECT_EQ(pty.row_text(1).find("needs"), std::string::npos) << pty.dump();
  EXPECT_TRUE(pty.scrollback().empty());
  pty.send("q");
  EXPECT_EQ(pty.wait_exit(), 0);
}

// The last frame stays, clipped, when the program ends in a small terminal.
TEST(ConsolePty, SmallTerminalKeepsTheLastFrameAtTheEnd) {
  PtyOptions options = probe_options();
  options.cols = 60;
  options.rows = 20;
  PtySession pty(options);
  ASSERT_TRUE(pty.wait_for_text("this terminal is 60x20")) << pty.dump();
  pty.send("q");
  ASSERT_EQ(pty.wait_exit(), 0);
  // Only one line scrolls away although the frame is taller than the screen, because its lower
  // rows are clipped rather than pushed through.
  ASSERT_EQ(pty.scrollback().size(), 1u) << pty.dump();
  EXPECT_EQ(pty.scrollback()[0], "console probe");
  expect_probe_frame(pty, 1);
  EXPECT_TRUE(is_cooked(pty.terminal_modes()));
  EXPECT_TRUE(pty.cursor_visible());
}

}  // namespace
}  // namespace zam::test
