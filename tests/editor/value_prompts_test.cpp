// The value prompts of keys 1, 2, 3, 4, 5 and A, read_field's rules, the
// full-path test with its refusal line, and the toggles of keys 8 and 9.
#include "editor/value_prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "editor_harness.h"

namespace zam::editor {
namespace {

using testing::attr;
using testing::EditorTest;
using testing::Keys;
using testing::Screen;

// Feeds the editor scripted keys and checks the screens it draws, the live config record it
// changes and, in one test, the bytes it saves. In the lists given to run, a plain string stands
// for one key per character, and an empty one for no key. screens().at_keys starts with the main
// screen and gains a screen as each later key is awaited, so index n shows the state after n keys.
// Tests therefore preset record fields before run and read fields and screens after it. Columns
// and rows count from 1; the tables hold one test case per row.
constexpr std::uint8_t blue = 1;

// Calls the parser without the editor. An empty optional means that no digit follows the blanks
// and the optional sign, and at the days prompt such an answer leaves the value alone. A number
// cut short by another character, as in "7x", still counts.
TEST(LeadingInteger, AsTheDaysPromptReadsIt) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {
      // Plain numbers and signs.
      {"45", 45},
      {"-5", -5},
      {"+7", 7},
      {"999", 999},
      {"-99", -99},
      // Digits stop at the first other character.
      {"7x", 7},
      {"1 2", 1},
      // Leading blanks are skipped, tabs too.
      {" 5", 5},
      {"\t9", 9},
      // Not a number.
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"- 5", std::nullopt},
      {"", std::nullopt},
      {"x7", std::nullopt},
  };
  for (const Case& c : cases) {
    // The quotes make a failing blank, tab or empty text visible in the message.
    EXPECT_EQ(leading_integer(c.text), c.value) << '"' << c.text << '"';
  }
}

using PromptTest = EditorTest;

// The prompt window over the main window, and what the operator sees once a key is typed.
TEST_F(PromptTest, PromptOverTheMainWindow) {
  // Two keys give three screens: 0 is the main screen, 1 the prompt just opened, 2 the prompt
  // after the x.
  run({"4", "x"});
  ASSERT_EQ(screens().at_keys.size(), 3u);
  EXPECT_TRUE(at_key(1).shows(R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│        ╔═════════════════════════════════════════════════════════════╗       │
│        ║                        Zamrite Config                       ║       │
│        ║                                                             ║       │
│        ║    1. Include Days:  30    2. Minimum Include Access:  z    ║       │
│        ║                                                             ║       │
│        ║    3. Your BBS Name: Unknown BBS                            ║       │
│        ║                                                             ║       │
│        ║    4. ASCII Bulletin NONE                                   ║       │
│        ║                                                             ║       │
│        ║    5. ANSI Bulletin  NONE                                   ║       │
│        ║                                                             ║       │
│        ║    6. ANSI Bulletin Colors     7. GT Ver.  14.00 - 18.00    ║       │
│        ║                                                             ║       │
│        ║    8. Clear Screen Prior To Display? [Y]                    ║       │
│        ║                                                             ║       │
│        ║    9╔═══════════════════════════════════════════════════╗   ║       │
│        ║     ║          Enter The Path And Name Of Your          ║   ║       │
│        ║    A║                   ASCII Bulletin                  ║   ║       │
│        ║     ║     [---------------------------------------]     ║   ║       │
│        ║    B║                                                   ║   ║       │
│        ║     ╚═══════════════════════════════════════════════════╝   ║       │
│        ║      S)ave and Exit   [ESC] Abort and Exit   D)os Shell     ║       │
│        ╚═════════════════════════════════════════════════════════════╝       │
└──────────────────────────────────────────────────────────────────────────────┘
)"));
  // The template is 41 columns wide: two brackets around 39 places. The x takes the first place,
  // so 38 dashes remain, and 1 + 1 + 38 + 1 = 41.
  EXPECT_EQ(at_key(2).text(22, 20, 41), "[x" + std::string(38, '-') + "]");
}

