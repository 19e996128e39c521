// Writes GT user files for the benchmark and the demo board: records in
// either layout, first-call dates counted back from today.
#pragma once

#include <cstdint>
#include <string>

namespace zam::bench {

// One user as the maker writes it.
struct MadeUser {
  std::string name;
  std::string city;
  int days_ago = 0;  // first call this many calendar days before today
  std::int16_t calls = 0;
  std::uint32_t access_level = 'A';  // a character code in layout 1
  std::uint8_t skip_flag_a = 0;
  std::uint8_t skip_flag_b = 0;
  std::uint8_t zero_skip_byte = 1;
};

// A user of the benchmark's mix for record number index (1 and up): every
// tenth is new and listed with include_days 30; the others are too old, or
// flagged, or of too high a level, in the proportions of a long-running
// board.  none_selected makes every user too old.
MadeUser mixed_user(long index, bool none_selected);

// Writes GT's first record and then count users of the mix.  Returns false
// with a message on standard error when the file cannot be written.
bool write_mixed_file(const std::string& path, int layout, long count, bool none_selected);

// Writes GT's first record and then the users of a demo list, one per line:
// name|city|days ago|calls|access character.  Lines starting with '#' are
// comments.
bool write_listed_file(const std::string& path, int layout, const std::string& list_path);

}  // namespace zam::bench
