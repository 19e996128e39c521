// Output paths that are not plain file names: a descriptor's path, other
// words for a bulletin's folder on a first run, a trailing slash, an option
// given twice, and standard descriptors closed by the caller.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

// The shell runs script with $ZAM the board's program, $LOG a log that holds
// two lines, and $OUT the bulletin folder.
struct Shell {
  Board board;
  TempDir scratch;
  std::string log = scratch / "zam.log";

  Shell() {
    board.write_users(new_users(1, 3));
    write_file(log, "first line\nsecond line\n");
  }
  ChildResult run(const std::string& script) const {
    ChildOptions options;
    options.argv = {"/bin/sh", "-c", script};
    options.env = board.env();
    options.env["ZAM"] = board.program();
    options.env["LOG"] = log;
    options.env["OUT"] = board.out_dir();
    options.cwd = scratch.path();
    return run_child(options);
  }
};

std::string summary_of(const std::string& err) {
  std::string before;
  return run_summary(err, &before);
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Each way of naming a descriptor that the caller opened for us: the JSON
// goes to it, after what the log held, and the log is the same file, still
// holding its old lines (and, where standard error goes there too, the
// run's own summary after the JSON).
TEST(OutputPathFault, ADescriptorsPathIsWrittenToTheDescriptor) {
  struct Case {
    const char* script;
    bool summary_in_log;
  };
  const Case cases[] = {
      {"\"$ZAM\" -q --json /dev/stdout >>\"$LOG\" 2>&1", true},
      {"\"$ZAM\" -q --json /proc/self/fd/1 >>\"$LOG\" 2>&1", true},
      {"\"$ZAM\" -q --json /proc/thread-self/fd/1 >>\"$LOG\" 2>&1", true},
      {"\"$ZAM\" -q --json /dev/stderr 2>>\"$LOG\"", true},
      {"\"$ZAM\" -q --json /dev/fd/3 3>>\"$LOG\"", false},
      {"\"$ZAM\" -q --json /dev/stdout | cat >>\"$LOG\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Shell shell;
    const ino_t before = inode_of(shell.log);
    const ChildResult run = shell.run(c.script);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(inode_of(shell.log), before) << "the log was replaced";
    const std::string log = read_file(shell.log);
    EXPECT_EQ(log.rfind("first line\nsecond line\n{\n", 0), 0u) << log;
    const std::size_t json_end = log.find("\n}\n");
    EXPECT_NE(log.find("USER 000003"), std::string::npos) << log;
    ASSERT_NE(json_end, std::string::npos) << log;
    EXPECT_EQ(log.find("cannot write"), std::string::npos) << log << run.err;
    const std::string summary = summary_of(c.summary_in_log ? log : run.err);
    EXPECT_EQ(summary.rfind("exit code 0: 3 users listed", 0), 0u) << log << run.err;
    EXPECT_EQ(summary.find("not written"), std::string::npos) << summary;
  }
}

// A descriptor that cannot take the bytes is refused with the reason, and
// nothing is made where the path seemed to point.
TEST(OutputPathFault, ADescriptorThatCannotTakeTheBytesIsRefused) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"\"$ZAM\" -q --json /dev/fd/40",
       "zam: cannot write JSON list /dev/fd/40: descriptor 40 is not open"},
      // Closed by the caller, the number goes to a file of zam's own.
      {"\"$ZAM\" -q --json /dev/fd/3 3>&-",
       "zam: cannot write JSON list /dev/fd/3: descriptor 3 is one that zam opened itself, not one "
       "given to it"},
      {"\"$ZAM\" -q --json /dev/stdin <\"$LOG\"",
       "zam: cannot write JSON list /dev/stdin: descriptor 0 is open only for reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Shell shell;
    const ChildResult run = shell.run(c.script);
    EXPECT_NE(run.err.find(std::string(c.message) + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(shell.log), "first line\nsecond line\n");
    EXPECT_EQ(list_dir(shell.board.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
  }
}

// On a first run, no bulletin exists yet: a rendition whose path names the
// bulletin's file by other words is still refused, and the bulletin holds
// the bulletin.
TEST(OutputPathFault, AClashIsFoundOnAFirstRunWhateverTheWords) {
  struct Case {
    const char* what;
    const char* script;
    const char* refused;  // the start of the refusal line
    const char* clobbered;
  };
  const Case cases[] = {
      {"a relative path", "cd \"$OUT\" && \"$ZAM\" -q --html NEW.ANS",
       "zam: cannot write web page NEW.ANS: it is the same file as the ANSI bulletin", "NEW.ANS"},
      {"a relative drive with an absolute path",
       "cd \"$OUT/../..\" && ZAM_DRIVE_C=c \"$ZAM\" -q --json \"$OUT/NEW.TXT\"",
       "zam: cannot write JSON list ", "NEW.TXT"},
      {"a drive through ..", "ZAM_DRIVE_D=\"$OUT/../GT/..\" \"$ZAM\" -q --html 'D:\\OUT\\NEW.ANS'",
       "zam: cannot write web page D:\\OUT\\NEW.ANS (", "NEW.ANS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Shell shell;
    const ChildResult run = shell.run(c.script);
    EXPECT_EQ(run.exit_code, 7) << run.err;
    EXPECT_NE(run.err.find(c.refused), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(": it is the same file as the "), std::string::npos) << run.err;
    const std::string bulletin = read_file(shell.board.out_dir() + "/" + c.clobbered);
    EXPECT_NE(bulletin.find("USER 000003"), std::string::npos);
    EXPECT_EQ(bulletin.find("<html"), std::string::npos);
    EXPECT_EQ(bulletin.find("\"users\""), std::string::npos);
  }
}

// The same folder seen through a bind mount, on a first run.
TEST(OutputPathFault, AClashThroughABindMountIsFoundOnAFirstRun) {
  if (geteuid() != 0 || !can_mount_tmpfs()) {
    GTEST_SKIP() << "needs root and a mount namespace, to bind-mount the bulletin folder";
  }
  const Shell shell;
  const std::string mirror = shell.scratch / "mirror";
  make_dirs(mirror);
  const ChildResult run = run_in_mount_namespace(
      "mount --bind \"$1\" \"$2\" && \"$3\" -q --html \"$2/NEW.ANS\"",
      {shell.board.out_dir(), mirror, shell.board.program()}, shell.board.env());
  EXPECT_NE(run.err.find(mirror + "/NEW.ANS: it is the same file as the ANSI bulletin"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(read_file(shell.board.ansi_bulletin()).find("<html"), std::string::npos);
  EXPECT_NE(read_file(shell.board.ansi_bulletin()).find("USER 000003"), std::string::npos);
}

TEST(OutputPathFault, ATrailingSlashOrARepeatedOptionIsRefused) {
  struct Case {
    const char* script;
    int exit_code;
    const char* message;
    std::vector<std::string> files;  // in the bulletin folder after it
  };
  const Case cases[] = {
      {"\"$ZAM\" -q --json \"$OUT/LIST/\"",
       7,
       "/OUT/LIST/: a file's path cannot end in a slash, which names a folder",
       {"NEW.ANS", "NEW.TXT"}},
      // Refused before anything is written.
      {"\"$ZAM\" -q --html \"$OUT/A\" --html \"$OUT/B\"", 5, "zam: --html given twice (", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Shell shell;
    const ChildResult run = shell.run(c.script);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(list_dir(shell.board.out_dir()), c.files);
  }
}

// Standard output closed by the caller: no file of ours may take descriptor
// 1, where "-" would write into it (or fail on it).
TEST(OutputPathFault, AClosedStandardOutputTakesNoFileOfOurs) {
  const Shell shell;
  const ChildResult run = shell.run("\"$ZAM\" -q --json - >&-");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("cannot write"), std::string::npos) << run.err;
  EXPECT_NE(summary_of(run.err).find("renditions written: standard output"), std::string::npos)
      << run.err;
  for (const std::string& bulletin : {shell.board.ascii_bulletin(), shell.board.ansi_bulletin()}) {
    EXPECT_EQ(read_file(bulletin).find("\"users\""), std::string::npos) << bulletin;
  }
}

}  // namespace
}  // namespace zam::test
