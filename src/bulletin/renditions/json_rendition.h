// The list as data.
#pragma once

#include <string>

#include "bulletin/renditions/list_facts.h"

namespace zam::bulletin {

// The version of the JSON document's format; it grows when a field is added.
inline constexpr int json_format_version = 2;

// One JSON object (RFC 8259) in UTF-8, ended by a line feed:
//   {"version":2, "board":..., "generated_at":"2027-01-04T03:10:12-08:00",
//    "date":"YYYY-MM-DD", "window":{"first_day":..., "last_day":...},
//    "include_days":N, "sort":"last_name_ascending" ... or "file",
//    "count":N, "stored":{"board":...},
//    "users":[{"record":N, "name":..., "from":..., "first_call":"YYYY-MM-DD",
//              "calls":N, "stored":{"name":..., "from":..., "first_call":...}},
//             ...]}
// with "first_call":null and "first_call_text" holding the text when it is
// not a date (iso_first_call).  Texts are CP437 as Unicode: those outside
// "stored" as the bulletins show them, each control character a '?', so
// that a script printing them sends a terminal no control; those inside it
// the user file's own, control characters escaped.  "stored" is there only
// where a text holds a control character: elsewhere the texts shown are the
// stored ones.
std::string json_rendition(const ListFacts& facts);

// The "sort" value for a configured sort_order.
const char* json_sort_name(char sort_order);

}  // namespace zam::bulletin
