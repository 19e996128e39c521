// A throw-away GT board: drive C: mapped to a temporary directory with C:\GT
// for GT's files.  Board adds, for the tests that run the real programs,
// GT.CNF, C:\OUT for the bulletins, and a copy of the program file whose
// settings trailer the test may change.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "user_records.h"

namespace zam::test {

// The directory tree of a board, for a test that runs the code in-process as
// well as for Board.
class BoardTree {
 public:
  // Makes C:\GT; no file yet.
  explicit BoardTree(int layout = 1);

  int layout() const {
    return layout_;
  }
  const std::string& base() const {
    return dir_.path();
  }
  std::string drive_c() const {
    return dir_ / "c";
  }
  // A path on drive C:, relative to its root ("GT/USER.CTL").
  std::string path(const std::string& name) const {
    return drive_c() + "/" + name;
  }
  std::string gt_dir() const {
    return path("GT");
  }
  std::string gt_cnf() const {
    return gt_dir() + "/GT.CNF";
  }
  // GT's user file of the layout: C:\GT\USER.CTL or C:\GT\_USER.CTL.
  std::string user_file_path() const;
  void write_users(const std::vector<UserSpec>& users) const;

 private:
  int layout_ = 1;
  TempDir dir_;
};

class Board : public BoardTree {
 public:
  // Builds the tree with GT.CNF and an empty user file, copies the program
  // file, and stores settings that write both bulletins (C:\OUT\NEW.TXT and
  // C:\OUT\NEW.ANS) for the layout.
  explicit Board(int layout = 1);

  std::string out_dir() const {
    return path("OUT");
  }
  std::string ascii_bulletin() const {
    return out_dir() + "/NEW.TXT";
  }
  std::string ansi_bulletin() const {
    return out_dir() + "/NEW.ANS";
  }
  const std::string& program() const {
    return program_;
  }

  // The environment of a run: GTPATH=C:\GT, ZAM_DRIVE_C, TERM, HOME.
  std::map<std::string, std::string> env() const;

  // Runs the copy of zam headless with the given arguments and keys on stdin.
  ChildResult run_zam(const std::vector<std::string>& args = {},
                      const std::string& keys = "",
                      std::optional<long> file_size_limit = std::nullopt,
                      int timeout_ms = 60000) const;
  // Runs zamcfg on the copy of the program file: zamcfg <command> <program> <args...>.
  ChildResult run_zamcfg(const std::string& command,
                         const std::vector<std::string>& args,
                         std::optional<long> file_size_limit = std::nullopt) const;
  // zamcfg set, failing the test unless it succeeds.
  void set(const std::vector<std::string>& fields) const;

 private:
  std::string program_;
};

// Modification time in nanoseconds, or -1 when the file cannot be examined.
long long mtime_ns(const std::string& path);
// Sets both times of a file to a fixed moment in the past.
void set_old_times(const std::string& path);
// The names in a directory, sorted.
std::vector<std::string> list_dir(const std::string& path);
// Whether `unshare -m` can mount a tmpfs here (root in a mount namespace).
bool can_mount_tmpfs();
// n users who all joined today: "USER 000001" of "CITY 000001" with 1 call, and so on.
std::vector<UserSpec> new_users(int layout, int n);
// Runs a shell script as root in a new mount namespace (`unshare -m sh -c script sh args...`),
// where it may mount a tmpfs that disappears with it.
ChildResult run_in_mount_namespace(const std::string& script,
                                   const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env);
// Non-overlapping occurrences of part in text.
int count_substr(const std::string& text, const std::string& part);

}  // namespace zam::test
