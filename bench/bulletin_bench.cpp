// zam_bulletin_bench: how fast a bulletin run reads a large user file, next
// to cat reading the same file, and whether drawing the progress in a
// terminal slows it; how much memory it needs, and that the memory does not
// grow with the file when nobody is selected.
//
//   zam_bulletin_bench [--zam PATH] [--zamcfg PATH] [--records N] [--rounds N]
//                      [--skip-big] [--keep]
//
// Each round runs (a) zam headless, (b) cat FILE >/dev/null and (c) zam in a
// pseudo-terminal, then (a) and (b) on a board of as many records where
// nobody is new, one after the other, so that all of them see the same
// machine; the medians are compared.  Exit code 1 when a target is missed.
// Pinned with taskset, the children inherit the pinning.
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "user_file_maker.h"

namespace {

namespace fs = std::filesystem;

struct Measured {
  double wall_ms = 0;
  long max_rss_kib = 0;
  int exit_code = -1;
};

std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) {
    out.push_back(s.data());
  }
  out.push_back(nullptr);
  return out;
}

[[noreturn]] void exec_child(std::vector<std::string> argv, std::vector<std::string> env) {
  std::vector<char*> args = c_strings(argv);
  std::vector<char*> envp = c_strings(env);
  execve(args[0], args.data(), envp.data());
  std::perror(args[0]);
  _exit(127);
}

Measured finish(pid_t pid, std::chrono::steady_clock::time_point start) {
  Measured m;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  m.wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  m.max_rss_kib = usage.ru_maxrss;
  m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m;
}

// stdin, stdout and stderr on /dev/null: no terminal, so zam runs headless,
// and its line for the run's log goes nowhere.
Measured run_plain(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    exec_child(argv, env);
  }
  return finish(pid, start);
}

// The child on a new pseudo-terminal of 80x25; everything it draws is read
// and thrown away, as a terminal would show it.
Measured run_in_pty(const std::vector<std::string>& argv,
                    const std::vector<std::string>& env,
                    long* bytes_drawn) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("posix_openpt");
    std::exit(2);
  }
  const std::string slave_name = ptsname(master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &size);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    exec_child(argv, env);
  }
  char buffer[65536];
  *bytes_drawn = 0;
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      *bytes_drawn += n;
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    break;  // EIO: the last holder of the terminal is gone
  }
  Measured m = finish(pid, start);
  close(master);
  return m;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long median_long(std::vector<long> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// A board in dir: C:\GT\ with GT.CNF and the user file, C:\BBS\ for the
// bulletins, and a copy of zam whose stored settings zamcfg sets.
bool make_board(const fs::path& dir,
                const std::string& zam,
                const std::string& zamcfg,
                int layout,
                const std::vector<std::string>& settings) {
  fs::create_directories(dir / "GT");
  fs::create_directories(dir / "BBS");
  fs::create_directories(dir / "prog");
  write_text(dir / "GT" / "GT.CNF", "; benchmark board\r\n");
  fs::copy_file(zam, dir / "prog" / "zam", fs::copy_options::overwrite_existing);
  fs::permissions(dir / "prog" / "zam", fs::perms::owner_all);
  std::vector<std::string> argv = {zamcfg, "set", (dir / "prog" / "zam").string(),
                                   std::string("gt_version=") + (layout == 2 ? "2" : "1")};
  argv.insert(argv.end(), settings.begin(), settings.end());
  const Measured set = run_plain(argv, {"PATH=/usr/bin:/bin"});
  if (set.exit_code != 0) {
    std::cerr << "zamcfg set failed with exit code " << set.exit_code << "\n";
    return false;
  }
  return true;
}

std::vector<std::string> board_env(const fs::path& dir) {
  return {"PATH=/usr/bin:/bin", "GTPATH=C:\\GT", "ZAM_DRIVE_C=" + dir.string(),
          "TERM=xterm-256color", "LANG=C.UTF-8"};
}

long count_rows(const fs::path& bulletin) {
  std::ifstream in(bulletin, std::ios::binary);
  std::string line;
  long rows = 0;
  while (std::getline(in, line)) {
    rows += line.rfind("  \xB3 ", 0) == 0 ? 1 : 0;
  }
  return rows - 1;  // the heading row has the same start
}

// The processors the bench and its children may run on (taskset narrows them).
int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

std::string mib(long kib) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(kib) / 1024.0);
  return text;
}

// Where the boards go unless TMPDIR says otherwise: a tmpfs where there is
// one, since a run syncs its bulletins, and a sync on a disk would time the
// disk rather than the program.
const char* boards_folder() {
  struct statfs info {};
  constexpr long tmpfs_magic = 0x01021994;
  if (statfs("/dev/shm", &info) == 0 && static_cast<long>(info.f_type) == tmpfs_magic &&
      access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return "/tmp";
}

}  // namespace

