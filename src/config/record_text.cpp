/*
 * Turns the configuration record into lines of name=value text and takes typed values back into
 * it, one named field at a time. Text passes between the terminal's UTF-8 and the record's code
 * page 437 bytes, so a typed value is converted first and then measured and checked in the form in
 * which it will be stored. A setter writes to the record only after its checks have passed, so a
 * refused value leaves the record as it was. Setters answer with an empty string for success and
 * otherwise with the message to show.
 */
#include "config/record_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/console/ascii.h"
#include "platform/console/cp437.h"
#include "platform/files/dos_path.h"

namespace zam::config {
namespace {

// The longest answer each prompt of the editor takes.
constexpr std::size_t max_days_chars = 3;
// These limits count converted bytes, so a letter that takes two bytes in UTF-8 counts once. They
// lie below the 36, 40 and 30 characters that the record's arrays hold before the NUL, so
// set_field_text never cuts an accepted answer.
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
  // A sign with no digit after it is refused here, as is empty text. Six digits at most keep the
  // value within 999999, so the sum below cannot overflow an int; leading zeros count towards the
  // six.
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

// Bytes from 0x80 up are not controls here, because code page 437 has glyphs for them. The
// parameter is unsigned so that such bytes do not arrive as negative numbers and pass the first
// test.
bool is_control(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return std::nullopt;
}

// The byte of a \xNN escape at text[at], or nullopt when none starts there.
std::optional<unsigned char> escape_at(std::string_view text, std::size_t at) {
  // The length test comes first, so that the three characters after the backslash can be read. The
  // x must be small, while the digits may be of either case: \x9c gives 9 * 16 + 12 = 156. A form
  // cut short, such as \x9 at the end of the text, is no escape and stays ordinary characters.
  if (at + 4 > text.size() || text[at] != '\\' || text[at + 1] != 'x') {
    return std::nullopt;
  }
  const std::optional<int> high = hex_digit(text[at + 2]);
  const std::optional<int> low = hex_digit(text[at + 3]);
  if (!high || !low) {
    return std::nullopt;
  }
  return static_cast<unsigned char>(*high * 16 + *low);
}

std::string hex_escape(unsigned char byte) {
  // Room for the backslash, the x, two digits and the NUL.
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}

// One UTF-8 sequence at text[at]: its code point and length, or nullopt for
// a byte that does not begin a complete, shortest-form sequence.
struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;
};
std::optional<Decoded> decode_utf8_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    return Decoded{lead, 1};
  }
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
  // Leads above 0xF4 would exceed the last Unicode code point.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is refused before the loop reads its further bytes.
  if (at + length > text.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    // Each further byte adds six bits: C3 A9 gives 0x03, then 0x03 * 64 + 0x29 = 0xE9.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // The lead byte alone cannot rule out everything: E0 80 80 is overlong, ED A0 80 is a surrogate,
  // and F4 90 80 80 lies past 0x10FFFF.
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
}

std::string code_point_name(char32_t code_point) {
  char text[12];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

// The limits match the tables of sixteen foreground and eight background entries, so a colour
// accepted here needs no masking when it is used.
int colour_limit(int slot) {
  return slot < first_background_slot ? 15 : 7;
}

std::string slot_name(int slot) {
  return "F" + std::to_string(slot + 1);
}

std::string colour_rule(int slot) {
  return "colours: " + slot_name(slot) + " must be a number from 0 to " +
         std::to_string(colour_limit(slot));
}

// The range is tested on the int, before the narrowing. Blanks are refused by parse_int, so a list
// typed as "1, 14" fails at its second number.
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
  // parse_int takes a sign, so F+3 would pass as F3 without the test of slot[1]. A leading zero
  // does pass: F03 is slot index 2.
  if (!number || slot[1] == '+' || slot[1] == '-' || *number < 1 || *number > colour_slot_count) {
    return std::nullopt;
  }
  return *number - 1;
}

// An empty answer and NONE in either case both store NONE. Other paths are stored in capitals, and
// only once both the length and the form have passed.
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

// The value is raised to capitals before the test, so y is stored as Y. An empty value is refused,
// since there is no default here; the size test also guards the reading of upper[0].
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

