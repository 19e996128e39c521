// GT's own files are only ever read: after a run and after an editor visit
// that saves, their bytes and modification times are as they were, and no
// file has appeared beside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

// Each layout gets one board, and its steps run in order on it, so whatever one step saves is
// there for the next. Before a step, the three input files are given old times and recorded with
// the listings of their two directories. After it, the same reads are compared with that record,
// which is taken afresh for each step.
struct GtFile {
  std::string path;
  std::string bytes;
  long long mtime = 0;
};

TEST(GtFilesUntouched, AfterRunsAndEditorVisits) {
  for (int layout : {1, 2}) {
    SCOPED_TRACE(layout);
    Board board(layout);
    board.write_users(new_users(layout, 5));
    make_dirs(board.drive_c() + "/LAN");
    const std::string lan_user_file =
        board.drive_c() + (layout == 1 ? "/LAN/USER.CTL" : "/LAN/_USER.CTL");
    write_file(lan_user_file, user_file(layout, new_users(layout, 4)));

    struct Step {
      const char* what;
      std::string gt_cnf;  // empty: keep
      std::vector<std::string> args;
      std::string keys;
    };
    const Step steps[] = {
        {"run from the GT home", "BN=Fault Board\r\n", {}, ""},
        {"run from the LAN directory", "BN=Fault Board\r\nLR=C:\\LAN\r\n", {}, ""},
        {"editor visit that saves", "", {"CONFIG"}, "114\r8S"},
        {"editor visit abandoned", "", {"CONFIG"}, "3Other\r\x1By"},
        {"run after the saves", "", {}, ""},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      if (!step.gt_cnf.empty()) {
        write_file(board.gt_cnf(), step.gt_cnf);
      }
      std::vector<GtFile> files;
      for (const std::string& path : {board.gt_cnf(), board.user_file_path(), lan_user_file}) {
        set_old_times(path);
        files.push_back({path, read_file(path), mtime_ns(path)});
      }
      std::vector<std::string> gt_listing = list_dir(board.gt_dir());
      std::vector<std::string> lan_listing = list_dir(board.drive_c() + "/LAN");

      ChildResult r = board.run_zam(step.args, step.keys);
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      for (const auto& f : files) {
        EXPECT_TRUE(read_file(f.path) == f.bytes) << f.path << " changed";
        EXPECT_EQ(mtime_ns(f.path), f.mtime) << f.path;
      }
      EXPECT_EQ(list_dir(board.gt_dir()), gt_listing);
      EXPECT_EQ(list_dir(board.drive_c() + "/LAN"), lan_listing);
    }
    // The runs really read the user files.
    EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 000004"), std::string::npos);
  }
}

}  // namespace
}  // namespace zam::test
