// First-call texts as calendar dates, with the selection's year window.
#include "bulletin/renditions/iso_date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "bulletin/days_since.h"

namespace zam::bulletin {
namespace {

using enum gt::UserFileLayout;

TEST(IsoDate, TheRunDate) {
  EXPECT_EQ(iso_date(platform::LocalDate{124, 2, 15}), "2024-03-15");
  EXPECT_EQ(iso_date(platform::LocalDate{99, 11, 31}), "1999-12-31");
  EXPECT_EQ(iso_date(platform::LocalDate{100, 0, 1}), "2000-01-01");
}

// The instant with the zone's offset, whichever side of UTC, in whole hours
// or not.
TEST(Rfc3339Time, TheInstantWithItsOffset) {
  struct Case {
    platform::LocalTime time;
    const char* text;
  };
  const Case cases[] = {
      {{{127, 0, 4}, 3, 10, 12, 0}, "2027-01-04T03:10:12+00:00"},
      {{{127, 0, 3}, 19, 10, 12, -480}, "2027-01-03T19:10:12-08:00"},
      {{{127, 0, 4}, 8, 40, 12, 330}, "2027-01-04T08:40:12+05:30"},
      {{{126, 11, 31}, 23, 59, 60, -210}, "2026-12-31T23:59:60-03:30"},
      {{{100, 1, 29}, 0, 0, 0, 840}, "2000-02-29T00:00:00+14:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rfc3339_time(c.time), c.text);
  }
}

TEST(IsoFirstCall, EitherLayoutWithTheSelectionsYearWindow) {
  struct Case {
    const char* text;
    gt::UserFileLayout layout;
    std::optional<std::string> date;
  };
  const Case cases[] = {
      // Layout 1: month, day, two-digit year; 81 to 99 last century, 00 to 80 this one.
      {"03-10-24", layout1, "2024-03-10"},
      {" 3- 1-24", layout1, "2024-03-01"},
      {"12-31-99", layout1, "1999-12-31"},
      {"01-01-81", layout1, "1981-01-01"},
      {"01-01-80", layout1, "2080-01-01"},
      {"06-15-00", layout1, "2000-06-15"},
      // Layout 2: the four-digit year less 1900 takes the same window.
      {"20241110", layout2, "2024-11-10"},
      {"19810101", layout2, "1981-01-01"},
      {"19800101", layout2, "2080-01-01"},
      {"19240101", layout2, "2024-01-01"},
      {"21500704", layout2, "2150-07-04"},
      // Leap days of the calendar, though days_since counts none.
      {"02-29-24", layout1, "2024-02-29"},
      {"20000229", layout2, "2000-02-29"},
      {"02-29-23", layout1, std::nullopt},
      {"21000229", layout2, std::nullopt},
      // No day of the calendar, or no date at all.
      {"02-30-24", layout1, std::nullopt},
      {"04-31-24", layout1, std::nullopt},
      {"03-00-24", layout1, std::nullopt},
      {"13-01-24", layout1, std::nullopt},
      {"20241301", layout2, std::nullopt},
      {"20241132", layout2, std::nullopt},
      {"garbage", layout1, std::nullopt},
      {"", layout2, std::nullopt},
      // Each layout's text in the other's form does not read.
      {"20241110", layout1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(iso_first_call(c.text, c.layout), c.date)
        << "\"" << c.text << "\", layout " << static_cast<int>(c.layout);
  }
}

// The year the JSON gives a first call is the one the selection counts days
// from: for every year either layout can write, the days from the ISO date
// to today, in the selection's 365-day years, are days_since's.
TEST(IsoFirstCall, CountsFromTheYearTheSelectionCountsFrom) {
  constexpr int month_start_days[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const DateRule rules[] = {
      {layout1, platform::LocalDate{124, 2, 15}},
      {layout2, platform::LocalDate{124, 2, 15}},
  };
  for (const DateRule& rule : rules) {
    const int first = rule.layout == layout1 ? 0 : 1850;
    const int last = rule.layout == layout1 ? 99 : 2150;
    for (int year = first; year <= last; ++year) {
      char text[16];
      std::snprintf(text, sizeof text, rule.layout == layout1 ? "07-04-%02d" : "%04d0704", year);
      const std::optional<std::string> iso = iso_first_call(text, rule.layout);
      ASSERT_TRUE(iso.has_value()) << text;
      const int iso_year = std::stoi(iso->substr(0, 4));
      const int then = (iso_year - 1900) * 365 + month_start_days[6] + 4;
      const int today = 124 * 365 + month_start_days[2] + 15;
      EXPECT_EQ(days_since(text, rule), static_cast<std::int16_t>(today - then))
          << text << " as " << *iso;
    }
  }
}

}  // namespace
}  // namespace zam::bulletin
