// Programs started without waiting for them, for the tests that kill or race
// them, or run them with no /proc, a file-size limit that signals, or an
// argv[0] of their choosing.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace zam::test {

struct SpawnOptions {
  std::string executable;   // empty: argv[0]
  std::string stdin_path;   // empty: /dev/null
  std::string stderr_path;  // empty: /dev/null (standard output always is)
  std::string cwd;          // empty: inherit
  // In a mount namespace of its own with an empty /proc, as on a system
  // without /proc (needs root).
  bool hide_proc = false;
  // RLIMIT_FSIZE, with SIGXFSZ left as it was (its default kills).
  long file_size_limit = 0;
};

// Starts a program with exactly env (plus PATH and the sanitizer options of
// the test run, as run_child does), and SIGPIPE at its default action.
// Returns the process id, or -1.
pid_t start_program(const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& env,
                    const SpawnOptions& options = {});
// Waits for it: the exit status, or 128 + the signal that ended it.
int wait_program(pid_t pid);

// A program run to its end or killed at a time limit.
struct TimedRun {
  int code = -1;    // the exit status, or 128 + the signal; -1 when killed at the limit
  std::string err;  // its standard error, after "hung: " when killed at the limit
  long long took_ms = 0;
};
// Runs argv as start_program does, keys on its standard input, and kills it when it has not
// ended after limit_ms.
TimedRun run_with_limit(const std::vector<std::string>& argv,
                        const std::map<std::string, std::string>& env,
                        long long limit_ms,
                        const std::string& keys = "");
// Microseconds on the monotonic clock.
long long now_us();
// Built with AddressSanitizer or ThreadSanitizer, whose run times read /proc (so hide_proc runs
// cannot work there), take memory of their own and slow every step.
bool sanitizer_build();
// env with the leak check turned off for a sanitizer build's child: LeakSanitizer
// stops the process's threads from a thread of its own at exit, which a process
// with no free process slot cannot start.
// Other runs of the suite check for leaks.
void without_leak_check(std::map<std::string, std::string>& env);

}  // namespace zam::test
