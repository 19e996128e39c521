// The configuration record: every setting of the program, stored byte for
// byte as the 177-byte trailer record of the program file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zam::config {

inline constexpr std::size_t record_size = 177;

// Colour slot indexes, F1 to F10.
enum ColourSlot : int {
  slot_headr = 0,
  slot_bbs_name = 1,
  slot_subject = 2,
  slot_user = 3,
  slot_home = 4,
  slot_call = 5,
  slot_border = 6,
  slot_shadow = 7,
  slot_bgnd1 = 8,
  slot_bgnd2 = 9,
};
inline constexpr int colour_slot_count = 10;

// In memory the text fields are the stored byte arrays themselves, so that
// whatever lies behind a field's NUL is kept through a load and a save.
struct ConfigRecord {
  std::int16_t include_days = 30;
  char min_access = 'z';
  std::array<char, 37> bbs_name{};
  std::array<char, 41> ascii_path{};
  std::array<char, 41> ansi_path{};
  char clear_screen = 'Y';
  char ascii_bits = '8';
  char gt_version = '1';
  char sort_order = '1';
  std::array<char, 31> exclude_levels{};
  std::array<std::int16_t, colour_slot_count> colours{1, 14, 4, 15, 0, 9, 0, 0, 7, 3};
};

// The built-in defaults ("Unknown BBS", "NONE" paths, 30 days, ...), with
// zeros behind every text.
ConfigRecord default_config();

// The default colour of each slot, for the colour editor's reset.
inline constexpr std::array<std::int16_t, colour_slot_count> default_colours{1, 14, 4, 15, 0,
                                                                             9, 0,  0, 7,  3};

// Explicit little-endian packing; never a struct dump.
std::array<std::uint8_t, record_size> serialise(const ConfigRecord& record);
ConfigRecord parse(const std::uint8_t* bytes);  // reads exactly record_size bytes

// A text field up to its first NUL, or the whole field when it holds none
// (a record written by some other tool): reading never leaves the field.
template <std::size_t N>
std::string field_text(const std::array<char, N>& field) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') {
    ++n;
  }
  return std::string(field.data(), n);
}

// Stores text into a field, cut to N-1 bytes and NUL-ended.  Bytes behind the
// new NUL keep what they held, so that a save changes no byte it was not asked to.
template <std::size_t N>
void set_field_text(std::array<char, N>& field, std::string_view text) {
  std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (std::size_t i = 0; i < n; ++i) {
    field[i] = text[i];
  }
  field[n] = '\0';
}

// True when text begins with "NONE", letters compared ignoring case.
bool is_none(std::string_view text);

// ANSI colour halves: the foreground entry resets and sets bold or not, the
// background entry ends the SGR sequence.
extern const std::array<const char*, 16> ansi_foreground;
extern const std::array<const char*, 8> ansi_background;

// Slot values outside the tables come only from trailers written by other
// tools.  They are masked into range (value & 15, value & 7): the low bits
// pick the entry, so the writers never index outside a table.
const char* foreground_for(std::int16_t slot_value);
const char* background_for(std::int16_t slot_value);

// The program-wide live record; starts as default_config().
ConfigRecord& live_config();

}  // namespace zam::config
