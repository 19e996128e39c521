// A bulletin path that names one of GT's own files, the program file, or the
// other bulletin's file: that bulletin is refused with a line on standard
// error, by the file it is (device and inode), whatever name leads there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

// Sets up a board whose bulletin paths lead to files that must not be overwritten, runs the
// program once and checks its exit code, its error lines and the files. A refusal concerns one
// bulletin only: the other is still written if its own path is allowed. The run ends with code 7
// in each case, even when one bulletin was written.
TEST(BulletinTargetFault, GtFilesTheProgramAndTheOtherBulletinAreRefused) {
  struct Case {
    const char* what;
    std::string ascii_path;
    std::string ansi_path;
    const char* ascii_refusal;  // nullptr: written
    const char* ansi_refusal;
  };
  const Case cases[] = {
      {"GT's user file and GT.CNF by name", "C:\\GT\\USER.CTL", "C:\\GT\\GT.CNF",
       "it is GT's user file, which zam only reads",
       "it is GT's configuration file, which zam only reads"},
      {"GT's other layout's user file", "C:\\GT\\_USER.CTL", "C:\\OUT\\NEW.ANS",
       "it is GT's user file, which zam only reads", nullptr},
      {"a hard link to the user file, a symlink to the program", "C:\\OUT\\LINKED.TXT",
       "C:\\OUT\\ZAM.ANS", "it is GT's user file, which zam only reads", "it is the program file"},
      {"both bulletins one file", "C:\\OUT\\NEW.TXT", "C:\\OUT\\NEW.TXT", nullptr,
       "it is the same file as the ASCII bulletin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new board for each case, so that the links below can be made under the same names again.
    Board board;
    board.write_users(new_users(1, 2));
    write_file(board.gt_dir() + "/_USER.CTL", user_file(2, new_users(2, 1)));
    // The hard link shares the user file's inode, while the symlink must be followed to reach the
    // program.
    ASSERT_EQ(link(board.user_file_path().c_str(), (board.out_dir() + "/LINKED.TXT").c_str()), 0);
    ASSERT_EQ(symlink(board.program().c_str(), (board.out_dir() + "/ZAM.ANS").c_str()), 0);
    board.set({"ascii_path=" + c.ascii_path, "ansi_path=" + c.ansi_path});
    const std::vector<std::string> guarded = {board.gt_cnf(), board.user_file_path(),
                                              board.gt_dir() + "/_USER.CTL", board.program()};
    // Read after the settings are made and just before the run, so a difference can only arise
    // during the run.
    std::vector<std::string> before;
    for (const std::string& path : guarded) {
      before.push_back(read_file(path));
    }

    const ChildResult run = board.run_zam();
    EXPECT_EQ(run.exit_code, 7) << run.err;
    for (std::size_t i = 0; i < guarded.size(); ++i) {
      // EXPECT_TRUE keeps the files' bytes out of a failure message.
      EXPECT_TRUE(read_file(guarded[i]) == before[i]) << guarded[i] << " changed";
    }
    const struct {
      const char* kind;
      const std::string& dos_path;
      const char* refusal;
    } bulletins[] = {{"ASCII", c.ascii_path, c.ascii_refusal},
                     {"ANSI", c.ansi_path, c.ansi_refusal}};
    for (const auto& b : bulletins) {
      const std::string line =
          std::string("zam: cannot write ") + b.kind + " bulletin " + b.dos_path + " (";
      const std::size_t at = run.err.find(line);
      if (b.refusal == nullptr) {
        EXPECT_EQ(at, std::string::npos) << run.err;
      } else {
        ASSERT_NE(at, std::string::npos) << run.err;
        const std::size_t end = run.err.find('\n', at);
        // The reason must end the line; text between the parenthesis and the reason is not
        // compared. "it is the program file" has 22 characters, so the last 22 before the newline
        // are taken.
        EXPECT_EQ(
            run.err.substr(end - std::string(b.refusal).size(), std::string(b.refusal).size()),
            b.refusal)
            << run.err;
      }
    }
    if (c.ascii_refusal == nullptr) {
      EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 000002"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zam::test
