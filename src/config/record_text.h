// The record as name=value text, for zamcfg: one line per field, and the
// editor's rules for a value given as text.
#pragma once

#include <string>
#include <string_view>

#include "config/config_record.h"

namespace zam::config {

// Every field as "name=value\n" in record order, using the field names.
// Texts are given as stored up to their NUL (or the field's end), single
// characters as the stored byte, numbers in decimal, and the colours as ten
// numbers separated by commas ("colours=1,14,4,15,0,9,0,0,7,3").  Values the
// editor could not produce are shown as they are.
std::string record_text(const ConfigRecord& record);

// Sets the field `name` from text, by the rules the configuration editor
// applies when it stores a value:
//   include_days    -99 to 999, at most 3 characters (optional sign)
//   min_access      one character
//   bbs_name        at most 35 characters, case kept
//   ascii_path      NONE, or a full path (drive, directory, file name) of at
//                   most 39 characters, stored upper-cased
//   ansi_path       the same, with an extension as well
//   clear_screen    Y or N;  ascii_bits  7 or 8
//   gt_version      1 or 2;  sort_order  1 to 8
//   exclude_levels  at most 28 characters, case kept
//   colours         ten numbers a,b,...: F1 to F8 0 to 15, F9 and F10 0 to 7
//   colours.F1 ... colours.F10   one slot (slot name in either case)
// An empty value gives the editor's default for the texts, the paths,
// include_days and min_access.  Returns an empty string when stored, else a
// message naming the field and the rule; the record is then unchanged.
std::string set_field(ConfigRecord& record, std::string_view name, std::string_view value);

// The field names set_field knows, separated by ", ", for usage texts.
std::string field_names();

}  // namespace zam::config
