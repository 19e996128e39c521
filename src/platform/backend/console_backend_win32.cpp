#include "platform/backend/console_backend_win32.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/backend/console_keys.h"
#include "platform/backend/terminal_profile.h"
#include "platform/console/cp437.h"
#include "platform/process/clock.h"
#include "platform/process/environment.h"

namespace zam::platform {

namespace {

// The normal cursor: an underline, as on the PC screen.
constexpr DWORD underline_cursor_percent = 15;

// Beep takes tones from 37 to 32767 Hz.
constexpr int lowest_tone_hz = 37;
constexpr int highest_tone_hz = 32767;

// A key held down may report many repeats in one event; more than this are
// not keys anyone typed.
constexpr WORD max_repeats = 32;

// CP437 to UTF-16: every glyph lies in the basic plane.
struct Utf16Glyphs {
  WCHAR unit[256] = {};
  Utf16Glyphs() {
    for (int ch = 0; ch < 256; ++ch) {
      const auto* p = reinterpret_cast<const unsigned char*>(cp437_glyph(static_cast<uint8_t>(ch)));
      unsigned code = p[0];
      if (p[0] >= 0xE0) {
        code = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      } else if (p[0] >= 0xC0) {
        code = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      }
      unit[ch] = static_cast<WCHAR>(code);
    }
  }
};

const Utf16Glyphs& utf16_glyphs() {
  static const Utf16Glyphs glyphs;
  return glyphs;
}

// What is given back when the program ends, also from the Ctrl+Break
// handler, which runs on a thread of its own.  Only one console backend is
// active.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  bool have_input_mode = false;
  CONSOLE_CURSOR_INFO cursor{};
  bool have_cursor = false;
  WORD attributes = 0x07;
  // The row the cursor is left below when the console is given back.
  std::atomic<SHORT> last_frame_row{screen_rows - 1};
  std::atomic<bool> program_modes{false};
};

SavedConsole saved;

// Gives the console back: input mode, cursor, colours, and the cursor on the
// line after the frame.  Does nothing when it is given back already.
void give_console_back() {
  if (!saved.program_modes.exchange(false)) {
    return;
  }
  if (saved.have_input_mode) {
    SetConsoleMode(saved.input, saved.input_mode);
  }
  if (saved.have_cursor) {
    SetConsoleCursorInfo(saved.output, &saved.cursor);
  }
  SetConsoleTextAttribute(saved.output, saved.attributes);
  SetConsoleCursorPosition(saved.output, COORD{0, saved.last_frame_row.load()});
  DWORD written = 0;
  WriteConsoleW(saved.output, L"\r\n", 2, &written, nullptr);
}

BOOL WINAPI on_console_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      give_console_back();
      // What the system's own handler would do, with its status, which a
      // batch file sees as a failure.
      ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      give_console_back();
      break;
    default:
      break;
  }
  // The system ends the process.
  return FALSE;
}

// The console blank, the cursor at its top.  The caller's first line is not
// written: the interpreter shows the same reminder from PROMPT, as cmd.exe
// does, and it must show once.
void clear_console(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output, &info) == 0) {
    return;
  }
  const DWORD width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    DWORD done = 0;
    const COORD at{info.srWindow.Left, row};
    FillConsoleOutputCharacterW(output, L' ', width, at, &done);
    FillConsoleOutputAttribute(output, info.wAttributes, width, at, &done);
  }
  SetConsoleCursorPosition(output, COORD{info.srWindow.Left, info.srWindow.Top});
}

}  // namespace

Win32ConsoleBackend::Win32ConsoleBackend(HANDLE input, HANDLE output)
    : input_(input), output_(output) {}

Win32ConsoleBackend::~Win32ConsoleBackend() {
  shutdown();
}

void Win32ConsoleBackend::start(Console& console) {
  mono_ = no_color_requested();
  console.set_video_mode(mono_ ? video_mode_mono : video_mode_colour);

  saved.input = input_;
  saved.output = output_;
  saved.have_input_mode = GetConsoleMode(input_, &saved.input_mode) != 0;
  saved.have_cursor = GetConsoleCursorInfo(output_, &saved.cursor) != 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) != 0) {
    saved.attributes = info.wAttributes;
  }
  SetConsoleCtrlHandler(on_console_control, TRUE);
  begin(console);
}

