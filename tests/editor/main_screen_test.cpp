// The main configuration screen: its picture, the key table, the repairs, the
// error box, the abort question, saving and the farewell.
#include "editor/main_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor_harness.h"

namespace zam::editor {
namespace {

using testing::attr;
using testing::EditorTest;
using testing::Keys;
using testing::Screen;

constexpr std::uint8_t red = 4;

TEST(ActionForKey, EveryKeyOfTheTable) {
  struct Case {
    std::uint16_t code;
    EditorAction action;
  };
  const Case cases[] = {
  // Digits on the main keyboard, then on the keypad with NumLock on.
      {0x0231,   EditorAction::prompt_include_days},
      {0x4F31,   EditorAction::prompt_include_days},
      {0x0332,     EditorAction::prompt_min_access},
      {0x5032,     EditorAction::prompt_min_access},
      {0x0433,       EditorAction::prompt_bbs_name},
      {0x5133,       EditorAction::prompt_bbs_name},
      {0x0534,     EditorAction::prompt_ascii_path},
      {0x4B34,     EditorAction::prompt_ascii_path},
      {0x0635,      EditorAction::prompt_ansi_path},
      {0x4C35,      EditorAction::prompt_ansi_path},
      {0x0736,         EditorAction::colour_editor},
      {0x4D36,         EditorAction::colour_editor},
      {0x0837,     EditorAction::gt_version_picker},
      {0x4737,     EditorAction::gt_version_picker},
      {0x0938,   EditorAction::toggle_clear_screen},
      {0x4838,   EditorAction::toggle_clear_screen},
      {0x0A39,     EditorAction::toggle_ascii_bits},
      {0x4939,     EditorAction::toggle_ascii_bits},
 // Letters in both cases.
      {0x1E41, EditorAction::prompt_exclude_levels},
      {0x1E61, EditorAction::prompt_exclude_levels},
      {0x3042,           EditorAction::sort_picker},
      {0x3062,           EditorAction::sort_picker},
      {0x1F53,        EditorAction::save_and_leave},
      {0x1F73,        EditorAction::save_and_leave},
      {0x2044,             EditorAction::dos_shell},
      {0x2064,             EditorAction::dos_shell},
      {0x011B,        EditorAction::abort_question},
 // Whole codes count: the same characters on other keys do not.
      {0x1C0D,             EditorAction::error_box}, // Enter
      {0x4800,             EditorAction::error_box}, // Up
      {0x1F13,             EditorAction::error_box}, // Ctrl+S
      {0x1F00,             EditorAction::error_box}, // Alt+S
      {0x4D00,             EditorAction::error_box}, // keypad 6 with NumLock off (Right)
      {0x0031,             EditorAction::error_box}, // '1' with no scan code (Alt+numpad)
      {0x3B00,             EditorAction::error_box}, // F1
      {0x2E63,             EditorAction::error_box}, // c
      {0x0000,             EditorAction::error_box},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(action_for_key(c.code), c.action) << std::hex << "key 0x" << c.code;
  }
}

TEST(Labels, KnownValuesAndRepairs) {
  struct Case {
    char gt_version;
    const char* label;
    char after;
  };
  const Case gt_cases[] = {
      { '1', "14.00 - 18.00", '1'},
      { '2',   "18.00\xE1 +", '2'},
      { '3', "14.00 - 18.00", '1'},
      {'\0', "14.00 - 18.00", '1'},
  };
  for (const Case& c : gt_cases) {
    char value = c.gt_version;
    EXPECT_STREQ(gt_version_label(value), c.label) << int{c.gt_version};
    EXPECT_EQ(value, c.after) << int{c.gt_version};
  }
  const Case sort_cases[] = {
      {'1',   "  Ascending By User's Last Name", '1'},
      {'4', "  Descending By User's First Name", '4'},
      {'7',            "  Ascending By # Calls", '7'},
      {'8',           "  Descending By # Calls", '8'},
      {'0',   "  Ascending By User's Last Name", '1'},
      {'9',   "  Ascending By User's Last Name", '1'},
  };
  for (const Case& c : sort_cases) {
    char value = c.gt_version;
    EXPECT_STREQ(sort_order_label(value), c.label) << c.gt_version;
    EXPECT_EQ(value, c.after) << c.gt_version;
  }
}

using MainScreenTest = EditorTest;

TEST_F(MainScreenTest, FirstPicture) {
  EXPECT_EQ(run({}), 4);  // no keys at all: the keyboard service ends it
  const Screen& s = at_key(0);

  // Backdrop, main window frame and its dim shadow.
  EXPECT_EQ(s.cell(1, 1), (platform::Cell{0xDA, attr(0, 7)}));
  EXPECT_EQ(s.cell(80, 25), (platform::Cell{0xD9, attr(0, 7)}));
  EXPECT_EQ(s.cell(10, 2), (platform::Cell{0xC9, attr(0, red)}));
  EXPECT_EQ(s.cell(72, 24), (platform::Cell{0xBC, attr(0, red)}));
  EXPECT_EQ(s.cell(73, 5).attr, 0x07);
  EXPECT_EQ(s.cell(73, 4).attr, attr(0, 7));
  EXPECT_EQ(s.cell(18, 25).attr, 0x07);
  EXPECT_EQ(s.cell(17, 25).attr, attr(0, 7));

  struct Text {
    int col;
    int row;
    const char* text;
    std::uint8_t attribute;  // of every cell of the text
  };
  const Text texts[] = {
  // Title and key line.
      {35,  3,                                  "Zamrite Config", attr(11, red)},
      {17, 23,                                              "S)", attr(15, red)},
      {19, 23,                                 "ave and Exit   ", attr(14, red)},
      {34, 23,                                           "[ESC]", attr(15, red)},
      {39, 23,                              " Abort and Exit   ", attr(14, red)},
      {57, 23,                                              "D)", attr(15, red)},
      {59, 23,                                        "os Shell", attr(14, red)},
 // The settings: numbers in light cyan, captions white, values yellow.
      {14,  5,                                             " 1.", attr(11, red)},
      {17,  5,                                " Include Days:  ", attr(15, red)},
      {33,  5,                                          "30    ", attr(14, red)},
      {39,  5,                                             "2. ", attr(11, red)},
      {42,  5,                       "Minimum Include Access:  ", attr(15, red)},
      {67,  5,                                               "z", attr(14, red)},
      {14,  7,                                             " 3.", attr(11, red)},
      {17,  7,                                " Your BBS Name: ", attr(15, red)},
      {33,  7,            "Unknown BBS                         ", attr(14, red)},
      {17,  9,                                " ASCII Bulletin ", attr(15, red)},
 // The 40-column value loses its last column at the inner frame.
      {33,  9,         "NONE                                   ", attr(14, red)},
      {17, 11,                                " ANSI Bulletin  ", attr(15, red)},
      {33, 11,                                            "NONE", attr(14, red)},
      {14, 13,                                             " 6.", attr(11, red)},
      {17, 13,                      " ANSI Bulletin Colors     ", attr(15, red)},
      {43, 13,                                             "7. ", attr(11, red)},
      {46, 13,                                         "GT Ver.", attr(15, red)},
      {55, 13,                                   "14.00 - 18.00", attr(14, red)},
      {17, 15,               " Clear Screen Prior To Display? [", attr(15, red)},
      {50, 15,                                               "Y", attr(14, red)},
      {51, 15,                                               "]", attr(15, red)},
      {17, 17, " Use 7 or 8 Bit Characters for ASCII Display? [", attr(15, red)},
      {64, 17,                                               "8", attr(14, red)},
      {65, 17,                                               "]", attr(15, red)},
      {14, 19,                                             " A.", attr(11, red)},
      {17, 19,                        " Exclude Access Levels  ", attr(15, red)},
      {41, 19,                  "NONE                          ", attr(14, red)},
      {14, 21,                                             " B.", attr(11, red)},
      {17, 21,                                 " Sort Users By:", attr(15, red)},
      {32, 21,               "  Ascending By User's Last Name  ", attr(14, red)},
  };
  for (const Text& t : texts) {
    const int length = static_cast<int>(std::string(t.text).size());
    EXPECT_EQ(s.text(t.col, t.row, length), t.text) << "at " << t.col << "," << t.row;
    for (int i = 0; i < length; ++i) {
      EXPECT_EQ(s.cell(t.col + i, t.row).attr, t.attribute)
          << "at " << t.col + i << "," << t.row << " in \"" << t.text << "\"";
    }
  }
  EXPECT_EQ(s.cell(72, 9).ch, 0xBA);  // the path line is cut at the inner edge
  EXPECT_EQ(s.cursor, platform::CursorShape::hidden);
  // The prompt window is not on the screen.
  EXPECT_EQ(s.cell(16, 22), (platform::Cell{' ', attr(0, red)}));
}

TEST_F(MainScreenTest, LabelForSecondGtVersion) {
  config::live_config().gt_version = '2';
  config::live_config().sort_order = '8';
  run({});
  EXPECT_EQ(at_key(0).text(55, 13, 13), "18.00\xE1 +     ");
  EXPECT_EQ(at_key(0).text(32, 21, 33), "  Descending By # Calls          ");
}

struct StrayValues {
  char gt_version;
  char sort_order;
};

using StrayValuesAreRepairedAndSavedRepaired = testing::EditorCaseTest<StrayValues>;

TEST_P(StrayValuesAreRepairedAndSavedRepaired, Case) {
  const StrayValues& c = GetParam();
  config::live_config().gt_version = c.gt_version;
  config::live_config().sort_order = c.sort_order;
  EXPECT_EQ(run({"S"}), 0);
  const Screen& s = at_key(0);
  EXPECT_EQ(s.text(55, 13, 13), "14.00 - 18.00") << c.gt_version;
  EXPECT_EQ(s.text(32, 21, 33), "  Ascending By User's Last Name  ") << c.sort_order;
  const std::optional<std::string> stored = stored_record();
  ASSERT_TRUE(stored) << c.gt_version;
  EXPECT_EQ(*stored, testing::default_record_bytes()) << c.gt_version;
}

INSTANTIATE_TEST_SUITE_P(MainScreenTest,
                         StrayValuesAreRepairedAndSavedRepaired,
                         ::testing::Values(StrayValues{'3', '9'},
                                           StrayValues{'0', '0'},
                                           StrayValues{'x', ':'}));

using KeyOutsideTheTableShowsTheErrorBox = testing::EditorCaseTest<std::uint16_t>;

TEST_P(KeyOutsideTheTableShowsTheErrorBox, Case) {
  const std::uint16_t key = GetParam();
  EXPECT_EQ(run({key}), 4) << std::hex << key;
  testing::RecordingBackend& b = screens();
  ASSERT_EQ(b.at_pauses.size(), 1u) << std::hex << key;
  const Screen& box = b.at_pauses[0];
  EXPECT_EQ(box.cell(32, 21), (platform::Cell{0xC9, attr(15, red)}));
  EXPECT_EQ(box.cell(46, 23), (platform::Cell{0xBC, attr(15, red)}));
  EXPECT_EQ(box.text(34, 22, 11), "=> ERROR <=");
  EXPECT_EQ(box.cell(34, 22).attr, attr(142, red));
  EXPECT_EQ(box.cell(33, 22), (platform::Cell{' ', attr(15, red)}));
  // Dim shadow: right rows 22-23, bottom row 24 from column 33.
  EXPECT_EQ(box.cell(47, 22).attr, 0x07);
  EXPECT_EQ(box.cell(33, 24).attr, 0x07);

  std::vector<std::pair<int, long>> falling;
  for (int f = 800; f >= 100; f -= 50) {
    falling.emplace_back(f, 25);
  }
  EXPECT_EQ(b.tone_durations(), falling) << std::hex << key;
  EXPECT_EQ(b.tones.back().freq_hz, 0);
  EXPECT_EQ(b.elapsed_ms, 15 * 25 + 1000);
  // The box is gone and nothing changed.
  ASSERT_EQ(b.at_keys.size(), 2u);
  EXPECT_EQ(b.at_keys[1], b.at_keys[0]) << std::hex << key;
  EXPECT_TRUE(program_unchanged());
}

INSTANTIATE_TEST_SUITE_P(MainScreenTest,
                         KeyOutsideTheTableShowsTheErrorBox,
                         ::testing::Values(0x1C0D, 0x4800, 0x1F13, 0x1F00, 0x4D00));

TEST_F(MainScreenTest, AbortQuestion) {
  EXPECT_EQ(run({key_esc}), 4);
  testing::RecordingBackend& b = screens();
  ASSERT_EQ(b.at_keys.size(), 2u);
  const Screen& q = b.at_keys[1];
  EXPECT_EQ(q.text(16, 17, 1), "\xC9");
  EXPECT_EQ(q.text(29, 19, 28), "Abort Changes And Exit [y/N]");
  EXPECT_EQ(q.cell(29, 19).attr, attr(15, 1));
  EXPECT_EQ(q.text(41, 20, 3), "[-]");
  EXPECT_EQ(q.cell(41, 20).attr, attr(14, 1));
  EXPECT_EQ(q.cursor_col, 42);
  EXPECT_EQ(q.cursor_row, 20);
  EXPECT_EQ(q.cursor, platform::CursorShape::normal);
  EXPECT_EQ(b.tone_durations(), (std::vector<std::pair<int, long>>{
                                    {1750, 200}
  }));
}

struct AbortAnswer {
  const char* name;
  Keys answer;
  bool leaves;
};
const AbortAnswer abort_answers[] = {
    {    "Y",       "Y",  true},
    {    "y",       "y",  true},
    {"Enter", key_enter, false},
    {    "n",       "n", false},
    {    "N",       "N", false},
    {  "ESC",   key_esc, false},
    {   "F1",    key_f1, false},
    {"Alt+Y",    0x1500, false},
};

using AbortAnswers = testing::EditorCaseTest<AbortAnswer>;

TEST_P(AbortAnswers, Case) {
  const AbortAnswer& c = GetParam();
  // Key 8 changes a setting first; a "no" keeps it, S then stores it.
  const int code = run({"8", key_esc, c.answer, "S"});
  EXPECT_EQ(code, 0) << c.name;
  testing::RecordingBackend& b = screens();
  if (c.leaves) {
    EXPECT_TRUE(program_unchanged()) << c.name;
    EXPECT_EQ(b.at_keys.size(), 3u) << c.name;
  } else {
    const std::optional<std::string> stored = stored_record();
    ASSERT_TRUE(stored) << c.name;
    EXPECT_EQ((*stored)[122], 'N') << c.name;
    // Back on the main screen with the prompt window gone.
    const Screen& back = b.at_keys.back();
    EXPECT_EQ(back.text(50, 15, 1), "N") << c.name;
    EXPECT_EQ(back.cell(28, 19), b.at_keys[0].cell(28, 19)) << c.name;
  }
  // Both ways out end with the farewell on a black screen.
  const Screen final_screen = Screen::capture();
  EXPECT_EQ(final_screen.text(1, 2, 29), "Thank you for Using ZAM 2.00 ") << c.name;
  EXPECT_EQ(final_screen.cell(1, 2).attr, attr(7, 0)) << c.name;
  EXPECT_EQ(final_screen.row_text(1), std::string(80, ' ')) << c.name;
  EXPECT_EQ(final_screen.cell(80, 25), (platform::Cell{' ', attr(7, 0)})) << c.name;
  EXPECT_EQ(final_screen.cursor, platform::CursorShape::normal) << c.name;
}

INSTANTIATE_TEST_SUITE_P(MainScreenTest, AbortAnswers, ::testing::ValuesIn(abort_answers));

TEST_F(MainScreenTest, FunctionKeyAnswerLeavesNothingBehind) {
  // ESC, then Up as the answer; the next prompt must not see Up's scan code.
  run({key_esc, key_up, "3", "Zed\r"});
  EXPECT_EQ(config::field_text(config::live_config().bbs_name), "Zed");
}

TEST_F(MainScreenTest, FarewellAfterAPromptIsStillReadable) {
  // A prompt leaves yellow set; the farewell picks its own colour.
  EXPECT_EQ(run({"1", "5\r", "S"}), 0);
  EXPECT_EQ(Screen::capture().cell(1, 2).attr, attr(7, 0));
}

TEST_F(MainScreenTest, SaveStoresTheTrailer) {
  EXPECT_EQ(run({"s"}), 0);
  const std::optional<std::string> stored = stored_record();
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, testing::default_record_bytes());
  EXPECT_TRUE(screens().at_pauses.empty());
}

TEST_F(MainScreenTest, FailedSaveKeepsEverythingAndSaysSo) {
  ASSERT_EQ(chmod(program_.c_str(), 0444), 0);
  ::testing::internal::CaptureStderr();
  const int code = run({"8", "S", key_esc, "Y"});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(program_unchanged());

  testing::RecordingBackend& b = screens();
  ASSERT_EQ(b.at_pauses.size(), 1u);
  const Screen& box = b.at_pauses[0];
  EXPECT_EQ(box.text(26, 22, 28), "Unable To Save Configuration");
  EXPECT_EQ(box.cell(26, 22).attr, attr(142, red));
  EXPECT_EQ(box.cell(24, 21), (platform::Cell{0xC9, attr(15, red)}));
  EXPECT_EQ(box.cell(55, 23), (platform::Cell{0xBC, attr(15, red)}));
  std::vector<std::pair<int, long>> tones;
  for (int f = 800; f >= 100; f -= 50) {
    tones.emplace_back(f, 25);
  }
  tones.emplace_back(1750, 200);  // the abort question that follows
  EXPECT_EQ(b.tone_durations(), tones);

  // No farewell after S: the main screen again, with the change still shown.
  ASSERT_EQ(b.at_keys.size(), 4u);
  const Screen& back = b.at_keys[2];
  EXPECT_EQ(back.text(35, 3, 14), "Zamrite Config");
  EXPECT_EQ(back.text(50, 15, 1), "N");
  EXPECT_EQ(back.cell(26, 22), b.at_keys[0].cell(26, 22));
  EXPECT_EQ(config::live_config().clear_screen, 'N');

  EXPECT_NE(err.find("zam: cannot save the configuration: "), std::string::npos) << err;
  EXPECT_NE(err.find(program_), std::string::npos) << err;
}

}  // namespace
}  // namespace zam::editor
