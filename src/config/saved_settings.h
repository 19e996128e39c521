// The text that zamcfg show prints, read back: the settings kept in a file
// by a backup, for zamcfg set --from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zam::config {

// The longest saved settings file taken: show prints about 300 bytes, and a
// file far larger than that was not written by it.
constexpr std::size_t max_saved_settings_bytes = 64 * 1024;

struct SavedAssignment {
  int line = 0;  // 1-based, for messages
  std::string name;
  std::string value;
};

struct SavedSettings {
  std::vector<SavedAssignment> assignments;  // in file order
  std::string error;                         // "line N: why" when the text is refused
};

// Splits text into name=value lines.  A UTF-8 byte-order mark at the start
// (as Windows editors write it), a CR before each line feed (as a Windows
// redirection writes it) and empty lines are skipped; text that starts with
// the UTF-16LE byte-order mark (what Windows PowerShell 5's > writes) is read
// as UTF-16; the last line needs no
// line feed.  A line without '=' or with nothing before it refuses the whole
// text, and so does a NUL byte.  The values are not checked here: set_field
// does that.
SavedSettings read_saved_settings(std::string_view text);

}  // namespace zam::config
