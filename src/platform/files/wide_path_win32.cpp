#include "platform/files/wide_path_win32.h"

#include <vector>

namespace zam::platform {

namespace {

// The code page of DOS text, which the console and GT use.
constexpr UINT dos_code_page = 437;

}  // namespace

std::wstring wide_path(const std::string& path) {
  if (path.empty()) {
    return {};
  }
  const int size = static_cast<int>(path.size());
  UINT code_page = CP_UTF8;
  int count = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (count <= 0) {
    code_page = dos_code_page;
    count = MultiByteToWideChar(code_page, 0, path.data(), size, nullptr, 0);
  }
  if (count <= 0) {
    return std::wstring(path.begin(), path.end());
  }
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(code_page, 0, path.data(), size, wide.data(), count);
  return wide;
}

std::string narrow_path(const std::wstring& path) {
  if (path.empty()) {
    return {};
  }
  const int size = static_cast<int>(path.size());
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) {
    return {};
  }
  std::string narrow(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), size, narrow.data(), count, nullptr, nullptr);
  return narrow;
}

std::string win32_error_text(const std::string& path, DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason =
      length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(error);
  if (text != nullptr) {
    LocalFree(text);
  }
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return path + ": " + reason;
}

}  // namespace zam::platform
