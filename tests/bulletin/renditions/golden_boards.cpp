/*
 * Holds the settings of the golden boards and replays a run's listing steps on them in memory. A
 * board's user file is decoded record by record, the selection picks users from it, the sort
 * yields positions into that list, and both are joined into the facts the renditions take. The
 * opposite way is covered too: given facts are written out as an ANSI bulletin, so a test can use
 * users that no data file holds. The table of boards is built once and shared by its callers.
 */
#include "golden_boards.h"

#include <cstdint>
#include <functional>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/bulletin_text.h"
#include "bulletin/selection.h"
#include "bulletin/user_sort.h"
#include "child_process.h"
#include "gt/user_file.h"

namespace zam::test {

namespace {

std::string fixture(const std::string& name) {
  return std::string(ZAM_TEST_DATA_DIR) + "/" + name;
}

// The settings function runs last, over the defaults and the version digit derived from the
// layout, so whatever it sets wins and whatever it leaves alone keeps its default.
GoldenBoard board(const char* name,
                  gt::UserFileLayout layout,
                  platform::LocalDate today,
                  const std::function<void(config::ConfigRecord&)>& settings) {
  GoldenBoard b;
  b.name = name;
  b.layout = layout;
  b.today = today;
  b.record = config::default_config();
  b.record.gt_version = layout == gt::UserFileLayout::layout2 ? '2' : '1';
  settings(b.record);
  return b;
}

}  // namespace

const std::vector<GoldenBoard>& golden_boards() {
  using enum gt::UserFileLayout;
  // The fields are years since 1900, a month counted from 0 and the day: {124, 2, 15} is 15 March
  // 2024.
  const platform::LocalDate march_15_2024{124, 2, 15};
  const platform::LocalDate november_15_2024{124, 10, 15};
  const platform::LocalDate december_15_2024{124, 11, 15};
  // Built on the first call, so references to a board stay valid for the whole test process. The
  // order matters: a test takes element 0 and expects it to be l1_8bit.
  static const std::vector<GoldenBoard> boards = {
      board("l1_8bit", layout1, march_15_2024, [](config::ConfigRecord&) {}),
      board("l1_7bit_noclear", layout1, march_15_2024,
            [](config::ConfigRecord& r) {
              r.ascii_bits = '7';
              r.clear_screen = 'N';
              r.sort_order = '7';
              config::set_field_text(r.exclude_levels, "XQ");
              config::set_field_text(r.bbs_name, "The Zamrite Test Board");
              r.colours = {12, 15, 2, 11, 14, 13, 15, 8, 1, 0};
            }),
      board("l2_8bit", layout2, november_15_2024,
            [](config::ConfigRecord& r) {
              r.sort_order = '5';
              r.include_days = 60;
              config::set_field_text(r.exclude_levels, "none");
              config::set_field_text(r.bbs_name, "Night Owl BBS");
            }),
      board("l2_7bit_longtitle", layout2, november_15_2024,
            [](config::ConfigRecord& r) {
              r.ascii_bits = '7';
              r.clear_screen = 'y';
              r.sort_order = '4';
              r.include_days = 100;
              config::set_field_text(r.exclude_levels, "X");
              config::set_field_text(r.bbs_name, "The Longest Board Name Of Them All!");
              r.colours = {5, 10, 6, 7, 1, 2, 3, 4, 5, 6};
            }),
      board("l2_december", layout2, december_15_2024,
            [](config::ConfigRecord& r) {
              r.sort_order = '3';
              r.include_days = 75;
              config::set_field_text(r.exclude_levels, "NONE");
              config::set_field_text(r.bbs_name, "Winter BBS");
            }),
  };
  return boards;
}

std::string golden_ansi(const GoldenBoard& board) {
  return read_file(fixture(board.name + ".ans"));
}

bulletin::ListFacts golden_facts(const GoldenBoard& board) {
  const bool layout2 = board.layout == gt::UserFileLayout::layout2;
  const std::string bytes = read_file(fixture(layout2 ? "user_layout2.ctl" : "user_layout1.ctl"));
  const std::size_t size = layout2 ? gt::layout2_record_size : gt::layout1_record_size;
  // GT's own first record is never examined, nor a partial last one.
  std::size_t at = size;
  // Returns false once a whole record no longer fits. A file of exactly one record yields nothing,
  // since reading starts at offset size and size + size is past the end.
  const auto next_record = [&](gt::UserRecord& record) {
    if (at + size > bytes.size()) {
      return false;
    }
    gt::decode_user_record(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), board.layout,
                           record);
    at += size;
    return true;
  };
  const bulletin::DateRule dates{board.layout, board.today};
  const bulletin::UserList list = bulletin::select_new_users(
      next_record, bulletin::selection_settings(board.record, dates), [](std::string_view) {});
  // The sort order is stored as a digit character, so '5' - '0' gives 5. The list itself keeps its
  // order; list_facts needs the positions beside it.
  const std::vector<std::size_t> positions =
      bulletin::sorted_positions(list, board.record.sort_order - '0', dates);
  return bulletin::list_facts(board.record, list, positions, dates);
}

std::string ansi_bulletin_of(const bulletin::ListFacts& facts) {
  // Only the board name and the number of days come from the facts; colours and the rest stay at
  // their defaults.
  config::ConfigRecord record = config::default_config();
  config::set_field_text(record.bbs_name, facts.bbs_name);
  record.include_days = facts.include_days;
  std::string out;
  bulletin::write_ansi_header(out, record, bulletin::make_title_line(record));
  for (const bulletin::BulletinEntry& user : facts.users) {
    bulletin::write_ansi_row(out, record, user, facts.layout);
  }
  bulletin::write_ansi_footer(out, record);
  return bulletin::dos_text(out);
}

}  // namespace zam::test
