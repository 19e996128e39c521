// The record as name=value text, for zamcfg: one line per field, and the
// editor's rules for a value given as text.
#pragma once

#include <string>
#include <string_view>

#include "config/config_record.h"

namespace zam::config {

// Whether \xNN stands for a byte.  Only the text fields (text_field_names)
// take escapes; every other value, the DOS paths above all, whose backslashes
// are separators, is taken literally.
enum class Escapes { decoded, literal };

// The fields whose values take \xNN, separated by ", ", for usage texts.
std::string text_field_names();

// The text fields hold code page 437; the text form is UTF-8.  A value as
// shown: each CP437 byte as its UTF-8 character and a control byte (below
// 0x20, or 0x7F) as \xNN (two upper-case hex digits), so that no control
// byte reaches a terminal.  With Escapes::decoded, a backslash that would
// read as such an escape (followed by x and two hex digits) is shown as \x5C
// too.
std::string shown_value(std::string_view cp437, Escapes escapes = Escapes::decoded);

// The reverse, for a value given to set_field: each UTF-8 character becomes
// its CP437 byte through the console's table; with Escapes::decoded, \xNN
// (lower-case x, two hex digits in either case) stands for the byte NN and
// any other backslash is itself.  A character with no CP437 form, a control
// character written raw, \x00 (a NUL would end the text there), or bytes
// that are not UTF-8 are refused: error then says why (without the field's
// name) and bytes is empty.
struct TypedValue {
  std::string bytes;
  std::string error;
};
TypedValue typed_value(std::string_view utf8, Escapes escapes = Escapes::decoded);

// What a record whose gt_version is neither 1 nor 2 means for a run of the
// program file program, and how to mend it, as one line; empty for 1 and 2.
// Such a record names no user file, so no run reads one.
std::string unknown_gt_version(const ConfigRecord& record, std::string_view program);

// Every field as "name=value\n" in record order, using the field names.
// Texts are given as stored up to their NUL (or the field's end), single
// characters as the stored byte, both through shown_value (escapes decoded
// for the text fields only, so that set_field reads each line back), numbers
// in decimal, and the colours as ten numbers separated by commas
// ("colours=1,14,4,15,0,9,0,0,7,3").  Values the editor could not produce are
// shown as they are.
std::string record_text(const ConfigRecord& record);

// Sets the field `name` from text (UTF-8, through typed_value, with escapes
// only for the text fields), by the rules the configuration editor applies
// when it stores a value, lengths counted in characters:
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
