#include "bulletin/days_since.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

#include "fake_clock.h"

namespace zam::bulletin {
namespace {

using enum gt::UserFileLayout;

platform::LocalDate date(int year, int month, int day) {
  return platform::LocalDate{year - 1900, month - 1, day};
}

struct DaysCase {
  gt::UserFileLayout layout;
  std::string text;
  platform::LocalDate today;
  std::optional<int> expected;
};

void expect_counts(std::span<const DaysCase> cases) {
  for (const DaysCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " \"" << c.text << "\"");
    const std::optional<std::int16_t> got = days_since(c.text, DateRule{c.layout, c.today});
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(*got, *c.expected);
    }
  }
}

TEST(DaysSince, CountsIn365DayYearsWithTheYearWindow) {
  const platform::LocalDate mid_march = date(2024, 3, 15);
  const DaysCase cases[] = {
      // Leap year: 28 February to 1 March is one day, not two.
      {layout1, "02-28-24", date(2024, 3, 1), 1},
      {layout2, "20240228", date(2024, 3, 1), 1},
      // Same day, one day back, one day ahead.
      {layout1, "03-15-24", mid_march, 0},
      {layout1, "03-14-24", mid_march, 1},
      {layout1, "03-16-24", mid_march, -1},
      {layout2, "20240316", mid_march, -1},
      // One or two digits, leading blanks or zeros.
      {layout1, " 3- 1-24", mid_march, 14},
      {layout1, "3-1-24", mid_march, 14},
      {layout1, "03-01-24", mid_march, 14},
      // Two-digit years: 81 to 99 before 00 to 80.
      {layout1, "12-31-99", date(2000, 1, 1), 1},
      {layout1, "01-01-81", mid_march, 15768},
      {layout1, "01-01-80", mid_march, -20367},
      // Four-digit years of 1980 or earlier count one century later.
      {layout2, "19800101", mid_march, -20367},
      {layout2, "19810101", mid_march, 15768},
      {layout2, "21000101", mid_march, -27667},
      {layout2, "18500101", mid_march, 27083},
      // The difference keeps its low 16 bits, as a signed count.
      {layout2, "10000101", mid_march, 9653},
      {layout2, "18000101", mid_march, -20203},
      // Today's own year goes through the window too.
      {layout1, "03-01-75", date(1975, 3, 15), 14},
      // Layout 1 reads two digits of the year; the rest is ignored.
      {layout1, "1-1-2024", mid_march, 1533},
  };
  expect_counts(cases);
}

TEST(DaysSince, TextsThatAreNotDatesGiveNoCount) {
  const platform::LocalDate today = date(2024, 3, 15);
  const DaysCase cases[] = {
      // Not three numbers.
      {layout1, "", today, std::nullopt},
      {layout1, "ab-cd-ef", today, std::nullopt},
      {layout1, "03-15", today, std::nullopt},
      {layout1, "3/15/24", today, std::nullopt},
      {layout1, "-3-15-24", today, std::nullopt},
      {layout2, "2024031", today, 14},  // a one-digit day still reads
      {layout2, "202403", today, std::nullopt},
      {layout2, "ABCDEFGH", today, std::nullopt},
      // Eight characters that are not all digits take the general reading: a
      // neighbour of the digits as the last one ends the day after one digit.
      {layout2, "2024031:", today, 14},
      {layout2, "2024031/", today, 14},
      {layout2, "2024031\xBA", today, 14},
      {layout2, "2024031\xB0", today, 14},
      {layout2, "202403\x80\x31", today, std::nullopt},
      {layout2, "2\xFF\x32\x34\x30\x33\x30\x31", today, std::nullopt},
      // Months outside 1 to 12 never reach the month table.
      {layout1, "00-10-24", today, std::nullopt},
      {layout1, "13-01-24", today, std::nullopt},
      {layout1, "99-99-99", today, std::nullopt},
      {layout2, "20241301", today, std::nullopt},
      {layout2, "20240001", today, std::nullopt},
  };
  expect_counts(cases);
}

// The window's first day is the earliest first call the selection takes:
// days_since counts it within include_days, and the day before beyond.
TEST(WindowFirstDay, TheEarliestDayTheSelectionTakes) {
  struct Case {
    platform::LocalDate today;
    int include_days;
    platform::LocalDate first;
    const char* first_text;   // layout 2
    const char* before_text;  // the calendar day before it
  };
  const Case cases[] = {
      {{127, 0, 4}, 30, {126, 11, 5}, "20261205", "20261204"},
      {{127, 0, 4}, 0, {127, 0, 4}, "20270104", "20270103"},
      {{127, 0, 4}, 3, {127, 0, 1}, "20270101", "20261231"},
      // 29 February counts as 1 March does: it belongs to the window too.
      {{124, 2, 31}, 30, {124, 1, 29}, "20240229", "20240228"},
      {{125, 2, 31}, 30, {125, 2, 1}, "20250301", "20250228"},
      {{124, 2, 1}, 1, {124, 1, 28}, "20240228", "20240227"},
      // A window that reaches past 1981 stops there; no text reads as earlier.
      {{127, 0, 4}, 32767, {81, 0, 1}, "19810101", nullptr},
      // A negative number of days starts the window after today.
      {{127, 0, 4}, -5, {127, 0, 9}, "20270109", "20270108"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_text);
    const DateRule rule{layout2, c.today};
    const platform::LocalDate first = window_first_day(rule, c.include_days);
    EXPECT_EQ(first.years_since_1900, c.first.years_since_1900);
    EXPECT_EQ(first.month0, c.first.month0);
    EXPECT_EQ(first.day, c.first.day);
    EXPECT_LE(*days_since(c.first_text, rule), c.include_days);
    if (c.before_text != nullptr) {
      EXPECT_GT(*days_since(c.before_text, rule), c.include_days);
    }
  }
}

TEST(DaysSince, TodayComesFromTheClockOnce) {
  test::FakeClock clock(platform::LocalDate{124, 2, 1});
  const DateRule rule = date_rule_for_today(layout2);
  EXPECT_EQ(clock.date_reads, 1);
  EXPECT_EQ(days_since("20240228", rule), 1);
  EXPECT_EQ(days_since("20240229", rule), 0);  // no 29 February: it is the 1st of March
  EXPECT_EQ(clock.date_reads, 1);
}

}  // namespace
}  // namespace zam::bulletin
