// Paths for the wide Win32 functions: a path past MAX_PATH comes in its
// \\?\ form, made full, which the system takes as it stands.
#include "platform/files/wide_path_win32.h"

#include <gtest/gtest.h>

#include <string>

namespace zam::platform {
namespace {

TEST(WidePath, LongPathsComeInTheirFullLongForm) {
  const std::string deep(300, 'd');
  struct Case {
    std::string path;
    std::wstring wide;
  };
  const std::wstring wide_deep(deep.begin(), deep.end());
  // clang-format off
  const Case cases[] = {
      // short paths as they are, whatever they hold
      {"C:\\GT\\GT.CNF",                     L"C:\\GT\\GT.CNF"},
      {"C:/GT/../GT.CNF",                    L"C:/GT/../GT.CNF"},
      {"Z:\\B\xC3\xB6" "ARD",                L"Z:\\B\u00F6ARD"},
      {"Z:\\CAF\x90",                        L"Z:\\CAF\u00C9"},
      // long ones full, separators and dot components resolved as the system would
      {"C:\\" + deep + "\\USER.CTL",         L"\\\\?\\C:\\" + wide_deep + L"\\USER.CTL"},
      {"C:/" + deep + "/x/../USER.CTL",      L"\\\\?\\C:\\" + wide_deep + L"\\USER.CTL"},
      {"\\\\SERVER\\BBS\\" + deep + "\\GT",  L"\\\\?\\UNC\\SERVER\\BBS\\" + wide_deep + L"\\GT"},
      // already in a form the system takes as it stands
      {"\\\\?\\C:\\" + deep,                 L"\\\\?\\C:\\" + wide_deep},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_TRUE(wide_path(c.path) == c.wide) << c.path;
  }
}

}  // namespace
}  // namespace zam::platform
