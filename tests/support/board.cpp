/*
 * Builds a board's directory tree on disk and runs the programs against it as child processes. The
 * tree comes first, then the configuration and user file, then a private copy of the program,
 * whose settings are stored by running zamcfg on that copy. Later runs use the same copy and
 * environment, so what one run leaves on the drive is there for the next. The free functions help
 * tests inspect files, produce users and work inside a mount namespace.
 */
#include "board.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace zam::test {

// The temporary directory is a member, so it exists before the body asks for a path inside it.
BoardTree::BoardTree(int layout) : layout_(layout) {
  make_dirs(gt_dir());
}

std::string BoardTree::user_file_path() const {
  // Any layout other than 1 gets the underscore name.
  return gt_dir() + (layout_ == 1 ? "/USER.CTL" : "/_USER.CTL");
}

void BoardTree::write_users(const std::vector<UserSpec>& users) const {
  write_file(user_file_path(), user_file(layout_, users));
}

Board::Board(int layout) : BoardTree(layout) {
  make_dirs(out_dir());
  write_file(gt_cnf(), "BN=Fault Board\r\nSY=1\r\n");
  write_users({});
  program_ = base() + "/zam";
  // The copy must be in place before set() below, because zamcfg takes program_ as the file to
  // work on.
  copy_file(zam_binary(), program_);
  set({"ascii_path=C:\\OUT\\NEW.TXT", "ansi_path=C:\\OUT\\NEW.ANS",
       std::string("gt_version=") + (layout == 1 ? "1" : "2"), "bbs_name=Fault Board"});
}

std::map<std::string, std::string> Board::env() const {
  return {{"GTPATH", "C:\\GT"}, {"ZAM_DRIVE_C", drive_c()}, {"TERM", "dumb"}, {"HOME", base()}};
}

ChildResult Board::run_zam(const std::vector<std::string>& args,
                           const std::string& keys,
                           std::optional<long> file_size_limit,
                           int timeout_ms) const {
  ChildOptions options;
  options.argv = {program_};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = env();
  options.stdin_data = keys;
  options.file_size_limit = file_size_limit;
  options.timeout_ms = timeout_ms;
  return run_child(options);
}

ChildResult Board::run_zamcfg(const std::string& command,
                              const std::vector<std::string>& args,
                              std::optional<long> file_size_limit) const {
  ChildOptions options;
  options.file_size_limit = file_size_limit;
  options.argv = {zamcfg_binary(), command, program_};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = env();
  return run_child(options);
}

void Board::set(const std::vector<std::string>& fields) const {
  ChildResult r = run_zamcfg("set", fields);
  // A failure here is not fatal: the test is marked failed but keeps running, also when the
  // constructor made the call.
  EXPECT_EQ(r.exit_code, 0) << "zamcfg set failed: " << r.err;
}

long long mtime_ns(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    return -1;
  }
  // The cast comes first so that the product is computed in long long, whatever the width of
  // time_t.
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

void set_old_times(const std::string& path) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = 1000000000;  // September 2001
  times[0].tv_nsec = times[1].tv_nsec = 0;
  EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  if (d == nullptr) {
    ADD_FAILURE() << "opendir " << path;
    return names;
  }
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  closedir(d);
  // readdir promises no order; sorting lets a test compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

bool can_mount_tmpfs() {
  // The probe runs once per process and its answer is kept for later calls.
  static const bool can = [] {
    if (geteuid() != 0) {
      return false;
    }
    TempDir mount_point;
    ChildOptions options;
    options.argv = {"/usr/bin/unshare",
                    "-m",
                    "/bin/sh",
                    "-c",
                    "mount -t tmpfs -o size=16k tmpfs \"$1\" && umount \"$1\"",
                    "sh",
                    mount_point.path()};
    ChildResult r = run_child(options);
    return r.exit_code == 0;
  }();
  return can;
}

std::vector<UserSpec> new_users(int layout, int n) {
  std::vector<UserSpec> users;
  for (int i = 1; i <= n; ++i) {
    char name[32];
    char city[32];
    std::snprintf(name, sizeof name, "USER %06d", i);
    std::snprintf(city, sizeof city, "CITY %06d", i);
    // The remainder keeps the count within 16 bits: user 29999 has 29999 calls, user 30000 has 0
    // and user 30001 has 1.
    users.push_back({name, city, first_call_today(layout), static_cast<std::int16_t>(i % 30000)});
  }
  return users;
}

ChildResult run_in_mount_namespace(const std::string& script,
                                   const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env) {
  ChildOptions options;
  // The last "sh" becomes $0, so the first of args is $1 in the script.
  options.argv = {"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, "sh"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = env;
  options.timeout_ms = 60000;
  return run_child(options);
}

int count_substr(const std::string& text, const std::string& part) {
  // An empty part matches everywhere and would advance the search by 0, so the loop would never
  // end.
  if (part.empty()) {
    return 0;
  }
  int n = 0;
  // The search resumes after the whole match: "aa" in "aaaa" is found at 0 and 2, giving 2.
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++n;
  }
  return n;
}

}  // namespace zam::test
