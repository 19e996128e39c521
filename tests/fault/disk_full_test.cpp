// A disk that fills while the bulletins or the settings are written: what was
// there before survives whole, no temporary file is left behind, and the
// reason reaches standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

const std::string old_ascii = "previous ASCII bulletin\r\n";
const std::string old_ansi = "previous ANSI bulletin\r\n";
// Days 14 and S; a save that fails keeps the editor open, so ESC Y then leaves.
const std::string save_then_abandon = "114\rS\x1By";

// The results a script inside the mount namespace copied out before its
// tmpfs went away.
std::string result(const TempDir& dir, const std::string& name) {
  return read_file(dir / name);
}

TEST(DiskFull, TmpfsFillsWhileBulletinsAreWritten) {
  if (!can_mount_tmpfs()) {
    GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
  }
  Board board;
  board.write_users(new_users(1, 500));  // some 40 KB of rows per bulletin
  TempDir results;
  // 1 MiB: the two old bulletins take a page each, the filler all but 3 more.
  const std::string script = R"(
out=$1; res=$2; zam=$3
mount -t tmpfs -o size=1m tmpfs "$out" || exit 99
printf 'previous ASCII bulletin\r\n' > "$out/NEW.TXT"
printf 'previous ANSI bulletin\r\n' > "$out/NEW.ANS"
dd if=/dev/zero of="$out/FILLER" bs=4096 count=251 2>/dev/null
"$zam" > "$res/stdout" 2> "$res/stderr"
echo $? > "$res/rc"
ls -A "$out" > "$res/listing"
cp "$out/NEW.TXT" "$out/NEW.ANS" "$res/"
)";
  ChildResult r = run_in_mount_namespace(script, {board.out_dir(), results.path(), board.program()},
                                         board.env());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(result(results, "rc"), "7\n") << result(results, "stdout");
  std::string err = result(results, "stderr");
  EXPECT_NE(err.find("NEW.TXT"), std::string::npos) << err;
  EXPECT_NE(err.find("NEW.ANS"), std::string::npos) << err;
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  EXPECT_EQ(result(results, "listing"), "FILLER\nNEW.ANS\nNEW.TXT\n");
  EXPECT_EQ(result(results, "NEW.TXT"), old_ascii);
  EXPECT_EQ(result(results, "NEW.ANS"), old_ansi);
}

TEST(DiskFull, FileSizeLimitHitWhileBulletinsAreWritten) {
  Board board;
  board.write_users(new_users(1, 500));
  write_file(board.ascii_bulletin(), old_ascii);
  write_file(board.ansi_bulletin(), old_ansi);
  ChildResult r = board.run_zam({}, "", 16384);
  EXPECT_EQ(r.exit_code, 7) << r.out << r.err;
  EXPECT_NE(r.err.find("NEW.TXT"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("NEW.ANS"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(list_dir(board.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
  EXPECT_EQ(read_file(board.ascii_bulletin()), old_ascii);
  EXPECT_EQ(read_file(board.ansi_bulletin()), old_ansi);
}

// The program file on a tmpfs with no room for its replacement: zamcfg set and
// a save from the editor both leave it as it was, and say why.
TEST(DiskFull, TmpfsFullWhileSettingsAreSaved) {
  if (!can_mount_tmpfs()) {
    GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
  }
  Board board;
  TempDir results;
  TempDir mount_point;
  struct stat st {};
  ASSERT_EQ(stat(board.program().c_str(), &st), 0);
  long size_kb = static_cast<long>(st.st_size / 1024) + 256;
  const std::string script = R"(
mnt=$1; res=$2; prog=$3; zamcfg=$4; size_kb=$5
mount -t tmpfs -o size=${size_kb}k tmpfs "$mnt" || exit 99
cp -p "$prog" "$mnt/zam" || exit 98
dd if=/dev/zero of="$mnt/FILLER" bs=4096 2>/dev/null
"$zamcfg" set "$mnt/zam" include_days=14 > "$res/zamcfg.out" 2> "$res/zamcfg.err"
echo $? > "$res/zamcfg.rc"
cmp -s "$prog" "$mnt/zam"; echo $? > "$res/zamcfg.cmp"
printf '114\rS\033y' | "$mnt/zam" CONFIG > "$res/editor.out" 2> "$res/editor.err"
echo $? > "$res/editor.rc"
cmp -s "$prog" "$mnt/zam"; echo $? > "$res/editor.cmp"
ls -A "$mnt" > "$res/listing"
)";
  ChildResult r = run_in_mount_namespace(script,
                                         {mount_point.path(), results.path(), board.program(),
                                          zamcfg_binary(), std::to_string(size_kb)},
                                         board.env());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(result(results, "zamcfg.rc"), "3\n") << result(results, "zamcfg.err");
  EXPECT_NE(result(results, "zamcfg.err").find("No space left on device"), std::string::npos)
      << result(results, "zamcfg.err");
  EXPECT_EQ(result(results, "zamcfg.cmp"), "0\n") << "zamcfg changed the program file";
  EXPECT_EQ(result(results, "editor.rc"), "0\n") << result(results, "editor.out");
  EXPECT_NE(result(results, "editor.err").find("No space left on device"), std::string::npos)
      << result(results, "editor.err");
  EXPECT_EQ(result(results, "editor.cmp"), "0\n") << "the editor changed the program file";
  EXPECT_EQ(result(results, "listing"), "FILLER\nzam\n");
}

TEST(DiskFull, FileSizeLimitHitWhileSettingsAreSaved) {
  Board board;
  std::string before = read_file(board.program());
  long long mtime = mtime_ns(board.program());
  long limit = static_cast<long>(before.size() / 2);
  ChildResult r = board.run_zamcfg("set", {"include_days=14"}, limit);
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  ChildResult e = board.run_zam({"CONFIG"}, save_then_abandon, limit);
  EXPECT_EQ(e.exit_code, 0) << e.out << e.err;
  EXPECT_NE(e.err.find("File too large"), std::string::npos) << e.err;
  EXPECT_TRUE(read_file(board.program()) == before) << "the program file changed";
  EXPECT_EQ(mtime_ns(board.program()), mtime);
  EXPECT_EQ(list_dir(board.base()), (std::vector<std::string>{"c", "zam"}));
}

}  // namespace
}  // namespace zam::test