// The numbers gather in a local array and reach the record together, so an error in the tenth does
// not leave the first nine changed.
std::string set_colours(ConfigRecord& record, std::string_view value) {
  std::array<std::int16_t, colour_slot_count> colours{};
  std::size_t start = 0;
  for (int slot = 0; slot < colour_slot_count; ++slot) {
    std::size_t comma = value.find(',', start);
    bool last = slot == colour_slot_count - 1;
    // A comma must follow each number but the last, and none may follow that one. Nine numbers
    // fail at slot index 8, where no comma is found, and eleven fail at index 9, where one is.
    if (last != (comma == std::string_view::npos)) {
      return "colours: must be ten numbers separated by commas (F1 to F10)";
    }
    std::string_view text = value.substr(start, last ? std::string_view::npos : comma - start);
    std::optional<std::int16_t> colour = parse_colour(text, slot);
    if (!colour) {
      return colour_rule(slot);
    }
    colours[static_cast<std::size_t>(slot)] = *colour;
    // After the last slot comma is npos and this wraps to 0, but the loop ends before start is
    // used again.
    start = comma + 1;
  }
  record.colours = colours;
  return {};
}

}  // namespace

// With escapes decoded, a backslash that would begin an escape is itself written as one, so that
// the text reads back as the same bytes. The four stored characters \x41 are shown as \x5Cx41,
// which typed_value turns into a backslash followed by x41. Other backslashes stay plain. Control
// bytes are written as escapes in both modes.
std::string shown_value(std::string_view cp437, Escapes escapes) {
  std::string out;
  for (std::size_t at = 0; at < cp437.size(); ++at) {
    const auto byte = static_cast<unsigned char>(cp437[at]);
    if (is_control(byte) || (escapes == Escapes::decoded && escape_at(cp437, at))) {
      out += hex_escape(byte);
    } else {
      platform::append_cp437_glyph(out, byte);
    }
  }
  return out;
}

TypedValue typed_value(std::string_view utf8, Escapes escapes) {
  TypedValue value;
  // Clearing the bytes keeps a half-converted text from reaching the caller beside the error.
  auto refuse = [&value](std::string error) {
    value.error = std::move(error);
    value.bytes.clear();
    return value;
  };
  std::size_t at = 0;
  while (at < utf8.size()) {
    // Escapes are tried before UTF-8, because a backslash is also a valid character by itself. An
    // escape can give control bytes that are refused when typed raw, such as \x07, but not NUL.
    if (std::optional<unsigned char> escaped =
            escapes == Escapes::decoded ? escape_at(utf8, at) : std::nullopt) {
      // The stored text ends at its first NUL: whatever followed would be
      // dropped without a word.
      if (*escaped == 0) {
        return refuse("\\x00 refused: a NUL byte would end the text there");
      }
      value.bytes.push_back(static_cast<char>(*escaped));
      at += 4;
      continue;
    }
    const std::optional<Decoded> decoded = decode_utf8_at(utf8, at);
    if (!decoded) {
      // hex_escape gives \xFF, and replacing its first two characters makes that 0xFF for the
      // message.
      return refuse("not UTF-8 (byte " +
                    hex_escape(static_cast<unsigned char>(utf8[at])).replace(0, 2, "0x") + ")" +
                    (escapes == Escapes::decoded ? "; write a code page 437 byte as \\xNN" : ""));
    }
    const std::string character(utf8.substr(at, decoded->length));
    if (decoded->code_point < 0x80) {
      const auto byte = static_cast<unsigned char>(decoded->code_point);
      if (is_control(byte)) {
        return refuse("control character " + hex_escape(byte).replace(0, 2, "0x") +
                      (escapes == Escapes::decoded ? " written raw; write it as " + hex_escape(byte)
                                                   : " refused"));
      }
      value.bytes.push_back(static_cast<char>(byte));
    } else if (std::optional<std::uint8_t> byte =
                   platform::cp437_from_unicode(decoded->code_point)) {
      value.bytes.push_back(static_cast<char>(*byte));
    } else {
      return refuse("\"" + character + "\" (" + code_point_name(decoded->code_point) +
                    ") has no code page 437 form");
    }
    // The position moves by the length in UTF-8, two to four bytes for a character beyond ASCII,
    // although one byte was stored.
    at += decoded->length;
  }
  return value;
}

