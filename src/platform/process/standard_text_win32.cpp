#include <io.h>
#include <windows.h>

#include <string>

#include "platform/console/cp437.h"
#include "platform/process/standard_text.h"

namespace zam::platform {

namespace {

// WriteConsoleW takes at most about 64 KiB at once on older Windows.
constexpr std::size_t max_console_units = 8192;

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool write_console(HANDLE console, const std::string& utf8) {
  if (utf8.empty()) {
    return true;
  }
  const int size = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (count <= 0) {
    return false;
  }
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), count);
  std::size_t done = 0;
  while (done < wide.size()) {
    std::size_t piece =
        wide.size() - done < max_console_units ? wide.size() - done : max_console_units;
    // A surrogate pair stays in one piece.
    if (done + piece < wide.size() && wide[done + piece - 1] >= 0xD800 &&
        wide[done + piece - 1] <= 0xDBFF) {
      --piece;
    }
    DWORD written = 0;
    if (WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(piece), &written, nullptr) ==
            0 ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool write_text(std::FILE* stream, std::string_view text) {
  const std::string utf8 = utf8_or_cp437_text(text);
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (!is_console(handle)) {
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  }
  // What the stream holds goes first, so that the order on the screen stays.
  return std::fflush(stream) == 0 && write_console(handle, utf8);
}

}  // namespace zam::platform