int main(int argc, char** argv) {
  std::string zam = std::string(ZAM_BUILD_DIR) + "/zam";
  std::string zamcfg = std::string(ZAM_BUILD_DIR) + "/zamcfg";
  long records = 200000;
  int rounds = 9;
  bool skip_big = false;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--zam" && i + 1 < argc) {
      zam = argv[++i];
    } else if (arg == "--zamcfg" && i + 1 < argc) {
      zamcfg = argv[++i];
    } else if (arg == "--records" && i + 1 < argc) {
      records = std::atol(argv[++i]);
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--skip-big") {
      skip_big = true;
    } else if (arg == "--keep") {
      keep = true;
    } else {
      std::cerr << "usage: zam_bulletin_bench [--zam PATH] [--zamcfg PATH] [--records N]"
                   " [--rounds N] [--skip-big] [--keep]\n";
      return 2;
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : boards_folder()) + "/zam-bench.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path work = pattern;
  bool ok = true;

  // The main board: layout 2, about one user in ten new, sorted by first call.
  const fs::path board = work / "board";
  if (!make_board(board, zam, zamcfg, 2,
                  {"sort_order=5", "include_days=30", "ascii_path=C:\\BBS\\NEW.ASC",
                   "ansi_path=C:\\BBS\\NEW.ANS"})) {
    return 2;
  }
  const fs::path user_file = board / "GT" / "_USER.CTL";
  if (!zam::bench::write_mixed_file(user_file.string(), 2, records, false)) {
    return 2;
  }
  // The same number of records with nobody new: the reading and the tests
  // alone.
  const fs::path none = work / "none";
  if (!make_board(none, zam, zamcfg, 2,
                  {"sort_order=5", "include_days=30", "ascii_path=C:\\BBS\\NEW.ASC",
                   "ansi_path=C:\\BBS\\NEW.ANS"})) {
    return 2;
  }
  const fs::path none_file = none / "GT" / "_USER.CTL";
  if (!zam::bench::write_mixed_file(none_file.string(), 2, records, true)) {
    return 2;
  }
  const std::vector<std::string> zam_argv = {(board / "prog" / "zam").string()};
  const std::vector<std::string> env = board_env(board);
  // (d) the same run asked for the four text renditions beside the bulletins; (e) for the
  // picture alone, when the build draws one: timed, with no target (see README.md).
  fs::create_directories(board / "WWW");
  const std::vector<std::string> renditions_argv = {(board / "prog" / "zam").string(),
                                                    "--utf8",
                                                    "C:\\WWW\\NEW.UTF",
                                                    "--utf8-ascii",
                                                    "C:\\WWW\\NEW.UTA",
                                                    "--html",
                                                    (board / "WWW" / "new.html").string(),
                                                    "--json",
                                                    (board / "WWW" / "new.json").string()};
  const std::vector<std::string> picture_argv = {(board / "prog" / "zam").string(), "--png",
                                                 (board / "WWW" / "new.png").string()};
  const std::vector<std::string> cat_argv = {"/bin/cat", user_file.string()};
  const std::vector<std::string> none_argv = {(none / "prog" / "zam").string()};
  const std::vector<std::string> none_env = board_env(none);
  const std::vector<std::string> none_cat_argv = {"/bin/cat", none_file.string()};

  // One unmeasured round warms the page cache.
  run_plain(zam_argv, env);
  const bool pictures = run_plain(picture_argv, env).exit_code == 0;
  run_plain(renditions_argv, env);
  run_plain(cat_argv, env);
  run_plain(none_argv, none_env);
  run_plain(none_cat_argv, none_env);
  std::vector<double> a_ms, b_ms, c_ms, a2_ms, d_ms, e_ms, na_ms, nb_ms;
  std::vector<long> a_rss, c_rss, d_rss, e_rss;
  long drawn = 0;
  for (int round = 0; round < rounds; ++round) {
    const Measured a = run_plain(zam_argv, env);
    const Measured b = run_plain(cat_argv, env);
    const Measured c = run_in_pty(zam_argv, env, &drawn);
    const Measured na = run_plain(none_argv, none_env);
    const Measured nb = run_plain(none_cat_argv, none_env);
    // The run without renditions again, right beside the one with them.
    const Measured a2 = run_plain(zam_argv, env);
    const Measured d = run_plain(renditions_argv, env);
    // The picture takes seconds: three rounds of it are enough.
    Measured e;
    e.exit_code = 0;
    if (pictures && round < 3) {
      e = run_plain(picture_argv, env);
    }
    if (a.exit_code != 0 || b.exit_code != 0 || c.exit_code != 0 || na.exit_code != 0 ||
        nb.exit_code != 0 || a2.exit_code != 0 || d.exit_code != 0 || e.exit_code != 0) {
      std::cerr << "a run failed: exit codes " << a.exit_code << ", " << b.exit_code << ", "
                << c.exit_code << ", " << na.exit_code << ", " << nb.exit_code << ", "
                << a2.exit_code << ", " << d.exit_code << ", " << e.exit_code << "\n";
      return 2;
    }
    a2_ms.push_back(a2.wall_ms);
    d_ms.push_back(d.wall_ms);
    d_rss.push_back(d.max_rss_kib);
    if (pictures && round < 3) {
      e_ms.push_back(e.wall_ms);
      e_rss.push_back(e.max_rss_kib);
    }
    a_ms.push_back(a.wall_ms);
    b_ms.push_back(b.wall_ms);
    c_ms.push_back(c.wall_ms);
    na_ms.push_back(na.wall_ms);
    nb_ms.push_back(nb.wall_ms);
    a_rss.push_back(a.max_rss_kib);
    c_rss.push_back(c.max_rss_kib);
  }
  const long listed = count_rows(board / "BBS" / "NEW.ASC");
  const double a = median(a_ms);
  const double b = median(b_ms);
  const double c = median(c_ms);
  const double a2 = median(a2_ms);
  const double d = median(d_ms);
  const double na = median(na_ms);
  const double nb = median(nb_ms);
  const long rss = std::max(median_long(a_rss), median_long(c_rss));
  std::printf(
      "user file: %ld records of layout 2 (%.1f MB), %ld listed, sort order 5, %d rounds,"
      " %d processors\n",
      records, static_cast<double>(fs::file_size(user_file)) / 1e6, listed, rounds,
      usable_processors());
  std::printf("(a) headless run       %8.1f ms  peak RSS %s\n", a, mib(median_long(a_rss)).c_str());
  std::printf("(b) cat >/dev/null     %8.1f ms\n", b);
  std::printf("(c) run in a pty       %8.1f ms  peak RSS %s, %ld bytes drawn\n", c,
              mib(median_long(c_rss)).c_str(), drawn);
  std::printf(
      "(d) with renditions    %8.1f ms  peak RSS %s (--utf8, --utf8-ascii, --html, --json)\n", d,
      mib(median_long(d_rss)).c_str());
  if (pictures) {
    std::printf("(e) with the picture   %8.1f ms  peak RSS %s (--png; no target)\n", median(e_ms),
                mib(median_long(e_rss)).c_str());
  } else {
    std::printf("(e) with the picture: this build or system draws none\n");
  }
  std::printf("nobody selected: (a) %.1f ms, (b) %.1f ms\n", na, nb);
  const auto verdict = [&ok](bool met) {
    ok = ok && met;
    return met ? "ok" : "MISSED";
  };
  std::printf("a/b = %.2f  (target <= 1.5)   %s\n", a / b, verdict(a / b <= 1.5));
  std::printf("a/b = %.2f  nobody selected   %s\n", na / nb, verdict(na / nb <= 1.5));
  std::printf("c/a = %.2f  (target <= 1.05)  %s\n", c / a, verdict(c / a <= 1.05));
  std::printf("d/a = %.2f  (target <= 2; a run beside each d: %.1f ms)  %s\n", d / a2, a2,
              verdict(d / a2 <= 2.0));
  std::printf("peak RSS = %s  (target < 16 MiB)  %s\n", mib(rss).c_str(), verdict(rss < 16 * 1024));

  if (!skip_big) {
    // Nobody selected: the run's memory must not grow with the file.
    long big_rss[2] = {0, 0};
    const long sizes[2] = {100000, 1000000};
    for (int i = 0; i < 2; ++i) {
      const fs::path quiet = work / ("quiet" + std::to_string(i));
      if (!make_board(
              quiet, zam, zamcfg, 1,
              {"include_days=30", "ascii_path=C:\\BBS\\NEW.ASC", "ansi_path=C:\\BBS\\NEW.ANS"}) ||
          !zam::bench::write_mixed_file((quiet / "GT" / "USER.CTL").string(), 1, sizes[i], true)) {
        return 2;
      }
      // The most of three runs: how many ranges are being read at one
      // moment varies from run to run, whatever the file's size.
      for (int round = 0; round < 3; ++round) {
        const Measured run = run_plain({(quiet / "prog" / "zam").string()}, board_env(quiet));
        if (run.exit_code != 0) {
          std::cerr << "the quiet run failed with exit code " << run.exit_code << "\n";
          return 2;
        }
        big_rss[i] = std::max(big_rss[i], run.max_rss_kib);
      }
      fs::remove(quiet / "GT" / "USER.CTL");
    }
    std::printf("nobody selected: 100,000 records peak RSS %s, 1,000,000 records %s  %s\n",
                mib(big_rss[0]).c_str(), mib(big_rss[1]).c_str(),
                verdict(big_rss[1] <= big_rss[0] + 1024 && big_rss[1] < 16 * 1024));
  }
  if (keep) {
    std::printf("kept %s\n", work.c_str());
  } else {
    fs::remove_all(work);
  }
  return ok ? 0 : 1;
}
