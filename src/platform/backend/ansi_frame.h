// The terminal's frame in two pieces, both pure: which cells changed since
// the frame last sent, and the ANSI bytes that draw them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/console.h"

namespace zam::platform {

// How many colours the terminal shows.
enum class ColourDepth {
  mono,     // fewer than 8: no colour at all (video mode 7)
  eight,    // bright text as bold with 30-37
  sixteen,  // bright text with 90-97
};

// The frame as last sent: each cell, and whether the terminal is known to
// show it.
struct SentFrame {
  Cell cells[screen_rows][screen_cols]{};
  bool known[screen_rows][screen_cols]{};

  // Nothing on the terminal is known any more.
  void forget();
};

// One row's stretch of cells that differ from the frame sent.
struct ChangedRun {
  int row = 1;
  int col = 1;  // of the first cell
  std::vector<Cell> cells;
};

// The changed runs of the top-left rows x cols of the screen, row by row and
// left to right; a cell not known counts as changed.  runs is replaced.
void diff_frame(const SentFrame& sent,
                const Console& screen,
                int rows,
                int cols,
                std::vector<ChangedRun>& runs);

// Records the runs as shown.
void mark_sent(SentFrame& sent, const std::vector<ChangedRun>& runs);

// What the terminal is known to be in besides its cells; -1: not known.
struct TerminalState {
  int attr = -1;
  int cursor_col = -1;
  int cursor_row = -1;
  int cursor_visible = -1;
};

// Where the frame leaves the cursor, and whether it shows.
struct FrameCursor {
  int col = 1;
  int row = 1;
  bool visible = false;
};

// The SGR sequence of a PC attribute: a reset, then the colours (or, in
// mono, what a monochrome adapter shows) and blink.
void append_sgr(std::string& out, std::uint8_t attr, ColourDepth depth);

// Appends the bytes that draw the runs on a terminal term_cols wide and then
// place the cursor: the cursor hidden while cells are drawn, a move only
// where a run does not go on from the last cell, an SGR only where the
// attribute changes, each glyph in UTF-8.  state is what the terminal is in
// before, and is brought up to date.
void write_frame(std::string& out,
                 const std::vector<ChangedRun>& runs,
                 const FrameCursor& cursor,
                 int term_cols,
                 ColourDepth depth,
                 TerminalState& state);

}  // namespace zam::platform