void Win32ConsoleBackend::take_device() {
  // No line input, no echo, no Ctrl+C processing, no quick-edit selection:
  // every key comes to us, as in the terminal's raw mode.
  SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  saved.program_modes = true;
}

void Win32ConsoleBackend::give_device_back() {
  give_console_back();
}

void Win32ConsoleBackend::release_device() {
  SetConsoleCtrlHandler(on_console_control, FALSE);
}

void Win32ConsoleBackend::clear_for_child(std::string_view) {
  clear_console(output_);
}

void Win32ConsoleBackend::measure_device() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) != 0) {
    origin_col_ = info.srWindow.Left;
    origin_row_ = info.srWindow.Top;
    set_device_size(info.srWindow.Right - info.srWindow.Left + 1,
                    info.srWindow.Bottom - info.srWindow.Top + 1);
  } else {
    origin_col_ = 0;
    origin_row_ = 0;
    set_device_size(screen_cols, screen_rows);
  }
  const int rows = device_rows() < screen_rows ? device_rows() : screen_rows;
  saved.last_frame_row = static_cast<SHORT>(origin_row_ + rows - 1);
}

void Win32ConsoleBackend::device_invalidated() {
  notice_shown_ = false;
  sent_cursor_col_ = -1;
  sent_cursor_row_ = -1;
  sent_cursor_visible_ = -1;
  // The whole window blank first, for what lies beside the grid.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) != 0) {
    const DWORD width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
      DWORD done = 0;
      const COORD at{info.srWindow.Left, row};
      FillConsoleOutputCharacterW(output_, L' ', width, at, &done);
      FillConsoleOutputAttribute(output_, 0x07, width, at, &done);
    }
  }
}

void Win32ConsoleBackend::before_last_frame() {
  final_frame_ = true;
  if (notice_shown_) {
    mark_dirty();
  }
}

bool Win32ConsoleBackend::frame_fits() const {
  return final_frame_ || (device_cols() >= screen_cols && device_rows() >= screen_rows);
}

void Win32ConsoleBackend::show_without_frame(bool bell) {
  if (!notice_shown_) {
    // The window blank first, and the whole frame drawn afresh once it fits.
    invalidate();
    const std::string notice = size_notice_text(device_cols(), device_rows());
    const std::wstring text(notice.begin(), notice.end());
    DWORD written = 0;
    WriteConsoleOutputCharacterW(output_, text.data(), static_cast<DWORD>(text.size()),
                                 COORD{origin_col_, origin_row_}, &written);
    show_cursor(false);
    notice_shown_ = true;
  }
  if (bell) {
    DWORD written = 0;
    WriteConsoleW(output_, L"\a", 1, &written, nullptr);
  }
}

WORD Win32ConsoleBackend::shown_attribute(std::uint8_t attr) const {
  if (!mono_) {
    // The console cannot blink; its bit 7 would brighten the background.
    return static_cast<WORD>(attr & 0x7F);
  }
  // What a monochrome adapter shows: blank, reverse, underline, intensity.
  const WORD bright = static_cast<WORD>(attr & 0x08);
  if ((attr & 0x77) == 0x00) {
    return 0x00;
  }
  if ((attr & 0x70) == 0x70) {
    return static_cast<WORD>(0x70 | bright);
  }
  if ((attr & 0x77) == 0x01) {
    return static_cast<WORD>(COMMON_LVB_UNDERSCORE | 0x07 | bright);
  }
  return static_cast<WORD>(0x07 | bright);
}

void Win32ConsoleBackend::show_cursor(bool visible) {
  if (sent_cursor_visible_ != (visible ? 1 : 0)) {
    CONSOLE_CURSOR_INFO shape{underline_cursor_percent, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &shape);
    sent_cursor_visible_ = visible ? 1 : 0;
  }
}

