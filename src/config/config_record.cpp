/*
 * Translates settings between ConfigRecord and a fixed-size byte record, and colour slots into
 * ANSI sequences. serialise and parse use the same offsets, so a field added or moved must change
 * in both. live_config holds one shared record that starts from default_config.
 */
#include "config/config_record.h"

#include "platform/console/ascii.h"

namespace zam::config {
namespace {

// Byte offsets of the stored record.
constexpr std::size_t at_include_days = 0;
constexpr std::size_t at_min_access = 2;
// A field's room is the gap to the next offset: 40 - 3 gives bbs_name 37 bytes. A longer array
// would run into its neighbour.
constexpr std::size_t at_bbs_name = 3;
constexpr std::size_t at_ascii_path = 40;
constexpr std::size_t at_ansi_path = 81;
constexpr std::size_t at_clear_screen = 122;
constexpr std::size_t at_ascii_bits = 123;
constexpr std::size_t at_gt_version = 124;
constexpr std::size_t at_sort_order = 125;
constexpr std::size_t at_exclude_levels = 126;
constexpr std::size_t at_colours = 157;

// Each colour slot takes two bytes, and the last ends the record.
static_assert(at_colours + 2 * colour_slot_count == record_size);

// Low byte first, whatever the machine's own order: -2 is 0xFFFE and is stored as FE FF.
void put_int16(std::uint8_t* out, std::int16_t value) {
  auto bits = static_cast<std::uint16_t>(value);
  out[0] = static_cast<std::uint8_t>(bits & 0xFF);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
}

std::int16_t get_int16(const std::uint8_t* in) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
}

template <std::size_t N>
void put_bytes(std::uint8_t* out, const std::array<char, N>& field) {
  for (std::size_t i = 0; i < N; ++i) {
    out[i] = static_cast<std::uint8_t>(field[i]);
  }
}

template <std::size_t N>
void get_bytes(const std::uint8_t* in, std::array<char, N>& field) {
  for (std::size_t i = 0; i < N; ++i) {
    field[i] = static_cast<char>(in[i]);
  }
}

}  // namespace

// Only the texts are set here; other members stay as ConfigRecord constructs them. NONE is the
// word is_none looks for, so no level is excluded by default.
ConfigRecord default_config() {
  ConfigRecord record;
  set_field_text(record.bbs_name, "Unknown BBS");
  set_field_text(record.ascii_path, "NONE");
  set_field_text(record.ansi_path, "NONE");
  set_field_text(record.exclude_levels, "NONE");
  return record;
}

std::array<std::uint8_t, record_size> serialise(const ConfigRecord& record) {
  std::array<std::uint8_t, record_size> out{};
  put_int16(&out[at_include_days], record.include_days);
  out[at_min_access] = static_cast<std::uint8_t>(record.min_access);
  put_bytes(&out[at_bbs_name], record.bbs_name);
  put_bytes(&out[at_ascii_path], record.ascii_path);
  put_bytes(&out[at_ansi_path], record.ansi_path);
  out[at_clear_screen] = static_cast<std::uint8_t>(record.clear_screen);
  out[at_ascii_bits] = static_cast<std::uint8_t>(record.ascii_bits);
  out[at_gt_version] = static_cast<std::uint8_t>(record.gt_version);
  out[at_sort_order] = static_cast<std::uint8_t>(record.sort_order);
  put_bytes(&out[at_exclude_levels], record.exclude_levels);
  for (int slot = 0; slot < colour_slot_count; ++slot) {
    put_int16(&out[at_colours + 2 * static_cast<std::size_t>(slot)],
              record.colours[static_cast<std::size_t>(slot)]);
  }
  return out;
}

// The caller must supply at least record_size bytes; values are taken as stored.
ConfigRecord parse(const std::uint8_t* bytes) {
  ConfigRecord record;
  record.include_days = get_int16(&bytes[at_include_days]);
  record.min_access = static_cast<char>(bytes[at_min_access]);
  get_bytes(&bytes[at_bbs_name], record.bbs_name);
  get_bytes(&bytes[at_ascii_path], record.ascii_path);
  get_bytes(&bytes[at_ansi_path], record.ansi_path);
  record.clear_screen = static_cast<char>(bytes[at_clear_screen]);
  record.ascii_bits = static_cast<char>(bytes[at_ascii_bits]);
  record.gt_version = static_cast<char>(bytes[at_gt_version]);
  record.sort_order = static_cast<char>(bytes[at_sort_order]);
  get_bytes(&bytes[at_exclude_levels], record.exclude_levels);
  for (int slot = 0; slot < colour_slot_count; ++slot) {
    record.colours[static_cast<std::size_t>(slot)] =
        get_int16(&bytes[at_colours + 2 * static_cast<std::size_t>(slot)]);
  }
  return record;
}

bool is_none(std::string_view text) {
  return platform::starts_with_word(text, "NONE");
}

// Indexed by PC colour number, whose order differs from ANSI's: 1 is blue, code 34. Each string is
// left open for an ansi_background entry to finish: foreground 14 with background 1 gives
// 1;33;44m, bright yellow on blue.
const std::array<const char*, 16> ansi_foreground = {
    "\x1B[0;30;", "\x1B[0;34;", "\x1B[0;32;", "\x1B[0;36;", "\x1B[0;31;", "\x1B[0;35;",
    "\x1B[0;33;", "\x1B[0;37;", "\x1B[1;30;", "\x1B[1;34;", "\x1B[1;32;", "\x1B[1;36;",
    "\x1B[1;31;", "\x1B[1;35;", "\x1B[1;33;", "\x1B[1;37;",
};

const std::array<const char*, 8> ansi_background = {
    "40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m",
};

// The mask keeps every value inside the table, negatives too: 17 gives 1 and -1 gives 15.
const char* foreground_for(std::int16_t slot_value) {
  return ansi_foreground[static_cast<std::size_t>(slot_value & 15)];
}

// Only eight backgrounds exist, so 12 gives the same one as 4.
const char* background_for(std::int16_t slot_value) {
  return ansi_background[static_cast<std::size_t>(slot_value & 7)];
}

// Built on the first call and shared by reference, so a change made through it is seen by later
// callers.
ConfigRecord& live_config() {
  static ConfigRecord record = default_config();
  return record;
}

}  // namespace zam::config
