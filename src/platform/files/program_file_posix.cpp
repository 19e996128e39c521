#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/private/locate_program_file.h"
#include "platform/files/program_file.h"
#include "platform/process/environment.h"

namespace zam::platform {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path that /proc/self/exe names, for saves.  A save that landed between
// our exec and this reading leaves "<path> (deleted)": the path itself then
// holds the new program file, which is where the next save belongs.
std::string path_of_image(const File& image) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) {
    return "";
  }
  std::string path(buffer, static_cast<std::size_t>(n));
  struct stat opened {};
  struct stat named {};
  if (image.is_open() && fstat(image.descriptor(), &opened) == 0 &&
      stat(path.c_str(), &named) == 0 && same_file(opened, named)) {
    return path;
  }
  constexpr std::string_view deleted = " (deleted)";
  if (path.ends_with(deleted)) {
    std::string live = path.substr(0, path.size() - deleted.size());
    if (stat(live.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
      return live;
    }
  }
  return path;
}

bool is_runnable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

ProgramFile locate_program_file(const char* argv0, File& image) {
  ProgramFile found;
  if (image.open("/proc/self/exe", OpenMode::read_only)) {
    found.path = path_of_image(image);
  }
  if (found.path.empty() && argv0 != nullptr) {
    // No /proc: where execvp found us, which argv0 may not tell truly.
    const std::optional<std::string> path_value = get_env("PATH");
    found.path =
        resolve_argv0(argv0, path_value ? path_value->c_str() : "/bin:/usr/bin", is_runnable_file);
    found.guessed = true;
    if (!image.is_open() && !found.path.empty()) {
      image.open(found.path, OpenMode::read_only);
    }
  }
  return found;
}

// A save on Linux renames the new file over the running one, and leaves
// nothing aside.
void remove_old_program_images() {}

}  // namespace zam::platform
