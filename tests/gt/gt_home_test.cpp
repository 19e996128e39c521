// GTPATH and GT.CNF: the GT home, the LAN path, and the exit-code-3 failures.
#include "gt/gt_home.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "exit_code.h"
#include "memory_console.h"
#include "platform/console/console.h"
#include "platform/process/environment.h"

namespace zam::gt {
namespace {

using test::TempDir;

struct HomeCase {
  std::string gtpath;
  std::string gt_home;
};

TEST(MakeGtHome, AppendsBackslashAndUpperCases) {
  const HomeCase cases[] = {
      // A backslash is appended only when missing.
      {"c:\\gt", "C:\\GT\\"},
      {"C:\\GT\\", "C:\\GT\\"},
      {"c:\\gt\\\\", "C:\\GT\\\\"},
      // An empty value still ends with a backslash.
      {"", "\\"},
      // Host paths keep their case, and gain a separator of their kind.
      {"/srv/bbs/gt", "/srv/bbs/gt/"},
      {"/srv/bbs/gt/", "/srv/bbs/gt/"},
      {"\\srv\\gt", "\\srv\\gt\\"},
      {"/srv\\gt", "/srv\\gt\\"},
      {"bbs/Gt", "bbs/Gt/"},
      // Only a-z are folded; other bytes stay.
      {"c:\\g\x84t\xe1~", "C:\\G\x84T\xe1~\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make_gt_home(c.gtpath), c.gt_home) << "GTPATH=" << c.gtpath;
  }
  // No 73-character limit.
  EXPECT_EQ(make_gt_home("c:\\" + std::string(300, 'd')), "C:\\" + std::string(300, 'D') + "\\");
  EXPECT_EQ(gt_cnf_path("C:\\GT\\"), "C:\\GT\\GT.CNF");
}

struct LanCase {
  std::vector<std::string> chunks;
  std::optional<std::string> lan_path;
};

TEST(LanPathFromChunks, FirstKeyChunkDecides) {
  const std::string x78(78, 'x');
  const std::string value75(75, 'v');
  const LanCase cases[] = {
      // The key in either case; the backslash appended once.
      {{"lr=d:\\lan\n"}, "D:\\LAN\\"},
      {{"LR=D:\\LAN\\\n"}, "D:\\LAN\\"},
      {{"Lr=e:\\"}, "E:\\"},
      {{"NAME=X\n", "; LR=Q:\n", "LR=f:\\net\\\n"}, "F:\\NET\\"},
      // Empty values, also as the last line without a line end.
      {{"LR=\n"}, std::nullopt},
      {{"LR=\r\n"}, std::nullopt},
      {{"LR="}, std::nullopt},
      // A value that begins with a backslash is not taken.
      {{"LR=\\LAN\\\n"}, std::nullopt},
      {{"LR=\\\n"}, std::nullopt},
      // Only the first key chunk counts, even when it yields nothing.
      {{"LR=\n", "LR=D:\\LAN\n"}, std::nullopt},
      {{"LR=\\X\n", "LR=D:\\LAN\n"}, std::nullopt},
      {{"LR=A:\\ONE\n", "LR=B:\\TWO\n"}, "A:\\ONE\\"},
      // The key stands at the very start, exactly "LR=".
      {{" LR=D:\\LAN\n"}, std::nullopt},
      {{"\tLR=D:\\LAN\n"}, std::nullopt},
      {{"LR =D:\\LAN\n"}, std::nullopt},
      {{"LRD:\\LAN\n"}, std::nullopt},
      {{"LR"}, std::nullopt},
      {{}, std::nullopt},
      // Blanks are kept, the backslash goes after them.
      {{"LR=D:\\LAN  \n"}, "D:\\LAN  \\"},
      {{"LR= \n"}, " \\"},
      // One LF, then one CR, is removed; nothing else.
      {{"LR=D:\\LAN\r\n"}, "D:\\LAN\\"},
      {{"LR=D:\\LAN\r"}, "D:\\LAN\\"},
      // Each chunk of a long line is tested as a line of its own.
      {{x78, "LR=G:\\L\n"}, "G:\\L\\"},
      {{"LR=" + value75, "tail\n"}, std::string(75, 'V') + "\\"},
      // A NUL ends the value, as it ended the DOS line buffer.
      {{std::string("LR=D:\\LAN\0XYZ\n", 14)}, "D:\\LAN\\"},
      {{std::string("LR=\0D:\\\n", 8)}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& chunk : c.chunks) {
      shown += "[" + chunk + "]";
    }
    EXPECT_EQ(lan_path_from_chunks(c.chunks), c.lan_path) << shown;
  }
}

// locate_gt_home through the drive mapping and the DOS text reader.
class LocateGtHome : public ::testing::Test {
 protected:
  void SetUp() override {
    test::use_memory_backend();
    platform::set_env("ZAM_DRIVE_G", dir_.path());
    platform::set_env("ZAM_DRIVE_Q", std::nullopt);
    test::make_dirs(dir_ / "gt");
  }
  void TearDown() override {
    platform::set_env("GTPATH", std::nullopt);
    platform::set_env("ZAM_DRIVE_G", std::nullopt);
  }
  // Runs locate_gt_home; the exit code when it ended the process.
  std::optional<int> locate() {
    return test::exit_code_of([] { locate_gt_home(); });
  }
  TempDir dir_;
};

struct CnfCase {
  const char* what;
  std::string contents;
  std::optional<std::string> lan_path;
};

TEST_F(LocateGtHome, ReadsTheFirstLanKeyOfGtCnf) {
  const CnfCase cases[] = {
      {"DOS line ends", "NODES=4\r\nlr=d:\\lan\r\nLR=E:\\\r\n", "D:\\LAN\\"},
      {"last line without a line end", "X=1\nLR=", std::nullopt},
      {"no key", "X=1\nY=2\n", std::nullopt},
      {"empty file", "", std::nullopt},
      {"end-of-file mark hides the rest", "X=1\r\n\x1ALR=D:\\LAN\r\n", std::nullopt},
      {"key in the second chunk of a long line", std::string(78, 'x') + "LR=h:\\net\r\n",
       "H:\\NET\\"},
      {"key past the chunk boundary", std::string(77, 'x') + "LR=h:\\net\r\n", std::nullopt},
      {"blanks kept", "LR=D:\\LAN \r\n", "D:\\LAN \\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The mapping finds GT.CNF by a case-insensitive match.
    test::write_file(dir_ / "gt/gt.cnf", c.contents);
    platform::set_env("GTPATH", "g:\\gt");
    ASSERT_EQ(locate(), std::nullopt);
    EXPECT_EQ(gt_paths().gt_home, "G:\\GT\\");
    EXPECT_EQ(gt_paths().lan_path, c.lan_path);
  }
}

TEST_F(LocateGtHome, LongGtPathWorks) {
  std::string host = dir_.path();
  std::string dos = "g:";
  for (int i = 0; i < 12; ++i) {
    const std::string part = "directory_number_" + std::to_string(i);
    host += "/" + part;
    dos += "\\" + part;
  }
  test::make_dirs(host);
  test::write_file(host + "/GT.CNF", "LR=G:\\LAN\n");
  platform::set_env("GTPATH", dos);
  ASSERT_EQ(locate(), std::nullopt);
  EXPECT_GT(gt_paths().gt_home.size(), 200u);
  EXPECT_EQ(gt_paths().gt_home, make_gt_home(dos));
  EXPECT_EQ(gt_paths().lan_path, "G:\\LAN\\");
}

TEST_F(LocateGtHome, GtPathUnsetEndsWithCode3OnStandardOutput) {
  platform::set_env("GTPATH", std::nullopt);
  ::testing::internal::CaptureStdout();
  const std::optional<int> code = locate();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 3);
  EXPECT_EQ(out, "\nGTPATH Environment Variable Not Set\n");
  EXPECT_EQ(platform::console().row_text(2), std::string(80, ' ')) << "nothing on the console";
}

struct OpenFailCase {
  const char* what;
  std::string gtpath;
  std::string shown_path;
};

TEST_F(LocateGtHome, UnopenableGtCnfEndsWithCode3InRed) {
  test::make_dirs(dir_ / "dirgt/GT.CNF");
  const OpenFailCase cases[] = {
      {"missing file", "g:\\gt", "G:\\GT\\GT.CNF"},
      {"missing directory", "g:\\nowhere\\", "G:\\NOWHERE\\GT.CNF"},
      {"drive not mapped", "q:\\gt", "Q:\\GT\\GT.CNF"},
      {"a directory named GT.CNF", "g:\\dirgt", "G:\\DIRGT\\GT.CNF"},
      // GTPATH is UTF-8; the screen shows code page 437
      {"not ASCII", "G:\\ZAM\xC3\x9C\\GT", "G:\\ZAM\x9A\\GT\\GT.CNF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::use_memory_backend();
    platform::set_env("GTPATH", c.gtpath);
    EXPECT_EQ(locate(), 3);
    const platform::Console& con = platform::console();
    // The message starts with a line feed: row 2, from column 1.
    const std::string expected = "Unable To Open " + c.shown_path;
    EXPECT_EQ(con.row_text(2).substr(0, expected.size()), expected);
    EXPECT_EQ(con.row_text(2).substr(expected.size()), std::string(80 - expected.size(), ' '));
    EXPECT_EQ(con.cell(1, 2).attr, 0x04) << "red on black";
    EXPECT_EQ(con.row_text(1), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace zam::gt
