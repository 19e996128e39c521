// The main configuration screen: its picture, what each key leads to, the repairs, the
// error box, the abort question, saving and the farewell.
#include "editor/main_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "default_main_screen.h"
#include "editor_harness.h"

namespace zam::editor {
namespace {

using testing::attr;
using testing::EditorTest;
using testing::Keys;
using testing::Screen;

// The background number handed to attr as its second argument for the main window and for the
// error boxes; the prompt window is checked with background 1 instead.
constexpr std::uint8_t red = 4;

// What the operator sees first after one key on the main screen: the screen
// of the next wait, or the farewell when the editor ended.
struct KeyOutcome {
  const char* name;
  std::uint16_t key;
  int row;
  const char* shows;  // on that row of the screen
};
const KeyOutcome key_outcomes[] = {
    // Digits on the main keyboard, then on the keypad with NumLock on.
    {"1", key::typed('1'), 19, "Days To Consider As New User"},
    {"keypad 1", key::keypad_1, 19, "Days To Consider As New User"},
    {"2", key::typed('2'), 19, "Minimum Access Level To Include"},
    {"keypad 2", key::keypad_2, 19, "Minimum Access Level To Include"},
    {"3", key::typed('3'), 19, "Enter The Name Of Your BBS"},
    {"keypad 3", key::keypad_3, 19, "Enter The Name Of Your BBS"},
    {"4", key::typed('4'), 19, "ASCII Bulletin"},
    {"keypad 4", key::keypad_4, 19, "ASCII Bulletin"},
    {"5", key::typed('5'), 19, "ANSI Bulletin"},
    {"keypad 5", key::keypad_5, 19, "ANSI Bulletin"},
    {"6", key::typed('6'), 22, "Use F1 thru F10 to change Colors"},
    {"keypad 6", key::keypad_6, 22, "Use F1 thru F10 to change Colors"},
    {"7", key::typed('7'), 13, "Select Your GT Version"},
    {"keypad 7", key::keypad_7, 13, "Select Your GT Version"},
    {"8", key::typed('8'), 15, "Display? [N]"},
    {"keypad 8", key::keypad_8, 15, "Display? [N]"},
    {"9", key::typed('9'), 17, "Display? [7]"},
    {"keypad 9", key::keypad_9, 17, "Display? [7]"},
    // Letters in both cases.
    {"A", key::typed('A'), 19, "Be EXCLUDED From The Bulletins"},
    {"a", key::typed('a'), 19, "Be EXCLUDED From The Bulletins"},
    {"B", key::typed('B'), 13, "ZAM Sort Options"},
    {"b", key::typed('b'), 13, "ZAM Sort Options"},
    {"S", key::typed('S'), 2, "Thank you for Using ZAM 2.00"},
    {"s", key::typed('s'), 2, "Thank you for Using ZAM 2.00"},
    {"D", key::typed('D'), 1, "Returns To ZAM"},
    {"d", key::typed('d'), 1, "Returns To ZAM"},
    {"ESC", key::esc, 19, "Abort Changes And Exit [y/N]"},
    // Whole codes count: the same characters on other keys do not.
    {"Enter", key::enter, 22, "=> ERROR <="},
    {"Up", key::up, 22, "=> ERROR <="},
    {"Ctrl+S", key::ctrl('s'), 22, "=> ERROR <="},
    {"Alt+S", key::alt_s, 22, "=> ERROR <="},
    {"keypad 6 with NumLock off", key::right, 22, "=> ERROR <="},
    {"1 with no scan code (Alt+numpad)", key::character('1'), 22, "=> ERROR <="},
    {"F1", key::f1, 22, "=> ERROR <="},
    {"c", key::typed('c'), 22, "=> ERROR <="},
    {"nothing", key::character(0), 22, "=> ERROR <="},
};

// googletest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const KeyOutcome& c, std::ostream* out) {
  *out << c.name;
}

using KeyOnTheMainScreen = testing::EditorCaseTest<KeyOutcome>;

// Feeds exactly one key. Unless that key ends the editor, it comes back for a second key, finds
// none and ends with code 4, so the exit code tells the two outcomes apart.
TEST_P(KeyOnTheMainScreen, Case) {
  const KeyOutcome& c = GetParam();
  const int code = run({c.key});
  const std::vector<Screen>& shown = screens().in_order;
  ASSERT_FALSE(shown.empty()) << c.name;
  // Entry 0 is the main screen waiting for the key; entry 1 is whatever was recorded next, be it a
  // wait, a long pause or a suspend. For a bad key that is the pause with the error box up, not
  // the later wait where the box is gone. S leaves only entry 0, so the screen as it stands after
  // the run is taken instead.
  const Screen after = shown.size() > 1 ? shown[1] : Screen::capture();
  EXPECT_NE(after.row_text(c.row).find(c.shows), std::string::npos)
      << c.name << ", row " << c.row << " of\n"
      << after.picture();
  // Only S ends the editor at once, and only S stores the settings.
  const bool saves = c.key == key::typed('S') || c.key == key::typed('s');
  EXPECT_EQ(code, saves ? 0 : 4) << c.name;
  EXPECT_EQ(stored_record().has_value(), saves) << c.name;
}

INSTANTIATE_TEST_SUITE_P(MainScreenTest,
                         KeyOnTheMainScreen,
                         ::testing::ValuesIn(key_outcomes),
                         test::names_from([](const KeyOutcome& c) { return c.name; }));

TEST(Labels, KnownValuesAndRepairs) {
  struct Case {
    char value;  // a GT version or a sort order
    const char* label;
    char after;
  };
  const Case gt_cases[] = {
      {'1', "14.00 - 18.00", '1'},
      {'2', "18.00\xE1 +", '2'},
      {'3', "14.00 - 18.00", '1'},
      {'\0', "14.00 - 18.00", '1'},
  };
  for (const Case& c : gt_cases) {
    char value = c.value;
    EXPECT_STREQ(gt_version_label(value), c.label) << int{c.value};
    EXPECT_EQ(value, c.after) << int{c.value};
  }
  const Case sort_cases[] = {
      {'1', "  Ascending By User's Last Name", '1'},
      {'4', "  Descending By User's First Name", '4'},
      {'7', "  Ascending By # Calls", '7'},
      {'8', "  Descending By # Calls", '8'},
      {'0', "  Ascending By User's Last Name", '1'},
      {'9', "  Ascending By User's Last Name", '1'},
  };
  for (const Case& c : sort_cases) {
    char value = c.value;
    EXPECT_STREQ(sort_order_label(value), c.label) << c.value;
    EXPECT_EQ(value, c.after) << c.value;
  }
}

using MainScreenTest = EditorTest;

TEST_F(MainScreenTest, FirstPicture) {
  EXPECT_EQ(run({}), 4);  // no keys at all: the keyboard service ends it
  const Screen& s = at_key(0);
  // The 40-column path value loses its last column at the inner frame; the
  // prompt window (rows 17 to 22) is not on the screen.
  EXPECT_EQ("\n" + s.picture(), test::default_main_screen);
  EXPECT_EQ(s.cursor, platform::CursorShape::hidden);

  // Backdrop, main window frame and its dim shadow.
  EXPECT_EQ(s.cell(1, 1).attr, attr(0, 7));
  EXPECT_EQ(s.cell(80, 25).attr, attr(0, 7));
  EXPECT_EQ(s.cell(10, 2).attr, attr(0, red));
  EXPECT_EQ(s.cell(72, 24).attr, attr(0, red));
  EXPECT_EQ(s.cell(73, 5).attr, 0x07);
  EXPECT_EQ(s.cell(73, 4).attr, attr(0, 7));
  EXPECT_EQ(s.cell(18, 25).attr, 0x07);
  EXPECT_EQ(s.cell(17, 25).attr, attr(0, 7));
  EXPECT_EQ(s.cell(16, 22).attr, attr(0, red));
  struct Run {
    int col;
    int row;
    int length;
    std::uint8_t attribute;  // of every cell of the run
  };
  const Run runs[] = {
      // Title and key line: key names white, their words yellow.
      {35, 3, 14, attr(11, red)},
      {17, 23, 2, attr(15, red)},
      {19, 23, 15, attr(14, red)},
      {34, 23, 5, attr(15, red)},
      // The settings: numbers in light cyan, captions white, values yellow.
      {14, 5, 3, attr(11, red)},
      {17, 5, 16, attr(15, red)},
      {33, 5, 6, attr(14, red)},
      {39, 5, 3, attr(11, red)},
      {33, 9, 39, attr(14, red)},
      {17, 15, 33, attr(15, red)},
      {50, 15, 1, attr(14, red)},
      {51, 15, 1, attr(15, red)},
      {32, 21, 33, attr(14, red)},
  };
  for (const Run& r : runs) {
    for (int col = r.col; col < r.col + r.length; ++col) {
      EXPECT_EQ(s.cell(col, r.row).attr, r.attribute) << "at " << col << "," << r.row;
    }
  }
}

// A stored text that fills its field to the last byte, with no NUL, as a
// trailer from elsewhere may hold it, stays in its column of the screen: the
// cell after it is blank, and stays so once a shorter text is set.
TEST_F(MainScreenTest, FullStoredTextsStayInTheirFields) {
  config::ConfigRecord& record = config::live_config();
  record.bbs_name.fill('x');
  record.exclude_levels.fill('e');
  EXPECT_EQ(run({"3", "Zed\r", "A", "q\r"}), 4);
  for (const std::size_t key : {std::size_t{0}, screens().at_keys.size() - 1}) {
    const Screen& s = at_key(key);
    EXPECT_EQ(s.text(69, 7, 1), " ") << "screen " << key;
    EXPECT_EQ(s.text(71, 19, 1), " ") << "screen " << key;
  }
  EXPECT_EQ(at_key(0).text(33, 7, 36), std::string(36, 'x'));
}

// Values are set after SetUp has put the defaults in place and before the editor starts. The
// compared texts include the blanks behind the label: 13 columns for the version and 33 for the
// sort order, so a short label must fill the whole field.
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

// The first screen must already show the labels of '1', and the S that follows must store '1' as
// well. Comparing the whole record with the defaults proves that the stray characters do not reach
// the file and that the repair touches no other byte.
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

INSTANTIATE_TEST_SUITE_P(
    MainScreenTest,
    StrayValuesAreRepairedAndSavedRepaired,
    ::testing::Values(StrayValues{'3', '9'}, StrayValues{'0', '0'}, StrayValues{'x', ':'}),
    test::names_from([](const StrayValues& c) {
      // The sort order goes in as its character code, so the third case is called "version x sort
      // 58" for ':'.
      return std::string("version ") + c.gt_version + " sort " + std::to_string(int{c.sort_order});
    }));

using KeyOutsideTheTableShowsTheErrorBox = testing::EditorCaseTest<std::uint16_t>;

// Follows one bad key through the whole error: the box, its sound, its time on the screen and the
// return to an unchanged main screen.
TEST_P(KeyOutsideTheTableShowsTheErrorBox, Case) {
  const std::uint16_t key = GetParam();
  EXPECT_EQ(run({key}), 4) << std::hex << key;
  testing::RecordingBackend& b = screens();
  // Only waits of 1000 ms or more are recorded as pauses, so the 25 ms steps of the sound do not
  // count and the single entry is the box being held.
  ASSERT_EQ(b.at_pauses.size(), 1u) << std::hex << key;
  const Screen& box = b.at_pauses[0];
  // The corners give a box of 15 columns by 3 rows. The 11 characters of text start at column 34,
  // which leaves one blank inside the frame on each side, at columns 33 and 45.
  EXPECT_EQ(box.cell(32, 21), (platform::Cell{0xC9, attr(15, red)}));
  EXPECT_EQ(box.cell(46, 23), (platform::Cell{0xBC, attr(15, red)}));
  EXPECT_EQ(box.text(34, 22, 11), "=> ERROR <=");
  EXPECT_EQ(box.cell(34, 22).attr, attr(142, red));
  EXPECT_EQ(box.cell(33, 22), (platform::Cell{' ', attr(15, red)}));
  // Dim shadow: right rows 22-23, bottom row 24 from column 33.
  EXPECT_EQ(box.cell(47, 22).attr, 0x07);
  EXPECT_EQ(box.cell(33, 24).attr, 0x07);

  // From 800 down to 100 Hz in steps of 50 makes 15 tones of 25 ms each.
  std::vector<std::pair<int, long>> falling;
  for (int f = 800; f >= 100; f -= 50) {
    falling.emplace_back(f, 25);
  }
  EXPECT_EQ(b.tone_durations(), falling) << std::hex << key;
  // The sound must be switched off before the pause. A tone lasts until the next entry, so without
  // this closing silence the 100 Hz tone would be measured as 1025 ms instead of 25.
  EXPECT_EQ(b.tones.back().freq_hz, 0);
  // 375 ms of sound and then the 1000 ms pause, 1375 ms in all, with no other delay.
  EXPECT_EQ(b.elapsed_ms, 15 * 25 + 1000);
  // The box is gone and nothing changed.
  ASSERT_EQ(b.at_keys.size(), 2u);
  // Compares the complete screens, so a leftover of the box or its shadow would show up here.
  EXPECT_EQ(b.at_keys[1], b.at_keys[0]) << std::hex << key;
  EXPECT_TRUE(program_unchanged());
}

INSTANTIATE_TEST_SUITE_P(
    MainScreenTest,
    KeyOutsideTheTableShowsTheErrorBox,
    ::testing::Values(key::enter, key::up, key::ctrl('s'), key::alt_s, key::right),
    test::names_from([](std::uint16_t code) {
      std::ostringstream hex;
      hex << "code " << std::hex << std::uppercase << code;
      return hex.str();
    }));

TEST_F(MainScreenTest, AbortQuestion) {
  EXPECT_EQ(run({key::esc}), 4);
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
  EXPECT_EQ(b.tone_durations(), (std::vector<std::pair<int, long>>{{1750, 200}}));
}

struct AbortAnswer {
  const char* name;
  Keys answer;
  bool leaves;
};
const AbortAnswer abort_answers[] = {
    {"Y", "Y", true},
    {"y", "y", true},
    {"Enter", key::enter, false},
    {"n", "n", false},
    {"N", "N", false},
    {"ESC", key::esc, false},
    {"F1", key::f1, false},
    {"Alt+Y", key::alt_y, false},
};

using AbortAnswers = testing::EditorCaseTest<AbortAnswer>;

// Both ways end with code 0, so the code alone cannot tell them apart; the file and the number of
// waits do.
TEST_P(AbortAnswers, Case) {
  const AbortAnswer& c = GetParam();
  // Key 8 changes a setting first; a "no" keeps it, S then stores it.
  const int code = run({"8", key::esc, c.answer, "S"});
  EXPECT_EQ(code, 0) << c.name;
  testing::RecordingBackend& b = screens();
  if (c.leaves) {
    EXPECT_TRUE(program_unchanged()) << c.name;
    // The three keys taken are 8, ESC and the answer. The S behind them stays unread, which is why
    // the changed setting is not stored.
    EXPECT_EQ(b.at_keys.size(), 3u) << c.name;
  } else {
    // Byte 122 is the setting that key 8 turns from Y to N. Finding N in the file shows that
    // refusing to leave kept the change.
    const std::optional<std::string> stored = stored_record();
    ASSERT_TRUE(stored) << c.name;
    EXPECT_EQ((*stored)[122], 'N') << c.name;
    // Back on the main screen with the prompt window gone.
    const Screen& back = b.at_keys.back();
    EXPECT_EQ(back.text(50, 15, 1), "N") << c.name;
    // Column 28 of row 19 lies inside the prompt window, just left of the question. It must match
    // the first screen again.
    EXPECT_EQ(back.cell(28, 19), b.at_keys[0].cell(28, 19)) << c.name;
  }
  // Both ways out end with the farewell on a black screen.
  const Screen final_screen = Screen::capture();
  // The message has 28 characters; the 29th checks that a blank follows it.
  EXPECT_EQ(final_screen.text(1, 2, 29), "Thank you for Using ZAM 2.00 ") << c.name;
  EXPECT_EQ(final_screen.cell(1, 2).attr, attr(7, 0)) << c.name;
  EXPECT_EQ(final_screen.row_text(1), std::string(80, ' ')) << c.name;
  EXPECT_EQ(final_screen.cell(80, 25), (platform::Cell{' ', attr(7, 0)})) << c.name;
  EXPECT_EQ(final_screen.cursor, platform::CursorShape::normal) << c.name;
}

INSTANTIATE_TEST_SUITE_P(MainScreenTest,
                         AbortAnswers,
                         ::testing::ValuesIn(abort_answers),
                         test::names_from([](const AbortAnswer& c) { return c.name; }));

TEST_F(MainScreenTest, FunctionKeyAnswerLeavesNothingBehind) {
  // ESC, then Up as the answer; the next prompt must not see Up's scan code.
  run({key::esc, key::up, "3", "Zed\r"});
  // Nothing is saved here: the keys run out after Enter, and the name is read from the live
  // record, which the prompt has already changed.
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
  // A failed save holds its box for a long pause, so no pause at all means no error was shown.
  EXPECT_TRUE(screens().at_pauses.empty());
}

// The reason a save failed, as standard error tells it after the editor.
std::string reason_told(const std::string& err) {
  const std::string lead = "zam: cannot save the configuration: ";
  // The lead may stand anywhere in the captured text. When it is missing the result is empty, and
  // the caller's search for the path then fails with the full text printed.
  const std::size_t at = err.find(lead);
  if (at == std::string::npos) {
    return "";
  }
  const std::size_t from = at + lead.size();
  // The reason ends at the line break. Without one, find returns npos, the count becomes larger
  // than the text, and substr takes all that is left.
  return err.substr(from, err.find('\n', from) - from);
}

TEST_F(MainScreenTest, FailedSaveKeepsEverythingAndSaysWhy) {
  // A program file in a deep directory gives a reason longer than a line.
  const std::string deep = dir_ / std::string(70, 'd');
  test::make_dirs(deep);
  struct Case {
    std::string program;
    int left;  // the box's frame columns
    int right;
  };
  const Case cases[] = {
      {program_, 0, 0},  // the box's width follows the reason
      {deep + "/zam", 4, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    test::write_file(c.program, program_image());
    platform::set_program_path(c.program);
    config::live_config() = config::default_config();
    ASSERT_EQ(chmod(c.program.c_str(), 0444), 0);
    ::testing::internal::CaptureStderr();
    const int code = run({"8", "S", key::esc, "Y"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(test::read_file(c.program), program_image());
    const std::string reason = reason_told(err);
    ASSERT_NE(reason.find(c.program), std::string::npos) << err;

    testing::RecordingBackend& b = screens();
    ASSERT_EQ(b.at_pauses.size(), 1u);
    const Screen& box = b.at_pauses[0];
    // Cut to fit: the reason's end (the system's word) is kept.
    const std::string shown =
        reason.size() <= 68 ? reason : "..." + reason.substr(reason.size() - 65);
    const int width = std::max(32, static_cast<int>(shown.size()) + 4);
    const int left = c.left != 0 ? c.left : (78 - width) / 2 + 1;
    const int right = c.right != 0 ? c.right : left + width - 1;
    ASSERT_EQ(right - left + 1, width);
    EXPECT_EQ(box.text(left, 21, width),
              "\xC9" + std::string(static_cast<std::size_t>(width - 2), '\xCD') + "\xBB");
    EXPECT_EQ(box.text(left, 24, width),
              "\xC8" + std::string(static_cast<std::size_t>(width - 2), '\xCD') + "\xBC");
    const int first = left + 1 + (width - 2 - 28) / 2;
    EXPECT_EQ(box.text(first, 22, 28), "Unable To Save Configuration") << box.picture();
    EXPECT_EQ(box.cell(first, 22).attr, attr(142, red));
    const int second = left + 1 + (width - 2 - static_cast<int>(shown.size())) / 2;
    EXPECT_EQ(box.text(second, 23, static_cast<int>(shown.size())), shown) << box.picture();
    EXPECT_EQ(box.cell(second, 23).attr, attr(15, red));
    EXPECT_EQ(box.cell(left, 21).attr, attr(15, red));
    if (reason.size() > 68) {
      EXPECT_EQ(shown.substr(shown.size() - 19), ": Permission denied") << shown;
    }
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
    EXPECT_EQ(back.text(1, 21, 80), b.at_keys[0].text(1, 21, 80));
    EXPECT_EQ(back.text(1, 24, 80), b.at_keys[0].text(1, 24, 80));
    EXPECT_EQ(config::live_config().clear_screen, 'N');
  }
}

}  // namespace
}  // namespace zam::editor
