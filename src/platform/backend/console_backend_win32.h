// The backend for a Windows console: the 80x25 grid drawn at the top-left of
// the console window with WriteConsoleOutputW, only the runs of cells that changed,
// keys read with ReadConsoleInputW and mapped as the terminal's keys are
// (console_keys.h).  The screen buffer in use is the console's own, so the
// last frame stays on display when the program ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/backend/interactive_backend.h"

namespace zam::platform {

class Win32ConsoleBackend : public InteractiveBackend {
 public:
  Win32ConsoleBackend(HANDLE input, HANDLE output);
  ~Win32ConsoleBackend() override;

  // Console modes for raw keys (Ctrl+C is a key, as in the terminal's raw
  // mode; Ctrl+Break, a Ctrl+C event sent to the process, and closing the
  // window end the program with the console restored, the first two with
  // STATUS_CONTROL_C_EXIT), a cleared window and the first frame.  Video mode
  // 7 when NO_COLOR is set.
  void start(Console& console) override;
  // Beep sounds the tone for the length of each wait while it is on.
  void tone(int freq_hz) override;
  void silence() override;
  void wait_ms(int delay_ms) override;

 private:
  // At shutdown the last frame is drawn, then the console's modes, colours
  // and cursor are as they were, with the cursor on the line after the frame.
  void take_device() override;
  void give_device_back() override;
  void release_device() override;
  void clear_for_child(std::string_view first_line) override;
  void measure_device() override;
  void device_invalidated() override;
  // Reads the input events waiting (all of them; with wait, waits for at
  // least one first).  False when the input cannot be read any more.
  bool read_keys(bool wait, std::vector<std::uint16_t>& keys) override;
  // In a console window smaller than 80x25 only the size notice is shown
  // (and the bell sounded) until the window is made larger; the last frame
  // is drawn, cropped, all the same.
  void before_last_frame() override;
  bool frame_fits() const override;
  void show_without_frame(bool bell) override;
  void draw(const std::vector<ChangedRun>& runs, const FrameCursor& cursor, bool bell) override;
  WORD shown_attribute(std::uint8_t attr) const;
  // Shows or hides the cursor, unless it is so already.
  void show_cursor(bool visible);

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  bool mono_ = false;

  // Where the grid sits in the screen buffer.
  SHORT origin_col_ = 0;
  SHORT origin_row_ = 0;

  // The cursor as last placed; -1: not known.
  int sent_cursor_col_ = -1;
  int sent_cursor_row_ = -1;
  int sent_cursor_visible_ = -1;
  int tone_hz_ = 0;
  bool final_frame_ = false;
  bool notice_shown_ = false;
};

}  // namespace zam::platform
