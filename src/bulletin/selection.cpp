#include "bulletin/selection.h"

#include <algorithm>

namespace zam::bulletin {
namespace {

constexpr std::size_t name_chars = 30;
constexpr std::size_t city_chars = 30;
constexpr std::size_t first_call_chars = 8;

// A character code of the configuration is a signed byte, and keeps its sign
// when widened: codes from 0x80 up become 0xFFFFFF80 and above.
std::uint32_t widened_code(char c) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(c)));
}

// Layout 1 keeps the access character; whichever way the reader widened it,
// its low byte is the character.
std::int8_t access_character(std::uint32_t access_level) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(access_level & 0xFFu));
}

// Each character of the text is one access code, matched exactly. The NONE test comes first, or
// the letters N, O and E would themselves exclude levels.
bool is_excluded(const gt::UserRecord& record, const SelectionSettings& settings) {
  if (config::is_none(settings.exclude_levels)) {
    return false;
  }
  for (char c : settings.exclude_levels) {
    const bool equal = settings.dates.layout == gt::UserFileLayout::layout2
                           ? widened_code(c) == record.access_level
                           : static_cast<std::int8_t>(c) == access_character(record.access_level);
    if (equal) {
      return true;
    }
  }
  return false;
}

// Layout 1 compares signed, so code 0x80 is -128, below 'z' (122). Layout 2 compares unsigned, so
// a minimum of 0x80 becomes 0xFFFFFF80, above every plain character.
bool is_at_or_above_min_access(const gt::UserRecord& record, const SelectionSettings& settings) {
  if (settings.dates.layout == gt::UserFileLayout::layout2) {
    return record.access_level >= widened_code(settings.min_access);
  }
  return access_character(record.access_level) >= static_cast<std::int8_t>(settings.min_access);
}

}  // namespace

SelectionSettings selection_settings(const config::ConfigRecord& record, const DateRule& dates) {
  SelectionSettings settings;
  settings.include_days = record.include_days;
  settings.min_access = record.min_access;
  settings.exclude_levels = config::field_text(record.exclude_levels);
  settings.dates = dates;
  return settings;
}

bool is_new_user(const gt::UserRecord& record, const SelectionSettings& settings) {
  return joined_lately(record, settings) && account_may_be_listed(record, settings);
}

// d has meaning only when the date could be read, hence the order of the conditions. The limit is
// inclusive: with include_days 30, a count of 30 passes and 31 fails.
bool joined_lately(const gt::UserRecord& record, const SelectionSettings& settings) {
  std::int16_t d = 0;
  return count_days_since(record.first_call_date, settings.dates, d) && d <= settings.include_days;
}

// min_access works as a ceiling: a record at or above it is dropped. zero_skip_byte drops at 0,
// the two flags only at exactly 1.
bool account_may_be_listed(const gt::UserRecord& record, const SelectionSettings& settings) {
  if (record.zero_skip_byte == 0) {
    return false;
  }
  if (is_at_or_above_min_access(record, settings)) {
    return false;
  }
  if (record.skip_flag_a == 1) {
    return false;
  }
  if (record.skip_flag_b == 1) {
    return false;
  }
  return !is_excluded(record, settings);
}

BulletinEntry make_entry(const gt::UserRecord& record, long number) {
  BulletinEntry entry;
  entry.name = record.user_name.view().substr(0, name_chars);
  entry.city = record.calling_from.view().substr(0, city_chars);
  entry.first_call = record.first_call_date.view().substr(0, first_call_chars);
  entry.calls = record.call_count;
  entry.record = number;
  return entry;
}

UserList select_new_users(const std::function<bool(gt::UserRecord&)>& next_record,
                          const SelectionSettings& settings,
                          const std::function<void(std::string_view)>& on_examined,
                          long records) {
  UserList list;
  // The room is address space more than memory: a reservation this large
  // is mapped afresh, and only the pages that users fill are touched.
  if (records > 0) {
    list.reserve(std::min(static_cast<std::size_t>(records), max_reserved_users));
  }
  gt::UserRecord record;
  // The first record handed out is the file's second.
  long number = 1;
  while (next_record(record)) {
    ++number;
    on_examined(record.user_name);
    if (is_new_user(record, settings)) {
      list.push_back(make_entry(record, number));
    }
  }
  return list;
}

long users_added(const UserList& list) {
  return static_cast<long>(list.size());
}

}  // namespace zam::bulletin
