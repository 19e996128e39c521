/*
 * Gathers one run's settings, dates and selected users into a single value, copying the users in
 * sorted order.
 */
#include "bulletin/renditions/list_facts.h"

namespace zam::bulletin {

ListFacts list_facts(const config::ConfigRecord& record,
                     const UserList& list,
                     const std::vector<std::size_t>& positions,
                     const DateRule& dates) {
  ListFacts facts;
  facts.bbs_name = config::field_text(record.bbs_name);
  facts.run_date = dates.today;
  facts.made_at = dates.now;
  // Keeps now's time of day but forces its date to agree with run_date.
  facts.made_at.date = dates.today;
  facts.window_first = window_first_day(dates, record.include_days);
  facts.window_last = dates.today;
  facts.include_days = record.include_days;
  facts.sort_order = record.sort_order;
  facts.layout = dates.layout;
  facts.users.reserve(positions.size());
  for (const std::size_t position : positions) {
    // Positions {2, 0} give list[2], then list[0].
    facts.users.push_back(list[position]);
  }
  // json_name is still empty; write_renditions may set it.
  return facts;
}

}  // namespace zam::bulletin
