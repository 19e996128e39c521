#include "platform/files/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "platform/process/environment.h"

namespace zam::platform {
namespace {

// One path and what both functions must say of it: the parts found, then the two answers of the
// full-path test. A path can pass without an extension and fail with one, but no row has it the
// other way round.
struct AnalysisCase {
  const char* path;
  bool drive;
  bool directory;
  bool file_name;
  bool extension;
  bool full;           // passes the test without extension (ASCII path)
  bool full_with_ext;  // passes the test with extension (ANSI path)
};

const AnalysisCase analysis_cases[] = {
    // accepted for both, or for the ASCII path only
    {"C:\\GT\\NEWUSERS", true, true, true, false, true, false},
    {"C:\\GT\\NEWUSERS.ANS", true, true, true, true, true, true},
    {"c:/gt/new.ans", true, true, true, true, true, true},
    {"C:\\GT\\BULL.", true, true, true, true, true, true},
    {"C:GT\\NEWUSERS.TXT", true, true, true, true, true, true},
    {"   C:\\GT\\X.TXT", true, true, true, true, true, true},
    {"C:\\GT.D\\X", true, true, true, false, true, false},
    {"C:\\*.*", true, true, true, true, true, true},
    // refused
    {"C:NEWUSERS.TXT", true, false, true, true, false, false},
    {"\\GT\\NEWUSERS.TXT", false, true, true, true, false, false},
    {"C:\\GT\\", true, true, false, false, false, false},
    {"C:\\GT\\.ANS", true, true, false, true, false, false},
    {"C:\\GT\\..", true, true, false, false, false, false},
    {"C:\\GT\\.", true, true, false, false, false, false},
    {"C:", true, false, false, false, false, false},
    {"", false, false, false, false, false, false},
    {"NONE", false, false, true, false, false, false},
    // the drive test looks only at the colon
    {"1:\\A\\B", true, true, true, false, true, false},
};

TEST(DosPathAnalysis, PartsAndFullPathTest) {
  for (const auto& c : analysis_cases) {
    SCOPED_TRACE(std::string("path \"") + c.path + "\"");
    DosPathParts parts = analyse_dos_path(c.path);
    EXPECT_EQ(parts.drive, c.drive);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.file_name, c.file_name);
    EXPECT_EQ(parts.extension, c.extension);
    EXPECT_EQ(is_full_dos_path(c.path, false), c.full);
    EXPECT_EQ(is_full_dos_path(c.path, true), c.full_with_ext);
  }
}

// C: is the top of the tree and D: its gt directory, while Q: is unset and R: is set but empty.
// The tree needs a case-sensitive file system: elsewhere dup and DUP would be one directory and
// the ambiguity rows could not hold.
class DosPathMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_ / "drive";
    for (const char* d : {"drive/gt", "drive/Bulletins/new", "drive/dup", "drive/DUP"}) {
      test::make_dirs(dir_ / d);
    }
    for (const char* f : {"drive/gt/GT.CNF", "drive/gt/user.ctl", "drive/Bulletins/new/NEW.txt",
                          "drive/gt/Same.txt", "drive/gt/SAME.TXT", "drive/gt/same.TXT"}) {
      test::write_file(dir_ / f, "x");
    }
    set_env("ZAM_DRIVE_C", root_);
    // With this trailing slash, D:\GT.CNF must still come out with a single slash before GT.CNF.
    set_env("ZAM_DRIVE_D", root_ + "/gt/");
    // Q is cleared in case the surrounding environment sets it. The empty R must be reported as
    // unmapped just as Q is.
    set_env("ZAM_DRIVE_Q", std::nullopt);
    set_env("ZAM_DRIVE_R", std::string());
  }
  // The variables belong to the whole process and would otherwise outlast the fixture, still
  // pointing later tests at this tree.
  void TearDown() override {
    for (const char* name : {"ZAM_DRIVE_C", "ZAM_DRIVE_D", "ZAM_DRIVE_R"}) {
      set_env(name, std::nullopt);
    }
  }

  test::TempDir dir_;
  std::string root_;
};

