/*
 * Checks how new users are picked from the records of a user file. A table runs is_new_user on
 * single records, each made from one that passes, then changed or paired with other settings, so
 * that a case turns on one rule. Record and settings have to be built for the same layout, since
 * it decides how dates and access levels are read. The later tests feed whole lists through
 * select_new_users by way of callbacks and check the names shown, the users kept, their numbers
 * and the final count.
 */
#include "bulletin/selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zam::bulletin {
namespace {

using enum gt::UserFileLayout;

// Today is 15 March 2024 in every case.
const platform::LocalDate today{124, 2, 15};

// Passes all six tests under the default settings: the first call is 5 days back, the zero skip
// byte is not 0, and 'A' is 65, below the 122 of 'z'. A case that expects false therefore fails
// through its own change or settings.
gt::UserRecord passing_record(gt::UserFileLayout layout) {
  gt::UserRecord record;
  record.user_name = "JOHN SMITH";
  record.calling_from = "Springfield";
  // Layout 2 writes year, month and day as eight digits; layout 1 writes month, day and a
  // two-digit year with dashes.
  record.first_call_date = layout == layout2 ? "20240310" : "03-10-24";
  record.call_count = 7;
  record.zero_skip_byte = 1;
  record.access_level = 'A';
  return record;
}

// The defaults are wide enough for passing_record, so a case names only the setting it is about.
// To reach a later argument it has to repeat the earlier ones, hence the many plain 'z' values.
SelectionSettings settings_for(gt::UserFileLayout layout,
                               char min_access = 'z',
                               std::string exclude = "NONE",
                               std::int16_t include_days = 30) {
  SelectionSettings settings;
  settings.include_days = include_days;
  settings.min_access = min_access;
  settings.exclude_levels = std::move(exclude);
  // The day is passed in rather than read from the clock, so results stay the same whenever the
  // tests run. Its year counts from 1900 and its month from 0: {124, 2, 15} is March 2024.
  settings.dates = DateRule{layout, today};
  return settings;
}

// The access level as the reader gives it for layout 1: the character's
// signed value.
std::uint32_t access_char(char c) {
  // The step through int8_t gives the same value whether or not the platform's char is signed.
  // '\x80' becomes -128 and is stored as 0xFFFFFF80, while 'y' stays 121.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(c)));
}

struct SelectCase {
  const char* what;
  gt::UserFileLayout layout;
  // Applied to a fresh passing_record before the check; it does nothing where the case is about
  // the settings alone.
  std::function<void(gt::UserRecord&)> change;
  // Must be made for the layout given above, as nothing in the loop compares the two.
  SelectionSettings settings;
  bool selected;
};

// Dates compare by days back, so a future date counts as negative and passes. With include_days
// -1, today is 0 back and fails, while 17 March is -2 and passes. Access levels must be strictly
// below min_access: in layout 1, '\x80' is -128, the lowest signed character, so no level is below
// it.
TEST(SelectNewUsers, SixTestsWithTheirExactComparisons) {
  // Some layout 2 cases raise min_access only to get past test 3 and let test 6 decide: 0xFFFFFF90
  // is below the 0xFFFFFF95 that '\x95' widens to. The exclusion compares whole values, so 0x141
  // does not match 'A', which is 0x41, and 0x90 does not match a listed "\x90", which widens to
  // 0xFFFFFF90.
  const SelectCase cases[] = {
      // Test 1: include_days, signed; the boundary passes, a day more does not.
      {"30 days back", layout1, [](auto& r) { r.first_call_date = "02-13-24"; },
       settings_for(layout1), true},
      {"31 days back", layout1, [](auto& r) { r.first_call_date = "02-12-24"; },
       settings_for(layout1), false},
      {"30 days back", layout2, [](auto& r) { r.first_call_date = "20240213"; },
       settings_for(layout2), true},
      {"31 days back", layout2, [](auto& r) { r.first_call_date = "20240212"; },
       settings_for(layout2), false},
      {"future date", layout1, [](auto& r) { r.first_call_date = "12-25-24"; },
       settings_for(layout1), true},
      {"1980 is a century on", layout2, [](auto& r) { r.first_call_date = "19800101"; },
       settings_for(layout2), true},
      {"1981 is long ago", layout2, [](auto& r) { r.first_call_date = "19810101"; },
       settings_for(layout2), false},
      {"year 80 is a century on", layout1, [](auto& r) { r.first_call_date = "01-01-80"; },
       settings_for(layout1), true},
      {"negative include_days", layout1, [](auto& r) { r.first_call_date = "03-15-24"; },
       settings_for(layout1, 'z', "NONE", -1), false},
      {"future within negative include_days", layout1,
       [](auto& r) { r.first_call_date = "03-17-24"; }, settings_for(layout1, 'z', "NONE", -1),
       true},
      // Unreadable dates and months outside 1 to 12 are never listed.
      {"month 13", layout1, [](auto& r) { r.first_call_date = "13-01-24"; }, settings_for(layout1),
       false},
      {"month 0", layout2, [](auto& r) { r.first_call_date = "20240015"; }, settings_for(layout2),
       false},
      {"empty date", layout1, [](auto& r) { r.first_call_date = ""; }, settings_for(layout1),
       false},
      // Test 2: zero_skip_byte.
      {"zero skip byte 0", layout1, [](auto& r) { r.zero_skip_byte = 0; }, settings_for(layout1),
       false},
      {"zero skip byte 255", layout2, [](auto& r) { r.zero_skip_byte = 255; },
       settings_for(layout2), true},
      // Test 3, layout 1: signed 8-bit characters.
      {"access y", layout1, [](auto& r) { r.access_level = access_char('y'); },
       settings_for(layout1), true},
      {"access z", layout1, [](auto& r) { r.access_level = access_char('z'); },
       settings_for(layout1), false},
      {"access 0x7F", layout1, [](auto& r) { r.access_level = 0x7F; }, settings_for(layout1),
       false},
      {"access 0x80 is negative", layout1, [](auto& r) { r.access_level = access_char('\x80'); },
       settings_for(layout1), true},
      {"access 0xFF is negative", layout1, [](auto& r) { r.access_level = access_char('\xFF'); },
       settings_for(layout1), true},
      {"min_access 0x80 lets none pass", layout1,
       [](auto& r) { r.access_level = access_char('\x80'); }, settings_for(layout1, '\x80'), false},
      {"min_access 0xC8, access 0xC7", layout1,
       [](auto& r) { r.access_level = access_char('\xC7'); }, settings_for(layout1, '\xC8'), true},
      // Test 3, layout 2: 32-bit unsigned against the sign-widened character.
      {"level 0", layout2, [](auto& r) { r.access_level = 0; }, settings_for(layout2), true},
      {"level 121", layout2, [](auto& r) { r.access_level = 121; }, settings_for(layout2), true},
      {"level 122", layout2, [](auto& r) { r.access_level = 122; }, settings_for(layout2), false},
      {"level 0x80000000", layout2, [](auto& r) { r.access_level = 0x80000000u; },
       settings_for(layout2), false},
      {"min 0xC8 is 0xFFFFFFC8: 200 passes", layout2, [](auto& r) { r.access_level = 200; },
       settings_for(layout2, '\xC8'), true},
      {"min 0xC8: 0xFFFFFFC7 passes", layout2, [](auto& r) { r.access_level = 0xFFFFFFC7u; },
       settings_for(layout2, '\xC8'), true},
      {"min 0xC8: 0xFFFFFFC8 skipped", layout2, [](auto& r) { r.access_level = 0xFFFFFFC8u; },
       settings_for(layout2, '\xC8'), false},
      // Tests 4 and 5: the two skip flags, only the value 1.
      {"skip flag a 1", layout1, [](auto& r) { r.skip_flag_a = 1; }, settings_for(layout1), false},
      {"skip flag a 2", layout2, [](auto& r) { r.skip_flag_a = 2; }, settings_for(layout2), true},
      {"skip flag b 1", layout2, [](auto& r) { r.skip_flag_b = 1; }, settings_for(layout2), false},
      {"skip flag b 255", layout1, [](auto& r) { r.skip_flag_b = 255; }, settings_for(layout1),
       true},
      // Test 6: exclude_levels.
      {"NONE", layout1, [](auto&) {}, settings_for(layout1, 'z', "NONE"), true},
      {"none", layout1, [](auto&) {}, settings_for(layout1, 'z', "none"), true},
      {"NoNeA: begins with none", layout1, [](auto&) {}, settings_for(layout1, 'z', "NoNeA"), true},
      {"empty", layout1, [](auto&) {}, settings_for(layout1, 'z', ""), true},
      {"ABC excludes A", layout1, [](auto&) {}, settings_for(layout1, 'z', "ABC"), false},
      {"CBA excludes A", layout2, [](auto&) {}, settings_for(layout2, 'z', "CBA"), false},
      {"ABC keeps a", layout1, [](auto& r) { r.access_level = access_char('a'); },
       settings_for(layout1, 'z', "ABC"), true},
      {"ABC keeps 0x141 in layout 2", layout2, [](auto& r) { r.access_level = 0x141; },
       settings_for(layout2, '\xC8', "ABC"), true},
      {"NON is not NONE: excludes N", layout1, [](auto& r) { r.access_level = access_char('N'); },
       settings_for(layout1, 'z', "NON"), false},
      {"0x90 in the list, layout 1", layout1, [](auto& r) { r.access_level = access_char('\x90'); },
       settings_for(layout1, 'z', "\x90"), false},
      {"0x90 widened in layout 2", layout2, [](auto& r) { r.access_level = 0xFFFFFF90u; },
       settings_for(layout2, '\x95', "\x90"), false},
      {"0x90 is not 144 in layout 2", layout2, [](auto& r) { r.access_level = 0x90; },
       settings_for(layout2, '\x95', "\x90"), true},
  };
  for (const SelectCase& c : cases) {
    // Built anew for each case, so one case's change can't reach the next.
    gt::UserRecord record = passing_record(c.layout);
    c.change(record);
    EXPECT_EQ(is_new_user(record, c.settings), c.selected)
        << c.what << " (layout " << static_cast<int>(c.layout) << ", date \""
        << record.first_call_date << "\")";
  }
}

// Four records pass through the reading callback, one of them to be skipped, and the same result
// is expected for each size hint.
TEST(SelectNewUsers, ShowsEveryNameAndKeepsSelectedUsersInFileOrder) {
  std::vector<gt::UserRecord> records;
  for (const char* name : {"ANN", "BOB", "CAT", "DAN"}) {
    gt::UserRecord record = passing_record(layout2);
    record.user_name = name;
    records.push_back(record);
  }
  // BOB is left out of the list but still uses up number 3. Numbers are the index here plus 2, so
  // CAT at index 2 gets 4 and DAN at index 3 gets 5.
  records[1].skip_flag_a = 1;
  // A negative call count is no reason to skip a user, and it has to arrive in the list unchanged.
  records[3].call_count = -5;
  records[3].calling_from = "Nowhere";
  // Numbered from the file's second record, the first one handed out.
  const UserList expected = {
      {"ANN", "Springfield", "20240310", 7, 2},
      {"CAT", "Springfield", "20240310", 7, 4},
      {"DAN", "Nowhere", "20240310", -5, 5},
  };
  // The count of records is only a hint for setting room aside, whether
  // right, too small or far too large.
  for (long records_hint : {0L, 5L, 2L, 1000000L}) {
    SCOPED_TRACE(records_hint);
    // Both start afresh for each hint, as the callbacks below work on them by reference.
    std::size_t next = 0;
    std::vector<std::string> shown;
    const UserList list = select_new_users(
        [&](gt::UserRecord& record) {
          // The end of the file is told by returning false, with the record left as it was; true
          // means that a new record was filled in.
          if (next == records.size()) {
            return false;
          }
          record = records[next++];
          return true;
        },
        settings_for(layout2), [&](std::string_view name) { shown.emplace_back(name); },
        records_hint);
    // BOB is among the names shown although he is not selected, so a name is shown whatever the
    // tests decide.
    EXPECT_EQ(shown, (std::vector<std::string>{"ANN", "BOB", "CAT", "DAN"}));
    EXPECT_EQ(list, expected);
    EXPECT_EQ(users_added(list), 3);
  }
}

// Past a 16-bit counter's reach, the count is still the number of users.
TEST(SelectNewUsers, TheAddedCountIsTheTrueNumber) {
  // 32768 is one more than a signed 16-bit counter can hold and would come out as -32768; 65536
  // would come out as 0. The parentheses make a list of that many default users, where braces
  // could be taken as a list of elements.
  EXPECT_EQ(users_added(UserList(32768)), 32768);
  EXPECT_EQ(users_added(UserList(65536)), 65536);
  // With no users the count is a plain 0, the number in the summary line when nobody was added.
  EXPECT_EQ(users_added(UserList{}), 0);
}

}  // namespace
}  // namespace zam::bulletin
