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
#include "platform/backend/terminal_profile.h"

namespace zam::platform {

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
