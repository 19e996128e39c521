/*
 * Builds the document by appending to one string: literal key text, numbers as decimal digits, and
 * texts through a table holding the escaped UTF-8 form of each byte. json_rendition writes the
 * head, then passes the users, in the order the facts hold them, to append_user, which sends their
 * texts through append_string. Dates and the sort name go between literal quotes without escaping,
 * so neither may contain a quote or a backslash.
 */
#include "bulletin/renditions/json_rendition.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "bulletin/renditions/iso_date.h"
#include "bulletin/renditions/private/glyph_texts.h"

namespace zam::bulletin {

namespace {

// Each CP437 byte in a JSON string: its glyph as Unicode, with the quote,
// the backslash and every control character escaped.
const GlyphTexts& json_glyphs() {
  // Built on the first call and shared afterwards; C++ runs this initialiser once even when
  // several threads arrive together.
  static const GlyphTexts table = [] {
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
      if (escape != nullptr) {
        entry.size =
            static_cast<std::uint8_t>(std::snprintf(entry.bytes, sizeof entry.bytes, "%s", escape));
      } else if (byte < 0x20 || byte == 0x7F) {
        entry.size = static_cast<std::uint8_t>(
            std::snprintf(entry.bytes, sizeof entry.bytes, "\\u%04x", byte));
      } else if (byte < 0x80) {
        entry.bytes[0] = static_cast<char>(byte);
        entry.size = 1;
      } else {
        entry = utf8_glyph_texts()[static_cast<std::size_t>(byte)];
      }
    }
    return texts;
  }();
  return table;
}

void append_string(std::string& out, std::string_view cp437_text) {
  const GlyphTexts& glyphs = json_glyphs();
  out += '"';
  for (const char ch : cp437_text) {
    // The cast matters where char is signed: 0x82 would be negative and, as an index, fall far
    // outside the 256 entries.
    append_glyph_text(out, glyphs[static_cast<std::uint8_t>(ch)]);
  }
  out += '"';
}

void append_user(std::string& out, const BulletinEntry& user, gt::UserFileLayout layout) {
  out += "{\"name\": ";
  append_string(out, user.name);
  out += ", \"from\": ";
  append_string(out, user.city);
  out += ", \"first_call\": ";
  if (const std::optional<std::string> date = iso_first_call(user.first_call, layout)) {
    out += '"';
    out += *date;
    out += '"';
  } else {
    // The first_call key stays present as null, so a reader can tell an undated user from a
    // missing field and still get the original text.
    out += "null, \"first_call_text\": ";
    append_string(out, user.first_call);
  }
  out += ", \"calls\": ";
  out += std::to_string(user.calls);
  out += '}';
}

}  // namespace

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
  // An estimate that saves reallocations, not a limit: 100 users reserve 11456 bytes.
  out.reserve(256 + facts.users.size() * 112);
  out += "{\n  \"version\": ";
  out += std::to_string(json_format_version);
  out += ",\n  \"board\": ";
  append_string(out, facts.bbs_name);
  out += ",\n  \"date\": \"";
  out += iso_date(facts.run_date);
  out += "\",\n  \"include_days\": ";
  out += std::to_string(facts.include_days);
  out += ",\n  \"sort\": \"";
  out += json_sort_name(facts.sort_order);
  out += "\",\n  \"users\": [";
  // Written before each user, not after, so no comma trails the last one: the first gets only the
  // line break, later ones a comma too.
  const char* separator = "\n    ";
  for (const BulletinEntry& user : facts.users) {
    out += separator;
    append_user(out, user, facts.layout);
    separator = ",\n    ";
  }
  // With no users the bracket closes on the same line, giving "users": [].
  out += facts.users.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace zam::bulletin