// One prompt as it stands before anything is typed. The window covers columns 16 to 68 for each
// key; only the questions and the template differ.
struct PromptPicture {
  const char* key;
  const char* rows;  // the screen's rows 17 to 22, where the prompt window stands
  // Column of the opening bracket; the first place to type in is one further right.
  int template_col;
  // Counts both brackets, so the field takes two characters fewer: 5 for key 1 means three. A
  // template of odd length is centred on column 42, the window's middle: 40 + 5 / 2 = 42.
  int template_length;
};
// clang-format off
const PromptPicture prompt_pictures[] = {
    {"1", R"(
│        ║    9╔═══════════════════════════════════════════════════╗   ║       │
│        ║     ║                                                   ║   ║       │
│        ║    A║            Days To Consider As New User           ║   ║       │
│        ║     ║                       [---]                       ║   ║       │
│        ║    B║                                                   ║   ║       │
│        ║     ╚═══════════════════════════════════════════════════╝   ║       │
)", 40, 5},
    {"2", R"(
│        ║    9╔═══════════════════════════════════════════════════╗   ║       │
│        ║     ║                                                   ║   ║       │
│        ║    A║          Minimum Access Level To Include          ║   ║       │
│        ║     ║                        [-]                        ║   ║       │
│        ║    B║                                                   ║   ║       │
│        ║     ╚═══════════════════════════════════════════════════╝   ║       │
)", 41, 3},
    {"3", R"(
│        ║    9╔═══════════════════════════════════════════════════╗   ║       │
│        ║     ║                                                   ║   ║       │
│        ║    A║             Enter The Name Of Your BBS            ║   ║       │
│        ║     ║       [-----------------------------------]       ║   ║       │
│        ║    B║                                                   ║   ║       │
│        ║     ╚═══════════════════════════════════════════════════╝   ║       │
)", 24, 37},
    {"4", R"(
│        ║    9╔═══════════════════════════════════════════════════╗   ║       │
│        ║     ║          Enter The Path And Name Of Your          ║   ║       │
│        ║    A║                   ASCII Bulletin                  ║   ║       │
│        ║     ║     [---------------------------------------]     ║   ║       │
│        ║    B║                                                   ║   ║       │
│        ║     ╚═══════════════════════════════════════════════════╝   ║       │
)", 22, 41},
    {"5", R"(
│        ║    9╔═══════════════════════════════════════════════════╗   ║       │
│        ║     ║          Enter The Path And Name Of Your          ║   ║       │
│        ║    A║                   ANSI Bulletin                   ║   ║       │
│        ║     ║     [---------------------------------------]     ║   ║       │
│        ║    B║                                                   ║   ║       │
│        ║     ╚═══════════════════════════════════════════════════╝   ║       │
)", 22, 41},
    {"a", R"(
│        ║    9╔═══════════════════════════════════════════════════╗   ║       │
│        ║     ║        Enter Any Access Levels That Should        ║   ║       │
│        ║    A║           Be EXCLUDED From The Bulletins          ║   ║       │
│        ║     ║           [----------------------------]          ║   ║       │
│        ║    B║                                                   ║   ║       │
│        ║     ╚═══════════════════════════════════════════════════╝   ║       │
)", 28, 30},
};
// clang-format on

using EachPromptsPicture = testing::EditorCaseTest<PromptPicture>;

