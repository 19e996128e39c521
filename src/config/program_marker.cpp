#include "config/program_marker.h"

#include <optional>

#include "config/trailer.h"
#include "platform/files/file.h"

namespace zam::config {

bool holds_program_marker(std::string_view image) {
  if (has_signature(image)) {
    image.remove_suffix(signature_distance);
  }
  // A plain search, byte by byte against the inverted marker: building the
  // plain marker here would put it into every program that links this.
  const std::size_t n = program_marker_inverted.size();
  for (std::size_t at = 0; at + n <= image.size(); ++at) {
    std::size_t matched = 0;
    while (matched < n && static_cast<unsigned char>(~static_cast<unsigned char>(
                              image[at + matched])) == program_marker_inverted[matched]) {
      ++matched;
    }
    if (matched == n) {
      return true;
    }
  }
  return false;
}

ProgramFileCheck check_program_file(const std::string& host_path) {
  ProgramFileCheck check;
  std::string error;
  std::optional<std::string> image = platform::read_whole_file(host_path, &error);
  if (!image) {
    check.error = error;
    return check;
  }
  check.opened = true;
  check.is_program = holds_program_marker(*image);
  return check;
}

}  // namespace zam::config
