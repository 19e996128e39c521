// The list as JSON, byte for byte; tests/bulletin/renditions/
// json_rendition_parser_test.cpp has it read by Python and jq.
#include "bulletin/renditions/json_rendition.h"

#include <gtest/gtest.h>

#include <string>

namespace zam::bulletin {
namespace {

// Builds JSON from list facts set in memory and compares the text with literals, so a change of
// key order, spacing or escaping shows as a failure. night_owl gives the settings without users;
// the document tests put in their own users, and sometimes another board name or layout, before
// json_rendition turns the facts into one string. One test pins a whole document, the others
// search it for fragments, and the last maps sort digits to names with no document at all.
ListFacts night_owl() {
  ListFacts facts;
  facts.bbs_name = "Night Owl BBS";
  // Years count from 1900 and months from 0, so this is 2024-11-15.
  facts.run_date = platform::LocalDate{124, 10, 15};
  // The offset is in minutes: -300 comes out as -05:00.
  facts.made_at = platform::LocalTime{facts.run_date, 23, 30, 5, -300};
  facts.window_first = platform::LocalDate{124, 8, 16};
  facts.window_last = facts.run_date;
  facts.include_days = 60;
  facts.sort_order = '5';
  facts.layout = gt::UserFileLayout::layout2;
  return facts;
}

TEST(JsonRendition, TheWholeDocument) {
  ListFacts facts = night_owl();
  // The last two numbers are calls, then record. The users stay in the order given, though the
  // sort named is by first call. In layout 2 the year 1980 less 1900 is 80, which the year window
  // reads as 2080; month 13 is no date, so first_call is null and the text follows.
  facts.users = {
      {"JOHN VAN DYKE", "Springfield, IL", "20241110", 12, 7},
      {"CENTURY CARL", "Window", "19800101", -32768, 2},
      {"BAD\x1B[2J", "X", "20241301", 1, 40},
  };
  EXPECT_EQ(json_rendition(facts),
            "{\n"
            "  \"version\": 2,\n"
            "  \"board\": \"Night Owl BBS\",\n"
            "  \"generated_at\": \"2024-11-15T23:30:05-05:00\",\n"
            "  \"date\": \"2024-11-15\",\n"
            "  \"window\": {\"first_day\": \"2024-09-16\", \"last_day\": \"2024-11-15\"},\n"
            "  \"include_days\": 60,\n"
            "  \"sort\": \"first_call_ascending\",\n"
            "  \"count\": 3,\n"
            "  \"users\": [\n"
            "    {\"record\": 7, \"name\": \"JOHN VAN DYKE\", \"from\": \"Springfield, IL\", "
            "\"first_call\": \"2024-11-10\", \"calls\": 12},\n"
            "    {\"record\": 2, \"name\": \"CENTURY CARL\", \"from\": \"Window\", \"first_call\": "
            "\"2080-01-01\", \"calls\": -32768},\n"
            "    {\"record\": 40, \"name\": \"BAD?[2J\", \"from\": \"X\", \"first_call\": null, "
            "\"first_call_text\": \"20241301\", \"calls\": 1, \"stored\": {\"name\": "
            "\"BAD\\u001b[2J\", \"from\": \"X\", \"first_call\": \"20241301\"}}\n"
            "  ]\n"
            "}\n");
}

TEST(JsonRendition, AnEmptyList) {
  const std::string json = json_rendition(night_owl());
  EXPECT_NE(json.find("\"count\": 0,"), std::string::npos) << json;
  // Taking the rest of the string also pins the end of the document: an empty array stays on the
  // users line.
  EXPECT_EQ(json.substr(json.find("\"users\"")), "\"users\": []\n}\n");
}

// The texts shown are the bulletins' own, a '?' for each control byte; the
// stored ones, given only where they differ, keep every byte, its control
// escaped.
TEST(JsonRendition, TextsAreUnicodeShownAsTheBulletinsShowThemAndStoredExactly) {
  struct Case {
    const char* what;
    std::string cp437;
    std::string shown;
    std::string stored;  // "": none given
  };
  // The third text needs its length, 8, because a plain literal would end at the NUL. CP437
  // letters become UTF-8 without counting as a difference, so they bring no stored texts.
  const Case cases[] = {
      {"quote and backslash", "A\"B\\C", "\"A\\\"B\\\\C\"", ""},
      {"the short escapes", "\b\f\n\r\t", "\"?????\"", "\"\\b\\f\\n\\r\\t\""},
      {"other controls, DEL and NUL", std::string("\x01\x1B[5m\x1F\x7F\x00", 8), "\"??[5m???\"",
       "\"\\u0001\\u001b[5m\\u001f\\u007f\\u0000\""},
      {"CP437 letters and frames", "JOS\x90 K\x94ln \xB3\xDB", "\"JOSÉ Köln │█\"", ""},
      {"a slash and markup stay", "</script>&", "\"</script>&\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListFacts facts = night_owl();
    facts.users = {{c.cp437, c.cp437, "20241110", 1, 2}};
    // The board name takes the same bytes, so one case checks both places a text is shown.
    facts.bbs_name = c.cp437;
    const std::string json = json_rendition(facts);
    EXPECT_NE(json.find("\"name\": " + c.shown + ", \"from\": " + c.shown + ","), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"board\": " + c.shown + ","), std::string::npos) << json;
    // No stored key may appear anywhere, neither the board's nor the user's.
    if (c.stored.empty()) {
      EXPECT_EQ(json.find("\"stored\""), std::string::npos) << json;
      continue;
    }
    // The two closing braces show that stored is the user's last key.
    EXPECT_NE(json.find("\"stored\": {\"name\": " + c.stored + ", \"from\": " + c.stored +
                        ", \"first_call\": \"20241110\"}}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"stored\": {\"board\": " + c.stored + "}"), std::string::npos) << json;
  }
}

// A control in any one text gives the user's stored texts, all three.
TEST(JsonRendition, OneTextWithAControlGivesAllThreeStored) {
  ListFacts facts = night_owl();
  // The dashed dates below are in layout 1's form, not night_owl's layout 2.
  facts.layout = gt::UserFileLayout::layout1;
  facts.users = {
      {"ANN", "X\x07", "03-10-24", 1, 2},
      {"BOB", "Y", "3-1-24\x1B", 1, 3},
  };
  const std::string json = json_rendition(facts);
  EXPECT_NE(json.find("\"from\": \"X?\", \"first_call\": \"2024-03-10\", \"calls\": 1, \"stored\": "
                      "{\"name\": \"ANN\", \"from\": \"X\\u0007\", \"first_call\": \"03-10-24\"}}"),
            std::string::npos)
      << json;
  // The trailing control does not stop the date from being read, so no first_call_text is given
  // and only the stored text keeps the escape.
  EXPECT_NE(json.find("\"first_call\": \"2024-03-01\", \"calls\": 1, \"stored\": {\"name\": "
                      "\"BOB\", \"from\": \"Y\", \"first_call\": \"3-1-24\\u001b\"}}"),
            std::string::npos)
      << json;
}

TEST(JsonRendition, SortNames) {
  const char* const names[] = {"file",
                               "last_name_ascending",
                               "last_name_descending",
                               "first_name_ascending",
                               "first_name_descending",
                               "first_call_ascending",
                               "first_call_descending",
                               "calls_ascending",
                               "calls_descending",
                               "file"};
  // Digits 1 to 8 each name an order; 0, 9 and the NUL below fall back to file.
  for (int order = 0; order <= 9; ++order) {
    EXPECT_STREQ(json_sort_name(static_cast<char>('0' + order)), names[order]) << order;
  }
  EXPECT_STREQ(json_sort_name('\0'), "file");
}

}  // namespace
}  // namespace zam::bulletin
