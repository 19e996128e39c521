// The GT version picker (key 7) and the sort picker (key B).
#include "editor/pickers.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "editor_harness.h"

namespace zam::editor {
namespace {

using testing::attr;
using testing::EditorTest;
using testing::Keys;
using testing::Screen;

constexpr std::uint8_t bar = attr(1, 7);     // blue on light grey
constexpr std::uint8_t plain = attr(15, 1);  // white on blue

using PickerTest = EditorTest;

struct PickerChoice {
  const char* name;
  Keys keys;
  char gt_version;  // before and after
  char gt_after;
  char sort_order;
  char sort_after;
};
const PickerChoice picker_choices[] = {
    // Enter at once stores '1' whatever the field held.
    {"7 Enter", {"7", key::enter}, '2', '1', '6', '6'},
    {"B Enter", {"B", key::enter}, '2', '2', '6', '1'},
    // Up from the first entry wraps to the last; Down from the last to the first.
    {"7 Up", {"7", key::up, key::enter}, '1', '2', '1', '1'},
    {"7 Up Down", {"7", key::up, key::down, key::enter}, '1', '1', '1', '1'},
    {"7 Down Down", {"7", key::down, key::down, key::enter}, '1', '1', '1', '1'},
    {"b Up", {"b", key::up, key::enter}, '1', '1', '1', '8'},
    {"b Up Down", {"b", key::up, key::down, key::enter}, '1', '1', '3', '1'},
    {"B Down x4", {"B", testing::repeat(key::down, 4), key::enter}, '1', '1', '1', '5'},
    {"B Down x8", {"B", testing::repeat(key::down, 8), key::enter}, '1', '1', '7', '1'},
    {"B Up x3", {"B", testing::repeat(key::up, 3), key::enter}, '1', '1', '1', '6'},
    // Other keys change nothing, ESC, digits and keypad arrows with NumLock
    // on (which report digits) included.
    {"B ignored keys",
     {"B", key::esc, "2", key::keypad_8, key::keypad_2, key::f1, key::down, key::enter},
     '1',
     '1',
     '1',
     '2'},
    {"7 ignored keys", {"7", key::esc, key::f1, "s", key::down, key::enter}, '1', '2', '1', '1'},
};

using ChoicesAndWrapAround = testing::EditorCaseTest<PickerChoice>;

TEST_P(ChoicesAndWrapAround, Case) {
  const PickerChoice& c = GetParam();
  config::live_config().gt_version = c.gt_version;
  config::live_config().sort_order = c.sort_order;
  run(c.keys);
  EXPECT_EQ(config::live_config().gt_version, c.gt_after) << c.name;
  EXPECT_EQ(config::live_config().sort_order, c.sort_after) << c.name;
}

INSTANTIATE_TEST_SUITE_P(PickerTest,
                         ChoicesAndWrapAround,
                         ::testing::ValuesIn(picker_choices),
                         test::names_from([](const PickerChoice& c) { return c.name; }));

TEST_F(PickerTest, GtVersionPicture) {
  run({"7", key::up, key::enter});
  const Screen& first = at_key(1);
  // Frame, title and the two entries as full-width bars.
  EXPECT_EQ(first.cell(20, 12), (platform::Cell{0xC9, plain}));
  EXPECT_EQ(first.cell(60, 16), (platform::Cell{0xBC, plain}));
  EXPECT_EQ(first.text(30, 13, 22), "Select Your GT Version");
  EXPECT_EQ(first.cell(30, 13).attr, attr(14, 1));
  const std::string entry1 = "  GT Version: 14.00 - 18.00";
  const std::string entry2 = "  GT Version: 18.00\xE1 And Greater";
  EXPECT_EQ(first.text(21, 14, 39), entry1 + std::string(39 - entry1.size(), ' '));
  EXPECT_EQ(first.text(21, 15, 39), entry2 + std::string(39 - entry2.size(), ' '));
  for (int col = 21; col <= 59; ++col) {
    EXPECT_EQ(first.cell(col, 14).attr, bar) << col;
    EXPECT_EQ(first.cell(col, 15).attr, plain) << col;
  }
  // The dim shadow: right of rows 13 to 16, below from column 24 to 62.
  EXPECT_EQ(first.cell(61, 13).attr, 0x07);
  EXPECT_EQ(first.cell(62, 16).attr, 0x07);
  EXPECT_EQ(first.cell(61, 12), at_key(0).cell(61, 12));
  EXPECT_EQ(first.cell(24, 17).attr, 0x07);
  EXPECT_EQ(first.cell(62, 17).attr, 0x07);
  EXPECT_EQ(first.cell(23, 17), at_key(0).cell(23, 17));

  // Up from the first entry: the bar is on the second.
  const Screen& moved = at_key(2);
  EXPECT_EQ(moved.cell(21, 14).attr, plain);
  EXPECT_EQ(moved.cell(59, 15).attr, bar);

  // After Enter: the screen under the picker is back, with the new label.
  const Screen& back = screens().at_keys.back();
  EXPECT_EQ(back.text(55, 13, 13), "18.00\xE1 +     ");
  EXPECT_EQ(back.text(20, 12, 41), at_key(0).text(20, 12, 41));
  EXPECT_EQ(back.row_text(17), at_key(0).row_text(17));
}

TEST_F(PickerTest, SortPicture) {
  run({"B", key::up, key::enter});
  const Screen& first = at_key(1);
  EXPECT_EQ(first.text(33, 13, 16), "ZAM Sort Options");
  const char* entries[] = {
      "  Ascending By User's Last Name",  "  Descending By User's Last Name",
      "  Ascending By User's First Name", "  Descending By User's First Name",
      "  Ascending By User's First Call", "  Descending By User's First Call",
      "  Ascending By # Of Calls",        "  Descending By # Of Calls",
  };
  for (int k = 1; k <= 8; ++k) {
    const std::string text = entries[k - 1];
    EXPECT_EQ(first.text(21, 14 + k - 1, 39), text + std::string(39 - text.size(), ' ')) << k;
    EXPECT_EQ(first.cell(40, 14 + k - 1).attr, k == 1 ? bar : plain) << k;
    EXPECT_EQ(at_key(2).cell(40, 14 + k - 1).attr, k == 8 ? bar : plain) << k;
  }
  EXPECT_EQ(first.cell(20, 22).ch, 0xC8);
  EXPECT_EQ(first.cell(24, 23).attr, 0x07);
  // Entry 8 stored; the main screen says "# Calls".
  EXPECT_EQ(screens().at_keys.back().text(32, 21, 33), "  Descending By # Calls          ");
}

TEST_F(PickerTest, ChoosingTheSameValueRestoresTheScreenExactly) {
  run({"B", key::enter, "7", key::enter});
  EXPECT_EQ(at_key(2), at_key(0));
  EXPECT_EQ(screens().at_keys.back(), at_key(0));
}

}  // namespace
}  // namespace zam::editor