// The x is echoed at every prompt, the days prompt included: characters are not filtered while
// typing, and a days answer is judged only once Enter ends it.
TEST_P(EachPromptsPicture, Case) {
  const PromptPicture& c = GetParam();
  // Open the prompt, type one character, and stop there.
  run({c.key, "x"});
  // Fatal, because the screens at index 1 and 2 are used below.
  ASSERT_EQ(screens().at_keys.size(), 3u);
  const Screen& p = at_key(1);
  // Rows 17 to 22 are the whole height of the window, from its top frame to its bottom frame.
  EXPECT_TRUE(p.rows_show(17, 22, c.rows));
  // Blue with a white frame and questions, the template in yellow; no shadow beside it.
  EXPECT_TRUE(p.has_attrs({
      {16, 17, 51, attr(15, blue)},
      {17, 18, 51, attr(15, blue)},
      {17, 19, 51, attr(15, blue)},
      {c.template_col, 20, c.template_length, attr(14, blue)},
      {16, 22, 53, attr(15, blue)},
  }));
  // Column 68 is the right frame and 69 the first column outside it. It must look as it did on the
  // main screen, before the prompt opened.
  EXPECT_EQ(p.cell(69, 20), at_key(0).cell(69, 20));
  // The cursor on the first dash, and the echo there in yellow on blue.
  EXPECT_EQ(p.cursor_col, c.template_col + 1);
  EXPECT_EQ(p.cursor_row, 20);
  EXPECT_EQ(p.cursor, platform::CursorShape::normal);
  const Screen& typed = at_key(2);
  EXPECT_EQ(typed.text(c.template_col, 20, 2), "[x");
  // Checks the typed cell alone: the echo must keep the template's colours instead of bringing its
  // own.
  EXPECT_TRUE(typed.has_attrs({{c.template_col + 1, 20, 1, attr(14, blue)}}));
  EXPECT_EQ(typed.cursor_col, c.template_col + 2);
}

INSTANTIATE_TEST_SUITE_P(PromptTest,
                         EachPromptsPicture,
                         ::testing::ValuesIn(prompt_pictures),
                         test::names_from([](const PromptPicture& c) {
                           // Each key occurs once in this table, so the key is enough for the
                           // distinct test names that gtest requires.
                           return std::string("key_") + c.key;
                         }));

// An answer to key 1 and the value expected in include_days afterwards. The field holds three
// characters, so typed values run from -99 to 999.
struct DaysAnswer {
  const char* typed;
  int stored;
};
// The test starts from 12, which is neither the default 30 nor any typed number. "abc" giving 12
// thus proves that the value was kept, and an empty answer giving 30 that the default was written.
const DaysAnswer days_answers[] = {
    {"45", 45},
    {"-5", -5},
    {"7x", 7},
    // Not a number: unchanged.
    {"abc", 12},
    // Empty: the default.
    {"", 30},
    // The fourth key is ignored.
    {"1234", 123},
    {"999", 999},
    {"-99", -99},
};

using DaysAnswers = testing::EditorCaseTest<DaysAnswer>;

TEST_P(DaysAnswers, Case) {
  const DaysAnswer& c = GetParam();
  // Must come before run, which works on this same live record.
  config::live_config().include_days = 12;
  run({"1", c.typed, "\r"});
  EXPECT_EQ(config::live_config().include_days, c.stored) << c.typed;
  // The main screen shows the value in its three columns.
  const std::string shown = std::to_string(c.stored);
  // The value is padded to three columns, so that digits left over from a longer value would show:
  // 7 is expected as "7" and two blanks. The subtraction is unsigned, so a stored value in the
  // table must not be longer than three characters.
  EXPECT_EQ(screens().at_keys.back().text(33, 5, 3), shown + std::string(3 - shown.size(), ' '))
      << c.typed;
  // Column 16 of row 22 is the window's lower left corner while the prompt is open; a blank there
  // means that the main screen is back.
  EXPECT_EQ(screens().at_keys.back().cell(16, 22).ch, ' ') << "prompt hidden after " << c.typed;
}

INSTANTIATE_TEST_SUITE_P(PromptTest,
                         DaysAnswers,
                         ::testing::ValuesIn(days_answers),
                         test::names_from([](const DaysAnswer& c) { return c.typed; }));

