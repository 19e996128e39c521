/*
 * Finds host entries for DOS names on a file system that tells letter case apart.
 * look_up_component tries the exact joined path first and scans the directory only when that is
 * absent, so a name in the wrong case still reaches its file. Both outcomes are built by
 * join_host_path, which keeps an empty directory relative. Nothing is cached between calls, so
 * each lookup sees the directory as it is at that moment.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/console/ascii.h"
#include "platform/files/host_names.h"

namespace zam::platform {
namespace {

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

// lstat does not follow links, so a symbolic link whose target is missing still counts as an entry
// and is not passed over for a name in another case.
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
  // readdir promises no order; sorting keeps the ambiguity message the same from run to run.
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace

std::optional<std::string> native_drive_root(char) {
  return std::nullopt;
}

std::string trim_host_root(std::string root) {
  // Stopping at one character keeps the root: "/a//" becomes "/a", "///" becomes "/", and an empty
  // string stays empty.
  while (root.size() > 1 && root.back() == '/') {
    root.pop_back();
  }
  return root;
}

bool host_has_network_paths() {
  return false;
}

std::string host_root() {
  return "/";
}

std::string join_host_path(const std::string& directory, const std::string& name) {
  if (directory.empty()) {
    return name;
  }
  if (directory.back() == '/') {
    return directory + name;
  }
  return directory + "/" + name;
}

ComponentLookup look_up_component(const std::string& directory, const std::string& name) {
  ComponentLookup found;
  const std::string exact = join_host_path(directory, name);
  // An exact hit ends the search: with "Foo" and "foo" both present, "foo" is found here, while
  // "FOO" goes on to the ambiguity error.
  if (exists(exact)) {
    found.path = exact;
    return found;
  }
  const std::vector<std::string> matches = case_blind_matches(directory, name);
  if (matches.size() == 1) {
    found.path = join_host_path(directory, matches.front());
  } else if (matches.empty()) {
    // Not there yet: the name as given, for a file about to be created (or
    // an open that fails with "No such file or directory").
    found.path = exact;
  } else {
    std::string names;
    for (const std::string& match : matches) {
      names += names.empty() ? "" : ", ";
      names += match;
    }
    found.error = "\"" + name + "\" is ambiguous in " + (directory.empty() ? "." : directory) +
                  ": it matches " + names;
  }
  return found;
}

const char* host_separators() {
  return "/";
}

bool host_names_ignore_case() {
  return false;
}

}  // namespace zam::platform
