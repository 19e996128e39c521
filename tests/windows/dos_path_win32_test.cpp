// DOS paths on Windows: the drive letters are the real ones unless
// ZAM_DRIVE_<letter> maps them elsewhere, and names are left to the file
// system, which compares them itself.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/dos_path.h"
#include "platform/process/environment.h"

namespace zam::platform {
namespace {

struct MapCase {
  const char* dos_path;
  const char* host_path;
};

// clang-format off
const MapCase map_cases[] = {
    // native drives, no mapping
    {"C:\\GT\\GT.CNF",          "C:\\GT\\GT.CNF"},
    {"q:\\bbs\\new.txt",        "Q:\\bbs\\new.txt"},
    {"E:/BBS/NEW.ANS",          "E:\\BBS\\NEW.ANS"},
    {"C:\\",                    "C:\\"},
    {"C:\\GT\\..\\..\\X.TXT",   "C:\\X.TXT"},
    {"C:\\GT\\.\\USER.CTL",     "C:\\GT\\USER.CTL"},
    // a mapped drive, with and without a trailing separator
    {"M:\\GT\\USER.CTL",        "D:\\boards\\one\\GT\\USER.CTL"},
    {"N:\\GT\\USER.CTL",        "D:\\boards\\two\\GT\\USER.CTL"},
    {"N:\\..\\..\\USER.CTL",    "D:\\boards\\two\\USER.CTL"},
    {"R:\\X",                   "R:\\X"},
    // no drive: the current drive's root, or relative
    {"\\GT\\GT.CNF",            "\\GT\\GT.CNF"},
    {"GT\\GT.CNF",              "GT\\GT.CNF"},
    {"..\\GT.CNF",              "..\\GT.CNF"},
    // a network share, which ".." does not climb above
    {"\\\\SERVER\\BBS\\GT\\GT.CNF",  "\\\\SERVER\\BBS\\GT\\GT.CNF"},
    {"//server/bbs/gt/",          "\\\\server\\bbs\\gt"},
    {"\\\\SERVER\\BBS\\..\\..\\X",   "\\\\SERVER\\BBS\\X"},
    {"\\\\SERVER\\BBS",            "\\\\SERVER\\BBS"},
};
// clang-format on

TEST(DosPathWindows, DrivesAreNativeUnlessMapped) {
  set_env("ZAM_DRIVE_M", std::string("D:\\boards\\one"));
  set_env("ZAM_DRIVE_N", std::string("D:\\boards\\two\\"));
  set_env("ZAM_DRIVE_R", std::nullopt);
  for (const MapCase& c : map_cases) {
    const HostPath mapped = map_dos_path(c.dos_path);
    EXPECT_TRUE(mapped.ok) << c.dos_path << ": " << mapped.error;
    EXPECT_EQ(mapped.path, c.host_path) << c.dos_path;
  }
  set_env("ZAM_DRIVE_M", std::nullopt);
  set_env("ZAM_DRIVE_N", std::nullopt);
}

TEST(DosPathWindows, AMappedRootStaysWhole) {
  set_env("ZAM_DRIVE_M", std::string("D:\\"));
  EXPECT_EQ(map_dos_path("M:\\GT\\GT.CNF").path, "D:\\GT\\GT.CNF");
  EXPECT_EQ(map_dos_path("M:\\..\\GT.CNF").path, "D:\\GT.CNF");
  set_env("ZAM_DRIVE_M", std::nullopt);
}

TEST(DosPathWindows, ANetworkPathNeedsAServerAndAShare) {
  for (const char* path : {"\\\\", "\\\\SERVER", "\\\\SERVER\\", "\\\\\\BBS\\GT"}) {
    const HostPath mapped = map_dos_path(path);
    EXPECT_FALSE(mapped.ok) << path;
    EXPECT_EQ(mapped.error, "a network path needs \\\\server\\share") << path;
  }
}

TEST(DosPathWindows, ANonLetterDriveIsRefused) {
  const HostPath mapped = map_dos_path("1:\\GT\\GT.CNF");
  EXPECT_FALSE(mapped.ok);
  EXPECT_EQ(mapped.error, "drive 1: is not a drive letter");
}

}  // namespace
}  // namespace zam::platform
