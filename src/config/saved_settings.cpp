#include "config/saved_settings.h"

namespace zam::config {

SavedSettings read_saved_settings(std::string_view text) {
  SavedSettings saved;
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  if (text.starts_with(byte_order_mark)) {
    text.remove_prefix(byte_order_mark.size());
  }
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.empty()) {
      continue;
    }
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.find('\0') != std::string_view::npos) {
      saved.error = where + "holds a NUL byte; not a saved settings file";
      saved.assignments.clear();
      return saved;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      saved.error = where + "not name=value";
      saved.assignments.clear();
      return saved;
    }
    saved.assignments.push_back(
        {number, std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))});
  }
  return saved;
}

}  // namespace zam::config
