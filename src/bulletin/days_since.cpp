#include "bulletin/days_since.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace zam::bulletin {
namespace {

// Days of a 365-day year before each month.
constexpr std::array<int, 12> month_start_days{0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One number in the manner of a scanf field of the given width: white space
// skipped, then one to width digits.  Advances pos past what it read; false
// when there is no digit.
bool read_number(std::string_view text, std::size_t& pos, int width, int& value) {
  while (pos < text.size() && is_white(text[pos])) {
    ++pos;
  }
  value = 0;
  int digits = 0;
  while (digits < width && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0;
}

// GT's own layout-2 form, eight digits YYYYMMDD, read as one word: the scan
// reads one date for every record of the file.  False, leaving date alone,
// for any other text.
bool read_eight_digits(std::string_view text, FirstCallDate& date) {
  if (text.size() != 8) {
    return false;
  }
  std::uint64_t word = 0;
  std::memcpy(&word, text.data(), sizeof word);
  // A byte is a digit when taking '0' from it does not go below zero and
  // adding 0x46 ('9' + 0x46 == 0x7F) does not reach 0x80: each byte that is
  // not a digit sets its own top bit in one of the two, whatever the carries.
  if ((((word - 0x3030303030303030u) | (word + 0x4646464646464646u)) & 0x8080808080808080u) != 0) {
    return false;
  }
  const auto digit = [&text](std::size_t i) { return text[i] - '0'; };
  date.year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
  date.month = digit(4) * 10 + digit(5);
  date.day = digit(6) * 10 + digit(7);
  return true;
}

bool read_separator(std::string_view text, std::size_t& pos) {
  if (pos < text.size() && text[pos] == '-') {
    ++pos;
    return true;
  }
  return false;
}

// Two-digit years 80 and below belong to the following century.
int windowed_year(int years_since_1900) {
  return years_since_1900 <= 80 ? years_since_1900 + 100 : years_since_1900;
}

// read_first_call without the optional, which in the scan's hot loop costs
// more than the reading itself.
bool parse_first_call(std::string_view text, gt::UserFileLayout layout, FirstCallDate& date) {
  std::size_t pos = 0;
  bool read = false;
  if (layout == gt::UserFileLayout::layout2 && read_eight_digits(text, date)) {
    // GT's own form, read without the general field rules.
    read = true;
  } else if (layout == gt::UserFileLayout::layout2) {
    read = read_number(text, pos, 4, date.year) && read_number(text, pos, 2, date.month) &&
           read_number(text, pos, 2, date.day);
  } else {
    read = read_number(text, pos, 2, date.month) && read_separator(text, pos) &&
           read_number(text, pos, 2, date.day) && read_separator(text, pos) &&
           read_number(text, pos, 2, date.year);
  }
  return read && date.month >= 1 && date.month <= 12;
}

// today's place on the count that days_since takes differences of.
std::int32_t today_count(const platform::LocalDate& today) {
  // The clock's month is 0 to 11 by contract; a test clock outside that is
  // held to the table rather than read past it.
  int today_month0 = today.month0;
  if (today_month0 < 0) {
    today_month0 = 0;
  } else if (today_month0 > 11) {
    today_month0 = 11;
  }
  return windowed_year(today.years_since_1900) * 365 + month_start_days[today_month0] + today.day;
}

}  // namespace

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<FirstCallDate> read_first_call(std::string_view text, gt::UserFileLayout layout) {
  FirstCallDate date;
  if (!parse_first_call(text, layout, date)) {
    return std::nullopt;
  }
  return date;
}

DateRule date_rule_for_today(gt::UserFileLayout layout) {
  const platform::LocalTime now = platform::local_time();
  return DateRule{layout, now.date, now};
}

bool count_days_since(std::string_view first_call, const DateRule& rule, std::int16_t& days) {
  FirstCallDate date;
  if (!parse_first_call(first_call, rule.layout, date)) {
    return false;
  }
  const int written_year =
      rule.layout == gt::UserFileLayout::layout2 ? date.year - 1900 : date.year;
  const std::int32_t then_days =
      windowed_year(written_year) * 365 + month_start_days[date.month - 1] + date.day;
  const std::int32_t today_days = today_count(rule.today);
  days = static_cast<std::int16_t>(static_cast<std::uint16_t>(today_days - then_days));
  return true;
}

platform::LocalDate window_first_day(const DateRule& rule, int include_days) {
  constexpr int earliest_years = 81;  // windowed_year's smallest
  const std::int32_t first = today_count(rule.today) - include_days;
  const std::int32_t years = first >= 1 ? (first - 1) / 365 : -1;
  if (years < earliest_years) {
    return platform::LocalDate{earliest_years, 0, 1};
  }
  const int day_of_year = static_cast<int>(first - years * 365);
  int month0 = 11;
  while (month_start_days[static_cast<std::size_t>(month0)] >= day_of_year) {
    --month0;
  }
  const int day = day_of_year - month_start_days[static_cast<std::size_t>(month0)];
  if (month0 == 2 && day == 1 && is_leap_year(years + 1900)) {
    return platform::LocalDate{years, 1, 29};
  }
  return platform::LocalDate{years, month0, day};
}

std::optional<std::int16_t> days_since(std::string_view first_call, const DateRule& rule) {
  std::int16_t days = 0;
  if (!count_days_since(first_call, rule, days)) {
    return std::nullopt;
  }
  return days;
}

}  // namespace zam::bulletin
