// The backend for a real terminal: raw mode, the 80x25 grid drawn at the
// top-left with a small fixed set of ANSI sequences, keys parsed from the
// terminal's bytes.  No alternate screen: the last frame stays on display
// above the shell's prompt when the program ends.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/ansi_frame.h"
#include "platform/backend/backend.h"
#include "platform/backend/key_parser.h"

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

class TerminalBackend : public Backend {
 public:
  explicit TerminalBackend(int input_fd = 0, int output_fd = 1);
  ~TerminalBackend() override;

  // Raw mode, keypad application mode, signal handlers, a cleared screen and
  // the first frame.  The video mode is 7 on a mono terminal.
  void start(Console& console) override;
  void flush() override;
  // Flushes, then reads keys; a lone ESC is known after the ESC timeout.
  // nullopt when the terminal has gone (end of input).
  std::optional<std::uint16_t> wait_key() override;
  bool key_waiting() override;
  // The first tone of a sequence rings the bell once; silence ends it.
  void tone(int freq_hz) override;
  void silence() override;
  void wait_ms(int delay_ms) override;
  bool suspend(std::string_view first_line) override;
  void resume() override;
  // The final frame, then the terminal as it was, with the cursor on the line
  // after the frame.
  void shutdown() override;
  bool is_terminal() const override {
    return true;
  }

  void console_changed() override;
  void console_bell() override;

 private:
  void enter_raw_mode();
  void leave_raw_mode();
  void service_signals();
  void query_size();
  void invalidate();
  bool too_small() const;
  void write_size_notice();
  void write_out(const std::string& bytes);
  bool read_input(int timeout_ms, bool resolve);

  int input_fd_ = 0;
  int output_fd_ = 1;
  Console* console_ = nullptr;
  ColourDepth depth_ = ColourDepth::sixteen;
  int esc_delay_ms_ = 50;
  KeyParser parser_{KeyParser::EscapeMode::alt_prefix};
  std::vector<std::uint16_t> keys_;
  std::size_t next_key_ = 0;
  bool input_ended_ = false;

  termios saved_termios_{};
  bool have_saved_termios_ = false;
  bool raw_ = false;
  bool suspended_ = false;
  bool shut_down_ = false;

  // The frame as last sent, and whether each cell of it is known.
  SentFrame sent_;
  TerminalState shown_;
  std::vector<ChangedRun> runs_;  // of the frame being drawn
  bool clear_before_draw_ = false;
  int term_cols_ = screen_cols;
  int term_rows_ = screen_rows;
  // While the terminal is too small its screen holds the size notice; the
  // frame is drawn afresh once it is large enough.
  bool notice_shown_ = false;
  bool final_frame_ = false;

  bool dirty_ = true;
  bool flush_soon_ = false;
  long long last_flush_ms_ = -1000;
  bool bell_pending_ = false;
  bool tone_sounding_ = false;
};

}  // namespace zam::platform
