#include "platform/files/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/console/ascii.h"
#include "platform/process/environment.h"

namespace zam::platform {
namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) {
      return false;
    }
  }
  return true;
}

std::string_view skip_blanks(std::string_view path) {
  while (!path.empty() && path.front() == ' ') {
    path.remove_prefix(1);
  }
  return path;
}

std::string join(const std::string& directory, const std::string& name) {
  if (directory.empty()) {
    return name;
  }
  if (directory.back() == '/') {
    return directory + name;
  }
  return directory + "/" + name;
}

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The entries of directory whose names equal name apart from ASCII letter
// case, sorted.  A directory that cannot be read has none.
std::vector<std::string> case_blind_matches(const std::string& directory, const std::string& name) {
  std::vector<std::string> matches;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    return matches;
  }
  while (dirent* entry = readdir(dir)) {
    std::string_view entry_name(entry->d_name);
    if (entry_name != "." && entry_name != ".." && ascii_iequal(entry_name, name)) {
      matches.emplace_back(entry_name);
    }
  }
  closedir(dir);
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace

DosPathParts analyse_dos_path(std::string_view path) {
  DosPathParts parts;
  path = skip_blanks(path);
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = true;
    path.remove_prefix(2);
  }
  std::size_t last_separator = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (is_separator(path[i])) {
      last_separator = i;
    }
  }
  parts.directory = last_separator != std::string_view::npos;
  std::string_view last = parts.directory ? path.substr(last_separator + 1) : path;
  if (last == "." || last == "..") {
    return parts;
  }
  std::size_t dot = last.rfind('.');
  parts.extension = dot != std::string_view::npos;
  parts.file_name = parts.extension ? dot > 0 : !last.empty();
  return parts;
}

bool is_full_dos_path(std::string_view path, bool need_extension) {
  DosPathParts parts = analyse_dos_path(path);
  return parts.drive && parts.directory && parts.file_name && (parts.extension || !need_extension);
}

HostPath map_dos_path(std::string_view dos_path) {
  HostPath result;
  // A DOS string ends at its first NUL.
  std::size_t nul = dos_path.find('\0');
  if (nul != std::string_view::npos) {
    dos_path = dos_path.substr(0, nul);
  }
  dos_path = skip_blanks(dos_path);

  // root: what ".." can never climb above.  Empty means the current
  // directory, where a path with no drive and no leading separator starts.
  std::string root;
  bool relative = false;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    if (!is_ascii_letter(dos_path[0])) {
      result.error = "drive " + std::string(dos_path.substr(0, 2)) + " is not a drive letter";
      return result;
    }
    std::string letter(1, ascii_upper(dos_path[0]));
    std::optional<std::string> mapped = get_env("ZAM_DRIVE_" + letter);
    if (!mapped || mapped->empty()) {
      result.error =
          "drive " + letter + ": is not mapped (set ZAM_DRIVE_" + letter + " to a directory)";
      return result;
    }
    root = *mapped;
    while (root.size() > 1 && root.back() == '/') {
      root.pop_back();
    }
    dos_path.remove_prefix(2);
  } else if (!dos_path.empty() && is_separator(dos_path.front())) {
    root = "/";
  } else {
    relative = true;
  }

  std::vector<std::string> components;
  // Leading ".." of a relative path climb above the current directory, as
  // they would on the host.
  std::size_t climbs = 0;
  std::size_t start = 0;
  while (start <= dos_path.size()) {
    std::size_t end = start;
    while (end < dos_path.size() && !is_separator(dos_path[end])) {
      ++end;
    }
    std::string_view part = dos_path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      if (!components.empty()) {
        components.pop_back();
      } else if (relative) {
        ++climbs;
      }
      continue;
    }
    components.emplace_back(part);
  }

  std::string host = root;
  for (std::size_t i = 0; i < climbs; ++i) {
    host = join(host, "..");
  }
  for (const std::string& name : components) {
    std::string exact = join(host, name);
    if (exists(exact)) {
      host = exact;
      continue;
    }
    std::vector<std::string> matches = case_blind_matches(host, name);
    if (matches.size() == 1) {
      host = join(host, matches.front());
    } else if (matches.empty()) {
      // Not there yet: the name as given, for a file about to be created (or
      // an open that fails with "No such file or directory").
      host = exact;
    } else {
      std::string names;
      for (const std::string& match : matches) {
        names += names.empty() ? "" : ", ";
        names += match;
      }
      result.error = "\"" + name + "\" is ambiguous in " + (host.empty() ? "." : host) +
                     ": it matches " + names;
      return result;
    }
  }
  if (host.empty()) {
    host = ".";
  }
  result.ok = true;
  result.path = host;
  return result;
}

}  // namespace zam::platform
