// GT signs up callers while a run reads the user file: a child process appends
// records in a loop, one write each, as the run scans; or the file is cut
// shorter meanwhile.  The run must end normally and list whole records only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

// GT's record, then count records numbered from 1 ("OLD 000001" of "TOWN
// 000001"), one in a hundred new.  Not the bench's maker of mixed boards: here
// a torn record shows, as a name and a town whose numbers differ.
bool write_numbered_users(const std::string& path, long count) {
  std::string file = user_record(1, {"FIRST RECORD", "NOWHERE", first_call_today(1)});
  for (long i = 1; i <= count; ++i) {
    char name[32];
    char city[32];
    std::snprintf(name, sizeof name, "OLD %06ld", i);
    std::snprintf(city, sizeof city, "TOWN %06ld", i);
    file += user_record(1, {name, city, i % 100 == 0 ? first_call_today(1) : first_call_long_ago(1),
                            static_cast<std::int16_t>(i % 1000)});
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << file;
  return out.good();
}

// Appends numbered records until killed; each record's name and city carry the
// same number, so a torn record shows.
pid_t start_appender(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) {
      _exit(2);
    }
    const std::string today = first_call_today(1);
    for (int i = 1;; ++i) {
      char name[32];
      char city[32];
      std::snprintf(name, sizeof name, "NEW %06d", i % 1000000);
      std::snprintf(city, sizeof city, "TOWN %06d", i % 1000000);
      std::string record = user_record(1, {name, city, today, static_cast<std::int16_t>(i)});
      if (write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
        _exit(3);
      }
      usleep(200);
    }
  }
  return pid;
}

TEST(ConcurrentAppend, RunListsWholeRecordsOnly) {
  Board board(1);
  const int records = 400000;
  ASSERT_TRUE(write_numbered_users(board.user_file_path(), records));
  board.set({"ascii_bits=7"});
  pid_t appender = start_appender(board.user_file_path());
  ASSERT_GT(appender, 0);
  ChildResult r = board.run_zam({}, "", std::nullopt, 300000);
  kill(appender, SIGKILL);
  int status = 0;
  waitpid(appender, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the appender stopped early: " << WEXITSTATUS(status);

  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string ascii = read_file(board.ascii_bulletin());
  // Every row ("  | %-27s| %-27s| %+8s | %3d |"): a name and a town with the
  // same number, and today's date.
  int rows = 0;
  int appended = 0;
  const std::string today = first_call_today(1);
  for (std::size_t at = ascii.find("\r\n  | "); at != std::string::npos;
       at = ascii.find("\r\n  | ", at + 2)) {
    const std::string line = ascii.substr(at + 2, ascii.find("\r\n", at + 2) - (at + 2));
    if (line.find("Callers Name") != std::string::npos) {
      continue;
    }
    ++rows;
    ASSERT_GE(line.size(), 78u) << line;
    const std::string name = line.substr(4, 10);
    const std::string town = line.substr(33, 11);
    EXPECT_TRUE((name.rfind("OLD ", 0) == 0 || name.rfind("NEW ", 0) == 0) &&
                town.rfind("TOWN ", 0) == 0 && name.substr(4) == town.substr(5))
        << "a torn record: " << line;
    EXPECT_EQ(line.substr(62, 8), today) << line;
    appended += name.rfind("NEW ", 0) == 0 ? 1 : 0;
  }
  EXPECT_GE(rows, records / 100);
  std::string summary = " " + std::to_string(rows) + " New Users Added To";
  EXPECT_NE(r.out.find(summary), std::string::npos) << r.out;
  std::printf("listed %d users, %d of them appended during the run\n", rows, appended);
}

// Shortens the file by a few records at a time, down to a thousand, as a
// restore from an older copy or a user purge might, until killed.
pid_t start_truncator(const std::string& path, long records) {
  pid_t pid = fork();
  if (pid == 0) {
    const long record = user_record_size(1);
    for (long left = records; left > 1000; left -= 500) {
      if (truncate(path.c_str(), left * record) != 0) {
        _exit(2);
      }
      usleep(50);
    }
    for (;;) {
      pause();
    }
  }
  return pid;
}

// GT's files may also shrink under a run.  The run must read on to the end it
// finds, not die of it, and list whole records only.
TEST(ConcurrentTruncate, RunSurvivesAShrinkingUserFile) {
  Board board(1);
  const long records = 400000;
  ASSERT_TRUE(write_numbered_users(board.user_file_path(), records));
  board.set({"ascii_bits=7"});
  pid_t truncator = start_truncator(board.user_file_path(), records);
  ASSERT_GT(truncator, 0);
  ChildResult r = board.run_zam({}, "", std::nullopt, 300000);
  kill(truncator, SIGKILL);
  waitpid(truncator, nullptr, 0);

  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string ascii = read_file(board.ascii_bulletin());
  int rows = 0;
  for (std::size_t at = ascii.find("\r\n  | "); at != std::string::npos;
       at = ascii.find("\r\n  | ", at + 2)) {
    const std::string line = ascii.substr(at + 2, ascii.find("\r\n", at + 2) - (at + 2));
    if (line.find("Callers Name") != std::string::npos) {
      continue;
    }
    ++rows;
    ASSERT_GE(line.size(), 78u) << line;
    EXPECT_TRUE(line.substr(4, 4) == "OLD " && line.substr(8, 6) == line.substr(38, 6))
        << "a torn record: " << line;
  }
  const std::string summary = " " + std::to_string(rows) + " New Users Added To";
  EXPECT_NE(r.out.find(summary), std::string::npos) << r.out;
  std::printf("listed %d of %ld users\n", rows, records / 100);
}

}  // namespace
}  // namespace zam::test
