#include "bulletin/days_since.h"

#include <array>

namespace zam::bulletin {
namespace {

// Days of a 365-day year before each month.
constexpr std::array<int, 12> month_start_days{0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One number in the manner of a scanf field of the given width: white space
// skipped, then one to width digits.  Advances pos past what it read.
std::optional<int> read_number(std::string_view text, std::size_t& pos, int width) {
  while (pos < text.size() && is_white(text[pos])) {
    ++pos;
  }
  int value = 0;
  int digits = 0;
  while (digits < width && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  if (digits == 0) {
    return std::nullopt;
  }
  return value;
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

}  // namespace

std::optional<FirstCallDate> read_first_call(std::string_view text, int layout) {
  std::size_t pos = 0;
  std::optional<int> first;
  std::optional<int> second;
  std::optional<int> third;
  if (layout == 2) {
    first = read_number(text, pos, 4);
    if (first) {
      second = read_number(text, pos, 2);
    }
    if (second) {
      third = read_number(text, pos, 2);
    }
    if (!third || *second < 1 || *second > 12) {
      return std::nullopt;
    }
    return FirstCallDate{*first, *second, *third};
  }
  first = read_number(text, pos, 2);
  if (first && read_separator(text, pos)) {
    second = read_number(text, pos, 2);
  }
  if (second && read_separator(text, pos)) {
    third = read_number(text, pos, 2);
  }
  if (!third || *first < 1 || *first > 12) {
    return std::nullopt;
  }
  return FirstCallDate{*third, *first, *second};
}

DateRule date_rule_for_today(int layout) {
  return DateRule{layout, platform::local_date()};
}

std::optional<std::int16_t> days_since(std::string_view first_call, const DateRule& rule) {
  const std::optional<FirstCallDate> date = read_first_call(first_call, rule.layout);
  if (!date) {
    return std::nullopt;
  }
  const int written_year = rule.layout == 2 ? date->year - 1900 : date->year;
  const std::int32_t then_days =
      windowed_year(written_year) * 365 + month_start_days[date->month - 1] + date->day;
  // The clock's month is 0 to 11 by contract; a test clock outside that is
  // held to the table rather than read past it.
  int today_month0 = rule.today.month0;
  if (today_month0 < 0) {
    today_month0 = 0;
  } else if (today_month0 > 11) {
    today_month0 = 11;
  }
  const std::int32_t today_days = windowed_year(rule.today.years_since_1900) * 365 +
                                  month_start_days[today_month0] + rule.today.day;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(today_days - then_days));
}

}  // namespace zam::bulletin
