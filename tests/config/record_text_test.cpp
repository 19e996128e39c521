#include "config/record_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zam::config {
namespace {

TEST(RecordText, DefaultsShown) {
  // The whole output is compared, so the names, their order and the newline behind the last line
  // are all fixed here. The order is that of the stored bytes, and the ten colours share one line.
  EXPECT_EQ(record_text(default_config()),
            "include_days=30\n"
            "min_access=z\n"
            "bbs_name=Unknown BBS\n"
            "ascii_path=NONE\n"
            "ansi_path=NONE\n"
            "clear_screen=Y\n"
            "ascii_bits=8\n"
            "gt_version=1\n"
            "sort_order=1\n"
            "exclude_levels=NONE\n"
            "colours=1,14,4,15,0,9,0,0,7,3\n");
}

TEST(RecordText, ValuesNoEditorStoresAreShownAsTheyAre) {
  // The values are put straight into the record, past the rules of set_field. record_text has to
  // show them unchanged, without refusing, clamping or masking them, so that a user sees what is
  // really stored.
  ConfigRecord record = default_config();
  record.include_days = -32768;
  record.sort_order = '9';
  // This byte is a shade character in code page 437, so a field meant for a digit still comes out
  // as readable UTF-8.
  record.gt_version = '\xB0';
  record.colours = {-1, 16, 255, 0, 0, 0, 0, 0, 8, -7};
  record.bbs_name.fill('N');  // no NUL inside the field
  std::string text = record_text(record);
  EXPECT_NE(text.find("include_days=-32768\n"), std::string::npos) << text;
  EXPECT_NE(text.find("sort_order=9\n"), std::string::npos) << text;
  EXPECT_NE(text.find("gt_version=░\n"), std::string::npos) << text;
  EXPECT_NE(text.find("colours=-1,16,255,0,0,0,0,0,8,-7\n"), std::string::npos) << text;
  // The name fills all 37 bytes. The newline in the expected text shows that reading stopped at
  // the end of the field and did not run on into ascii_path.
  EXPECT_NE(text.find("bbs_name=" + std::string(37, 'N') + "\n"), std::string::npos) << text;
}

// One row of the set_field tables in the two tests further down. An empty shown marks a refusal,
// and rule is then looked for in the message; otherwise the message has to be empty and rule is
// not used.
struct SetCase {
  std::string name;
  std::string value;
  std::string shown;  // the line record_text gives afterwards, or "" when refused
  std::string rule;   // part of the refusal message
};

// Text goes in and out as UTF-8 and is stored as code page 437.
TEST(RecordText, TextIsUtf8OutsideAndCodePage437Inside) {
  struct Case {
    const char* typed;
    std::string stored;
    const char* shown;
  };
  const Case cases[] = {
      // characters through the console's table
      {"Café Zoë", "Caf\x82 Zo\x89", "Café Zoë"},
      {"░▒▓ ½ ß \u00A0", "\xB0\xB1\xB2 \xAB \xE1 \xFF", "░▒▓ ½ ß \u00A0"},
      // \xNN for any byte; control bytes are shown that way
      {"\\x1B[31mX", "\x1B[31mX", "\\x1B[31mX"},
      {"\\x7f\\xe9", "\x7F\xE9", "\\x7FΘ"},
      // a backslash that is no escape stays, and is shown as \x5C only where
      // it would read as one
      {"C:\\BBS\\X1F", "C:\\BBS\\X1F", "C:\\BBS\\X1F"},
      {"a\\xZZ\\x4", "a\\xZZ\\x4", "a\\xZZ\\x4"},
      {"a\\x5Cx41", "a\\x41", "a\\x5Cx41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedValue value = typed_value(c.typed);
    EXPECT_EQ(value.error, "");
    EXPECT_EQ(value.bytes, c.stored);
    EXPECT_EQ(shown_value(c.stored), c.shown);
  }
}

// Whatever a field holds, what show prints, given back to set, stores it again.
TEST(RecordText, ShownValuesReadBackToTheSameBytes) {
  // Starts at 1 because a NUL ends a text and cannot be part of one. With three endings for each
  // of 255 bytes, 765 texts make the round trip.
  for (int byte = 1; byte <= 0xFF; ++byte) {
    // The endings are nothing, a text that looks like a complete escape, and one that lacks its
    // second digit. They test whether a backslash is escaped exactly where its neighbours would
    // turn it into an escape.
    for (const std::string& around : {std::string(), std::string("\\x41"), std::string("x4")}) {
      // The leading backslash puts each byte right behind the character that starts an escape.
      // When the byte is itself a backslash, the text begins with two of them, and each has to be
      // judged by what follows it.
      const std::string stored = "\\" + std::string(1, static_cast<char>(byte)) + around;
      const TypedValue back = typed_value(shown_value(stored));
      EXPECT_EQ(back.error, "") << "byte " << byte;
      EXPECT_EQ(back.bytes, stored) << "byte " << byte << " shown as " << shown_value(stored);
    }
  }
}

TEST(RecordText, RefusesWhatCodePage437CannotHoldAndRawControls) {
  struct Case {
    const char* typed;
    const char* error;
  };
  const Case cases[] = {
      // no CP437 form, also for a glyph the console draws for a control byte
      {"5 €", "\"€\" (U+20AC) has no code page 437 form"},
      {"☺", "\"☺\" (U+263A) has no code page 437 form"},
      {"😀", "\"😀\" (U+1F600) has no code page 437 form"},
      // control characters written raw
      {"\x1B[2J", "control character 0x1B written raw; write it as \\x1B"},
      {"a\tb", "control character 0x09 written raw; write it as \\x09"},
      {"\x7F", "control character 0x7F written raw; write it as \\x7F"},
      // not UTF-8: Latin-1, cut short, overlong, a surrogate
      {"Caf\xE9", "not UTF-8 (byte 0xE9); write a code page 437 byte as \\xNN"},
      {"x\xC3", "not UTF-8 (byte 0xC3)"},
      {"\xC0\xAF", "not UTF-8 (byte 0xC0)"},
      {"\xED\xA0\x80", "not UTF-8 (byte 0xED)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedValue value = typed_value(c.typed);
    EXPECT_NE(value.error.find(c.error), std::string::npos) << value.error;
    EXPECT_EQ(value.bytes, "");
  }
  // set_field names the field, and stores nothing.
  ConfigRecord record = default_config();
  EXPECT_EQ(set_field(record, "bbs_name", "Caf€"),
            "bbs_name: \"€\" (U+20AC) has no code page 437 form");
  EXPECT_EQ(record_text(record), record_text(default_config()));
}

TEST(RecordText, LengthsCountCharacters) {
  ConfigRecord record = default_config();
  // 34 letters and é make 35 characters, the most allowed, although they take 36 bytes as UTF-8.
  // Stored, é is the single byte 0x82, so counting the typed bytes would refuse a name that fits.
  EXPECT_EQ(set_field(record, "bbs_name", std::string(34, 'n') + "é"), "");
  EXPECT_EQ(field_text(record.bbs_name), std::string(34, 'n') + "\x82");
  // One letter more makes 36 characters, which is over the limit.
  EXPECT_EQ(set_field(record, "bbs_name", std::string(35, 'n') + "é"),
            "bbs_name: at most 35 characters");
  // The escape is typed as four characters but stands for one, so this is 27 + 1 = 28, exactly the
  // limit. The length therefore has to be taken after decoding.
  EXPECT_EQ(set_field(record, "exclude_levels", std::string(27, 'q') + "\\x01"), "");
  // ü is two bytes in UTF-8 and one in code page 437, so it passes the rule of one character.
  EXPECT_EQ(set_field(record, "min_access", "ü"), "");
  EXPECT_EQ(record.min_access, '\x81');
}

// \xNN belongs to the text fields.  A DOS path is full of backslashes, and
// every other value is taken as typed.
TEST(RecordText, EscapesOnlyInTheTextFields) {
  const SetCase cases[] = {
      // taken literally
      {"ascii_path", "c:\\bbs\\xfer\\new.txt", "ascii_path=C:\\BBS\\XFER\\NEW.TXT", ""},
      {"ansi_path", "c:\\x41\\x1b.ans", "ansi_path=C:\\X41\\X1B.ANS", ""},
      {"include_days", "\\x31", "", "include_days: must be a whole number"},
      {"sort_order", "\\x31", "", "sort_order: must be a digit from 1 to 8"},
      {"colours.F1", "\\x31", "", "colours: F1 must be a number from 0 to 15"},
      // decoded
      {"bbs_name", "a\\x1Bb\\x5C", "bbs_name=a\\x1Bb\\", ""},
      {"exclude_levels", "\\x01\\xFE", "exclude_levels=\\x01■", ""},
      {"min_access", "\\x7F", "min_access=\\x7F", ""},
      // a NUL would end the text there, and the rest would be lost
      {"bbs_name", "Board\\x00Name", "", "bbs_name: \\x00 refused: a NUL byte"},
      {"exclude_levels", "\\x00", "", "exclude_levels: \\x00 refused"},
      {"min_access", "\\x00", "", "min_access: \\x00 refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + "=" + c.value);
    ConfigRecord record = default_config();
    const std::string error = set_field(record, c.name, c.value);
    if (c.shown.empty()) {
      EXPECT_NE(error.find(c.rule), std::string::npos) << error;
      EXPECT_EQ(record_text(record), record_text(default_config()));
    } else {
      EXPECT_EQ(error, "");
      EXPECT_NE(("\n" + record_text(record)).find("\n" + c.shown + "\n"), std::string::npos)
          << record_text(record);
    }
  }
  // A path is shown as it is stored, so that set reads it back literally.
  ConfigRecord by_hand = default_config();
  set_field_text(by_hand.ascii_path, "C:\\xab\\N.TXT");
  EXPECT_NE(record_text(by_hand).find("\nascii_path=C:\\xab\\N.TXT\n"), std::string::npos)
      << record_text(by_hand);
  EXPECT_EQ(text_field_names(), "min_access, bbs_name, exclude_levels");
}

TEST(RecordText, SetFieldAppliesTheEditorsRules) {
  const std::string path41 = "C:\\" + std::string(32, 'D') + "\\F.TXT";   // 3 + 32 + 6 = 41
  const std::string path_ok = "C:\\" + std::string(30, 'd') + "\\F.TXT";  // 39 characters
  const std::vector<SetCase> cases = {
      // include_days: -99 to 999 in at most three characters; empty gives 30
      {"include_days", "999", "include_days=999", ""},
      {"include_days", "-99", "include_days=-99", ""},
      {"include_days", "+5", "include_days=5", ""},
      {"include_days", "", "include_days=30", ""},
      {"include_days", "1000", "", "include_days: must be a whole number from -99 to 999"},
      {"include_days", "-100", "", "from -99 to 999"},
      {"include_days", "7x", "", "from -99 to 999"},
      {"include_days", " 7", "", "from -99 to 999"},
      {"include_days", "-", "", "from -99 to 999"},
      // min_access: one character as typed; empty gives z
      {"min_access", " ", "min_access= ", ""},
      {"min_access", "a", "min_access=a", ""},
      {"min_access", "", "min_access=z", ""},
      {"min_access", "ab", "", "min_access: must be one character"},
      // bbs_name: at most 35 characters, case kept; empty gives Unknown BBS
      {"bbs_name", std::string(35, 'n'), "bbs_name=" + std::string(35, 'n'), ""},
      {"bbs_name", "", "bbs_name=Unknown BBS", ""},
      {"bbs_name", std::string(36, 'n'), "", "bbs_name: at most 35 characters"},
      // paths: NONE or a full path of at most 39 characters, upper-cased
      {"ascii_path", "c:\\gt\\newusers", "ascii_path=C:\\GT\\NEWUSERS", ""},
      {"ascii_path", "C:GT\\NEWUSERS.TXT", "ascii_path=C:GT\\NEWUSERS.TXT", ""},
      {"ascii_path", path_ok, "ascii_path=C:\\" + std::string(30, 'D') + "\\F.TXT", ""},
      {"ascii_path", "", "ascii_path=NONE", ""},
      {"ascii_path", "none", "ascii_path=NONE", ""},
      {"ascii_path", path41, "", "at most 39 characters"},
      {"ascii_path", "C:NEWUSERS.TXT", "", "ascii_path: must be NONE or a full path"},
      {"ascii_path", "\\GT\\NEWUSERS.TXT", "", "ascii_path: must be NONE or a full path"},
      {"ascii_path", "C:\\GT\\", "", "ascii_path: must be NONE or a full path"},
      {"ascii_path", "NONE.TXT", "", "ascii_path: must be NONE or a full path"},
      {"ansi_path", "c:/gt/new.ans", "ansi_path=C:/GT/NEW.ANS", ""},
      {"ansi_path", "C:\\GT\\BULL.", "ansi_path=C:\\GT\\BULL.", ""},
      {"ansi_path", "C:\\GT\\NEWUSERS", "", "ansi_path: must be NONE or a full path"},
      {"ansi_path", "C:\\GT\\.ANS", "", "and an extension"},
      // the one-character choices
      {"clear_screen", "N", "clear_screen=N", ""},
      {"clear_screen", "y", "clear_screen=Y", ""},
      {"clear_screen", "X", "", "clear_screen: must be Y or N"},
      {"clear_screen", "", "", "clear_screen: must be Y or N"},
      {"ascii_bits", "7", "ascii_bits=7", ""},
      {"ascii_bits", "9", "", "ascii_bits: must be 7 or 8"},
      {"gt_version", "2", "gt_version=2", ""},
      {"gt_version", "3", "", "gt_version: must be 1 or 2"},
      {"sort_order", "8", "sort_order=8", ""},
      {"sort_order", "9", "", "sort_order: must be a digit from 1 to 8"},
      {"sort_order", "0", "", "sort_order: must be a digit from 1 to 8"},
      // exclude_levels: at most 28 characters, case kept; empty gives NONE
      {"exclude_levels", "sz", "exclude_levels=sz", ""},
      {"exclude_levels", "", "exclude_levels=NONE", ""},
      {"exclude_levels", std::string(28, 'q'), "exclude_levels=" + std::string(28, 'q'), ""},
      {"exclude_levels", std::string(29, 'q'), "", "exclude_levels: at most 28 characters"},
      // colours: F1 to F8 0 to 15, F9 and F10 0 to 7
      {"colours", "15,0,15,0,15,0,15,0,7,0", "colours=15,0,15,0,15,0,15,0,7,0", ""},
      {"colours", "1,2,3,4,5,6,7,8,9", "", "colours: must be ten numbers"},
      {"colours", "1,2,3,4,5,6,7,8,1,2,3", "", "colours: must be ten numbers"},
      {"colours", "1,2,3,4,5,6,7,16,1,2", "", "colours: F8 must be a number from 0 to 15"},
      {"colours", "1,2,3,4,5,6,7,8,8,2", "", "colours: F9 must be a number from 0 to 7"},
      {"colours", "1,2,3,4,5,6,7,8,1,-1", "", "colours: F10 must be a number from 0 to 7"},
      {"colours", "1,2,3,4,,6,7,8,1,2", "", "colours: F5 must be a number from 0 to 15"},
      {"colours.F1", "15", "colours=15,14,4,15,0,9,0,0,7,3", ""},
      {"colours.f10", "0", "colours=1,14,4,15,0,9,0,0,7,0", ""},
      {"colours.F10", "8", "", "colours: F10 must be a number from 0 to 7"},
      // names it does not know
      {"colours.F11", "1", "", "unknown field \"colours.F11\""},
      {"colours.F0", "1", "", "unknown field"},
      {"Include_Days", "1", "", "unknown field"},
      {"days", "1", "", "unknown field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + "=" + c.value);
    ConfigRecord record = default_config();
    std::string error = set_field(record, c.name, c.value);
    if (c.shown.empty()) {
      EXPECT_NE(error.find(c.rule), std::string::npos) << error;
      EXPECT_EQ(record_text(record), record_text(default_config()));
    } else {
      EXPECT_EQ(error, "");
      EXPECT_NE(("\n" + record_text(record)).find("\n" + c.shown + "\n"), std::string::npos)
          << record_text(record);
    }
  }
}

}  // namespace
}  // namespace zam::config
