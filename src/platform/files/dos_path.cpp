/*
 * Tells which parts a DOS path holds and maps such a path to the host. map_dos_path first picks a
 * root from the drive, the share or a leading separator, then settles "." and ".." on the text
 * alone, and only then looks the remaining components up. Each lookup starts from the host path
 * the previous one gave, so their order matters and the first error ends the mapping.
 */
#include "platform/files/dos_path.h"

#include <vector>

#include "platform/console/ascii.h"
#include "platform/files/host_names.h"
#include "platform/process/environment.h"

namespace zam::platform {
namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view skip_blanks(std::string_view path) {
  while (!path.empty() && path.front() == ' ') {
    path.remove_prefix(1);
  }
  return path;
}

}  // namespace

DosPathParts analyse_dos_path(std::string_view path) {
  DosPathParts parts;
  path = skip_blanks(path);
  // Whatever stands before the colon counts as a drive here; map_dos_path is the one that insists
  // on a letter.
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
  // A leading dot leaves no file name: ".TXT" has an extension only, while "A." has both. After a
  // trailing separator last is empty, which gives neither.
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
    // Upper-cased, so that "c:" and "C:" read the same variable. One that is unset or empty falls
    // back to native_drive_root.
    std::string letter(1, ascii_upper(dos_path[0]));
    std::optional<std::string> mapped = get_env("ZAM_DRIVE_" + letter);
    if (!mapped || mapped->empty()) {
      mapped = native_drive_root(letter[0]);
    }
    if (!mapped) {
      result.error =
          "drive " + letter + ": is not mapped (set ZAM_DRIVE_" + letter + " to a directory)";
      return result;
    }
    root = trim_host_root(*mapped);
    // What follows the drive starts at its root with or without a separator, so "C:FOO" and
    // "C:\FOO" map alike.
    dos_path.remove_prefix(2);
  } else if (dos_path.size() >= 2 && is_separator(dos_path[0]) && is_separator(dos_path[1]) &&
             host_has_network_paths()) {
    // \\server\share: the share is the root, which ".." does not climb above.
    std::size_t end = 2;
    std::string share_root = "\\\\";
    // In "\\srv\share\dir" the first pass takes "srv" and leaves end at 6, the second takes
    // "share" and leaves it at 12, so that "dir" remains to be mapped.
    for (int part = 0; part < 2; ++part) {
      const std::size_t start = end;
      while (end < dos_path.size() && !is_separator(dos_path[end])) {
        ++end;
      }
      if (end == start) {
        result.error = "a network path needs \\\\server\\share";
        return result;
      }
      share_root += std::string(dos_path.substr(start, end - start)) + (part == 0 ? "\\" : "");
      if (end < dos_path.size()) {
        ++end;
      }
    }
    root = share_root;
    dos_path.remove_prefix(end);
  } else if (!dos_path.empty() && is_separator(dos_path.front())) {
    root = host_root();
  } else {
    relative = true;
  }

  std::vector<std::string> components;
  // Leading ".." of a relative path climb above the current directory, as
  // they would on the host.
  std::size_t climbs = 0;
  std::size_t start = 0;
  // After the last part start lies beyond the size, which ends the loop. Doubled, leading and
  // trailing separators give empty parts, which are skipped.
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
    // For the relative path "A\..\..\B", A is added and taken off again, the second ".." counts as
    // a climb, and "..", then "B" are joined. Under a root that second ".." is dropped. A is never
    // looked up, so it need not exist.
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
    host = join_host_path(host, "..");
  }
  for (const std::string& name : components) {
    const ComponentLookup found = look_up_component(host, name);
    if (!found.error.empty()) {
      result.error = found.error;
      return result;
    }
    host = found.path;
  }
  // Nothing was joined for a relative path such as "A\..", and an empty string would not name the
  // current directory.
  if (host.empty()) {
    host = ".";
  }
  result.ok = true;
  result.path = host;
  return result;
}

}  // namespace zam::platform