TEST_F(DosPathMapping, Table) {
  struct Case {
    std::string dos;
    bool ok;
    std::string expected;  // host path below root_ (or the whole path), or the error
  };
  const std::string r = root_;
  const std::vector<Case> cases = {
      // drive root and exact names
      {"C:", true, r},
      {"C:\\", true, r},
      {"C:\\gt\\GT.CNF", true, r + "/gt/GT.CNF"},
      {"c:\\gt\\GT.CNF", true, r + "/gt/GT.CNF"},
      // case-insensitive lookup, component by component
      {"C:\\GT\\USER.CTL", true, r + "/gt/user.ctl"},
      {"C:\\BULLETINS\\NEW\\NEW.TXT", true, r + "/Bulletins/new/NEW.txt"},
      // an exact match wins over case-blind ones
      {"C:\\GT\\SAME.TXT", true, r + "/gt/SAME.TXT"},
      {"C:\\DUP", true, r + "/DUP"},
      // separators: both kinds, repeated ones count once
      {"C:/gt//user.ctl", true, r + "/gt/user.ctl"},
      {"C:\\\\GT\\/USER.CTL", true, r + "/gt/user.ctl"},
      // drive-relative paths start at the drive's root
      {"C:GT\\USER.CTL", true, r + "/gt/user.ctl"},
      // "." dropped, ".." never above the drive's root
      {"C:\\GT\\.\\USER.CTL", true, r + "/gt/user.ctl"},
      {"C:\\GT\\..\\GT\\USER.CTL", true, r + "/gt/user.ctl"},
      {"C:\\..\\..\\GT\\USER.CTL", true, r + "/gt/user.ctl"},
      {"C:..", true, r},
      {"D:\\..\\USER.CTL", true, r + "/gt/user.ctl"},
      // names that do not exist yet are kept as given
      {"C:\\GT\\NEW.ANS", true, r + "/gt/NEW.ANS"},
      {"C:\\NOWHERE\\NEW.ANS", true, r + "/NOWHERE/NEW.ANS"},
      // a trailing mapping slash is not doubled
      {"D:\\GT.CNF", true, r + "/gt/GT.CNF"},
      // errors
      {"Q:\\GT", false, "drive Q: is not mapped (set ZAM_DRIVE_Q to a directory)"},
      {"q:\\GT", false, "drive Q: is not mapped (set ZAM_DRIVE_Q to a directory)"},
      {"R:\\GT", false, "drive R: is not mapped (set ZAM_DRIVE_R to a directory)"},
      {"C:\\GT\\same.txt", false,
       "\"same.txt\" is ambiguous in " + r + "/gt: it matches SAME.TXT, Same.txt, same.TXT"},
      {"C:\\dUp\\X", false, "\"dUp\" is ambiguous in " + r + ": it matches DUP, dup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("DOS path \"" + c.dos + "\"");
    HostPath mapped = map_dos_path(c.dos);
    EXPECT_EQ(mapped.ok, c.ok) << mapped.error;
    EXPECT_EQ(c.ok ? mapped.path : mapped.error, c.expected);
  }
}

TEST_F(DosPathMapping, PathsWithoutDriveAreHostPaths) {
  struct Case {
    std::string dos;
    std::string expected;
  };
  const std::string r = root_;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir((r + "/gt").c_str()), 0);
  const std::vector<Case> cases = {
      // absolute, with either separator, and looked up without regard to case
      {r + "/GT/USER.CTL", r + "/gt/user.ctl"},
      {"\\" + r.substr(1) + "\\GT\\GT.CNF", r + "/gt/GT.CNF"},
      {"/..", "/"},
      // relative to the current directory
      {"USER.CTL", "user.ctl"},
      {"..\\BULLETINS\\NEW", "../Bulletins/new"},
      {"NEW.ANS", "NEW.ANS"},
      {"", "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("path \"" + c.dos + "\"");
    HostPath mapped = map_dos_path(c.dos);
    EXPECT_TRUE(mapped.ok) << mapped.error;
    EXPECT_EQ(mapped.path, c.expected);
  }
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
}  // namespace zam::platform
