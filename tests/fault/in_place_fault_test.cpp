// Bulletins that are rewritten in place (a second name keeps them from being
// replaced): a full disk, the file-size limit and a kill in the middle of
// the rewrite all leave the old text whole, or the new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

// Some 40 KB of rows per bulletin.
constexpr int rows_for_a_full_disk = 500;

// Gives each bulletin a second name, so that a run must rewrite it in place.
void link_bulletins(const Board& board) {
  for (const std::string& path : {board.ascii_bulletin(), board.ansi_bulletin()}) {
    ASSERT_EQ(link(path.c_str(), (path + ".LINK").c_str()), 0) << path;
  }
}

TEST(InPlaceFault, FullDiskLeavesTheOldBulletinWhole) {
  if (!can_mount_tmpfs()) {
    GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
  }
  Board board;
  board.write_users(new_users(1, rows_for_a_full_disk));
  TempDir results;
  // 200 KiB: two old bulletins of 12 KiB, each with a second name, and a
  // filler that leaves room for neither new one.
  const std::string script = R"(
out=$1; res=$2; zam=$3
mount -t tmpfs -o size=200k tmpfs "$out" || exit 99
for f in NEW.TXT NEW.ANS; do
  yes "old $f row" | head -c 12288 > "$out/$f"
  ln "$out/$f" "$out/$f.LINK"
  cp "$out/$f" "$res/$f.before"
done
dd if=/dev/zero of="$out/FILLER" bs=4096 count=100 2>/dev/null
"$zam" > "$res/stdout" 2> "$res/stderr"
echo $? > "$res/rc"
cp "$out/NEW.TXT" "$out/NEW.ANS" "$res/"
)";
  ChildResult r = run_in_mount_namespace(script, {board.out_dir(), results.path(), board.program()},
                                         board.env());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(results / "rc"), "7\n");
  const std::string err = read_file(results / "stderr");
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  for (const char* name : {"NEW.TXT", "NEW.ANS"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(err.find(name), std::string::npos) << err;
    EXPECT_EQ(read_file(results / name), read_file(results / (std::string(name) + ".before")));
  }
}

// ulimit -f 16: the new text is larger than the limit allows; SIGXFSZ does
// not end the run, and the old bulletins stay as they were.
TEST(InPlaceFault, FileSizeLimitLeavesTheOldBulletinWhole) {
  Board board;
  board.write_users(new_users(1, rows_for_a_full_disk));
  const std::string old_text(8000, 'o');
  write_file(board.ascii_bulletin(), old_text);
  write_file(board.ansi_bulletin(), old_text);
  link_bulletins(board);
  const ChildResult r = board.run_zam({}, "", 16384);
  EXPECT_EQ(r.exit_code, 7) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(board.ascii_bulletin()), old_text);
  EXPECT_EQ(read_file(board.ansi_bulletin()), old_text);
}

// prlimit --fsize below the old files' size: a write ends at the limit
// whatever the file's size, so the limit is checked against the whole new
// text.  Each in-place file, bulletin, rendition or program file trailer,
// stays as it was, and the run says why.
TEST(InPlaceFault, FileSizeLimitBelowTheOldSizeLeavesEachFileWhole) {
  if (access("/usr/bin/prlimit", X_OK) != 0) {
    GTEST_SKIP() << "needs prlimit (util-linux)";
  }
  Board board;
  board.write_users(new_users(1, 300));  // 24 KB of ASCII, 28 KB of JSON
  const std::string old_text(54 * 1024, 'o');
  const std::string json = board.out_dir() + "/L.JSN";
  const std::string html = board.out_dir() + "/L.HTM";
  for (const std::string& path : {board.ascii_bulletin(), board.ansi_bulletin(), json, html}) {
    write_file(path, old_text);
    ASSERT_EQ(link(path.c_str(), (path + ".LINK").c_str()), 0) << path;
  }
  ChildOptions run;
  run.argv = {
      "/usr/bin/prlimit", "--fsize=16384", "--", board.program(), "--json", json, "--html", html};
  run.env = board.env();
  const ChildResult r = run_child(run);
  EXPECT_EQ(r.exit_code, 7) << r.err;
  for (const std::string& path : {board.ascii_bulletin(), board.ansi_bulletin(), json, html}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(read_file(path) == old_text) << "the old text was torn";
    const std::size_t named = r.err.find(path);
    ASSERT_NE(named, std::string::npos) << r.err;
    EXPECT_TRUE(r.err.substr(named, r.err.find('\n', named) - named).ends_with(": File too large"))
        << r.err;
  }

  // The trailer, rewritten in place: the save runs as nobody, who owns the
  // program file but may not write its folder.
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
    return;
  }
  ASSERT_EQ(chmod(board.base().c_str(), 0755), 0);
  const std::string zamcfg = board.base() + "/zamcfg";
  copy_file(zamcfg_binary(), zamcfg);
  ASSERT_EQ(chown(board.program().c_str(), 65534, 65534), 0);
  const std::string image = read_file(board.program());
  // In the middle of the record, which the first fields would be written before.
  const std::string limit = "--fsize=" + std::to_string(image.size() - 100);
  ChildOptions set;
  set.argv = {"/usr/bin/prlimit",
              limit,
              "--",
              "/usr/bin/setpriv",
              "--reuid=65534",
              "--regid=65534",
              "--clear-groups",
              "--",
              zamcfg,
              "set",
              board.program(),
              "include_days=99",
              "bbs_name=Torn",
              "ansi_path=C:\\OUT\\TORN.ANS"};
  set.env = board.env();
  const ChildResult saved = run_child(set);
  EXPECT_EQ(saved.exit_code, 3) << saved.err;
  EXPECT_NE(saved.err.find("File too large"), std::string::npos) << saved.err;
  EXPECT_TRUE(read_file(board.program()) == image) << "the trailer was torn";
}