// Each row gives the expected value of all three text fields, not just of the one its key edits,
// so a prompt that wrote to the wrong field would fail.
struct TextAnswer {
  const char* key;
  const char* typed;
  // A string for the table's sake; the test compares its first character. A blank is a real answer
  // here and differs from an empty one.
  const char* min_access;  // one character
  const char* bbs_name;
  const char* exclude_levels;
};
// The limits follow from the templates. Key 3 has 37 - 2 = 35 places, so the 39 typed characters
// lose their last four, "9xyz". Key A has 30 - 2 = 28, so "0123" at the end is cut to "01".
const TextAnswer text_answers[] = {
    // Key 2: the first character as typed; empty gives 'z'.
    {"2", " ", " ", "Unknown BBS", "NONE"},
    {"2", "a", "a", "Unknown BBS", "NONE"},
    {"2", "", "z", "Unknown BBS", "NONE"},
    // Key 3: the name as typed, case kept; empty gives the default.
    {"3", "The Dark Side", "z", "The Dark Side", "NONE"},
    {"3", "", "z", "Unknown BBS", "NONE"},
    // At most 35 characters.
    {"3", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789xyz", "z", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678",
     "NONE"},
    // Key A: as typed, case kept, no test; empty gives "NONE".
    {"A", "sz", "z", "Unknown BBS", "sz"},
    {"a", "", "z", "Unknown BBS", "NONE"},
    {"a", "abcdefghijklmnopqrstuvwxyz0123", "z", "Unknown BBS", "abcdefghijklmnopqrstuvwxyz01"},
};

using TextAnswers = testing::EditorCaseTest<TextAnswer>;

// Fields that the key does not edit are expected at their defaults, so the cases rely on a live
// record that starts out with the default values.
TEST_P(TextAnswers, Case) {
  const TextAnswer& c = GetParam();
  run({c.key, c.typed, "\r"});
  const config::ConfigRecord& r = config::live_config();
  EXPECT_EQ(r.min_access, c.min_access[0]) << c.key << " " << c.typed;
  EXPECT_EQ(config::field_text(r.bbs_name), c.bbs_name) << c.key << " " << c.typed;
  EXPECT_EQ(config::field_text(r.exclude_levels), c.exclude_levels) << c.key << " " << c.typed;
}

INSTANTIATE_TEST_SUITE_P(PromptTest,
                         TextAnswers,
                         ::testing::ValuesIn(text_answers),
                         test::names_from([](const TextAnswer& c) {
                           // The empty answer occurs under several keys, so the typed text alone
                           // would not give distinct names.
                           return std::string("key_") + c.key + " " + c.typed;
                         }));

// Backspace and Left both erase the last character; Left does not move the cursor through the
// text. Neither ESC nor a bell ends the prompt: both are stored as characters, and only Enter
// finishes the answer.
TEST_F(PromptTest, ReadFieldRules) {
  run({"3", "ab", key::backspace, "c", key::left, "d", key::f1, key::up, key::del, key::esc, "\x07",
       "\r"});
  // a, b, erase, c, erase, d; F1, Up and Delete ignored; ESC and a bell typed.
  EXPECT_EQ(config::field_text(config::live_config().bbs_name), "ad\x1B\x07");

  // The named keys count as one screen each, like typed characters. Index 4 follows "3", a, b and
  // Backspace; index 11 follows ESC, the eleventh key.
  const std::vector<Screen>& s = screens().at_keys;
  // After "ab" and Backspace: the b is blanked in the echo colours.
  const Screen& erased = s.at(4);
  EXPECT_EQ(erased.cell(25, 20), (platform::Cell{'a', attr(14, blue)}));
  // An erased place turns blank and does not get its dash back, so the template shows how far the
  // text once reached.
  EXPECT_EQ(erased.cell(26, 20), (platform::Cell{' ', attr(14, blue)}));
  EXPECT_EQ(erased.cursor_col, 26);
  // ESC is echoed as its glyph.
  const Screen& with_esc = s.at(11);
  EXPECT_EQ(with_esc.text(25, 20, 3), "ad\x1B");
  // The field starts at column 25, so three characters fill 25 to 27 and the cursor waits at 28.
  EXPECT_EQ(with_esc.cursor_col, 28);
  // Counts the whole run: the typed \x07 accounts for the single bell, so the ignored keys and the
  // erasing sound none.
  EXPECT_EQ(screens().bells, 1);
}

