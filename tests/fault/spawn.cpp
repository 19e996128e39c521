/*
 * Forks and execs test programs with a controlled environment, standard streams and limits, and
 * reduces their end to one status number. A caller either starts a program and later waits for it,
 * or uses the timed run, which starts it the same way but polls against the monotonic clock.
 * Whoever starts a program must reap it. Failures in the child after the fork surface as exit
 * status 126 or 127, not as a failed start.
 */
#include "spawn.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "child_process.h"

namespace zam::test {

pid_t start_program(const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& env,
                    const SpawnOptions& options) {
  std::map<std::string, std::string> all = env;
  // The caller's env wins: a variable of the test run is copied only where env lacks that name.
  for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && all.count(name) == 0) {
      all[name] = value;
    }
  }
  std::vector<std::string> env_text;
  for (const auto& [name, value] : all) {
    env_text.push_back(name + "=" + value);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  // Pointers are taken only once env_text is complete, since a later push_back could move its
  // strings and leave envp dangling.
  std::vector<char*> envp;
  for (const std::string& e : env_text) {
    envp.push_back(const_cast<char*>(e.c_str()));
  }
  envp.push_back(nullptr);
  const std::string executable = options.executable.empty() ? argv[0] : options.executable;
  const pid_t pid = fork();
  if (pid == 0) {
    // Opened before the chdir below, so relative stream paths resolve against the parent's
    // directory.
    const int null_fd = open("/dev/null", O_RDWR);
    const int in_fd =
        options.stdin_path.empty() ? null_fd : open(options.stdin_path.c_str(), O_RDONLY);
    const int err_fd = options.stderr_path.empty()
                           ? null_fd
                           : open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in_fd, 0);
    dup2(null_fd, 1);
    dup2(err_fd, 2);
    // The order matters: the new namespace's mounts are made private before tmpfs covers /proc, or
    // the mount could propagate back to the host.
    if (options.hide_proc && (unshare(CLONE_NEWNS) != 0 ||
                              mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                              mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") != 0)) {
      _exit(126);
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) {
      _exit(126);
    }
    if (options.file_size_limit > 0) {
      const struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                                   static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // As a shell or cron starts it: the test's own ignored SIGPIPE (for
    // writing to its children) is not passed on.
    signal(SIGPIPE, SIG_DFL);
    execve(executable.c_str(), args.data(), envp.data());
    _exit(127);
  }
  return pid;
}

int wait_program(pid_t pid) {
  int status = 0;
  // A signal handler can interrupt the wait, so EINTR retries; any other error, such as an already
  // reaped pid, gives -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return WEXITSTATUS(status);
}

long long now_us() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

void without_leak_check(std::map<std::string, std::string>& env) {
  const char* options = std::getenv("ASAN_OPTIONS");
  // The later option overrides an earlier one. Call this before start_program, which leaves an
  // ASAN_OPTIONS already in env alone.
  env["ASAN_OPTIONS"] = std::string(options != nullptr ? options : "") + ":detect_leaks=0";
}

TimedRun run_with_limit(const std::vector<std::string>& argv,
                        const std::map<std::string, std::string>& env,
                        long long limit_ms,
                        const std::string& keys) {
  TempDir scratch;
  SpawnOptions options;
  options.stderr_path = scratch / "stderr";
  write_file(scratch / "keys", keys);
  options.stdin_path = scratch / "keys";
  const long long started = now_us();
  const pid_t pid = start_program(argv, env, options);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (now_us() - started > limit_ms * 1000) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so no zombie remains and its stderr is final before being read.
      waitpid(pid, &status, 0);
      return {-1, "hung: " + read_file(scratch / "stderr"), limit_ms};
    }
    usleep(2000);
  }
  return {WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status),
          read_file(scratch / "stderr"), (now_us() - started) / 1000};
}

// The __has_feature test is nested because a compiler without it could not parse it in a joint
// condition.
bool sanitizer_build() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace zam::test
