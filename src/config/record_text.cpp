#include "config/record_text.h"

#include <optional>

#include "platform/console/ascii.h"
#include "platform/files/dos_path.h"

namespace zam::config {
namespace {

// The longest answer each prompt of the editor takes.
constexpr std::size_t max_days_chars = 3;
constexpr std::size_t max_bbs_name_chars = 35;
constexpr std::size_t max_path_chars = 39;
constexpr std::size_t max_exclude_chars = 28;

// Slots F1 to F8 are text colours, F9 and F10 backgrounds.
constexpr int first_background_slot = slot_bgnd1;

bool iequal(std::string_view a, std::string_view b) {
  return platform::ascii_upper(a) == platform::ascii_upper(b);
}

// A decimal number with an optional sign and nothing else.
std::optional<int> parse_int(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size() || text.size() - i > 6) {
    return std::nullopt;
  }
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

int colour_limit(int slot) {
  return slot < first_background_slot ? 15 : 7;
}

// Appended rather than written as "F" + ..., on which g++ 12 at -O3 gives a
// false -Wrestrict warning.
std::string slot_name(int slot) {
  std::string name = "F";
  name += std::to_string(slot + 1);
  return name;
}

std::string colour_rule(int slot) {
  std::string rule = "colours: ";
  rule += slot_name(slot);
  rule += " must be a number from 0 to ";
  rule += std::to_string(colour_limit(slot));
  return rule;
}

std::optional<std::int16_t> parse_colour(std::string_view text, int slot) {
  std::optional<int> value = parse_int(text);
  if (!value || *value < 0 || *value > colour_limit(slot)) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(*value);
}

// "colours.F3" gives slot index 2; anything else nullopt.
std::optional<int> single_slot(std::string_view name) {
  constexpr std::string_view prefix = "colours.";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
    return std::nullopt;
  }
  std::string_view slot = name.substr(prefix.size());
  if (slot.size() < 2 || (slot[0] != 'F' && slot[0] != 'f')) {
    return std::nullopt;
  }
  std::optional<int> number = parse_int(slot.substr(1));
  if (!number || slot[1] == '+' || slot[1] == '-' || *number < 1 || *number > colour_slot_count) {
    return std::nullopt;
  }
  return *number - 1;
}

std::string set_path(std::array<char, 41>& field,
                     std::string_view name,
                     std::string_view value,
                     bool need_extension) {
  if (value.empty() || iequal(value, "NONE")) {
    set_field_text(field, "NONE");
    return {};
  }
  if (value.size() > max_path_chars || !platform::is_full_dos_path(value, need_extension)) {
    return std::string(name) +
           ": must be NONE or a full path with a drive, a directory, a file name" +
           (need_extension ? " and an extension" : "") + ", at most 39 characters";
  }
  set_field_text(field, platform::ascii_upper(value));
  return {};
}

std::string set_choice(char& field,
                       std::string_view name,
                       std::string_view value,
                       std::string_view allowed,
                       const char* rule) {
  std::string upper = platform::ascii_upper(value);
  if (upper.size() != 1 || allowed.find(upper[0]) == std::string_view::npos) {
    return std::string(name) + ": " + rule;
  }
  field = upper[0];
  return {};
}

std::string set_colours(ConfigRecord& record, std::string_view value) {
  std::array<std::int16_t, colour_slot_count> colours{};
  std::size_t start = 0;
  for (int slot = 0; slot < colour_slot_count; ++slot) {
    std::size_t comma = value.find(',', start);
    bool last = slot == colour_slot_count - 1;
    if (last != (comma == std::string_view::npos)) {
      return "colours: must be ten numbers separated by commas (F1 to F10)";
    }
    std::string_view text = value.substr(start, last ? std::string_view::npos : comma - start);
    std::optional<std::int16_t> colour = parse_colour(text, slot);
    if (!colour) {
      return colour_rule(slot);
    }
    colours[static_cast<std::size_t>(slot)] = *colour;
    start = comma + 1;
  }
  record.colours = colours;
  return {};
}

}  // namespace

std::string record_text(const ConfigRecord& record) {
  std::string out;
  auto line = [&out](std::string_view name, std::string_view value) {
    out.append(name);
    out.push_back('=');
    out.append(value);
    out.push_back('\n');
  };
  line("include_days", std::to_string(record.include_days));
  line("min_access", std::string(1, record.min_access));
  line("bbs_name", field_text(record.bbs_name));
  line("ascii_path", field_text(record.ascii_path));
  line("ansi_path", field_text(record.ansi_path));
  line("clear_screen", std::string(1, record.clear_screen));
  line("ascii_bits", std::string(1, record.ascii_bits));
  line("gt_version", std::string(1, record.gt_version));
  line("sort_order", std::string(1, record.sort_order));
  line("exclude_levels", field_text(record.exclude_levels));
  std::string colours;
  for (int slot = 0; slot < colour_slot_count; ++slot) {
    if (slot != 0) {
      colours += ',';
    }
    colours += std::to_string(record.colours[static_cast<std::size_t>(slot)]);
  }
  line("colours", colours);
  return out;
}

std::string set_field(ConfigRecord& record, std::string_view name, std::string_view value) {
  if (name == "include_days") {
    std::optional<int> days = parse_int(value.empty() ? "30" : value);
    if (!days || value.size() > max_days_chars || *days < -99 || *days > 999) {
      return "include_days: must be a whole number from -99 to 999, at most 3 characters";
    }
    record.include_days = static_cast<std::int16_t>(*days);
    return {};
  }
  if (name == "min_access") {
    if (value.size() > 1) {
      return "min_access: must be one character";
    }
    record.min_access = value.empty() ? 'z' : value[0];
    return {};
  }
  if (name == "bbs_name") {
    if (value.size() > max_bbs_name_chars) {
      return "bbs_name: at most 35 characters";
    }
    set_field_text(record.bbs_name, value.empty() ? "Unknown BBS" : value);
    return {};
  }
  if (name == "ascii_path") {
    return set_path(record.ascii_path, name, value, false);
  }
  if (name == "ansi_path") {
    return set_path(record.ansi_path, name, value, true);
  }
  if (name == "clear_screen") {
    return set_choice(record.clear_screen, name, value, "YN", "must be Y or N");
  }
  if (name == "ascii_bits") {
    return set_choice(record.ascii_bits, name, value, "78", "must be 7 or 8");
  }
  if (name == "gt_version") {
    return set_choice(record.gt_version, name, value, "12", "must be 1 or 2");
  }
  if (name == "sort_order") {
    return set_choice(record.sort_order, name, value, "12345678", "must be a digit from 1 to 8");
  }
  if (name == "exclude_levels") {
    if (value.size() > max_exclude_chars) {
      return "exclude_levels: at most 28 characters";
    }
    set_field_text(record.exclude_levels, value.empty() ? "NONE" : value);
    return {};
  }
  if (name == "colours") {
    return set_colours(record, value);
  }
  if (std::optional<int> slot = single_slot(name)) {
    std::optional<std::int16_t> colour = parse_colour(value, *slot);
    if (!colour) {
      return colour_rule(*slot);
    }
    record.colours[static_cast<std::size_t>(*slot)] = *colour;
    return {};
  }
  return "unknown field \"" + std::string(name) + "\" (fields: " + field_names() + ")";
}

std::string field_names() {
  return "include_days, min_access, bbs_name, ascii_path, ansi_path, clear_screen, ascii_bits, "
         "gt_version, sort_order, exclude_levels, colours, colours.F1 to colours.F10";
}

}  // namespace zam::config
