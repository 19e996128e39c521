// Test support: run a program as a child with a controlled environment, and
// temporary directory trees.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zam::test {

struct ChildResult {
  int exit_code = -1;  // exit status, or 128 + signal number
  std::string out;     // standard output
  std::string err;     // standard error
  bool timed_out = false;
};

struct ChildOptions {
  std::vector<std::string> argv;  // argv[0] is the program path
  // The whole environment; PATH is added if missing, and the sanitizer options
  // (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) are passed on from ours.
  std::map<std::string, std::string> env;
  std::string stdin_data;  // written to standard input, then closed
  std::string cwd;         // empty: inherit
  int timeout_ms = 20000;  // the child is killed after this
  // Optional resource limit on the size of files the child writes (bytes).
  std::optional<long> file_size_limit;
};

ChildResult run_child(const ChildOptions& options);

struct ForkOptions {
  bool drop_root = false;    // run as uid/gid 65534 when we are root
  long file_size_limit = 0;  // RLIMIT_FSIZE (with SIGXFSZ ignored) when above 0
};

// Runs body in a forked child of this test process and returns the text it
// reports (or "cannot drop root").  Limits and a changed uid stay in the child.
std::string run_in_fork(const ForkOptions& options, const std::function<std::string()>& body);

// The run summary that ends a headless bulletin run's standard error,
// "zam: YYYY-MM-DD HH:MM:SS exit code N: ...": returns the part from "exit
// code" on, or "" when the last line is not one (or the time stamp is not
// such a date and time); *before gets the lines before it.
std::string run_summary(const std::string& err, std::string* before);

// The built programs, as configured by CMake.
std::string zam_binary();
std::string zamcfg_binary();

// A fresh directory in the temporary directory (/tmp, or TMPDIR), removed with
// everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const {
    return path_;
  }
  // Path of a name inside the directory.
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

// Whole-file helpers; they fail the current test on error.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
void make_dirs(const std::string& path);
// Copies a file with its permission bits.
void copy_file(const std::string& from, const std::string& to);

}  // namespace zam::test
