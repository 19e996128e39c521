#include "platform/files/wide_path_win32.h"

#include <vector>

namespace zam::platform {

namespace {

// The code page of DOS text, which the console and GT use.
constexpr UINT dos_code_page = 437;

// From this length on a path is given in its long form.  A file's path may
// have MAX_PATH - 1 characters, a folder's 12 fewer (room for an 8.3 name).
constexpr std::size_t long_form_from_chars = MAX_PATH - 12;

// The \\?\ form of path, which the file functions take up to 32,767
// characters long whatever the system's long-path setting.  That form is
// used as it stands (no "." or "..", no '/'), so the path is made full
// first, as the system would have done.
std::wstring long_form(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) {
    return path;
  }
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) {
    return path;
  }
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) {
    return path;
  }
  full.resize(length);
  if (full.starts_with(L"\\\\")) {
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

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
  return wide.size() >= long_form_from_chars ? long_form(wide) : wide;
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
