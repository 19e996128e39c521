// Hostile GT.CNF files and GTPATH values, through the real program.  The LAN
// directory holds a user file with different users from the GT home's, so a
// bulletin shows which directory the run took.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

enum class Took { lan, home, lan_failure, cnf_failure };

struct CnfCase {
  const char* what;
  std::string gt_cnf;
  Took expected;
};

const std::string lan_line = "LR=C:\\LAN\r\n";

void expect_outcome(const Board& board, const ChildResult& r, Took expected) {
  std::string ascii;
  if (expected == Took::lan || expected == Took::home) {
    ascii = read_file(board.ascii_bulletin());
  }
  switch (expected) {
    case Took::lan:
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_NE(ascii.find("LAN USER"), std::string::npos) << ascii;
      EXPECT_EQ(ascii.find("HOME USER"), std::string::npos) << ascii;
      break;
    case Took::home:
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_NE(ascii.find("HOME USER"), std::string::npos) << ascii;
      EXPECT_EQ(ascii.find("LAN USER"), std::string::npos) << ascii;
      break;
    case Took::lan_failure:
      EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
      EXPECT_NE(r.out.find("Please Double Check Your LAN PATH"), std::string::npos) << r.out;
      break;
    case Took::cnf_failure:
      EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
      EXPECT_NE(r.out.find("Unable To Open"), std::string::npos) << r.out;
      break;
  }
}

void add_users(const Board& board) {
  const std::string today = first_call_today(1);
  board.write_users({{"HOME USER", "HOME TOWN", today}});
  make_dirs(board.drive_c() + "/LAN");
  write_file(board.drive_c() + "/LAN/USER.CTL", user_file(1, {{"LAN USER", "LAN TOWN", today}}));
}

TEST(GtCnfFault, HostileContents) {
  const std::string mib(1 << 20, 'X');
  const CnfCase cases[] = {
      // A 1 MiB line is read in pieces; a key after it still counts.
      {"1 MiB line, then the key", mib + "\r\n" + lan_line, Took::lan},
      {"1 MiB line without a key", "BN=x\r\n" + mib, Took::home},
      {"1 MiB value after the key", "LR=C:\\LAN" + std::string(1 << 20, ' ') + "\r\n",
       Took::lan_failure},
      // NUL bytes.
      {"NUL bytes on other lines", std::string("A=\0\0\0\r\n\0\0\r\n", 11) + lan_line, Took::lan},
      {"NUL before the key", std::string("\0LR=C:\\NOWHERE\r\n", 16) + lan_line, Took::lan},
      {"1 MiB of NUL bytes", std::string(1 << 20, '\0'), Took::home},
      // No line end at the end of the file.
      {"key on the last line without a line end", "BN=x\r\nLR=C:\\LAN", Took::lan},
      {"empty key on the last line without a line end", "BN=x\r\nLR=", Took::home},
      {"no line end at all", "BN=x", Took::home},
      {"empty file", "", Took::home},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    add_users(board);
    write_file(board.gt_cnf(), c.gt_cnf);
    set_old_times(board.gt_cnf());
    expect_outcome(board, board.run_zam(), c.expected);
  }
}

// A GT.CNF of 64 MiB, the key on its last line: the run reads it through in
// bounded memory.  The file is sparse (NUL bytes, no line ends), so it costs
// no disk; kept whole, its pieces would take some 100 MiB.
TEST(GtCnfFault, HugeGtCnfIsReadInBoundedMemory) {
  constexpr long long filler_bytes = 64LL << 20;
  constexpr long max_rss_kib = 32 * 1024;
  Board board;
  add_users(board);
  const int fd = open(board.gt_cnf().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string tail = "\n" + lan_line;
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), filler_bytes), static_cast<ssize_t>(tail.size()));
  close(fd);

  const pid_t pid = start_program({board.program()}, board.env());
  ASSERT_GT(pid, 0);
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A sanitizer's shadow memory and quarantine grow with every allocation,
  // freed or not, so the bound says something only of a plain build.
  if (!sanitizer_build()) {
    EXPECT_LT(usage.ru_maxrss, max_rss_kib) << "KiB at most";
  }
  EXPECT_NE(read_file(board.ascii_bulletin()).find("LAN USER"), std::string::npos);
}

TEST(GtCnfFault, DirectoryInPlaceOfGtCnf) {
  Board board;
  add_users(board);
  std::remove(board.gt_cnf().c_str());
  make_dirs(board.gt_cnf());
  ChildResult r = board.run_zam();
  expect_outcome(board, r, Took::cnf_failure);
  EXPECT_NE(r.out.find("C:\\GT\\GT.CNF"), std::string::npos) << r.out;
  // The editor is not reached either.
  EXPECT_EQ(board.run_zam({"CONFIG"}, "\x1By").exit_code, 3);
}

// GTPATH of 4,000 characters: far beyond what a DOS path can hold.
TEST(GtCnfFault, LongGtpath) {
  Board board;
  add_users(board);
  struct LongCase {
    const char* what;
    std::string gtpath;
  };
  std::string nested;
  while (nested.size() < 3990) {
    nested += "D\\";
  }
  const LongCase cases[] = {
      {"on drive C:, missing", "C:\\" + nested + "GT"},
      {"host path, missing", "/" + std::string(3999, 'A')},
      {"drive letters and dots", std::string(4000, ':')},
      {"climbing",
       [] {
         std::string s = "C:";
         while (s.size() < 4000) {
           s += "\\..";
         }
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChildOptions options;
    options.argv = {board.program()};
    options.env = board.env();
    options.env["GTPATH"] = c.gtpath;
    ChildResult r = run_child(options);
    // The message names the whole path, which scrolls its first line off the screen.
    EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
    EXPECT_NE(r.out.find("GT.CNF"), std::string::npos) << r.out;
  }
}

// A real directory of some 4,000 characters, as a host path: the run either
// works there or refuses cleanly with exit code 3.
TEST(GtCnfFault, LongGtpathThatExists) {
  Board board;
  std::string dir = board.base();
  while (dir.size() < 3900) {
    dir += "/" + std::string(200, 'g');
  }
  make_dirs(dir);
  write_file(dir + "/GT.CNF", "BN=x\r\n");
  write_file(dir + "/USER.CTL", user_file(1, {{"LONG USER", "LONG TOWN", first_call_today(1)}}));
  ChildOptions options;
  options.argv = {board.program()};
  options.env = board.env();
  options.env["GTPATH"] = dir;
  ChildResult r = run_child(options);
  if (r.exit_code == 0) {
    EXPECT_NE(read_file(board.ascii_bulletin()).find("LONG USER"), std::string::npos);
  } else {
    EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
    EXPECT_NE(r.out.find("GT.CNF"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace zam::test
