#include "bulletin/days_since.h"

#include <gtest/gtest.h>

#include <optional>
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
  for (const DaysCase& c : cases) {
    const std::optional<std::int16_t> got = days_since(c.text, DateRule{c.layout, c.today});
    ASSERT_EQ(got.has_value(), c.expected.has_value())
        << static_cast<int>(c.layout) << " \"" << c.text << "\"";
    if (c.expected) {
      EXPECT_EQ(*got, *c.expected) << static_cast<int>(c.layout) << " \"" << c.text << "\"";
    }
  }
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
  for (const DaysCase& c : cases) {
    const std::optional<std::int16_t> got = days_since(c.text, DateRule{c.layout, c.today});
    ASSERT_EQ(got.has_value(), c.expected.has_value())
        << static_cast<int>(c.layout) << " \"" << c.text << "\"";
    if (c.expected) {
      EXPECT_EQ(*got, *c.expected) << static_cast<int>(c.layout) << " \"" << c.text << "\"";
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
