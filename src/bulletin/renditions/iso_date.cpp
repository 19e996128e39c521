/*
 * Writes dates and times as fixed-width text by laying digits over a template of zeros. iso_date
 * and rfc3339_time format the numbers they are given without checking them, while iso_first_call
 * parses text, settles the century and refuses a day its month lacks before it formats.
 */
#include "bulletin/renditions/iso_date.h"

#include "bulletin/days_since.h"

namespace zam::bulletin {

namespace {

// month is 1 to 12, as it indexes the table, and year is the full year, which the leap-year test
// needs.
int days_in_month(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// The last digits of value, which is never negative for a date read here.
void put_digits(char* at, int value, int digits) {
  // The remainder of a negative number is negative and would give characters below '0'.
  value = value < 0 ? 0 : value;
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// "YYYY-MM-DD" of the last digits of each number.
std::string format_date(int year, int month, int day) {
  std::string text = "0000-00-00";
  put_digits(text.data(), year, 4);
  put_digits(text.data() + 5, month, 2);
  put_digits(text.data() + 8, day, 2);
  return text;
}

}  // namespace

std::string iso_date(const platform::LocalDate& date) {
  return format_date(date.years_since_1900 + 1900, date.month0 + 1, date.day);
}

std::string rfc3339_time(const platform::LocalTime& time) {
  // The date takes 10 characters, which fixes the places written below: 11, 14 and 17 for the
  // time, 19 for the sign, 20 and 23 for the offset.
  std::string text = iso_date(time.date) + "T00:00:00+00:00";
  put_digits(text.data() + 11, time.hour, 2);
  put_digits(text.data() + 14, time.minute, 2);
  put_digits(text.data() + 17, time.second, 2);
  const int offset = time.utc_offset_minutes;
  text[19] = offset < 0 ? '-' : '+';
  // Split without its sign, which is already written: -210 gives 3 and 30, so "-03:30".
  const int magnitude = offset < 0 ? -offset : offset;
  put_digits(text.data() + 20, magnitude / 60, 2);
  put_digits(text.data() + 23, magnitude % 60, 2);
  return text;
}

std::optional<std::string> iso_first_call(std::string_view first_call, gt::UserFileLayout layout) {
  const std::optional<FirstCallDate> date = read_first_call(first_call, layout);
  if (!date) {
    return std::nullopt;
  }
  // The same window as days_since: years 80 and below are the next century.
  int years_since_1900 = layout == gt::UserFileLayout::layout2 ? date->year - 1900 : date->year;
  // Layout 2's 1985 gives 85 and stays 1985; its 2024 gives 124 and is left alone.
  if (years_since_1900 <= 80) {
    years_since_1900 += 100;
  }
  const int year = years_since_1900 + 1900;
  // The year has to be placed first, since 29 February depends on it: layout 1's year 0 is 2000, a
  // leap year.
  if (date->day < 1 || date->day > days_in_month(year, date->month)) {
    return std::nullopt;
  }
  return format_date(year, date->month, date->day);
}

}  // namespace zam::bulletin
