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

// What ".." can never climb above, in host terms.  Empty means the current
// directory, where a path with no drive and no leading separator starts
// (relative).
struct PathRoot {
  std::string host;
  bool relative = false;
  std::string error;
};

// The host directory of drive letter, or an error that says how to map it.
PathRoot drive_root(char letter) {
  const std::string upper(1, ascii_upper(letter));
  std::optional<std::string> mapped = get_env("ZAM_DRIVE_" + upper);
  if (!mapped || mapped->empty()) {
    mapped = native_drive_root(upper[0]);
  }
  if (!mapped) {
    return PathRoot{
        "", false,
        "drive " + upper + ": is not mapped (set ZAM_DRIVE_" + upper + " to a directory)"};
  }
  return PathRoot{trim_host_root(*mapped), false, ""};
}

// \\server\share at the start of path: the share is the root.  Takes it off
// path.
PathRoot network_root(std::string_view& path) {
  std::size_t end = 2;
  std::string share_root = "\\\\";
  for (int part = 0; part < 2; ++part) {
    const std::size_t start = end;
    while (end < path.size() && !is_separator(path[end])) {
      ++end;
    }
    if (end == start) {
      return PathRoot{"", false, "a network path needs \\\\server\\share"};
    }
    share_root += std::string(path.substr(start, end - start)) + (part == 0 ? "\\" : "");
    if (end < path.size()) {
      ++end;
    }
  }
  path.remove_prefix(end);
  return PathRoot{share_root, false, ""};
}

// The root that path starts from (a drive, a network share, the host's root
// or the current directory), taken off path.
PathRoot take_root(std::string_view& path) {
  if (path.size() >= 2 && path[1] == ':') {
    if (!is_ascii_letter(path[0])) {
      return PathRoot{"", false,
                      "drive " + std::string(path.substr(0, 2)) + " is not a drive letter"};
    }
    PathRoot root = drive_root(path[0]);
    path.remove_prefix(2);
    return root;
  }
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]) &&
      host_has_network_paths()) {
    return network_root(path);
  }
  if (!path.empty() && is_separator(path.front())) {
    return PathRoot{host_root(), false, ""};
  }
  return PathRoot{"", true, ""};
}

// The names of a path after its root, "." and ".." applied.  Leading ".." of
// a relative path climb above the current directory, as they would on the
// host.
struct PathParts {
  std::vector<std::string> names;
  std::size_t climbs = 0;
};

PathParts split_parts(std::string_view path, bool relative) {
  PathParts parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) {
      ++end;
    }
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      if (!parts.names.empty()) {
        parts.names.pop_back();
      } else if (relative) {
        ++parts.climbs;
      }
      continue;
    }
    parts.names.emplace_back(part);
  }
  return parts;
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
  // A DOS string ends at its first NUL.
  dos_path = skip_blanks(dos_path.substr(0, dos_path.find('\0')));
  const PathRoot root = take_root(dos_path);
  if (!root.error.empty()) {
    return HostPath{false, "", root.error};
  }
  const PathParts parts = split_parts(dos_path, root.relative);
  std::string host = root.host;
  for (std::size_t i = 0; i < parts.climbs; ++i) {
    host = join_host_path(host, "..");
  }
  for (const std::string& name : parts.names) {
    const ComponentLookup found = look_up_component(host, name);
    if (!found.error.empty()) {
      return HostPath{false, "", found.error};
    }
    host = found.path;
  }
  return HostPath{true, host.empty() ? "." : host, ""};
}

}  // namespace zam::platform
