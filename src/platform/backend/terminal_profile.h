// What the environment says about the terminal, decided without a terminal
// database: pure, so that every rule is tested on its own.
#pragma once

#include <string>

#include "platform/backend/ansi_frame.h"

namespace zam::platform {

// Decided from the environment alone, without a terminal database:
// - NO_COLOR set and not empty: mono;
// - TERM unset, empty, "dumb", or a monochrome DEC terminal (vt52, vt100,
//   vt102, vt220, vt320 and their variants): mono;
// - COLORTERM set, or TERM naming 16, 88, 256 or direct colours, or an xterm
//   compatible emulator (xterm, screen, tmux, rxvt, konsole, gnome, vte,
//   alacritty, kitty, foot, st, iterm, wezterm): sixteen;
// - anything else (linux, putty, ansi, cygwin, ...): eight.
ColourDepth colour_depth_from_env(const char* term, const char* colorterm, const char* no_color);

// Whether TERM names a terminal that can place the cursor.  Without a
// terminal database only the names that promise none are known: TERM unset,
// empty or "dumb".
bool cursor_addressing_from_env(const char* term);

// What the terminal shows in place of the screen while it is smaller than
// 80x25: "zam needs 80x25; this terminal is 80x24".
std::string size_notice_text(int cols, int rows);

// The ESC timeout: ZAM_ESCDELAY in milliseconds (0 to 10000), else 50.
int esc_delay_ms_from_env(const char* value);

}  // namespace zam::platform
