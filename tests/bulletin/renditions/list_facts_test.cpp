// The facts of a run's list, in the order its bulletins list the users.
#include "bulletin/renditions/list_facts.h"

#include <gtest/gtest.h>

#include <string>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/bulletin_text.h"
#include "bulletin/renditions/iso_date.h"
#include "golden_boards.h"

namespace zam::bulletin {
namespace {

TEST(ListFacts, TheRecordTheDateAndTheUsersInTheBulletinsOrder) {
  config::ConfigRecord record = config::default_config();
  config::set_field_text(record.bbs_name, "Night Owl BBS");
  record.include_days = 60;
  record.sort_order = '8';
  const UserList list = {
      {"A", "a", "20241101", 1},
      {"B", "b", "20241102", 2},
      {"C", "c", "20241103", 3},
  };
  const DateRule dates{gt::UserFileLayout::layout2, platform::LocalDate{124, 10, 15},
                       platform::LocalTime{{124, 10, 15}, 23, 30, 5, -300}};
  const ListFacts facts = list_facts(record, list, {2, 0, 1}, dates);
  EXPECT_EQ(facts.bbs_name, "Night Owl BBS");
  EXPECT_EQ(facts.include_days, 60);
  EXPECT_EQ(facts.sort_order, '8');
  EXPECT_EQ(facts.layout, gt::UserFileLayout::layout2);
  EXPECT_EQ(facts.run_date.years_since_1900, 124);
  EXPECT_EQ(facts.run_date.month0, 10);
  EXPECT_EQ(facts.run_date.day, 15);
  EXPECT_EQ(facts.users, (UserList{list[2], list[0], list[1]}));
  EXPECT_EQ(facts.count(), 3U);
  EXPECT_EQ(rfc3339_time(facts.made_at), "2024-11-15T23:30:05-05:00");
  // 60 days back, as the selection counts them.
  EXPECT_EQ(iso_date(facts.window_first), "2024-09-16");
  EXPECT_EQ(iso_date(facts.window_last), "2024-11-15");
}

// A rule made without a clock reading dates the list at the run date's
// midnight, so that what such a test writes stays the same.
TEST(ListFacts, WithoutAClockReadingTheRunDatesMidnight) {
  const DateRule dates{gt::UserFileLayout::layout1, platform::LocalDate{127, 0, 4}};
  const ListFacts facts = list_facts(config::default_config(), {}, {}, dates);
  EXPECT_EQ(rfc3339_time(facts.made_at), "2027-01-04T00:00:00+00:00");
  EXPECT_EQ(facts.count(), 0U);
}

// The facts of each golden board are what its bulletin lists: written again
// from them, the ANSI bulletin is the golden file.
TEST(ListFacts, TheGoldenBoardsFactsWriteTheirBulletins) {
  for (const test::GoldenBoard& board : test::golden_boards()) {
    const ListFacts facts = test::golden_facts(board);
    std::string out;
    write_ansi_header(out, board.record, make_title_line(board.record));
    for (const BulletinEntry& user : facts.users) {
      write_ansi_row(out, board.record, user, board.layout);
    }
    write_ansi_footer(out, board.record);
    EXPECT_EQ(dos_text(out), test::golden_ansi(board)) << board.name;
  }
}

}  // namespace
}  // namespace zam::bulletin