// Neither erase key may step left over the bracket or blank the first dash. Index 3 is the screen
// after both of them, with the cursor still at 40 + 1 = 41.
TEST_F(PromptTest, EraseOnAnEmptyFieldDoesNothing) {
  run({"1", key::backspace, key::left, "7", "\r"});
  EXPECT_EQ(config::live_config().include_days, 7);
  EXPECT_EQ(at_key(3).cursor_col, 41);
  EXPECT_EQ(at_key(3).text(40, 20, 5), "[---]");
}

// Key 2 has room for one character. The b neither replaces the a nor closes the prompt; Enter is
// still needed.
TEST_F(PromptTest, KeysPastTheMaximumAreNotEchoed) {
  run({"2", "ab", "\r"});
  EXPECT_EQ(config::live_config().min_access, 'a');
  EXPECT_EQ(at_key(3).text(41, 20, 3), "[a]");
}

// Storing a name writes its characters and the ending null and leaves the rest of the field alone,
// and the saved record keeps those older bytes too.
TEST_F(PromptTest, ANewNameLeavesTheOldBytesBehindItsEnd) {
  EXPECT_EQ(run({"3", "Zed\r", "S"}), 0);
  const std::optional<std::string> stored = stored_record();
  // Fatal, since the optional is dereferenced below.
  ASSERT_TRUE(stored);
  std::string expected = testing::default_record_bytes();
  // The name starts at byte 3 of the record. Four bytes, "Unkn", give way to "Zed" and its null,
  // and "own BBS" stays behind. The explicit length 4 is needed because a string built from the
  // bare literal would end before the null.
  expected.replace(3, 4, std::string("Zed\0", 4));  // "Zed\0own BBS\0"
  EXPECT_EQ(*stored, expected);
}

// An answer to key 4 or 5 and the path expected in the record.
struct PathAnswer {
  const char* key;
  const char* typed;
  const char* stored;  // nullptr: refused
};
// The same text can pass for one key and fail for the other: a name without an extension is enough
// for key 4 but not for key 5. A final dot counts as an extension, while a name that is only an
// extension, or only dots, is no file name.
const PathAnswer path_answers[] = {
    // Drive, directory and file name; the ANSI path needs an extension too.
    {"4", "C:\\GT\\NEWUSERS", "C:\\GT\\NEWUSERS"},
    {"5", "C:\\GT\\NEWUSERS", nullptr},
    {"5", "C:\\GT\\NEWUSERS.ANS", "C:\\GT\\NEWUSERS.ANS"},
    // Missing parts.
    {"4", "C:NEWUSERS.TXT", nullptr},
    {"4", "\\GT\\NEWUSERS.TXT", nullptr},
    {"4", "C:\\GT\\", nullptr},
    {"4", "C:\\GT\\.ANS", nullptr},
    {"5", "C:\\GT\\.ANS", nullptr},
    {"4", "C:\\GT\\..", nullptr},
    {"4", "C:\\GT\\.", nullptr},
    // A separator after the drive is enough for a directory.
    {"4", "C:GT\\NEWUSERS.TXT", "C:GT\\NEWUSERS.TXT"},
    {"5", "C:GT\\NEWUSERS.TXT", "C:GT\\NEWUSERS.TXT"},
    // Forward slashes, small letters (stored in capitals), a final dot.
    {"5", "c:/gt/new.ans", "C:/GT/NEW.ANS"},
    {"5", "C:\\GT\\BULL.", "C:\\GT\\BULL."},
    {"4", "d:\\bbs\\Bull.Txt", "D:\\BBS\\BULL.TXT"},
    // Leading blanks are skipped by the test and kept in the answer.
    {"4", "  C:\\GT\\NEW", "  C:\\GT\\NEW"},
    {"4", "   ", nullptr},
    // Wildcards are not refused.
    {"5", "C:\\GT\\*.ANS", "C:\\GT\\*.ANS"},
    // A typed NONE is tested like any answer; ESC is typed, not a way out.
    {"4", "none", nullptr},
    {"5", "\x1B", nullptr},
};

