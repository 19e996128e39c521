// Text pieces shared by the two bulletin writers.
#pragma once

#include <string>
#include <string_view>

#include "config/config_record.h"

namespace zam::bulletin {

// printf-formatted text appended to out, whatever its length.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// count copies of piece; nothing when count is 0 or less.
void append_repeated(std::string& out, std::string_view piece, int count);

// Text that callers typed (name, city, first call), made safe to send to
// every caller's terminal: each byte below 0x20 and 0x7F becomes '?'; every
// other byte, CP437 letters included, stays as it is.
std::string caller_text(std::string_view text);

// DOS text mode: every "\n" becomes CR LF; nothing else changes.
std::string dos_text(std::string_view text);

// The title line "New Users Joining <bbs_name> In The Past <days> Days" and
// the indent that centres its box: 37 minus half its length, which is 0 or
// negative for a line of 74 characters or more.
struct TitleLine {
  std::string text;
  int indent = 0;
};
TitleLine make_title_line(const config::ConfigRecord& record);

// Layout 2's printed date: month, day and two-digit year of the eight-digit
// first-call text (year minus 1900, less 100 again when above 99).  A text
// that does not read as a date, which the selection never lists, prints as
// zeros.
struct PrintedDate {
  int month = 0;
  int day = 0;
  int year = 0;
};
PrintedDate printed_date(std::string_view first_call);

}  // namespace zam::bulletin
