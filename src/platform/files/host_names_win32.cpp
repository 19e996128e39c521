/*
 * Answers the same questions for Windows by string work alone, without looking at the disk. Either
 * slash counts as a separator in what comes in, but a backslash is the one added when joining. A
 * lookup here therefore never reports an ambiguous name.
 */
#include "platform/files/host_names.h"

namespace zam::platform {

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::optional<std::string> native_drive_root(char letter) {
  return std::string(1, letter) + ":\\";
}

// The root test is repeated for each character dropped: "C:\\" with two backslashes loses one,
// then stops at three characters.
std::string trim_host_root(std::string root) {
  // "C:\" and "\" are roots; "C:" alone would mean that drive's current folder.
  while (root.size() > 1 && is_separator(root.back()) && !(root.size() == 3 && root[1] == ':')) {
    root.pop_back();
  }
  return root;
}

bool host_has_network_paths() {
  return true;
}

std::string host_root() {
  return "\\";
}

std::string join_host_path(const std::string& directory, const std::string& name) {
  if (directory.empty()) {
    return name;
  }
  if (is_separator(directory.back())) {
    return directory + name;
  }
  return directory + "\\" + name;
}

ComponentLookup look_up_component(const std::string& directory, const std::string& name) {
  return ComponentLookup{join_host_path(directory, name), {}};
}

const char* host_separators() {
  return "/\\";
}

bool host_names_ignore_case() {
  return true;
}

}  // namespace zam::platform
