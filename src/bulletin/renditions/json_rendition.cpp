/*
 * Builds the list as one JSON object by appending to a string: facts about the run first, then one
 * object for each user. Text goes through one of two tables with an entry for each byte, one for
 * the text as shown and one for the text as stored. A "stored" object is added only where the two
 * would differ, so a reader that finds none can take the shown text as the stored one.
 */
#include "bulletin/renditions/json_rendition.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "bulletin/renditions/iso_date.h"
#include "bulletin/renditions/private/glyph_texts.h"

namespace zam::bulletin {

namespace {

// Each CP437 byte in a JSON string: its glyph as Unicode, with the quote and
// the backslash escaped, and each control character escaped (the stored
// texts) or shown as the bulletins show it, '?' (the texts shown).
GlyphTexts make_json_glyphs(bool shown) {
  GlyphTexts texts;
  for (int byte = 0; byte < 256; ++byte) {
    GlyphText& entry = texts[static_cast<std::size_t>(byte)];
    const char* escape = nullptr;
    switch (byte) {
      case '"':
        escape = "\\\"";
        break;
      case '\\':
        escape = "\\\\";
        break;
      case '\b':
        escape = "\\b";
        break;
      case '\f':
        escape = "\\f";
        break;
      case '\n':
        escape = "\\n";
        break;
      case '\r':
        escape = "\\r";
        break;
      case '\t':
        escape = "\\t";
        break;
      default:
        break;
    }
    const bool control = byte < 0x20 || byte == 0x7F;
    // Tested before the escapes, so that a tab becomes '?' in the shown table and a backslash and
    // t in the stored one. The quote and the backslash are not controls and are escaped in both.
    if (control && shown) {
      entry.bytes[0] = '?';
      entry.size = 1;
    } else if (escape != nullptr) {
      // snprintf returns the length without the terminating null, so size counts just the bytes to
      // be copied into the string.
      entry.size =
          static_cast<std::uint8_t>(std::snprintf(entry.bytes, sizeof entry.bytes, "%s", escape));
    } else if (control) {
      // Controls with no short escape get four hex digits: byte 1 ends in 0001, byte 0x7F in 007f.
      entry.size = static_cast<std::uint8_t>(
          std::snprintf(entry.bytes, sizeof entry.bytes, "\\u%04x", byte));
    } else if (byte < 0x80) {
      entry.bytes[0] = static_cast<char>(byte);
      entry.size = 1;
    } else {
      // Bytes from 0x80 up need no escape, as JSON takes their UTF-8 as it is.
      entry = utf8_glyph_texts()[static_cast<std::size_t>(byte)];
    }
  }
  return texts;
}

const GlyphTexts& shown_glyphs() {
  // Built on the first call and kept until the program ends, so the reference stays good; C++
  // makes this first call safe between threads.
  static const GlyphTexts table = make_json_glyphs(true);
  return table;
}

const GlyphTexts& stored_glyphs() {
  static const GlyphTexts table = make_json_glyphs(false);
  return table;
}

void append_string(std::string& out, std::string_view cp437_text, const GlyphTexts& glyphs) {
  out += '"';
  for (const char ch : cp437_text) {
    // Without the cast, a byte of 0x80 or more would be a negative index where char is signed.
    append_glyph_text(out, glyphs[static_cast<std::uint8_t>(ch)]);
  }
  out += '"';
}

// A text as the bulletins show it to callers.
void append_shown(std::string& out, std::string_view cp437_text) {
  append_string(out, cp437_text, shown_glyphs());
}

// Whether the text is shown otherwise than it is stored.
bool shown_otherwise(std::string_view cp437_text) {
  for (const char ch : cp437_text) {
    const auto byte = static_cast<unsigned char>(ch);
    // This has to stay the same test as control in make_json_glyphs: those are the bytes for which
    // the two tables differ. If it were narrower, a '?' could hide a byte with no "stored" to tell
    // of it.
    if (byte < 0x20 || byte == 0x7F) {
      return true;
    }
  }
  return false;
}

// A text exactly as the user file stores it.
void append_stored(std::string& out, std::string_view cp437_text) {
  append_string(out, cp437_text, stored_glyphs());
}

void append_user(std::string& out, const BulletinEntry& user, gt::UserFileLayout layout) {
  out += "{\"record\": ";
  out += std::to_string(user.record);
  out += ", \"name\": ";
  append_shown(out, user.name);
  out += ", \"from\": ";
  append_shown(out, user.city);
  out += ", \"first_call\": ";
  // A date that reads is digits and hyphens, so it goes between quotes without the table.
  if (const std::optional<std::string> date = iso_first_call(user.first_call, layout)) {
    out += '"';
    out += *date;
    out += '"';
  } else {
    // The key stays, with null, when the text is no valid date, and the text itself follows under
    // a key that is present in this case alone.
    out += "null, \"first_call_text\": ";
    append_shown(out, user.first_call);
  }
  out += ", \"calls\": ";
  out += std::to_string(user.calls);
  // Most users' texts are shown as they are stored, and their stored texts
  // would double the list for nothing.
  if (shown_otherwise(user.name) || shown_otherwise(user.city) ||
      shown_otherwise(user.first_call)) {
    // All three texts are given even when just one differs, so a reader finds "stored" either
    // whole or absent. Here first_call is the raw text, not the ISO date given above.
    out += ", \"stored\": {\"name\": ";
    append_stored(out, user.name);
    out += ", \"from\": ";
    append_stored(out, user.city);
    out += ", \"first_call\": ";
    append_stored(out, user.first_call);
    out += '}';
  }
  out += '}';
}

}  // namespace

// The names are literals, so the pointer never expires, and they hold nothing that JSON would need
// escaped. Any character outside '1' to '8' gives "file".
const char* json_sort_name(char sort_order) {
  switch (sort_order) {
    case '1':
      return "last_name_ascending";
    case '2':
      return "last_name_descending";
    case '3':
      return "first_name_ascending";
    case '4':
      return "first_name_descending";
    case '5':
      return "first_call_ascending";
    case '6':
      return "first_call_descending";
    case '7':
      return "calls_ascending";
    case '8':
      return "calls_descending";
    default:
      return "file";
  }
}

std::string json_rendition(const ListFacts& facts) {
  std::string out;
  // An estimate to save regrowing, not a limit; longer lists still fit.
  out.reserve(512 + facts.users.size() * 128);
  out += "{\n  \"version\": ";
  out += std::to_string(json_format_version);
  out += ",\n  \"board\": ";
  append_shown(out, facts.bbs_name);
  out += ",\n  \"generated_at\": \"";
  out += rfc3339_time(facts.made_at);
  out += "\",\n  \"date\": \"";
  out += iso_date(facts.run_date);
  out += "\",\n  \"window\": {\"first_day\": \"";
  out += iso_date(facts.window_first);
  out += "\", \"last_day\": \"";
  out += iso_date(facts.window_last);
  out += "\"},\n  \"include_days\": ";
  out += std::to_string(facts.include_days);
  out += ",\n  \"sort\": \"";
  out += json_sort_name(facts.sort_order);
  out += "\",\n  \"count\": ";
  out += std::to_string(facts.count());
  // The board's name follows the same rule as the users' texts, in a "stored" object of its own at
  // the top level.
  if (shown_otherwise(facts.bbs_name)) {
    out += ",\n  \"stored\": {\"board\": ";
    append_stored(out, facts.bbs_name);
    out += '}';
  }
  out += ",\n  \"users\": [";
  // The first user is preceded by a line break alone and each later one by a comma as well, so no
  // comma trails the last.
  const char* separator = "\n    ";
  for (const BulletinEntry& user : facts.users) {
    out += separator;
    append_user(out, user, facts.layout);
    separator = ",\n    ";
  }
  // With no users the bracket closes at once, giving "[]"; otherwise it goes on a line of its own.
  out += facts.users.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace zam::bulletin
