// Dates as ISO 8601 calendar dates, "YYYY-MM-DD", and instants as RFC 3339 times.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gt/user_file.h"
#include "platform/process/clock.h"

namespace zam::bulletin {

std::string iso_date(const platform::LocalDate& date);

// An RFC 3339 date and time with the zone's offset, "2027-01-04T03:10:12-08:00"
// ("+00:00" in UTC): the instant, whatever zone a reader is in.  A leap
// second's 60 is kept.
std::string rfc3339_time(const platform::LocalTime& time);

// The first-call text in the layout's form (read_first_call), its year
// placed as the selection places it: a two-digit year, or a four-digit one
// less 1900, of 80 or less counts in the 2000s, so layout 1's 24 and layout
// 2's 2024 and 1924 are all 2024.  nullopt when the text does not read, or
// names no day of the Gregorian calendar (30 February).
std::optional<std::string> iso_first_call(std::string_view first_call, gt::UserFileLayout layout);

}  // namespace zam::bulletin
