// The list as data.
#pragma once

#include <string>

#include "bulletin/renditions/list_facts.h"

namespace zam::bulletin {

// The version of the JSON document's format; it grows when a field is added.
inline constexpr int json_format_version = 1;

// One JSON object (RFC 8259) in UTF-8, ended by a line feed:
//   {"version":1, "board":..., "date":"YYYY-MM-DD", "include_days":N,
//    "sort":"last_name_ascending" ... or "file",
//    "users":[{"name":..., "from":..., "first_call":"YYYY-MM-DD",
//              "calls":N}, ...]}
// with "first_call":null and "first_call_text" holding the text when it is
// not a date (iso_first_call).  Texts are the user file's own, CP437 as
// Unicode, control characters escaped.
std::string json_rendition(const ListFacts& facts);

// The "sort" value for a configured sort_order.
const char* json_sort_name(char sort_order);

}  // namespace zam::bulletin
