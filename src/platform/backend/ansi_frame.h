// The ANSI bytes that draw a frame's changed runs (damage_map.h) on a
// terminal.  Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/damage_map.h"
#include "platform/console/console.h"

namespace zam::platform {

// How many colours the terminal shows.
enum class ColourDepth {
  mono,     // fewer than 8: no colour at all (video mode 7)
  eight,    // bright text as bold with 30-37
  sixteen,  // bright text with 90-97
};

// What the terminal is known to be in besides its cells; -1: not known.
struct TerminalState {
  int attr = -1;
  int cursor_col = -1;
  int cursor_row = -1;
  int cursor_visible = -1;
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
