// The real program's editor without a terminal: keys on standard input, as a
// sysop scripts a change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "child_process.h"
#include "config/trailer.h"

namespace zam {
namespace {

class EditorBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_dirs(dir_ / "gt");
    test::write_file(dir_ / "gt/GT.CNF", "XX=1\r\n");
    program_ = dir_ / "zam";
    test::copy_file(test::zam_binary(), program_);
    original_ = test::read_file(program_);
  }

  test::ChildResult zam_config(const std::string& keys) {
    test::ChildOptions options;
    options.argv = {program_, "CONFIG"};
    options.env = {{"GTPATH", dir_ / "gt"}};
    options.stdin_data = keys;
    return test::run_child(options);
  }

  config::StoredConfig stored() {
    return config::read_stored_configuration(program_);
  }

  test::TempDir dir_;
  std::string program_;
  std::string original_;
};

TEST_F(EditorBinaryTest, FirstRunAbandonedStoresNothingAndSavedStores) {
  // The notice takes one key; ESC and Y leave without saving.
  test::ChildResult r = zam_config("x\x1BY");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Thank you for Using ZAM 2.00"), std::string::npos) << r.out;
  EXPECT_EQ(test::read_file(program_), original_);

  // So the notice comes again; no keys at all leave it waiting (code 4).
  r = zam_config("");
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_NE(r.out.find("An Error Has Occured Reading"), std::string::npos) << r.out;

  r = zam_config("xS");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const config::StoredConfig saved = stored();
  ASSERT_TRUE(saved.found);
  EXPECT_EQ(config::serialise(saved.record), config::serialise(config::default_config()));
  EXPECT_EQ(test::read_file(program_).size(), original_.size() + 185);
}

TEST_F(EditorBinaryTest, ScriptedChange) {
  ASSERT_EQ(zam_config("xS").exit_code, 0);
  // The README's example: days 14, a board name, an ASCII bulletin path, save.
  const test::ChildResult r = zam_config("114\r3The Board\r4C:\\BBS\\NEW.TXT\rS");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const config::StoredConfig saved = stored();
  ASSERT_TRUE(saved.found);
  EXPECT_EQ(saved.record.include_days, 14);
  EXPECT_EQ(config::field_text(saved.record.bbs_name), "The Board");
  EXPECT_EQ(config::field_text(saved.record.ascii_path), "C:\\BBS\\NEW.TXT");
  EXPECT_EQ(test::read_file(program_).size(), original_.size() + 185);
}

TEST_F(EditorBinaryTest, ReadOnlyProgramFileIsToldOnStandardError) {
  ASSERT_EQ(zam_config("xS").exit_code, 0);
  const std::string before = test::read_file(program_);
  ASSERT_EQ(chmod(program_.c_str(), 0555), 0);
  const test::ChildResult r = zam_config("8S\x1BY");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(test::read_file(program_), before);
  EXPECT_EQ(r.err.rfind("zam: cannot save the configuration: " + program_, 0), 0u) << r.err;
  // The screen was left first: the farewell of the abandoned visit is last.
  EXPECT_NE(r.out.find("Thank you for Using ZAM 2.00"), std::string::npos) << r.out;
}

TEST_F(EditorBinaryTest, KeysRunningOutEndWithCodeFour) {
  ASSERT_EQ(zam_config("xS").exit_code, 0);
  const test::ChildResult r = zam_config("8");
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_NE(r.err.find("no keyboard"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Zamrite Config"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zam
