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
#include "platform/backend/interactive_backend.h"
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

class TerminalBackend : public InteractiveBackend {
 public:
  explicit TerminalBackend(int input_fd = 0, int output_fd = 1);
  ~TerminalBackend() override;

  // Raw mode, keypad application mode, signal handlers, a cleared screen and
  // the first frame.  The video mode is 7 on a mono terminal.
  void start(Console& console) override;
  // The first tone of a sequence rings the bell once; silence ends it.
  void tone(int freq_hz) override;
  void silence() override;
  void wait_ms(int delay_ms) override;

 private:
  // Keys are read after a flush; a lone ESC is known after the ESC timeout.
  // The last frame is drawn at shutdown, then the terminal is as it was, with
  // the cursor on the line after the frame.
  void take_device() override;
  void give_device_back() override;
  void release_device() override;
  void clear_for_child(std::string_view first_line) override;
  void measure_device() override;
  void device_invalidated() override;
  bool read_keys(bool wait, std::vector<std::uint16_t>& keys) override;
  bool key_on_its_way() const override;
  void before_frame() override;
  void before_last_frame() override;
  bool frame_fits() const override;
  void show_without_frame(bool bell) override;
  void draw(const std::vector<ChangedRun>& runs, const FrameCursor& cursor, bool bell) override;

  void service_signals();
  void write_out(const std::string& bytes);
  // Reads what the terminal has within timeout_ms (-1: until something comes)
  // into keys; when nothing came and resolve is set, a pending sequence is
  // taken as it is.  False when the terminal has gone.
  bool read_input(int timeout_ms, bool resolve, std::vector<std::uint16_t>& keys);

  int input_fd_ = 0;
  int output_fd_ = 1;
  ColourDepth depth_ = ColourDepth::sixteen;
  int esc_delay_ms_ = 50;
  KeyParser parser_{KeyParser::EscapeMode::alt_prefix};

  termios saved_termios_{};
  bool have_saved_termios_ = false;
  bool raw_ = false;

  // What the terminal is in besides its cells.
  TerminalState shown_;
  bool clear_before_draw_ = false;
  // While the terminal is too small its screen holds the size notice; the
  // frame is drawn afresh once it is large enough.
  bool notice_shown_ = false;
  bool final_frame_ = false;

  bool tone_sounding_ = false;
};

}  // namespace zam::platform
