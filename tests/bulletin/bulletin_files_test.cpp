/*
 * Opens the ASCII and ANSI bulletins named in a config record and checks which of them open, how a
 * failure is worded and when written text reaches the disk. The fixture maps drive C: to a
 * temporary directory, so a DOS path such as C:\BBS\NEW.TXT becomes a real file under dir_. Most
 * tests put two paths into a default record, open them, and compare the open members and the
 * failure list with what is then on the host disk. The message builder is also checked alone, on
 * plain strings without the fixture.
 */
#include "bulletin/bulletin_files.h"

#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "platform/process/environment.h"

namespace zam::bulletin {
namespace {

class BulletinFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_dirs(dir_ / "BBS");
    platform::set_env("ZAM_DRIVE_C", dir_.path());
    // Cleared in case the surrounding environment maps it: the failure test needs Q: to be a drive
    // without a directory.
    platform::set_env("ZAM_DRIVE_Q", std::nullopt);
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a mapping left here would lead later tests
    // into this test's directory.
    platform::set_env("ZAM_DRIVE_C", std::nullopt);
  }

  BulletinFiles open(const std::string& ascii, const std::string& ansi) {
    config::ConfigRecord record = config::default_config();
    config::set_field_text(record.ascii_path, ascii);
    config::set_field_text(record.ansi_path, ansi);
    return open_bulletin_files(record);
  }

  test::TempDir dir_;
};

TEST_F(BulletinFilesTest, NoneInAnyCaseTouchesNoFile) {
  // The word matches in any case, with or without .TXT, and counts as neither an open file nor a
  // failure.
  for (const char* none : {"NONE", "none", "NoNe.TXT", "none.txt"}) {
    const BulletinFiles files = open(none, none);
    EXPECT_FALSE(files.any_open()) << none;
    EXPECT_TRUE(files.failures.empty()) << none;
  }
  // "NON" is a file name like any other.
  BulletinFiles files = open("C:\\BBS\\NON", "NONE");
  ASSERT_TRUE(files.ascii);
  EXPECT_FALSE(files.ansi);
  files.ascii->write_dos_text("a\nb");
  EXPECT_TRUE(files.ascii->commit());
  EXPECT_EQ(test::read_file(dir_ / "BBS/NON"), "a\r\nb");
}

TEST_F(BulletinFilesTest, FailuresNameTheBulletinAndTheReason) {
  // A directory where the bulletin should go makes the open fail on a mapped drive, so this
  // message carries the host path as well. The Q: path never gets a host path.
  test::make_dirs(dir_ / "BBS/DIR.TXT");
  const BulletinFiles files = open("Q:\\NEW.TXT", "C:\\BBS\\DIR.TXT");
  EXPECT_FALSE(files.any_open());
  // Asserted because the lines below index the list, which holds the ASCII failure before the ANSI
  // one.
  ASSERT_EQ(files.failures.size(), 2u);
  EXPECT_EQ(files.failures[0],
            "zam: cannot write ASCII bulletin Q:\\NEW.TXT: drive Q: is not mapped (set "
            "ZAM_DRIVE_Q to a directory)");
  EXPECT_EQ(files.failures[1], "zam: cannot write ANSI bulletin C:\\BBS\\DIR.TXT (" +
                                   (dir_ / "BBS/DIR.TXT") + "): Is a directory");
}

// The DOS path, the host path where it differs, and the reason, each once.
TEST(BulletinFailureMessage, NamesEachPathOnce) {
  struct Case {
    const char* dos_path;
    const char* host_path;
    const char* reason;
    const char* message;
  };
  // A reason that starts with the path already printed loses that prefix. "Q:\BBS: No such file or
  // directory" keeps its path, because that is the parent folder and not the bulletin itself.
  const Case cases[] = {
      // a drive mapped to a folder: both paths
      {"C:\\BBS\\NEW.TXT", "/srv/bbs/BBS/NEW.TXT", "/srv/bbs/BBS/NEW.TXT: Permission denied",
       "zam: cannot write ASCII bulletin C:\\BBS\\NEW.TXT (/srv/bbs/BBS/NEW.TXT): Permission "
       "denied"},
      // Windows's own drive: the host path is the DOS path
      {"Q:\\BBS\\NEW.TXT", "Q:\\BBS\\NEW.TXT", "Q:\\BBS: No such file or directory",
       "zam: cannot write ASCII bulletin Q:\\BBS\\NEW.TXT: Q:\\BBS: No such file or directory"},
      {"Q:\\BBS\\NEW.TXT", "Q:\\BBS\\NEW.TXT", "Q:\\BBS\\NEW.TXT: Access is denied",
       "zam: cannot write ASCII bulletin Q:\\BBS\\NEW.TXT: Access is denied"},
      // no host path at all
      {"Q:\\NEW.TXT", "", "drive Q: is not mapped",
       "zam: cannot write ASCII bulletin Q:\\NEW.TXT: drive Q: is not mapped"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bulletin_failure_message(BulletinKind::ascii, c.dos_path, c.host_path, c.reason),
              c.message);
  }
}

// Until the commit the old bulletin is what callers read.
TEST_F(BulletinFilesTest, TheOldBulletinStaysUntilTheCommit) {
  test::write_file(dir_ / "BBS/NEW.TXT", "yesterday");
  BulletinFiles files = open("C:\\BBS\\NEW.TXT", "NONE");
  ASSERT_TRUE(files.ascii);
  // Far more text than a small write buffer holds, so a writer that spilled into the real file
  // before the commit would be caught by the next check.
  files.ascii->write_dos_text(std::string(200000, 'x') + "\n");
  EXPECT_EQ(test::read_file(dir_ / "BBS/NEW.TXT"), "yesterday");
  EXPECT_TRUE(files.ascii->commit());
  EXPECT_EQ(test::read_file(dir_ / "BBS/NEW.TXT"), std::string(200000, 'x') + "\r\n");
}

}  // namespace
}  // namespace zam::bulletin