// Writes the fields in a fixed order under the names that set_field accepts. The colours are
// joined by commas without blanks, the form that set_colours splits.
std::string record_text(const ConfigRecord& record) {
  std::string out;
  auto line = [&out](std::string_view name, std::string_view value) {
    out.append(name);
    out.push_back('=');
    out.append(value);
    out.push_back('\n');
  };
  // For the fields that set_field reads without escapes. A path such as C:\x41\A.TXT must be shown
  // as it stands, since a backslash written as \x5C would not be turned back.
  auto literal = [](std::string_view cp437) { return shown_value(cp437, Escapes::literal); };
  line("include_days", std::to_string(record.include_days));
  line("min_access", shown_value(std::string(1, record.min_access)));
  line("bbs_name", shown_value(field_text(record.bbs_name)));
  line("ascii_path", literal(field_text(record.ascii_path)));
  line("ansi_path", literal(field_text(record.ansi_path)));
  line("clear_screen", literal(std::string(1, record.clear_screen)));
  line("ascii_bits", literal(std::string(1, record.ascii_bits)));
  line("gt_version", literal(std::string(1, record.gt_version)));
  line("sort_order", literal(std::string(1, record.sort_order)));
  line("exclude_levels", shown_value(field_text(record.exclude_levels)));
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

std::string set_field(ConfigRecord& record, std::string_view name, std::string_view typed) {
  // Only these three fields take \xNN. In a path the backslash separates directories, and a
  // directory named x41 would otherwise turn into the letter A. text_field_names gives the same
  // three names and has to change with this test.
  const bool text_field = name == "min_access" || name == "bbs_name" || name == "exclude_levels";
  const TypedValue converted = typed_value(typed, text_field ? Escapes::decoded : Escapes::literal);
  // The conversion comes before the name is looked at, so an unknown field with an unconvertible
  // value reports the value's error.
  if (!converted.error.empty()) {
    return std::string(name) + ": " + converted.error;
  }
  const std::string_view value = converted.bytes;
  if (name == "include_days") {
    // Empty text means the default of 30. Three characters already bound the number to -99 at the
    // lowest and 999 at the highest, which fits the 16-bit field.
    std::optional<int> days = parse_int(value.empty() ? "30" : value);
    if (!days || value.size() > max_days_chars || *days < -99 || *days > 999) {
      return "include_days: must be a whole number from -99 to 999, at most 3 characters";
    }
    record.include_days = static_cast<std::int16_t>(*days);
    return {};
  }
  if (name == "min_access") {
    // The size is that of the converted text, so an escape such as \x9C counts as one character.
    // The case is kept as typed, unlike in the set_choice fields.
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
  // Reached only by names that matched nothing above; the plain name colours, which sets all ten,
  // has already been handled. An empty value is refused here and does not restore the slot's
  // default.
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

std::string text_field_names() {
  return "min_access, bbs_name, exclude_levels";
}

// This list is written out by hand and shown in the unknown-field message, so a field added to
// set_field must be added here too.
std::string field_names() {
  return "include_days, min_access, bbs_name, ascii_path, ansi_path, clear_screen, ascii_bits, "
         "gt_version, sort_order, exclude_levels, colours, colours.F1 to colours.F10";
}

// An empty answer means that the setting is 1 or 2. The record can hold another byte, since parse
// fills it from stored bytes that have not passed through set_choice.
std::string unknown_gt_version(const ConfigRecord& record, std::string_view program) {
  if (record.gt_version == '1' || record.gt_version == '2') {
    return "";
  }
  // The view covers exactly the one char in the record, which has no NUL of its own. A control
  // byte there appears as an escape in the message.
  const std::string shown = shown_value(std::string_view(&record.gt_version, 1), Escapes::literal);
  return std::string(program) + " holds gt_version=" + shown +
         ", which is neither 1 (GT 14.00 to 18.00, USER.CTL) nor 2 (GT 18.00 and later, "
         "_USER.CTL): no bulletin is written until it is set, e.g. zamcfg set " +
         std::string(program) + " gt_version=2";
}

}  // namespace zam::config
