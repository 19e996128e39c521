// Choosing the new users of a run from GT's user records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/days_since.h"
#include "config/config_record.h"
#include "gt/user_file.h"

namespace zam::bulletin {

// One selected user.  Texts are the user-file bytes as stored, at most 30, 30
// and 8 characters.  record is the user's place in the user file, counted
// from 1 for GT's own first record, so that the first user is record 2: it
// stays the user's while the file is only added to, which the list's order
// does not.
struct BulletinEntry {
  std::string name;
  std::string city;
  std::string first_call;
  std::int16_t calls = 0;
  long record = 0;
  bool operator==(const BulletinEntry&) const = default;
};

// The selected users in the order the run lists them: user-file order until
// sort_user_list reorders it.  Owned by the run until the process ends.
using UserList = std::vector<BulletinEntry>;

// The settings the six tests read, taken from the configuration once.
struct SelectionSettings {
  std::int16_t include_days = 30;
  char min_access = 'z';
  std::string exclude_levels;  // the field's text, "NONE" meaning none
  DateRule dates{};
};

SelectionSettings selection_settings(const config::ConfigRecord& record, const DateRule& dates);

// The six tests in their order; true when none of them skips the record.  A
// first-call text that does not read as a date (see read_first_call) skips
// the record as the first test does.
bool is_new_user(const gt::UserRecord& record, const SelectionSettings& settings);
// The same in two halves, since none of the tests depends on another:
// joined_lately is the first, of the first call alone (what
// gt::decode_name_and_first_call gives), and account_may_be_listed the
// other five, of the account's skip flags and access level.  is_new_user is
// both.
bool joined_lately(const gt::UserRecord& record, const SelectionSettings& settings);
bool account_may_be_listed(const gt::UserRecord& record, const SelectionSettings& settings);

// The entry for a selected record, the number'th of the file.
BulletinEntry make_entry(const gt::UserRecord& record, long number);

// Reads every record that next_record hands out (false at the end), calls
// on_examined with each record's user_name before judging it, and returns the
// selected users in file order, numbered as next_record hands them out from
// the file's second record on.  Only selected users are kept.  records, when
// known, is about how many records will come: room for that many users (up
// to max_reserved_users) is set aside at once, which spares the list the
// copies of growing step by step.
inline constexpr std::size_t max_reserved_users = 65536;
UserList select_new_users(const std::function<bool(gt::UserRecord&)>& next_record,
                          const SelectionSettings& settings,
                          const std::function<void(std::string_view)>& on_examined,
                          long records = 0);

// The run's count of added users.  A 16-bit counter would show a board of
// more than 32,767 new users as a negative count: this one is the true number.
long users_added(const UserList& list);

}  // namespace zam::bulletin
