/*
 * Checks the reading, locking and replacing of files on the real file system, mostly inside
 * temporary directories, while the functions that only decide something are run through tables of
 * rows. The writer tests follow one path: open, write, commit, then a look at the target's text,
 * at its mode or times where they matter, and at the directory listing. That listing is how a
 * hidden copy left behind would show up, as one name too many. What can be checked depends partly
 * on privileges: ownership is compared only when running as root, and the immutable-file test
 * skips itself where the flag cannot be set.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/files/file.h"
#include "platform/files/file_lock.h"
#include "platform/files/path_resolution.h"
#include "platform/files/private/hidden_name_posix.h"
#include "platform/files/private/link_rule.h"
#include "platform/files/private/target_lock_posix.h"
#include "platform/files/private/write_route.h"
#include "platform/files/safe_writer.h"
#include "platform/files/text_reader.h"
#include "platform/files/write_in_place.h"

namespace zam::platform {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// The iterator gives names in no fixed order, so they are sorted to be comparable with a literal
// list. It leaves out "." and ".." but not other names that start with a dot, so a writer's
// leftover hidden copy is seen.
std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Follows symbolic links, unlike lstat. A failure is recorded without ending the test, and the
// caller still gets a struct to go on with, which is why it starts out zeroed.
struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

// The two nanosecond values differ and are not zero, so a copy that swaps the times or cuts them
// to whole seconds is noticed. A failed assertion here leaves only this helper, not the test that
// called it.
void set_times(const std::string& path, long atime_s, long mtime_s) {
  struct timespec times[2] = {};
  times[0].tv_sec = atime_s;
  times[0].tv_nsec = 111;
  times[1].tv_sec = mtime_s;
  times[1].tv_nsec = 222;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(SystemErrorText, PathColonReason) {
  EXPECT_EQ(system_error_text("/x/y", ENOENT), "/x/y: No such file or directory");
}

TEST(File, ModesReadsWritesAndErrors) {
  TempDir dir;
  const std::string path = dir / "f";
  write_file(path, "hello world");

  File missing;
  EXPECT_FALSE(missing.open(dir / "none", OpenMode::read_only));
  EXPECT_EQ(missing.error(), dir / "none" + ": No such file or directory");

  File rw;
  ASSERT_TRUE(rw.open(path, OpenMode::read_write)) << rw.error();
  EXPECT_TRUE(rw.is_regular());
  EXPECT_EQ(rw.size(), 11);
  // "hello " takes 6 bytes, so writing 6 more at offset 6 covers the 5 of "world" and adds one:
  // the size goes from 11 to 12.
  ASSERT_TRUE(rw.seek(6));
  ASSERT_TRUE(rw.write("WORLD!", 6));
  ASSERT_TRUE(rw.seek(0));
  char buffer[32] = {};
  EXPECT_EQ(rw.read(buffer, sizeof buffer), 12);  // short read at the end of the file
  EXPECT_EQ(std::string(buffer, 12), "hello WORLD!");
  // The end of the file is 0, distinct from the -1 of a failed read.
  EXPECT_EQ(rw.read(buffer, sizeof buffer), 0);
  rw.close();
  EXPECT_FALSE(rw.is_open());

  // Shared is read-only: no writes through it.
  for (OpenMode mode : {OpenMode::read_only, OpenMode::read_shared}) {
    File ro;
    ASSERT_TRUE(ro.open(path, mode));
    // The kernel answers a write through a descriptor not open for writing with EBADF. The read
    // that follows shows that the failed write neither closed the file nor moved its position.
    EXPECT_FALSE(ro.write("x", 1));
    EXPECT_EQ(ro.error(), path + ": Bad file descriptor");
    EXPECT_EQ(ro.read(buffer, 5), 5);
  }
  EXPECT_EQ(read_file(path), "hello WORLD!");

  File directory;
  // Linux lets a directory be opened for reading and refuses only the read itself, so is_regular()
  // is what tells a caller beforehand.
  ASSERT_TRUE(directory.open(dir.path(), OpenMode::read_only));
  EXPECT_FALSE(directory.is_regular());
  EXPECT_EQ(directory.read(buffer, 1), -1);
  EXPECT_EQ(directory.error(), dir.path() + ": Is a directory");
}

TEST(File, ReadWholeFile) {
  TempDir dir;
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) {
    // As 7 is odd, each run of 256 bytes holds every byte value once, NUL, CR and 0x1A among them:
    // a reader that treated any of these as text control would return something else.
    big[i] = static_cast<char>(i * 7);
  }
  write_file(dir / "big", big);
  std::string error;
  EXPECT_EQ(read_whole_file(dir / "big", &error), big);
  // A failure gives nullopt rather than an empty string, which an empty file could give as well.
  EXPECT_EQ(read_whole_file(dir / "none", &error), std::nullopt);
  EXPECT_EQ(error, dir / "none" + ": No such file or directory");
}

// Collects chunks until the first nullopt. They are copied into the result, so they outlive the
// reader and the temporary directory, which both go away on return.
std::vector<std::string> chunks_of(const std::string& bytes, std::size_t max_chars) {
  TempDir dir;
  write_file(dir / "t", bytes);
  TextReader reader;
  EXPECT_TRUE(reader.open(dir / "t"));
  std::vector<std::string> chunks;
  while (auto chunk = reader.next_chunk(max_chars)) {
    chunks.push_back(*chunk);
  }
  return chunks;
}

// Brackets make the chunk borders part of the comparison: "abc" and "\n" as two chunks give
// [abc][\n], while one chunk gives [abc\n]. No chunks at all give an empty text, one empty chunk
// gives [].
std::string shown(const std::vector<std::string>& chunks) {
  std::string out;
  for (const auto& c : chunks) {
    out += "[";
    for (char ch : c) {
      out += ch == '\n' ? std::string("\\n") : ch == '\0' ? std::string("\\0") : std::string(1, ch);
    }
    out += "]";
  }
  return out;
}

TEST(TextReader, DosTextModeChunks) {
  using S = std::string;
  struct Case {
    S bytes;
    std::size_t max_chars;
    std::vector<S> expected;
  };
  // The line feed counts towards max_chars: with 3, "g\n" fits in one chunk, but "abc" already
  // fills its own and the line feed follows alone. The literal "\x1A" stands apart from "cd"
  // because a hex escape swallows all hex digits after it, and the inputs with NUL bytes give
  // their length because a plain literal would end at the first NUL.
  const std::vector<Case> cases = {
      // CR LF lines, CRs dropped wherever they are
      {"LR=C:\\LAN\r\nBN=X\r\n", 78, {"LR=C:\\LAN\n", "BN=X\n"}},
      {"a\rb\r\r\nc", 78, {"ab\n", "c"}},
      {"\r\r\r", 78, {}},
      // no final line feed; an empty file
      {"last", 78, {"last"}},
      {"", 78, {}},
      // 0x1A ends the file, even mid-line
      {"ab\x1A"
       "cd\n",
       78,
       {"ab"}},
      {"\x1A"
       "LR=X\n",
       78,
       {}},
      {"one\n\x1A", 78, {"one\n"}},
      // long lines come in chunks; a line feed that does not fit comes alone
      {"abcdefg\nhi", 3, {"abc", "def", "g\n", "hi"}},
      {"abc\n", 3, {"abc", "\n"}},
      {"\n\n", 3, {"\n", "\n"}},
      // NUL bytes are text like any other
      {S("a\0b\n\0", 5), 78, {S("a\0b\n", 4), S("\0", 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input " + shown({c.bytes}) + " max " + std::to_string(c.max_chars));
    EXPECT_EQ(shown(chunks_of(c.bytes, c.max_chars)), shown(c.expected));
  }
}

TEST(TextReader, MegabyteLineAndBlockBoundaries) {
  // A 1 MiB line, then CR LF pairs that straddle the 64 KiB read blocks.
  std::string text(1 << 20, 'x');
  text += "\r\n";
  std::string expected = std::string(1 << 20, 'x') + "\n";
  // Three-byte lines against 65536-byte blocks shift the border by one byte each time, since 65536
  // leaves 1 when divided by 3. Lines begin at 2^20 + 2, so the next three borders fall between CR
  // and LF, between two lines, and between "y" and CR.
  while (text.size() < (1 << 20) + 3 * 65536) {
    text += "y\r\n";
    expected += "y\n";
  }
  text += "tail";
  expected += "tail";
  std::vector<std::string> chunks = chunks_of(text, 78);
  std::string joined;
  std::size_t full_chunks = 0;
  for (const auto& c : chunks) {
    ASSERT_FALSE(c.empty());
    ASSERT_LE(c.size(), 78u);
    // A line feed may only be the last character of a chunk, so no chunk ever holds parts of two
    // lines.
    ASSERT_TRUE(c.find('\n') == std::string::npos || c.find('\n') == c.size() - 1) << c;
    full_chunks += c.size() == 78 ? 1 : 0;
    joined += c;
  }
  // Comparing to a bool keeps a failure from printing two strings of more than a megabyte.
  EXPECT_EQ(joined == expected, true);
  // 2^20 is 13443 times 78 with 22 left over, so the long line gives 13443 full chunks and one of
  // 22 characters plus the line feed. The short lines after it never fill a chunk.
  EXPECT_EQ(full_chunks, (std::size_t{1} << 20) / 78);
  EXPECT_EQ(chunks.back(), "tail");
}

TEST(TextReader, MissingFile) {
  TempDir dir;
  TextReader reader;
  EXPECT_FALSE(reader.open(dir / "GT.CNF"));
  EXPECT_EQ(reader.error(), dir / "GT.CNF" + ": No such file or directory");
  // After a failed open the reader behaves as if at the end of the input, so a read loop simply
  // does not run.
  EXPECT_EQ(reader.next_chunk(78), std::nullopt);
}

TEST(MayFollowLink, TheKernelsProtectedSymlinksRule) {
  struct Row {
    const char* what;
    unsigned link_uid, directory_uid, directory_mode, our_uid;
    bool follow;
  };
  // A link is refused only where the directory is both sticky (01000) and writable by others
  // (0002) and the link belongs neither to us nor to the directory's owner. Mode 01770 lacks the
  // 0002 bit and is followed; 01757 has it and is refused, although the group may not write.
  const Row rows[] = {
      {"another's link in root's /tmp", 1000, 0, 01777, 0, false},
      {"our own link", 1000, 0, 01777, 1000, true},
      {"the directory owner's link", 1000, 1000, 01777, 0, true},
      {"root's link, followed by root", 0, 1000, 01777, 0, true},
      {"sticky but not writable by all", 1000, 0, 01770, 0, true},
      {"writable by all but not sticky", 1000, 0, 00777, 0, true},
      {"sticky and writable by others only", 1000, 0, 01757, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The file type bit is added because a mode from stat carries it too: the rule has to test
    // single bits, not compare the whole mode.
    const LinkPlace place{.link_uid = r.link_uid,
                          .directory_uid = r.directory_uid,
                          .directory_mode = r.directory_mode | S_IFDIR,
                          .our_uid = r.our_uid};
    EXPECT_EQ(may_follow_link(place), r.follow);
  }
}

TEST(LinkOwnerTrusted, RootFollowsOnlyItsOwnLinks) {
  struct Row {
    const char* what;
    unsigned link_uid, our_uid;
    bool trusted;
  };
  // The directory plays no part in this rule, unlike in may_follow_link. Uid 0 is the strict case:
  // root refuses a link owned by uid 1000, while user 1000 follows one owned by 1001.
  const Row rows[] = {
      {"another's link, followed by root", 1000, 0, false},     {"root's own link", 0, 0, true},
      {"root's link, followed by another", 0, 1000, true},      {"our own link", 1000, 1000, true},
      {"another's link, followed by a user", 1001, 1000, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(link_owner_trusted(r.link_uid, r.our_uid), r.trusted);
  }
}

// The names a writer's hidden copies take, and so the only names that the
// clearing of abandoned copies may remove.
TEST(HiddenName, RecognisesExactlyTheNamesItGives) {
  const std::string long_base(240, 'L');
  for (const std::string& base : {std::string("NEW.TXT"), long_base}) {
    SCOPED_TRACE(base.size());
    for (int i = 0; i < 20; ++i) {
      EXPECT_TRUE(is_hidden_name_of(hidden_name(base), base)) << hidden_name(base);
    }
  }
  struct Row {
    const char* name;
    bool hidden;
  };
  // The accepted form is a dot, the exact base name, ".zam-" and exactly six letters or digits.
  // The refused rows each depart from it in some part: no leading dot, five or seven characters at
  // the end, a "-" among them, another base name, or the same one in other case.
  const Row rows[] = {
      {".NEW.TXT.zam-aB3xY9", true},
      {"NEW.TXT.zam-aB3xY9", false},
      {".NEW.TXT.zam-aB3xY", false},
      {".NEW.TXT.zam-aB3xY90", false},
      {".NEW.TXT.zam-aB-xY9", false},
      {".NEW.ANS.zam-aB3xY9", false},
      {".new.txt.zam-aB3xY9", false},
      {".NEW.TXT.aB3xY9", false},  // rsync's temporary files take this form
      {".NEW.TXT.zamaB3", false},
      {".NEW.TXT", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(is_hidden_name_of(r.name, "NEW.TXT"), r.hidden) << r.name;
  }
  // A long base name is cut in its hidden name: for these 240 characters, the form with only the
  // first 200 must be recognised, or abandoned copies of such files would never be cleared.
  EXPECT_TRUE(is_hidden_name_of("." + std::string(200, 'L') + ".zam-abcdef", long_base));
}

// A writer that finds the file held waits, for a bounded time, and then
// says why it gave up; one whose file is replaced while it waits locks the
// file that is there once it is let in.
TEST(LockTarget, WaitsBoundedAndLocksTheFileThatIsThereWhenLetIn) {
  constexpr int wait_ms = 300;
  TempDir dir;
  write_file(dir / "NEW.TXT", "old");
  const int dir_fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir_fd, 0);
  // An flock belongs to the open file description, so a second open of the same file conflicts
  // with it even within one process. This descriptor can therefore play the other writer.
  const int other = open((dir / "NEW.TXT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(other, LOCK_EX), 0);

  int fd = -1;
  struct stat st {};
  std::string error;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(lock_target(dir_fd, "NEW.TXT", dir / "NEW.TXT", wait_ms, &fd, &st, error),
            TargetLock::failed);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(wait_ms));
  // The time is told in whole seconds, and the 300 ms waited here show as 1 s, not as 0.
  EXPECT_EQ(error, dir / "NEW.TXT" + ": another writer has held it for 1 s; not written");
  EXPECT_EQ(fd, -1);

  // The holder puts a new file in place, then lets go of the old one.
  std::thread holder([&] {
    // The pause lets the waiting writer get hold of the old file first. The rename must come
    // before the close: closing releases the lock, and by then the name has to lead to the new
    // file, or the writer would rightly lock the old one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    write_file(dir / "new", "new text");
    rename((dir / "new").c_str(), (dir / "NEW.TXT").c_str());
    close(other);
  });
  error.clear();
  // The limit is far above the holder's 100 ms, so a slow machine does not turn the wait into a
  // failure.
  EXPECT_EQ(lock_target(dir_fd, "NEW.TXT", dir / "NEW.TXT", 10000, &fd, &st, error),
            TargetLock::locked)
      << error;
  holder.join();
  struct stat named {};
  ASSERT_EQ(stat((dir / "NEW.TXT").c_str(), &named), 0);
  // The inode shows that the returned stat describes the file now under the name, and 8 is the
  // length of "new text", where the old file had 3 bytes.
  EXPECT_EQ(st.st_ino, named.st_ino);
  EXPECT_EQ(st.st_size, 8);
  const int third = open((dir / "NEW.TXT").c_str(), O_RDONLY | O_CLOEXEC);
  // A third, separate open must be turned away while fd holds the lock. Closing it afterwards does
  // not release that lock, as the two are different open file descriptions.
  EXPECT_EQ(flock(third, LOCK_EX | LOCK_NB), -1) << "the new file is not locked";
  close(third);
  close(fd);

  ASSERT_EQ(unlink((dir / "NEW.TXT").c_str()), 0);
  // A name that no longer exists has its own result, so that a caller can tell it from a lock that
  // could not be had.
  EXPECT_EQ(lock_target(dir_fd, "NEW.TXT", dir / "NEW.TXT", wait_ms, &fd, &st, error),
            TargetLock::gone);
  close(dir_fd);
}

TEST(ChooseWriteRoute, ReplaceUnlessSomethingWouldBeLost) {
  constexpr WriteRoute replace = WriteRoute::replace;
  constexpr WriteRoute in_place = WriteRoute::in_place;
  constexpr WriteRoute refuse = WriteRoute::refuse;
  struct Row {
    WriteRoute route;
    ReplaceFacts facts;
    const char* what;
  };
  // Exists, links, replacement made, identity kept, attributes kept, may rewrite.
  auto f = [](bool exists, unsigned links, bool made, bool identity, bool attributes, bool may) {
    return ReplaceFacts{.target_exists = exists,
                        .links = links,
                        .replacement_made = made,
                        .identity_kept = identity,
                        .attributes_kept = attributes,
                        .rewrite_in_place = may};
  };
  // A new file can only be put in place by replacement, so it is refused when none could be made.
  // For an existing file, each loss leads to rewriting in place if that is allowed. If it is not,
  // a lost group or a replacement that could not be made means refusal, but hard links alone do
  // not: the replacement goes ahead and the other names keep the old contents.
  const Row rows[] = {
      {replace, f(false, 1, true, true, true, true), "a new file"},
      {refuse, f(false, 1, false, true, true, true), "a new file, directory not writable"},
      {replace, f(true, 1, true, true, true, true), "everything kept"},
      {in_place, f(true, 1, true, false, true, true), "the group lost"},
      {in_place, f(true, 1, true, true, false, true), "an attribute lost"},
      {in_place, f(true, 2, true, true, true, true), "hard links"},
      {in_place, f(true, 1, false, true, true, true), "directory not writable"},
      {refuse, f(true, 1, true, false, true, false), "the group lost, no rewriting"},
      {refuse, f(true, 1, false, true, true, false), "directory not writable, no rewriting"},
      {replace, f(true, 3, true, true, true, false), "hard links split, no rewriting"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(choose_write_route(r.facts), r.route);
  }
  // A FIFO or a device is written as it is, whatever else is true.
  EXPECT_EQ(choose_write_route({.special = true, .rewrite_in_place = true}), WriteRoute::direct);
}

TEST(SafeWriter, CreatesANewFile) {
  TempDir dir;
  SafeWriter writer;
  ASSERT_TRUE(writer.open(dir / "new.txt")) << writer.error();
  EXPECT_TRUE(writer.write("part one, "));
  EXPECT_TRUE(writer.write("part two"));
  // Nothing is visible under the name before the commit.
  EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
  ASSERT_TRUE(writer.commit()) << writer.error();
  EXPECT_EQ(read_file(dir / "new.txt"), "part one, part two");
  // The umask can only be read by setting it, so it is set to 0 and put back at once. With a umask
  // of 022, the mode expected below is 0666 & ~022 = 0644.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(stat_of(dir / "new.txt").st_mode & 07777, 0666 & ~mask);
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"new.txt"});
}

TEST(SafeWriter, ReplacesKeepingModeOwnerAndOptionallyTimes) {
  TempDir dir;
  const std::string path = dir / "target";
  // Without durable, only the syncs go: the replacement is the same.
  const SafeWriterOptions variants[] = {
      {.keep_times = false, .durable = true},
      {.keep_times = true, .durable = true},
      {.keep_times = false, .durable = false},
      {.keep_times = true, .durable = false},
  };
  for (const SafeWriterOptions& options : variants) {
    const bool keep_times = options.keep_times;
    SCOPED_TRACE(std::string(keep_times ? "keep_times" : "new times") +
                 (options.durable ? ", durable" : ", not durable"));
    write_file(path, "old contents that are longer");
    // Creating a file with 0666 and the umask can never give 0751, as that has execute bits, so
    // this mode survives only if it is copied from the target.
    ASSERT_EQ(chmod(path.c_str(), 0751), 0);
    // Giving a file to another owner takes privileges, so this part is set up and checked for root
    // alone.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    // Done after write_file, which would move the modification time again. The access time is the
    // older of the two, so even a relatime mount updates it at the next read; the stat below
    // therefore comes before read_file.
    set_times(path, 1000000000, 1100000000);
    SafeWriter writer;
    ASSERT_TRUE(writer.open(path, options)) << writer.error();
    ASSERT_TRUE(writer.write("new"));
    ASSERT_TRUE(writer.commit()) << writer.error();
    struct stat st = stat_of(path);  // before a read of ours moves the access time
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    if (geteuid() == 0) {
      EXPECT_EQ(st.st_uid, 65534u);
      EXPECT_EQ(st.st_gid, 65534u);
    }
    if (keep_times) {
      EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
      EXPECT_EQ(st.st_mtim.tv_nsec, 222);
      EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
      EXPECT_EQ(st.st_atim.tv_nsec, 111);
    } else {
      // Without keep_times the file must carry the time of this run, which lies after the old date
      // set above.
      EXPECT_GT(st.st_mtim.tv_sec, 1100000000);
    }
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"target"});
  }
}

// A replacement that is not synced has its blocks set aside at the commit,
// for the text it holds: no more blocks than that needs, and kept times stay
// kept.
TEST(SafeWriter, NotDurableReplacementTakesTheBlocksOfItsText) {
  TempDir dir;
  const std::string path = dir / "target";
  // The 5 bytes beyond 300 KiB make the text end inside a block: 307205 bytes take 76 blocks of
  // 4096, or 311296 bytes.
  const std::string text = std::string(300 * 1024 + 5, 't');
  for (bool keep_times : {false, true}) {
    SCOPED_TRACE(keep_times ? "keep_times" : "new times");
    write_file(path, "old");
    set_times(path, 1000000000, 1100000000);
    SafeWriter writer;
    ASSERT_TRUE(writer.open(path, SafeWriterOptions{.keep_times = keep_times, .durable = false}))
        << writer.error();
    ASSERT_TRUE(writer.write(text));
    ASSERT_TRUE(writer.commit()) << writer.error();
    const struct stat st = stat_of(path);
    EXPECT_EQ(read_file(path), text);
    const long long room = 64 * 1024;  // for the last block, and some to spare
    // st_blocks counts units of 512 bytes whatever the file system's block size. Only an upper
    // bound is checked, so a file system that stores the text in less room passes too.
    EXPECT_LE(st.st_blocks * 512, static_cast<long long>(text.size()) + room);
    if (keep_times) {
      EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
      EXPECT_EQ(st.st_mtim.tv_nsec, 222);
    }
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"target"});
  }
}

TEST(SafeWriter, UncommittedOrAbortedLeavesTargetAlone) {
  TempDir dir;
  const std::string path = dir / "target";
  write_file(path, "original");
  {
    // This writer goes out of scope without a commit, so its destructor has to drop the
    // replacement. The listing at the end of the test covers both this case and the abort below.
    SafeWriter writer;
    ASSERT_TRUE(writer.open(path));
    ASSERT_TRUE(writer.write("replacement"));
  }
  EXPECT_EQ(read_file(path), "original");
  SafeWriter writer;
  ASSERT_TRUE(writer.open(path));
  ASSERT_TRUE(writer.write("replacement"));
  writer.abort();
  // An abort is final: a later commit reports failure instead of putting the text in place.
  EXPECT_FALSE(writer.commit());
  EXPECT_EQ(read_file(path), "original");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"target"});
}

TEST(SafeWriter, SymlinksAreFollowedToTheRealFile) {
  TempDir dir;
  test::make_dirs(dir / "real");
  write_file(dir / "real/file", "old");
  // A relative link target counts from the directory of the link, not from the current directory.
  // link2 leads through link1 by an absolute path, so one open goes through both kinds, and
  // "dangling" names a file that does not exist yet in a directory that does.
  ASSERT_EQ(symlink("real/file", (dir / "link1").c_str()), 0);
  ASSERT_EQ(symlink((dir / "link1").c_str(), (dir / "link2").c_str()), 0);
  ASSERT_EQ(symlink("real/absent", (dir / "dangling").c_str()), 0);
  for (const char* link : {"link2", "dangling"}) {
    SafeWriter writer;
    ASSERT_TRUE(writer.open(dir / link)) << writer.error();
    ASSERT_TRUE(writer.write(std::string("via ") + link));
    ASSERT_TRUE(writer.commit()) << writer.error();
  }
  EXPECT_EQ(read_file(dir / "real/file"), "via link2");
  EXPECT_EQ(read_file(dir / "real/absent"), "via dangling");
  for (const char* link : {"link1", "link2", "dangling"}) {
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and could not show that the rename
    // replaced a link with a regular file.
    ASSERT_EQ(lstat((dir / link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  EXPECT_EQ(list_dir(dir / "real"), (std::vector<std::string>{"absent", "file"}));

  ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
  SafeWriter looping;
  EXPECT_FALSE(looping.open(dir / "loop"));
  EXPECT_EQ(looping.error(), dir / "loop" + ": Too many levels of symbolic links");
}

TEST(SafeWriter, DeviceIsWrittenDirectlyNeverReplaced) {
  SafeWriter writer;
  ASSERT_TRUE(writer.open("/dev/null", true)) << writer.error();
  ASSERT_TRUE(writer.write("discarded"));
  ASSERT_TRUE(writer.commit()) << writer.error();
  // A replacement by rename would leave a regular file under this name, which a run as root would
  // be able to do to the whole system.
  EXPECT_TRUE(S_ISCHR(stat_of("/dev/null").st_mode));
}

TEST(SafeWriter, RefusesReadOnlyTargetsAndDirectories) {
  TempDir dir;
  const std::string path = dir / "ro";
  write_file(path, "keep me");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // By the mode bits, which root would pass with access().
  SafeWriter writer;
  EXPECT_FALSE(writer.open(path));
  EXPECT_EQ(writer.error(), path + ": Permission denied");
  // After a failed open, write and commit both return false, so a caller that checks only the
  // commit still learns of the failure.
  EXPECT_FALSE(writer.write("x"));
  EXPECT_FALSE(writer.commit());
  EXPECT_EQ(read_file(path), "keep me");

  SafeWriter on_dir;
  EXPECT_FALSE(on_dir.open(dir.path()));
  EXPECT_EQ(on_dir.error(), dir.path() + ": Is a directory");

  SafeWriter nowhere;
  EXPECT_FALSE(nowhere.open(dir / "no/such/dir/file"));
  // The message names the missing directory rather than the file, because that is where the
  // replacement would have to be made.
  EXPECT_EQ(nowhere.error(), dir / "no/such/dir" + ": No such file or directory");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"ro"});
}

// A write that fails part way (the file-size limit) fails the commit, leaves
// the target as it was, and later writes do nothing.  Run in a child because
// the limit applies to the whole process.
TEST(SafeWriter, FailingWriteLeavesTargetIntact) {
  TempDir dir;
  const std::string path = dir / "target";
  const std::string original(4096, 'o');
  write_file(path, original);
  // An expectation that fails in a forked child is not counted in the parent, so the child sends
  // its results back as text.
  const std::string report = test::run_in_fork({false, 8192}, [&] {
    SafeWriter writer;
    if (!writer.open(path)) {
      return "open failed: " + writer.error();
    }
    bool first = writer.write(std::string(6000, 'a'));
    bool second = writer.write(std::string(6000, 'b'));
    bool third = writer.write("c");
    bool committed = writer.commit();
    return std::string(first ? "1" : "0") + (second ? "1" : "0") + (third ? "1" : "0") +
           (committed ? "1" : "0") + " " + writer.error();
  });
  // The digits are the three writes and the commit, in that order. The first 6000 bytes stay under
  // the limit of 8192, the second 6000 would reach 12000 and fail, and the failure sticks for the
  // rest. The error names the target, not the hidden copy being written.
  EXPECT_EQ(report, "1000 " + path + ": File too large");
  EXPECT_EQ(read_file(path), original);
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"target"});
}

// Sets or clears a file's immutable flag; false where the file system or
// our privileges do not allow it.
bool set_immutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // Starts from the flags just read, so the file's others are kept. If the open or that read
  // failed, done is already false and the && below keeps anything from being written back.
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) {
    close(fd);
  }
  return done;
}

// The rename over the target, which a child process does, is refused (an
// immutable target may not be replaced): its reason reaches the caller, and
// the target and the directory stay as they were.
TEST(SafeWriter, RenameRefusedInTheChildIsReportedAndLeavesNothing) {
  TempDir dir;
  const std::string path = dir / "target";
  write_file(path, "original");
  SafeWriter writer;
  ASSERT_TRUE(writer.open(path)) << writer.error();
  ASSERT_TRUE(writer.write("replacement"));
  // Set only after open and write have succeeded, so that the commit is the step that meets the
  // immutable target.
  if (!set_immutable(path, true)) {
    GTEST_SKIP() << "cannot make a file immutable here";
  }
  const bool committed = writer.commit();
  // The flag is cleared before the results are checked, because an immutable file could not be
  // removed together with the temporary directory.
  ASSERT_TRUE(set_immutable(path, false));
  EXPECT_FALSE(committed);
  EXPECT_EQ(writer.error(), path + ": " + std::strerror(EPERM));
  EXPECT_EQ(read_file(path), "original");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"target"});
}

}  // namespace
}  // namespace zam::platform
