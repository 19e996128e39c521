#include "bulletin/renditions/json_rendition.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "bulletin/renditions/iso_date.h"
#include "bulletin/renditions/utf8_rendition.h"

namespace zam::bulletin {

namespace {

// A JSON string of CP437 text: its glyphs as Unicode, with the quote, the
// backslash and every control character escaped.
void append_string(std::string& out, std::string_view cp437_text) {
  out += '"';
  for (const char ch : utf8_rendition(cp437_text)) {
    const auto byte = static_cast<std::uint8_t>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8] = {};
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += ch;
        }
        break;
    }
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
  const char* separator = "\n    ";
  for (const BulletinEntry& user : facts.users) {
    out += separator;
    append_user(out, user, facts.layout);
    separator = ",\n    ";
  }
  out += facts.users.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace zam::bulletin
