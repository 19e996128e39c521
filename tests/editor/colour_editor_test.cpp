// The ANSI colour editor (key 6): legend, preview, stepping, reset, leaving.
#include "editor/colour_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "editor_harness.h"

namespace zam::editor {
namespace {

using testing::attr;
using testing::EditorTest;
using testing::Keys;
using testing::Screen;
using Colours = std::array<std::int16_t, config::colour_slot_count>;

TEST(ApplyColourKey, SteppingAndReset) {
  struct Case {
    std::uint16_t key;
    int slot;
    std::int16_t before;
    std::int16_t after;
  };
  const Case cases[] = {
      // F1 to F8 go through 0..15.
      {key::f(1), 0, 1, 2},
      {key::f(1), 0, 14, 15},
      {key::f(1), 0, 15, 0},
      {key::f(8), 7, 0, 1},
      {key::f(8), 7, 15, 0},
      // F9 and F10 through 0..7.
      {key::f(9), 8, 6, 7},
      {key::f(9), 8, 7, 0},
      {key::f(10), 9, 3, 4},
      {key::f(10), 9, 7, 0},
      // Values out of range become 0 at the first press.
      {key::f(1), 0, 20, 0},
      {key::f(10), 9, 9, 0},
      {key::f(2), 1, -3, -2},
      // Keys that only redraw: Shift, Ctrl and Alt with F1, r without Alt, and a
      // character on F1's scan code.
      {key::shift_f(1), 0, 1, 1},
      {key::ctrl_f(1), 0, 1, 1},
      {key::alt_f(1), 0, 1, 1},
      {key::typed('r'), 0, 1, 1},
      {key::typed('R'), 0, 1, 1},
      {key::make(key::f1 >> 8, '1'), 0, 1, 1},
      {key::enter, 0, 1, 1},
  };
  for (const Case& c : cases) {
    Colours colours = config::default_colours;
    colours[static_cast<std::size_t>(c.slot)] = c.before;
    apply_colour_key(c.key, colours);
    Colours expected = config::default_colours;
    expected[static_cast<std::size_t>(c.slot)] = c.after;
    EXPECT_EQ(colours, expected) << std::hex << "key 0x" << c.key << std::dec << " on " << c.before;
  }
  Colours changed{15, 0, 1, 2, 3, 4, 5, 6, 0, 1};
  apply_colour_key(key::alt_r, changed);
  EXPECT_EQ(changed, config::default_colours);
}

// Screen position of a preview cell given in the output window (which starts
// at screen column 2, row 3).
platform::Cell preview_cell(const Screen& s, int col, int row) {
  return s.cell(col + 1, row + 2);
}

std::string pad(std::string text) {
  text.resize(78, ' ');
  return text;
}

std::string times(int n, char ch) {
  return std::string(static_cast<std::size_t>(n), ch);
}

// Rows 1 to 17 of the preview, written out from the picture's description.
std::array<std::string, 17> preview_rows() {
  std::array<std::string, 17> rows;
  const std::string table_rule_mid = times(27, '\xCD') + '\xD1' + times(28, '\xCD') + '\xD1' +
                                     times(10, '\xCD') + '\xD1' + times(5, '\xCD');
  const std::string table_rule_low = times(27, '\xCD') + '\xCF' + times(28, '\xCD') + '\xCF' +
                                     times(10, '\xCD') + '\xCF' + times(5, '\xCD');
  rows[3] = times(13, ' ') + '\xD5' + times(55, '\xCD') + '\xB8';
  rows[4] = times(13, ' ') + "\xB3 New Users Joining The Unknown BBS In The Past 30 Days \xB3\xDB";
  rows[5] = times(13, ' ') + '\xD4' + times(55, '\xCD') + "\xBE\xDB";
  rows[6] = times(21, ' ') + times(50, '\xDF');
  rows[8] = std::string(" \xD5") + times(73, '\xCD') + '\xB8';
  rows[9] = " \xB3" + times(8, ' ') +
            "Callers Name                 Calling From        First Call Calls\xB3";
  rows[10] = " \xC6" + table_rule_mid + "\xB5\xDB";
  rows[11] =
      " \xB3 Cornelius Fairwater       \xB3 Bucksnort, TN              \xB3  6-27-92 \xB3  10 "
      "\xB3\xDB";
  rows[12] =
      " \xB3 Henrietta Wobblesworth    \xB3 Bungjoshelville Egypt      \xB3  6-01-92 \xB3   2 "
      "\xB3\xDB";
  rows[13] = " \xD4" + table_rule_low + "\xBE\xDB";
  rows[14] = times(18, ' ') + times(59, '\xDF');
  for (std::string& row : rows) {
    row = pad(row);
  }
  return rows;
}

// The characters of the whole preview, and the attribute of a few cells of
// each slot's parts.
void expect_preview(const Screen& s, const Colours& c, const std::string& label) {
  const std::array<std::string, 17> rows = preview_rows();
  for (int row = 1; row <= 17; ++row) {
    EXPECT_EQ(s.text(2, row + 2, 78), rows[static_cast<std::size_t>(row - 1)])
        << label << ", preview row " << row;
  }
  using namespace config;
  struct Part {
    int col;
    int row;
    int foreground;  // slot
    int background;  // slot
  };
  const Part parts[] = {
      // Headr: "New Users Joining" and "In The Past 30 Days ".
      {16, 5, slot_headr, slot_bgnd1},
      {50, 5, slot_headr, slot_bgnd1},
      {69, 5, slot_headr, slot_bgnd1},
      // BBS Name.
      {33, 5, slot_bbs_name, slot_bgnd1},
      {34, 5, slot_bbs_name, slot_bgnd1},
      // Subject: the headings.
      {11, 10, slot_subject, slot_bgnd1},
      {75, 10, slot_subject, slot_bgnd1},
      // User, Home and Call.
      {4, 12, slot_user, slot_bgnd1},
      {29, 13, slot_user, slot_bgnd1},
      {32, 12, slot_home, slot_bgnd1},
      {58, 13, slot_home, slot_bgnd1},
      {62, 12, slot_call, slot_bgnd1},
      {73, 12, slot_call, slot_bgnd1},
      {74, 13, slot_call, slot_bgnd1},
      // Border: frames, joins, separators, and the blanks before the boxes.
      {14, 4, slot_border, slot_bgnd1},
      {15, 5, slot_border, slot_bgnd1},
      {70, 6, slot_border, slot_bgnd1},
      {2, 10, slot_border, slot_bgnd1},
      {3, 10, slot_border, slot_bgnd1},
      {30, 11, slot_border, slot_bgnd1},
      {59, 12, slot_border, slot_bgnd1},
      {75, 12, slot_border, slot_bgnd1},
      {76, 14, slot_border, slot_bgnd1},
      {1, 4, slot_border, slot_bgnd2},
      {1, 10, slot_border, slot_bgnd2},
      {1, 12, slot_border, slot_bgnd2},
      // Shadow blocks, and the blanks written in the shadow's colours.
      {71, 5, slot_shadow, slot_bgnd2},
      {71, 6, slot_shadow, slot_bgnd2},
      {22, 7, slot_shadow, slot_bgnd2},
      {71, 7, slot_shadow, slot_bgnd2},
      {1, 7, slot_shadow, slot_bgnd2},
      {77, 11, slot_shadow, slot_bgnd2},
      {77, 14, slot_shadow, slot_bgnd2},
      {19, 15, slot_shadow, slot_bgnd2},
      {77, 15, slot_shadow, slot_bgnd2},
      {1, 9, slot_shadow, slot_bgnd2},
      {1, 14, slot_shadow, slot_bgnd2},
  };
  for (const Part& p : parts) {
    EXPECT_EQ(preview_cell(s, p.col, p.row).attr, attr(c[static_cast<std::size_t>(p.foreground)],
                                                       c[static_cast<std::size_t>(p.background)]))
        << label << ", preview cell " << p.col << "," << p.row;
  }
  // Cells never written show BGnd2.
  const std::pair<int, int> empty_cells[] = {{1, 1}, {78, 17}, {72, 5}, {78, 15}, {40, 8}};
  for (const auto& [col, row] : empty_cells) {
    EXPECT_EQ((preview_cell(s, col, row).attr >> 4) & 7, c[slot_bgnd2])
        << label << ", empty cell " << col << "," << row;
  }
}

using ColourEditorTest = EditorTest;

TEST_F(ColourEditorTest, LegendFrameAndDefaultPreview) {
  config::set_field_text(config::live_config().bbs_name, "Elsewhere");
  config::live_config().include_days = 5;
  EXPECT_EQ(run({"6"}), 4);
  const Screen& s = at_key(1);
  // Row 1 black, the frame of rows 2 to 20 white on black.
  EXPECT_EQ(s.row_text(1), std::string(80, ' '));
  EXPECT_EQ(s.cell(1, 1).attr, attr(15, 0));
  EXPECT_EQ(s.cell(1, 2), (platform::Cell{0xDA, attr(15, 0)}));
  EXPECT_EQ(s.cell(80, 20), (platform::Cell{0xD9, attr(15, 0)}));
  EXPECT_EQ(s.cell(1, 10), (platform::Cell{0xB3, attr(15, 0)}));
  // The legend box: blue, single frame, three inner rows.
  EXPECT_EQ(s.cell(1, 21), (platform::Cell{0xDA, attr(15, 1)}));
  EXPECT_EQ(s.cell(80, 25), (platform::Cell{0xD9, attr(15, 1)}));
  const std::string help = "Use F1 thru F10 to change Colors   [ESC] To Exit   ALT-R Reset Colors";
  const std::string keys =
      " F1      F2      F3      F4      F5      F6      F7      F8      F9     F10";
  const std::string labels =
      "Headr BBS Name Subject  User    Home    Call   Border  Shadow  BGnd1   BGnd2";
  // Centred in the 78 inner columns, counting from the second character.
  const auto col_of = [](const std::string& text) {
    return 1 + (78 - 1) / 2 - static_cast<int>(text.size() - 1) / 2 + 1;
  };
  EXPECT_EQ(s.text(col_of(help), 22, static_cast<int>(help.size())), help);
  EXPECT_EQ(s.cell(col_of(help), 22).attr, attr(15, 1));
  EXPECT_EQ(s.text(col_of(keys), 23, static_cast<int>(keys.size())), keys);
  EXPECT_EQ(s.cell(col_of(keys) + 1, 23).attr, attr(14, 1));
  EXPECT_EQ(s.text(col_of(labels), 24, static_cast<int>(labels.size())), labels);
  EXPECT_EQ(s.cell(col_of(labels), 24).attr, attr(14, 1));
  EXPECT_EQ(s.cursor, platform::CursorShape::hidden);
  // The preview's texts are fixed, whatever the record's name and days.
  expect_preview(s, config::default_colours, "defaults");
}

TEST_F(ColourEditorTest, EachKeyStepsItsSlot) {
  Keys keys{"6"};
  for (int n = 1; n <= 10; ++n) {
    keys = {keys, key::f(n)};
  }
  run(keys);
  Colours expected = config::default_colours;
  for (int n = 1; n <= 10; ++n) {
    std::int16_t& v = expected[static_cast<std::size_t>(n - 1)];
    v = v >= (n <= 8 ? 15 : 7) ? 0 : static_cast<std::int16_t>(v + 1);
    expect_preview(at_key(static_cast<std::size_t>(n + 1)), expected,
                   "after F" + std::to_string(n));
  }
  EXPECT_EQ(config::live_config().colours, expected);
}

TEST_F(ColourEditorTest, SixteenF1AndEightF9ComeBackRound) {
  run({"6", testing::repeat(key::f(1), 16), testing::repeat(key::f(9), 8)});
  Colours seen = config::default_colours;
  seen[config::slot_headr] = 0;  // after the fifteenth F1: 1 up to 15, then 0
  expect_preview(at_key(16), seen, "F1 x15");
  expect_preview(at_key(17), config::default_colours, "F1 x16");
  seen = config::default_colours;
  seen[config::slot_bgnd1] = 0;  // the first F9 on 7
  expect_preview(at_key(18), seen, "F9 x1");
  seen[config::slot_bgnd1] = 6;
  expect_preview(at_key(24), seen, "F9 x7");
  expect_preview(at_key(25), config::default_colours, "F9 x8");
  EXPECT_EQ(config::live_config().colours, config::default_colours);
}

TEST_F(ColourEditorTest, AltRResetsEverySlot) {
  config::live_config().colours = {20, -1, 9, 9, 9, 9, 9, 9, 9, 9};
  run({"6", key::f(2), key::f(7), key::f(10), key::alt_r});
  expect_preview(at_key(5), config::default_colours, "after Alt+R");
  EXPECT_EQ(config::live_config().colours, config::default_colours);
}

TEST_F(ColourEditorTest, OtherKeysOnlyRedraw) {
  run({"6", key::f(3), key::shift_f(1), key::ctrl_f(1), key::alt_f(1), key::typed('r'), key::enter,
       key::up});
  for (std::size_t i = 3; i <= 8; ++i) {
    EXPECT_EQ(at_key(i), at_key(2)) << "key " << i;
  }
}

TEST_F(ColourEditorTest, EscBackToTheMainScreenAndSave) {
  EXPECT_EQ(run({"6", key::f(2), key::f(10), key::esc, "S"}), 0);
  EXPECT_EQ(at_key(4), at_key(0));          // main screen redrawn as it was
  EXPECT_EQ(screens().at_keys.size(), 5u);  // no preview drawn after ESC
  const std::optional<std::string> stored = stored_record();
  ASSERT_TRUE(stored);
  std::string expected = testing::default_record_bytes();
  expected[159] = 15;  // BBS Name 14 -> 15
  expected[175] = 4;   // BGnd2 3 -> 4
  EXPECT_EQ(*stored, expected);
}

}  // namespace
}  // namespace zam::editor
