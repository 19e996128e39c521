/*
 * Holds one process-wide record of the running program: its path, whether that path is a guess,
 * and its opened image. The first init_program_path fills it through locate_program_file, and the
 * getters only read it, so before that the path is empty. set_program_path overwrites the record
 * at any time and marks it resolved, which turns a later init_program_path into a no-op.
 */
#include "platform/files/program_file.h"

#include "platform/files/private/locate_program_file.h"

namespace zam::platform {

namespace {

std::string& path_storage() {
  static std::string path;
  return path;
}

bool path_resolved = false;
bool path_is_guess = false;

File& image_storage() {
  static File image;
  return image;
}

}  // namespace

void init_program_path(const char* argv0) {
  if (path_resolved) {
    return;
  }
  const ProgramFile found = locate_program_file(argv0, image_storage());
  path_storage() = found.path;
  path_is_guess = found.guessed;
  path_resolved = true;
}

const std::string& program_path() {
  return path_storage();
}

bool program_path_is_guess() {
  return path_is_guess;
}

File& program_image() {
  return image_storage();
}

void set_program_path(std::string path) {
  path_storage() = std::move(path);
  image_storage().close();
  path_is_guess = false;
  path_resolved = true;
}

std::string resolve_argv0(std::string_view argv0,
                          std::string_view path_value,
                          const std::function<bool(const std::string&)>& is_runnable) {
  if (argv0.find('/') != std::string_view::npos) {
    return std::string(argv0);
  }
  if (argv0.empty()) {
    return "";
  }
  // With argv0 "zam" and path_value "/a::/b" the candidates are "/a/zam", "./zam" and "/b/zam".
  // After a trailing colon, at equals the size, where substr still gives an empty entry.
  std::size_t at = 0;
  for (;;) {
    const std::size_t colon = path_value.find(':', at);
    const std::string_view dir =
        path_value.substr(at, colon == std::string_view::npos ? colon : colon - at);
    const std::string candidate =
        (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(argv0);
    if (is_runnable(candidate)) {
      return candidate;
    }
    if (colon == std::string_view::npos) {
      return "";
    }
    at = colon + 1;
  }
}

}  // namespace zam::platform