void Win32ConsoleBackend::draw(const std::vector<ChangedRun>& runs,
                               const FrameCursor& cursor,
                               bool bell) {
  const Utf16Glyphs& glyphs = utf16_glyphs();
  // A cursor that goes is hidden before the cells change, and one that comes
  // is shown after them, so that no frame is seen with a cursor it lacks.
  if (!cursor.visible) {
    show_cursor(false);
  }
  CHAR_INFO line[screen_cols];
  for (const ChangedRun& run : runs) {
    const int length = static_cast<int>(run.cells.size());
    for (int i = 0; i < length; ++i) {
      const Cell cell = run.cells[static_cast<std::size_t>(i)];
      line[i].Char.UnicodeChar = glyphs.unit[cell.ch];
      line[i].Attributes = shown_attribute(cell.attr);
    }
    const SHORT row = static_cast<SHORT>(origin_row_ + run.row - 1);
    SMALL_RECT target{static_cast<SHORT>(origin_col_ + run.col - 1), row,
                      static_cast<SHORT>(origin_col_ + run.col + length - 2), row};
    WriteConsoleOutputW(output_, line, COORD{static_cast<SHORT>(length), 1}, COORD{0, 0}, &target);
  }

  if (cursor.visible && (cursor.col != sent_cursor_col_ || cursor.row != sent_cursor_row_)) {
    SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(origin_col_ + cursor.col - 1),
                                            static_cast<SHORT>(origin_row_ + cursor.row - 1)});
    sent_cursor_col_ = cursor.col;
    sent_cursor_row_ = cursor.row;
  }
  if (cursor.visible) {
    show_cursor(true);
  }
  if (bell) {
    DWORD written = 0;
    WriteConsoleW(output_, L"\a", 1, &written, nullptr);
  }
}

bool Win32ConsoleBackend::read_keys(bool wait, std::vector<std::uint16_t>& keys) {
  if (wait && WaitForSingleObject(input_, INFINITE) != WAIT_OBJECT_0) {
    return false;
  }
  DWORD waiting = 0;
  if (GetNumberOfConsoleInputEvents(input_, &waiting) == 0) {
    return false;
  }
  while (waiting > 0) {
    INPUT_RECORD records[64];
    DWORD got = 0;
    const DWORD want = waiting < 64 ? waiting : 64;
    if (ReadConsoleInputW(input_, records, want, &got) == 0) {
      return false;
    }
    waiting = got < waiting ? waiting - got : 0;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        measure_device();
        invalidate();
        continue;
      }
      if (record.EventType != KEY_EVENT) {
        continue;
      }
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      const ConsoleKeyEvent event{key.bKeyDown != 0, key.wVirtualKeyCode,
                                  static_cast<char16_t>(key.uChar.UnicodeChar),
                                  key.dwControlKeyState};
      if (const std::optional<std::uint16_t> code = bios_key_from_console(event)) {
        const WORD repeats = key.wRepeatCount < 1 ? 1 : key.wRepeatCount;
        for (WORD n = 0; n < repeats && n < max_repeats; ++n) {
          keys.push_back(*code);
        }
      }
    }
  }
  return true;
}

void Win32ConsoleBackend::tone(int freq_hz) {
  tone_hz_ = freq_hz;
}

void Win32ConsoleBackend::silence() {
  tone_hz_ = 0;
}

void Win32ConsoleBackend::wait_ms(int delay_ms) {
  flush();
  const long long started = coarse_monotonic_ms();
  if (delay_ms > 0 && tone_hz_ >= lowest_tone_hz && tone_hz_ <= highest_tone_hz) {
    Beep(static_cast<DWORD>(tone_hz_), static_cast<DWORD>(delay_ms));
  }
  // Beep may return early (or at once, where no speaker is emulated): the
  // wait is kept whatever it does.
  const long long spent = coarse_monotonic_ms() - started;
  if (spent < (delay_ms > 0 ? delay_ms : 0)) {
    sleep_ms(delay_ms - static_cast<int>(spent));
  }
  flush();
}

}  // namespace zam::platform
