/*
 * Saves and loads the configuration at the end of a copy of the built zam program, and checks what
 * happens to its bytes, times and directory. A trailer is a line feed, a seven-character signature
 * and the 177 record bytes, 185 in all, and it counts only when it ends exactly at the end of the
 * file. The fixture points the program path at the copy; save_configuration then stores
 * live_config there, and load_configuration fills live_config from it. Because live_config is
 * shared, tests reset it before a load that has to prove something. The last test checks the same
 * rules on strings in memory.
 */
#include "config/trailer.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "exit_code.h"
#include "memory_console.h"
#include "platform/backend/end_process.h"
#include "platform/console/console.h"
#include "platform/files/program_file.h"

namespace zam::config {
namespace {

using test::read_file;
using test::write_file;

// The uid a test drops to when it must not be root: root writes anywhere.
constexpr uid_t nobody = 65534;

std::string record_bytes(const ConfigRecord& record) {
  auto bytes = serialise(record);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Differs from the defaults in numbers, characters, texts and colours, so a load that leaves
// live_config at its defaults cannot pass for a successful one.
ConfigRecord sample_record() {
  ConfigRecord record = default_config();
  record.include_days = 45;
  record.min_access = 'm';
  set_field_text(record.bbs_name, "Trailer Test BBS");
  set_field_text(record.ascii_path, "C:\\GT\\NEW.TXT");
  record.gt_version = '2';
  record.colours = {2, 3, 4, 5, 6, 7, 8, 9, 1, 2};
  return record;
}

// Whole nanoseconds, so that a time restored only to the second still compares as different.
struct Times {
  long long atime_ns = 0;
  long long mtime_ns = 0;
  bool operator==(const Times&) const = default;
};

Times times_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  // The LL suffix makes the multiplication 64 bits wide; present-day seconds times a billion are
  // about 10 to the 18th and fit.
  return {st.st_atim.tv_sec * 1000000000LL + st.st_atim.tv_nsec,
          st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// The two times are 500 seconds apart and have different fractions, so swapped or truncated values
// show up.
void set_old_times(const std::string& path) {
  struct timespec times[2] = {};
  times[0].tv_sec = 1000000000;  // September 2001
  times[0].tv_nsec = 123456789;
  times[1].tv_sec = 1000000500;
  times[1].tv_nsec = 987654321;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Sorted because the directory iterator promises no order. The tests compare the list with a
// single name to show that no temporary file was left behind.
std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The search resumes one byte after each hit, so overlapping hits would count too.
std::size_t count_of(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// Puts a SaveResult into one string, so that a save run in a child process can be compared as
// text. A successful save gives "saved " with the trailing blank, as its reason is empty.
std::string save_report() {
  SaveResult result = save_configuration();
  return (result.saved ? "saved" : "refused") + std::string(" ") + result.reason;
}

// Every test works on a copy of a real built program file, with old times so
// that a changed time would show.
class Trailer : public ::testing::Test {
 protected:
  // The order matters: the old times are set after the copy, which would otherwise leave fresh
  // ones. The two checks on the original make sure that it is a real program and has no trailer
  // yet, since the expected sizes build on that.
  void SetUp() override {
    program_ = dir_ / "zam";
    test::copy_file(test::zam_binary(), program_);
    set_old_times(program_);
    original_ = read_file(program_);
    ASSERT_GT(original_.size(), 10000u);
    ASSERT_FALSE(has_signature(original_));
    platform::set_program_path(program_);
    // live_config outlives a single test, so each one starts from the defaults.
    live_config() = default_config();
  }

  // The tree readable and writable by `nobody`, for the tests that drop root.
  void give_tree_to_nobody() {
    // Only root may give files away. Without root the files already belong to the user running the
    // test, and nothing needs to change.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(dir_.path().c_str(), nobody, nobody), 0);
      ASSERT_EQ(chown(program_.c_str(), nobody, nobody), 0);
    }
  }

  test::TempDir dir_;
  std::string program_;
  std::string original_;
};

// A program without a trailer is a normal state: the load returns false, live_config keeps its
// defaults and there is no error text.
TEST_F(Trailer, FreshProgramFileHasNoRecord) {
  EXPECT_FALSE(load_configuration());
  EXPECT_EQ(record_bytes(live_config()), record_bytes(default_config()));
  StoredConfig stored = read_stored_configuration(program_);
  EXPECT_TRUE(stored.opened);
  EXPECT_FALSE(stored.found);
  EXPECT_EQ(stored.error, "");
}

TEST_F(Trailer, FirstSaveAppendsTrailerAndKeepsTimes) {
  Times before = times_of(program_);
  live_config() = sample_record();
  SaveResult result = save_configuration();
  ASSERT_TRUE(result.saved) << result.reason;
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(times_of(program_), before);  // before a read of ours moves the access time

  std::string saved = read_file(program_);
  // 185 is the line feed, the seven signature characters and the 177 bytes of the record.
  ASSERT_EQ(saved.size(), original_.size() + 185);
  EXPECT_TRUE(saved.compare(0, original_.size(), original_) == 0) << "the program bytes changed";
  EXPECT_EQ(saved.substr(original_.size()), "\nConfig!" + record_bytes(sample_record()));
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zam"});

  // Puts the defaults back, so that the sample values can only come from the file.
  live_config() = default_config();
  EXPECT_TRUE(load_configuration());
  EXPECT_EQ(record_bytes(live_config()), record_bytes(sample_record()));
}

// Once a trailer is there, a save replaces its record and must not append another one, or the
// program would grow with every save.
TEST_F(Trailer, SecondSaveRewritesInPlace) {
  live_config() = sample_record();
  ASSERT_TRUE(save_configuration().saved);
  std::size_t once = read_file(program_).size();
  live_config().include_days = -7;
  ASSERT_TRUE(save_configuration().saved);
  std::string twice = read_file(program_);
  EXPECT_EQ(twice.size(), once);
  EXPECT_EQ(count_of(twice, "\nConfig!"), 1u);
  StoredConfig stored = read_stored_configuration(program_);
  ASSERT_TRUE(stored.found);
  EXPECT_EQ(stored.record.include_days, -7);
}

// The signature is matched without regard to case, and a save leaves its spelling as found. Only
// the record behind it is replaced.
TEST_F(Trailer, CapitalSignatureIsFoundAndKept) {
  write_file(program_, original_ + "\nCONFIG!" + record_bytes(sample_record()));
  EXPECT_TRUE(load_configuration());
  EXPECT_EQ(record_bytes(live_config()), record_bytes(sample_record()));
  live_config().sort_order = '5';
  ASSERT_TRUE(save_configuration().saved);
  std::string saved = read_file(program_);
  ASSERT_EQ(saved.size(), original_.size() + 185);
  EXPECT_EQ(saved.substr(original_.size(), 8), "\nCONFIG!");
  // The record starts 177 bytes before the end, and sort_order is its byte 125.
  EXPECT_EQ(saved[saved.size() - 177 + 125], '5');
}

// The eight extra bytes move the signature away from its fixed distance to the end, so the old
// trailer is no longer recognised. The save then treats the whole image as program bytes and
// appends a new trailer. Both signatures remain in the file, and the last one is the one that
// counts.
TEST_F(Trailer, BytesAfterTheTrailerHideIt) {
  std::string image = original_ + "\nConfig!" + record_bytes(sample_record()) + "appended";
  write_file(program_, image);
  EXPECT_FALSE(load_configuration());
  live_config().include_days = 99;
  ASSERT_TRUE(save_configuration().saved);
  std::string saved = read_file(program_);
  ASSERT_EQ(saved.size(), image.size() + 185);
  EXPECT_TRUE(saved.compare(0, image.size(), image) == 0);
  EXPECT_EQ(count_of(saved, "\nConfig!"), 2u);
  StoredConfig stored = read_stored_configuration(program_);
  ASSERT_TRUE(stored.found);
  EXPECT_EQ(stored.record.include_days, 99);
}

TEST_F(Trailer, SymlinkedProgramFileIsReplacedBehindTheLink) {
  const std::string link = dir_ / "link";
  // The link target is relative and resolves inside the temporary directory. A save that renamed a
  // new file over the path as given would turn the link into a regular file.
  ASSERT_EQ(symlink("zam", link.c_str()), 0);
  platform::set_program_path(link);
  live_config() = sample_record();
  ASSERT_TRUE(save_configuration().saved);
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(program_).size(), original_.size() + 185);
}

// The DOS read-only attribute: no write bit for us, whatever root's access()
// would say.  The load still works.
TEST_F(Trailer, ReadOnlyProgramFileIsLeftAlone) {
  write_file(program_, original_ + "\nConfig!" + record_bytes(sample_record()));
  const std::string image = read_file(program_);
  // Writing the image above changed the times, so they are set back to old ones.
  set_old_times(program_);
  ASSERT_EQ(chmod(program_.c_str(), 0555), 0);
  EXPECT_TRUE(load_configuration());
  // Taken after the load, because reading the file may itself move the access time.
  Times before = times_of(program_);
  live_config().include_days = 1;
  SaveResult result = save_configuration();
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.reason, program_ + ": Permission denied");
  EXPECT_EQ(times_of(program_), before);
  EXPECT_TRUE(read_file(program_) == image);
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zam"});
}

// Runs the saves as an ordinary user, for whom the permission bits count. The first half covers a
// file without write permission, the second a directory in which no new file can be created.
TEST_F(Trailer, ReadOnlyFileOrDirectoryForAnotherUser) {
  give_tree_to_nobody();
  live_config() = sample_record();
  // A read-only file is refused.
  ASSERT_EQ(chmod(program_.c_str(), 0444), 0);
  EXPECT_EQ(test::run_in_fork({true, 0}, save_report),
            "refused " + program_ + ": Permission denied");
  EXPECT_TRUE(read_file(program_) == original_);
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zam"});

  // A writable file in a directory that we cannot write takes the trailer in
  // place: the same file, the program bytes untouched.
  ASSERT_EQ(chmod(program_.c_str(), 0644), 0);
  // Without write permission on the directory, a new file cannot be made and renamed over the
  // program, so the save has to write into the existing one.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  struct stat before {};
  ASSERT_EQ(stat(program_.c_str(), &before), 0);
  EXPECT_EQ(test::run_in_fork({true, 0}, save_report), "saved ");
  struct stat after {};
  ASSERT_EQ(stat(program_.c_str(), &after), 0);
  // An equal inode number proves that the file was extended and not replaced.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_TRUE(read_file(program_) == original_ + "\nConfig!" + record_bytes(sample_record()));
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zam"});
}

TEST_F(Trailer, FailingWriteLeavesOriginalIntact) {
  Times before = times_of(program_);
  live_config() = sample_record();
  // Half the program's size is too little for a complete copy, so the write fails partway through.
  long limit = static_cast<long>(original_.size() / 2);
  EXPECT_EQ(test::run_in_fork({false, limit}, save_report),
            "refused " + program_ + ": File too large");
  // The failed save read the file, which may move its access time (relatime) once the clock has
  // ticked since it was written; what must not move is its modification time.
  EXPECT_EQ(times_of(program_).mtime_ns, before.mtime_ns);
  EXPECT_TRUE(read_file(program_) == original_);
  // The incomplete copy must be gone as well.
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zam"});
}

// Reading and writing report the same message for a missing file, and the failed write does not
// create one.
TEST_F(Trailer, MissingProgramFile) {
  const std::string missing = dir_ / "gone";
  SaveResult result = write_stored_configuration(missing, sample_record());
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.reason, missing + ": No such file or directory");
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zam"});
  StoredConfig stored = read_stored_configuration(missing);
  EXPECT_FALSE(stored.opened);
  EXPECT_EQ(stored.error, missing + ": No such file or directory");
}

// "Fatal Error Reading Configuration" at the cursor in the current colours,
// no line break, exit code 2.
TEST_F(Trailer, UnopenableProgramFileEndsWithCode2) {
  // The memory backend lets the test read back the characters, colours and cursor position that
  // the fatal message leaves on the screen.
  test::use_memory_backend();
  platform::Console& console = platform::console();
  console.set_text_colour(14);
  console.set_background(1);
  console.go_to(5, 3);
  platform::set_program_path(dir_ / "gone");
  EXPECT_EQ(test::exit_code_of([] { load_configuration(); }), 2);
  const std::string message = "Fatal Error Reading Configuration";
  // Columns count from 1 and the string from 0, so column 5 is index 4. The extra blank shows that
  // nothing follows the message.
  EXPECT_EQ(console.row_text(3).substr(4, message.size() + 1), message + " ");
  for (std::size_t i = 0; i < message.size(); ++i) {
    // The attribute holds the background in the high half and the foreground in the low one: 1 *
    // 16 + 14 = 0x1E.
    EXPECT_EQ(console.cell(5 + static_cast<int>(i), 3).attr, 0x1E) << i;
  }
  // The message has 33 characters, so the cursor ends in column 38 of the same row.
  EXPECT_EQ(console.screen_cursor_col(), 5 + static_cast<int>(message.size()));
  EXPECT_EQ(console.screen_cursor_row(), 3);
  // Clears the hook so that it does not stay in force for later tests.
  platform::set_end_process_hook({});
}

// The pure helpers on images that are too short or just long enough.
TEST(TrailerImage, SignatureAtItsDistanceFromTheEnd) {
  // The shortest image that can hold a record is 7 + 177 = 184 bytes, since the line feed is
  // written but not examined. The second case has 183 and must be refused without reading before
  // its start.
  const std::string record = record_bytes(sample_record());
  struct Case {
    std::string what;
    std::string image;
    bool found;
  };
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"shorter than a trailer", "Config!" + record.substr(1), false},
      {"signature and record only", "Config!" + record, true},
      {"lower case", "xx\nconfig!" + record, true},
      {"mixed case", "\ncOnFiG!" + record, true},
      {"one byte missing", "\nConfig" + record, false},
      {"moved by one byte", "\nConfig!" + record + "x", false},
      {"line feed not examined", "XConfig!" + record, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(has_signature(c.image), c.found);
    std::optional<ConfigRecord> found = find_record(c.image);
    // Stops here on a mismatch, because the optional is dereferenced below when a record is
    // expected.
    ASSERT_EQ(found.has_value(), c.found);
    std::string saved = build_saved_image(c.image, default_config());
    if (c.found) {
      EXPECT_EQ(record_bytes(*found), record);
      // With a record present, everything up to the last 177 bytes stays, including the signature
      // in whatever case it had.
      EXPECT_EQ(saved, c.image.substr(0, c.image.size() - 177) + record_bytes(default_config()));
    } else {
      // Without one, the whole image is kept, even if it holds a displaced signature, and a
      // complete trailer goes behind it.
      EXPECT_EQ(saved, c.image + "\nConfig!" + record_bytes(default_config()));
    }
  }
}

}  // namespace
}  // namespace zam::config