using FullPathTest = testing::EditorCaseTest<PathAnswer>;

// An accepted answer closes the prompt, but a refused one leaves it open, so the two kinds need
// different keys to get back to the main screen.
TEST_P(FullPathTest, Case) {
  const PathAnswer& c = GetParam();
  config::ConfigRecord& r = config::live_config();
  // Both paths get old values that no case types and that differ from "NONE", so a field that was
  // not written, or wrongly written, shows.
  config::set_field_text(r.ascii_path, "C:\\OLD\\A.TXT");
  config::set_field_text(r.ansi_path, "C:\\OLD\\A.ANS");
  // A refused answer is followed by any key and an empty answer ("NONE").
  if (c.stored != nullptr) {
    run({c.key, c.typed, "\r"});
  } else {
    // The q only dismisses the refusal and is not typed into the new field. The second Enter then
    // answers an empty field, which stores "NONE" without a path test.
    run({c.key, c.typed, "\r", "q", "\r"});
  }
  const std::string& field = std::string(c.key) == "4" ? config::field_text(r.ascii_path)
                                                       : config::field_text(r.ansi_path);
  const std::size_t rising_tones = screens().tone_durations().size();
  if (c.stored != nullptr) {
    EXPECT_EQ(field, c.stored) << c.key << " " << c.typed;
    EXPECT_EQ(rising_tones, 0u) << c.key << " " << c.typed;
  } else {
    EXPECT_EQ(field, "NONE") << c.key << " " << c.typed;
    // One refusal plays eight tones, so eight also means that the empty second answer was not
    // refused.
    EXPECT_EQ(rising_tones, 8u) << c.key << " " << c.typed;
  }
  const std::string other = std::string(c.key) == "4" ? config::field_text(r.ansi_path)
                                                      : config::field_text(r.ascii_path);
  // The first seven characters, "C:\OLD\", are common to both old values, so one comparison serves
  // whichever path the key does not edit.
  EXPECT_EQ(other.substr(0, 7), "C:\\OLD\\") << c.key << " " << c.typed;
}

INSTANTIATE_TEST_SUITE_P(PromptTest,
                         FullPathTest,
                         ::testing::ValuesIn(path_answers),
                         test::names_from([](const PathAnswer& c) {
                           // Some paths are tried under both keys, so the name needs the key as
                           // well as the text.
                           return std::string("key_") + c.key + " " + c.typed;
                         }));

