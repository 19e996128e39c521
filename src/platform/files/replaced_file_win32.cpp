#include "platform/files/replaced_file_win32.h"

#include <windows.h>

#include "platform/files/wide_path_win32.h"

namespace zam::platform {

namespace {

// What the running image is renamed to: "<name>.<number>.old" in its folder,
// the number keeping two saves apart.
std::wstring aside_pattern(const std::wstring& target) {
  return target + L".*.old";
}

std::wstring aside_name(const std::wstring& target, unsigned number) {
  return target + L"." + std::to_wstring(number) + L".old";
}

std::wstring folder_of(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Whether name is "<base>.<digits>.old": the pattern's wildcard matches more.
bool is_aside_name(const std::wstring& name, const std::wstring& base) {
  const std::wstring tail = L".old";
  if (name.size() <= base.size() + 1 + tail.size() ||
      name.compare(0, base.size() + 1, base + L".") != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  for (std::size_t i = base.size() + 1; i < name.size() - tail.size(); ++i) {
    if (name[i] < L'0' || name[i] > L'9') {
      return false;
    }
  }
  return true;
}

bool in_use(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

// Deletes the old image put aside, or has it deleted when that is possible.
void remove_aside(const std::wstring& aside) {
  if (DeleteFileW(aside.c_str()) == 0) {
    // Still running: at the next reboot, where we may ask for that (an
    // administrator), and otherwise at the program's next start.
    MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
}

// A free name beside target for its old image.
std::wstring free_aside_name(const std::wstring& target) {
  const unsigned start = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (unsigned n = 0; n < 100; ++n) {
    const std::wstring name = aside_name(target, start + n);
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
      return name;
    }
  }
  return aside_name(target, start);
}

}  // namespace

bool replace_file(const std::string& replacement,
                  const std::string& target,
                  bool durable,
                  std::string* reason) {
  const std::wstring from = wide_path(replacement);
  const std::wstring to = wide_path(target);
  const DWORD through = durable ? MOVEFILE_WRITE_THROUGH : 0;
  if (GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (MoveFileExW(from.c_str(), to.c_str(), through) != 0) {
      return true;
    }
    *reason = win32_error_text(target, GetLastError());
    return false;
  }

  // ReplaceFileW gives the new file the old one's attributes, security and
  // creation time, and renames the old one to the backup name, which Windows
  // allows even for a running program.
  std::wstring aside = free_aside_name(to);
  if (ReplaceFileW(to.c_str(), from.c_str(), aside.c_str(),
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                   nullptr) != 0) {
    remove_aside(aside);
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    // The old file is at the backup name and the new one could not take its
    // place: the old one goes back.
    MoveFileExW(aside.c_str(), to.c_str(), through);
    *reason = win32_error_text(target, error);
    return false;
  }

  // Where ReplaceFileW cannot work (some file systems), the same steps by
  // hand: replaced outright, or, when it is a running program, renamed aside
  // first.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | through) != 0) {
    return true;
  }
  error = GetLastError();
  if (!in_use(error)) {
    *reason = win32_error_text(target, error);
    return false;
  }
  aside = free_aside_name(to);
  if (MoveFileExW(to.c_str(), aside.c_str(), through) == 0) {
    *reason = win32_error_text(target, error);
    return false;
  }
  if (MoveFileExW(from.c_str(), to.c_str(), through) == 0) {
    error = GetLastError();
    MoveFileExW(aside.c_str(), to.c_str(), through);
    *reason = win32_error_text(target, error);
    return false;
  }
  remove_aside(aside);
  return true;
}

bool held_without_delete_sharing(const std::string& target) {
  const HANDLE probe = CreateFileW(wide_path(target).c_str(), DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

void remove_replaced_images(const std::string& target) {
  const std::wstring wide = wide_path(target);
  const std::wstring folder = folder_of(wide);
  const std::wstring base = wide.substr(folder.size());
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(aside_pattern(wide).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        is_aside_name(found.cFileName, base)) {
      // Fails, harmlessly, while another copy still runs that image.
      DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
}

}  // namespace zam::platform
