// The facts of one run's list that the page and the JSON publish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bulletin/days_since.h"
#include "bulletin/selection.h"
#include "config/config_record.h"
#include "gt/user_file.h"
#include "platform/process/clock.h"

namespace zam::bulletin {

// Texts are CP437 bytes as read; the renditions convert them.
struct ListFacts {
  std::string bbs_name;
  platform::LocalDate run_date{};
  // The instant the run read its date at, in local time with the zone's
  // offset: its date is run_date.
  platform::LocalTime made_at{};
  // The window of first calls the list is chosen from, both days included:
  // window_first_day of the run, and its date.  A first call dated after
  // the run's date (a clock set wrong) is listed as well, as the bulletins
  // list it.
  platform::LocalDate window_first{};
  platform::LocalDate window_last{};
  std::int16_t include_days = 30;
  char sort_order = '1';  // as configured: '1'-'8', any other value file order
  gt::UserFileLayout layout = gt::UserFileLayout::layout1;  // the first calls' form
  std::vector<BulletinEntry> users;                         // in the bulletins' order
  // The file name of the JSON that the same run writes beside the page, for
  // the page to link to; empty when there is none.
  std::string json_name;
  std::size_t count() const {
    return users.size();
  }
};

// The facts of a run: its record, the selected users, the order the
// bulletins list them in (positions into list, as sorted_positions gives)
// and the run's date rule.
ListFacts list_facts(const config::ConfigRecord& record,
                     const UserList& list,
                     const std::vector<std::size_t>& positions,
                     const DateRule& dates);

}  // namespace zam::bulletin