TEST_F(PromptTest, RefusalLineToneAndRetry) {
  // The same prompt takes both answers; key 4 is not pressed again after the refusal.
  run({"4", "C:NEW.TXT\r", "q", "c:\\gt\\new.txt\r"});
  const std::vector<Screen>& s = screens().at_keys;
  // 0: main screen, 1-10: the answer, 11: any key after the refusal.  The answer stays, the
  // refusal in blinking red under it, and no cursor.
  const Screen& refused = s.at(11);
  EXPECT_TRUE(refused.rows_show(17, 22, R"(
│        ║    9╔═══════════════════════════════════════════════════╗   ║       │
│        ║     ║          Enter The Path And Name Of Your          ║   ║       │
│        ║    A║                   ASCII Bulletin                  ║   ║       │
│        ║     ║     [C:NEW.TXT------------------------------]     ║   ║       │
│        ║    B║          Full Path And Filename Required          ║   ║       │
│        ║     ╚═══════════════════════════════════════════════════╝   ║       │
)"));
  // The refusal text has 31 characters, in columns 27 to 57. Colour 132 is red, 4, plus 128 for
  // blinking.
  EXPECT_TRUE(refused.has_attrs({{27, 21, 31, attr(132, blue)}}));
  EXPECT_EQ(refused.cursor, platform::CursorShape::hidden);
  // Eight tones, from 100 to 800 in steps of 100, each with duration 25. The comparison covers the
  // whole run and its order, so the accepted second answer must add no tone.
  std::vector<std::pair<int, long>> rising;
  for (int f = 100; f <= 800; f += 100) {
    rising.emplace_back(f, 25);
  }
  EXPECT_EQ(screens().tone_durations(), rising);

  // The retry starts afresh: refusal gone, the template empty, the cursor back on its first dash.
  const Screen& retry = s.at(12);
  EXPECT_TRUE(retry.rows_show(17, 22, R"(
│        ║    9╔═══════════════════════════════════════════════════╗   ║       │
│        ║     ║          Enter The Path And Name Of Your          ║   ║       │
│        ║    A║                   ASCII Bulletin                  ║   ║       │
│        ║     ║     [---------------------------------------]     ║   ║       │
│        ║    B║                                                   ║   ║       │
│        ║     ╚═══════════════════════════════════════════════════╝   ║       │
)"));
  // The opening bracket stands at column 22, as in the table for key 4.
  EXPECT_EQ(retry.cursor_col, 23);
  EXPECT_EQ(retry.cursor_row, 20);
  EXPECT_EQ(retry.cursor, platform::CursorShape::normal);

  EXPECT_EQ(config::field_text(config::live_config().ascii_path), "C:\\GT\\NEW.TXT");
  // The main screen must show the path as stored, in capitals, not as typed.
  EXPECT_EQ(s.back().text(33, 9, 13), "C:\\GT\\NEW.TXT");
}

// Enter alone skips the path test, although "NONE" typed out would be refused. The old path is set
// first so that the change to "NONE" can be seen.
TEST_F(PromptTest, EmptyPathAnswerStoresNone) {
  config::set_field_text(config::live_config().ansi_path, "C:\\GT\\X.ANS");
  run({"5", "\r"});
  EXPECT_EQ(config::field_text(config::live_config().ansi_path), "NONE");
  EXPECT_TRUE(screens().tones.empty());
}

struct Toggle {
  const char* key;
  char before;
  char after;
};
// Only 'Y' turns into 'N', and only '7' into '8'. Whatever else the field holds, a small 'y' or a
// null included, goes to 'Y' or '7', so one key press repairs an odd value.
const Toggle toggles[] = {
    {"8", 'Y', 'N'}, {"8", 'N', 'Y'}, {"8", 'x', 'Y'}, {"8", 'y', 'Y'},
    {"9", '7', '8'}, {"9", '8', '7'}, {"9", 'x', '7'}, {"9", '\0', '7'},
};

using Toggles = testing::EditorCaseTest<Toggle>;

TEST_P(Toggles, Case) {
  const Toggle& c = GetParam();
  config::ConfigRecord& r = config::live_config();
  // A reference into the live record: it sets the starting value before run and reads the result
  // after it.
  char& field = std::string(c.key) == "8" ? r.clear_screen : r.ascii_bits;
  field = c.before;
  // A toggle acts on its key alone, with no prompt and no Enter, so the last screen already shows
  // the new value.
  run({c.key});
  EXPECT_EQ(field, c.after) << c.key << " on " << int{c.before};
  const Screen& shown = screens().at_keys.back();
  EXPECT_EQ(std::string(c.key) == "8" ? shown.cell(50, 15).ch : shown.cell(64, 17).ch,
            static_cast<std::uint8_t>(c.after))
      << c.key << " on " << int{c.before};
}

INSTANTIATE_TEST_SUITE_P(PromptTest,
                         Toggles,
                         ::testing::ValuesIn(toggles),
                         test::names_from([](const Toggle& c) {
                           // The starting value is written as a number because it may be a null,
                           // and because 'Y' and 'y' should stay clearly apart.
                           return std::string("key_") + c.key + " on " +
                                  std::to_string(int{c.before});
                         }));

}  // namespace
}  // namespace zam::editor
