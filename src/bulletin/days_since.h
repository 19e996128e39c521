// First-call dates: reading GT's two date forms and counting days back to today.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gt/user_file.h"
#include "platform/process/clock.h"

namespace zam::bulletin {

// A first-call date as read from its text: the year as written (two digits in
// layout 1, four in layout 2), the month 1 to 12 and the day.
struct FirstCallDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Reads a first-call text in the layout's form.  Layout 1: month, day and
// two-digit year, each one or two digits with leading white space allowed,
// separated by '-'; what follows the year is ignored.  Layout 2: a four-digit
// year, a two-digit month and a two-digit day with no separators, each field
// read the same way (white space, then one to its width of digits).  No signs
// are accepted.  nullopt when the text does not read as three numbers or the
// month lies outside 1 to 12, so that no month can index outside the table.
std::optional<FirstCallDate> read_first_call(std::string_view text, gt::UserFileLayout layout);

// What every date computation of one run shares: the user-file layout, which
// picks the date form, and today's date, read from the clock once per run.
// now is that reading, the instant the run's outputs are dated with; a rule
// made without a clock leaves it at midnight.
struct DateRule {
  gt::UserFileLayout layout = gt::UserFileLayout::layout1;
  platform::LocalDate today{};
  platform::LocalTime now{};
};

// Today from the clock, for a run's DateRule.
DateRule date_rule_for_today(gt::UserFileLayout layout);

// Days from the first-call text to rule.today in 365-day years with no leap
// days, two-digit years 80 and below counting as the following century, the
// difference kept to its low 16 bits as a signed count (negative for a date
// after today).  nullopt for a text that read_first_call rejects: the
// selection never lists such a user.
std::optional<std::int16_t> days_since(std::string_view first_call, const DateRule& rule);

// Whether the Gregorian year has a 29 February.
bool is_leap_year(int year);

// The first calendar day whose first calls days_since counts no more than
// include_days back from rule.today: the first day of a run's window, whose
// last is today.  In a leap year 29 February counts as 1 March does, and no
// first call reads as earlier than 1981-01-01, where the window stops.
platform::LocalDate window_first_day(const DateRule& rule, int include_days);

// days_since for the scan's hot loop: false for an unreadable text, else
// true with days set.
bool count_days_since(std::string_view first_call, const DateRule& rule, std::int16_t& days);

}  // namespace zam::bulletin