// A failure that comes only after the old bytes were overwritten (here the
// cut to the shorter new length, failed by strace) puts the old text back.
TEST(InPlaceFault, AFailureAfterTheOverwritePutsTheOldBytesBack) {
  if (access("/usr/bin/strace", X_OK) != 0) {
    GTEST_SKIP() << "needs strace";
  }
  if (wait_program(start_program({"/usr/bin/strace", "-qq", "-o", "/dev/null", "/bin/true"}, {})) !=
      0) {
    GTEST_SKIP() << "strace may not trace here";
  }
  Board board;
  board.write_users(new_users(1, 300));
  const std::string old_text(54 * 1024, 'o');
  write_file(board.ascii_bulletin(), old_text);
  write_file(board.ansi_bulletin(), old_text);
  link_bulletins(board);
  ChildOptions run;
  run.argv = {"/usr/bin/strace",
              "-f",
              "-qq",
              "-o",
              "/dev/null",
              "-e",
              "trace=ftruncate",
              "-e",
              "inject=ftruncate:error=EIO:when=1",
              board.program()};
  run.env = board.env();
  // LeakSanitizer cannot work in a traced process.
  without_leak_check(run.env);
  const ChildResult r = run_child(run);
  EXPECT_EQ(r.exit_code, 7) << r.err;
  // strace counts the calls of each process or thread on its own.
  EXPECT_GE(count_substr(r.err, "): Input/output error"), 1) << r.err;
  for (const std::string& path : {board.ascii_bulletin(), board.ansi_bulletin()}) {
    SCOPED_TRACE(path);
    if (r.err.find(path + "): Input/output error") != std::string::npos) {
      EXPECT_TRUE(read_file(path) == old_text) << "new text followed by old";
    } else {
      EXPECT_NE(read_file(path).find("USER 000300"), std::string::npos);
    }
  }
}

// The first bytes of a file, or "" when it cannot be read.
std::string head_of(const std::string& path, std::size_t bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return "";
  }
  std::string head(bytes, '\0');
  const ssize_t n = pread(fd, head.data(), head.size(), 0);
  close(fd);
  head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return head;
}

// Large hard-linked bulletins whose first bytes change with the board's
// name, and which flip between a longer and a shorter text: a SIGTERM sent
// the moment the rewrite of the ASCII one is seen to have begun waits until
// the old bytes are all overwritten and the file cut to its new length, so
// that neither bulletin is ever new text followed by old.
TEST(InPlaceFault, SigtermDuringTheRewriteLeavesOldOrNewWhole) {
  Board board;
  const std::string names[2] = {"bbs_name=FIRST BOARD", "bbs_name=SECOND BOARD"};
  // Some 5 MB per bulletin, and 400 KB less.
  const std::vector<UserSpec> users[2] = {new_users(1, 60000), new_users(1, 55000)};
  std::string bulletins[2][2];
  for (int k = 0; k < 2; ++k) {
    board.set({names[k]});
    board.write_users(users[k]);
    const ChildResult r = board.run_zam();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    bulletins[k][0] = read_file(board.ascii_bulletin());
    bulletins[k][1] = read_file(board.ansi_bulletin());
  }
  ASSERT_NE(bulletins[0][0].substr(0, 512), bulletins[1][0].substr(0, 512));
  link_bulletins(board);
  const long long give_up_us = now_us() + 20000000;
  int killed_mid_rewrite = 0;
  for (int round = 0; round < 6 && now_us() < give_up_us; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int next = round % 2;  // the files hold the other one now
    const std::string before = bulletins[1 - next][0].substr(0, 512);
    board.set({names[next]});
    board.write_users(users[next]);
    const pid_t pid = start_program({board.program()}, board.env());
    ASSERT_GT(pid, 0);
    bool seen = false;
    while (!seen && now_us() < give_up_us && waitpid(pid, nullptr, WNOHANG) == 0) {
      seen = head_of(board.ascii_bulletin(), before.size()) != before;
    }
    if (seen) {
      kill(pid, SIGTERM);
      ++killed_mid_rewrite;
    }
    wait_program(pid);
    for (int b = 0; b < 2; ++b) {
      const std::string now = read_file(b == 0 ? board.ascii_bulletin() : board.ansi_bulletin());
      EXPECT_TRUE(now == bulletins[0][b] || now == bulletins[1][b])
          << (b == 0 ? "ASCII" : "ANSI") << " bulletin mixed: " << now.size() << " bytes";
    }
    // Put the files back to a known whole state for the next round.
    const ChildResult r = board.run_zam();
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  EXPECT_GT(killed_mid_rewrite, 0) << "no kill landed in a rewrite";
}

}  // namespace
}  // namespace zam::test
