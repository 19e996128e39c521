// The backend for a Windows console: the 80x25 grid drawn at the top-left of
// the console window with WriteConsoleOutputW, only the rows that changed,
// keys read with ReadConsoleInputW and mapped as the terminal's keys are
// (console_keys.h).  The screen buffer in use is the console's own, so the
// last frame stays on display when the program ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/backend/backend.h"

namespace zam::platform {

class Win32ConsoleBackend : public Backend {
 public:
  Win32ConsoleBackend(HANDLE input, HANDLE output);
  ~Win32ConsoleBackend() override;

  // Console modes for raw keys (Ctrl+C is a key, as in the terminal's raw
  // mode; Ctrl+Break, a Ctrl+C event sent to the process, and closing the
  // window end the program with the console restored, the first two with
  // STATUS_CONTROL_C_EXIT), a cleared window and the first frame.  Video mode
  // 7 when NO_COLOR is set.
  void start(Console& console) override;
  void flush() override;
  std::optional<std::uint16_t> wait_key() override;
  bool key_waiting() override;
  // Beep sounds the tone for the length of each wait while it is on.
  void tone(int freq_hz) override;
  void silence() override;
  void wait_ms(int delay_ms) override;
  bool suspend(std::string_view first_line) override;
  void resume() override;
  // The final frame, then the console's modes, colours and cursor as they
  // were, with the cursor on the line after the frame.
  void shutdown() override;
  bool is_terminal() const override {
    return true;
  }

  void console_changed() override;
  void console_bell() override;

 private:
  void enter_program_modes();
  void query_window();
  void invalidate();
  // Reads the input events waiting (all of them; with block, waits for at
  // least one first).  False when the input cannot be read any more.
  bool read_events(bool block);
  WORD shown_attribute(std::uint8_t attr) const;

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  Console* console_ = nullptr;
  bool mono_ = false;

  std::vector<std::uint16_t> keys_;
  std::size_t next_key_ = 0;
  bool input_ended_ = false;

  bool suspended_ = false;
  bool shut_down_ = false;

  // Where the grid sits in the screen buffer, and how much of it shows.
  SHORT origin_col_ = 0;
  SHORT origin_row_ = 0;
  int shown_cols_ = screen_cols;
  int shown_rows_ = screen_rows;

  Cell sent_[screen_rows][screen_cols]{};
  bool row_valid_[screen_rows]{};
  int sent_cursor_col_ = -1;
  int sent_cursor_row_ = -1;
  int sent_cursor_visible_ = -1;
  bool dirty_ = true;
  bool flush_soon_ = false;
  long long last_flush_ms_ = 0;
  bool bell_pending_ = false;
  int tone_hz_ = 0;
};

}  // namespace zam::platform
