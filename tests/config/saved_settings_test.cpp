#include "config/saved_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zam::config {
namespace {

using namespace std::string_literals;

// "LINE name=value" per assignment, or the error.
std::string read_back(std::string_view text) {
  const SavedSettings saved = read_saved_settings(text);
  if (!saved.error.empty()) {
    return "error " + saved.error;
  }
  std::string out;
  for (const SavedAssignment& a : saved.assignments) {
    out += std::to_string(a.line) + " " + a.name + "=" + a.value + ";";
  }
  return out;
}

TEST(SavedSettings, LinesAsShowPrintsThemAndAsWindowsKeepsThem) {
  struct Case {
    std::string text;
    std::string read;
  };
  // clang-format off
  const Case cases[] = {
      // show's own output, and the same after a Windows redirection or editor
      {"include_days=7\nbbs_name=A=B\n",       "1 include_days=7;2 bbs_name=A=B;"},
      {"include_days=7\r\nbbs_name=\r\n",      "1 include_days=7;2 bbs_name=;"},
      {"\xEF\xBB\xBFinclude_days=7\r\n",       "1 include_days=7;"},
      // Windows PowerShell 5's > writes UTF-16LE
      {"\xFF\xFE" "b\0=\0\xE9\0\x3D\xD8\x00\xDE\r\0\n\0"s, "1 b=é😀;"},
      // empty lines skipped, but counted; no line feed at the end
      {"\n\r\ninclude_days=7\n\nsort_order=2",  "3 include_days=7;5 sort_order=2;"},
      {"",                                     ""},
      // values are kept exactly, blanks and backslashes included
      {"bbs_name= My \\x41 Board \n",          "1 bbs_name= My \\x41 Board ;"},
      // anything else refuses the whole text
      {"include_days=7\nnot a setting\n",       "error line 2: not name=value"},
      {"=7\n",                                 "error line 1: not name=value"},
      {"bbs_name=A\nsort_order=1\0\n"s,         "error line 2: holds a NUL byte; not a saved settings file"},
      {"\xFF\xFE" "b\0=\0\x00\xDE"s,            "error not UTF-16 after its byte-order mark; not a saved settings file"},
      {"\xFF\xFE" "b\0="s,                     "error not UTF-16 after its byte-order mark; not a saved settings file"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_back(c.text), c.read);
  }
}

}  // namespace
}  // namespace zam::config
