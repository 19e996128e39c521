// Callers choose their names: a name made of escape sequences and control
// bytes, shown in the examining window of a run in a real terminal, must
// change no cell outside its own and leave the terminal as a plain name
// would.  Every record carries the name, so that whichever frame the run
// puts on the terminal shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "pty_harness.h"

namespace zam::test {
namespace {

// Row 13 of the screen is the examining window's name row; its interior
// spans columns 36 to 65 and rows 11 to 13.
constexpr int name_row = 13;
constexpr int interior_left = 36;
constexpr int interior_right = 65;
constexpr int interior_top = 11;

struct Screen {
  std::vector<ScreenCell> cells;  // row by row
  bool taken = false;
};

struct Rect {
  int left, top, right, bottom;
  bool contains(int col, int row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
};

Screen take(const PtySession& pty) {
  Screen s;
  for (int row = 1; row <= pty.rows(); ++row) {
    for (int col = 1; col <= pty.cols(); ++col) {
      s.cells.push_back(pty.cell(col, row));
    }
  }
  s.taken = true;
  return s;
}

bool same_cell(const ScreenCell& a, const ScreenCell& b) {
  return a.text == b.text && a.pc_fg() == b.pc_fg() && a.pc_bg() == b.pc_bg() &&
         a.blink == b.blink && a.reverse == b.reverse && a.underline == b.underline;
}

// Cells that differ outside `allowed`, as "col,row: 'a' vs 'b'" lines.
std::string differences(const Screen& a, const Screen& b, const Rect& allowed) {
  std::string out;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const std::size_t i = static_cast<std::size_t>((row - 1) * 80 + (col - 1));
      if (!allowed.contains(col, row) && !same_cell(a.cells[i], b.cells[i])) {
        out += std::to_string(col) + "," + std::to_string(row) + ": '" + a.cells[i].text +
               "' vs '" + b.cells[i].text + "'\n";
      }
    }
  }
  return out;
}

struct TerminalRun {
  Screen during;  // the first frame that shows the examining window with the name
  Screen final_screen;
  int exit_code = -1;
  std::string dump;
};

// Runs a bulletin run in the terminal; `shows_name` tells a frame in which the
// examining window shows the name.
template <typename ShowsName>
TerminalRun run_in_terminal(const std::string& name, ShowsName shows_name) {
  Board board(1);
  std::vector<UserSpec> users(300000, UserSpec{name, "SOMEWHERE", first_call_long_ago(1)});
  board.write_users(users);
  PtyOptions options;
  options.argv = {board.program()};
  options.env = board.env();
  options.env["TERM"] = "xterm-256color";
  PtySession pty(options);
  TerminalRun run;
  // The scan itself is quiet (every record shows the same name), so the
  // frame with the examining window stays on the terminal between pumps.
  for (int waited_ms = 0; waited_ms < 60000; waited_ms += 5) {
    pty.pump(5);
    if (!run.during.taken && pty.cell(35, 10).text == "╔" && shows_name(pty)) {
      run.during = take(pty);
    }
    if (pty.row_text(16).find("ZAM 2.00") != std::string::npos) {
      break;  // the closing window
    }
  }
  run.exit_code = pty.wait_exit(30000);
  run.final_screen = take(pty);
  run.dump = pty.dump();
  return run;
}

struct NameCase {
  const char* what;
  std::string name;
  // Where the name may show: its own cells, or (with line controls, which the
  // console carries out: line feed, carriage return, backspace, bell) the
  // examining window's interior.
  Rect allowed;
};

TEST(TerminalFault, HostileUserNameChangesOnlyItsCells) {
  const NameCase cases[] = {
      // Escape sequences that would clear, reset, move, recolour, retitle or
      // switch the character set of a terminal that received them raw, with
      // the 8-bit CSI and other control bytes.
      {"escape sequences",
       "\x1B(0\x1B[2J\x1B"
       "c\x1B[?25h\x9B"
       "1;1H\x1B]0;t\x1B\\\x01\x7F",
       {interior_left, name_row, interior_right, name_row}},
      {"control bytes",
       std::string("\x01\x02\x03\x0E\x0F\x10\x11\x12\x13\x14\x1A\x1B\x1C\x1F") +
           "\x7F\x80\x84\x8D\x9B\x9D\x9F\x1B[31m",
       {interior_left, name_row, interior_right, name_row}},
      // Line feed, carriage return, backspace and bell act on the console's
      // cursor, inside the window's interior only.
      {"console controls",
       "\x1B[5A\r\n\x08\x07\x1B[31m\n\n\rX",
       {interior_left, interior_top, interior_right, name_row}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.name.size(), 30u);
    // U+2190, the CP437 glyph of ESC, shows that the name is on the screen.
    TerminalRun hostile = run_in_terminal(c.name, [](const PtySession& pty) {
      for (int row = interior_top; row <= name_row; ++row) {
        if (pty.row_text(row).find("←") != std::string::npos) {
          return true;
        }
      }
      return false;
    });
    const std::string plain(c.name.size(), 'N');
    TerminalRun benign = run_in_terminal(plain, [&](const PtySession& pty) {
      return pty.row_text(name_row).find(plain) != std::string::npos;
    });
    EXPECT_EQ(hostile.exit_code, 0) << hostile.dump;
    EXPECT_EQ(benign.exit_code, 0) << benign.dump;
    ASSERT_TRUE(hostile.during.taken) << "the name never reached the terminal";
    ASSERT_TRUE(benign.during.taken) << "the plain name never reached the terminal";
    EXPECT_EQ(differences(hostile.during, benign.during, c.allowed), "")
        << "during the run, cells outside the name changed";
    EXPECT_EQ(differences(hostile.final_screen, benign.final_screen, {0, 0, -1, -1}), "")
        << "the final screens differ:\n"
        << hostile.dump;
  }
}

}  // namespace
}  // namespace zam::test
