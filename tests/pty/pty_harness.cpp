/*
 * Runs a program in a pseudo-terminal and feeds its output to the emulated screen. The constructor
 * forks a small shell process that owns the terminal session and forks the program as its
 * foreground job, so stopping and signalling behave as under a real shell. The program's pid comes
 * back through a pipe, while its exit status arrives as the shell's own. Output is read only
 * inside pump(), on which the waiting methods rely, so the screen stands still between calls.
 */
#include "pty_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace zam::test {

namespace {

using Clock = std::chrono::steady_clock;

long ms_since(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The descriptor may be non-blocking: when it is full, this waits up to 100 ms for room and tries
// again. Any error other than EINTR or EAGAIN drops the rest silently.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN) {
        pollfd pfd{fd, POLLOUT, 0};
        poll(&pfd, 1, 100);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The job-control shell: runs the program as a foreground job of its own and
// ends with its exit status (128 + signal when a signal ended it).
[[noreturn]] void run_job(char** argv, char** envp, int pid_pipe) {
  const pid_t job = fork();
  if (job < 0) {
    _exit(125);
  }
  if (job == 0) {
    setpgid(0, 0);
    // Taking the foreground from the background raises SIGTTOU.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpid());
    // An ignored signal stays ignored across execve, so the default is restored before the program
    // starts.
    signal(SIGTTOU, SIG_DFL);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  // Parent and child both set the group, so it exists whichever of them runs first.
  setpgid(job, job);
  const ssize_t ignored = write(pid_pipe, &job, sizeof job);
  static_cast<void>(ignored);
  close(pid_pipe);
  for (;;) {
    int status = 0;
    // Without WUNTRACED a stopped job is not reported, so the shell keeps waiting until the job
    // really ends.
    const pid_t got = waitpid(job, &status, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      _exit(125);
    }
    if (WIFEXITED(status)) {
      _exit(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
      // SIGTERM, for instance, is signal 15 and gives 143.
      _exit(128 + WTERMSIG(status));
    }
  }
}

}  // namespace

PtySession::PtySession(const PtyOptions& options) : screen_(options.cols, options.rows) {
  // Answers to the program's queries go back to it.
  screen_.set_answer_sink([this](std::string_view answer) { write_all(master_fd_, answer); });

  if (options.argv.empty()) {
    ADD_FAILURE() << "PtySession: no program";
    return;
  }
  // O_NOCTTY keeps this from becoming the test process's controlling terminal, and O_CLOEXEC keeps
  // the program from inheriting the master side.
  master_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_fd_ < 0 || grantpt(master_fd_) != 0 || unlockpt(master_fd_) != 0) {
    ADD_FAILURE() << "posix_openpt: " << std::strerror(errno);
    return;
  }
  const std::string slave_name = ptsname(master_fd_);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols());
  size.ws_row = static_cast<unsigned short>(rows());
  // The size is set before the fork, so the program finds it right from its first query.
  ioctl(master_fd_, TIOCSWINSZ, &size);

  std::vector<std::string> env_strings;
  bool has_path = false;
  bool has_term = false;
  for (const auto& [name, value] : options.env) {
    env_strings.push_back(name + "=" + value);
    has_path = has_path || name == "PATH";
    has_term = has_term || name == "TERM";
  }
  if (!has_path) {
    env_strings.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
  }
  if (!has_term) {
    env_strings.push_back("TERM=xterm-256color");
  }
  // The program does not inherit the test's environment, so sanitizer settings are passed on by
  // hand unless the options give their own.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && options.env.count(name) == 0) {
      env_strings.push_back(std::string(name) + "=" + value);
    }
  }
  // These pointers lead into env_strings, which must not grow or go away before execve.
  std::vector<char*> envp;
  for (std::string& s : env_strings) {
    envp.push_back(s.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> args = options.argv;
  std::vector<char*> argvp;
  for (std::string& s : args) {
    argvp.push_back(s.data());
  }
  argvp.push_back(nullptr);

  int pid_pipe[2];
  int err_pipe[2] = {-1, -1};
  if (pipe2(pid_pipe, O_CLOEXEC) != 0 ||
      (options.capture_stderr && pipe2(err_pipe, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  shell_pid_ = fork();
  if (shell_pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  if (shell_pid_ == 0) {
    // Only a session leader without a controlling terminal can take one with TIOCSCTTY, so setsid
    // comes first.
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) {
      _exit(126);
    }
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(options.capture_stderr ? err_pipe[1] : slave, 2);
    if (slave > 2) {
      close(slave);
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) {
      _exit(126);
    }
    // Ignored signals and the blocked mask survive execve, so both are reset to keep the test
    // runner's settings out of the program.
    for (int sig = 1; sig < NSIG; ++sig) {
      ::signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    run_job(argvp.data(), envp.data(), pid_pipe[1]);
  }
  // The parent's copy of the write end must be closed, or the read below would never see end of
  // file if the child dies before sending the pid.
  close(pid_pipe[1]);
  if (options.capture_stderr) {
    close(err_pipe[1]);
    stderr_fd_ = err_pipe[0];
    fcntl(stderr_fd_, F_SETFL, fcntl(stderr_fd_, F_GETFL) | O_NONBLOCK);
  }
  pid_t job = -1;
  ssize_t got = 0;
  do {
    got = read(pid_pipe[0], &job, sizeof job);
  } while (got < 0 && errno == EINTR);
  close(pid_pipe[0]);
  if (got != static_cast<ssize_t>(sizeof job)) {
    ADD_FAILURE() << "PtySession: the program did not start";
    return;
  }
  program_pid_ = job;
  // Non-blocking from here on: write_all() then waits in poll() rather than in write().
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // Once the shell has been reaped its pid may belong to another process, so nothing is killed
  // after that.
  if (shell_pid_ > 0 && !exited_) {
    if (program_pid_ > 0) {
      kill(program_pid_, SIGKILL);
    }
    kill(shell_pid_, SIGKILL);
    int status = 0;
    waitpid(shell_pid_, &status, 0);
  }
  if (master_fd_ >= 0) {
    close(master_fd_);
  }
  if (stderr_fd_ >= 0) {
    close(stderr_fd_);
  }
}

void PtySession::send(std::string_view bytes) {
  if (master_fd_ >= 0) {
    write_all(master_fd_, bytes);
  }
}

void PtySession::signal(int sig) {
  if (program_pid_ > 0 && !exited_) {
    kill(program_pid_, sig);
  }
}

void PtySession::resize(int cols, int rows) {
  // Output already waiting is applied at the old size first. The ioctl below then makes the kernel
  // send SIGWINCH to the foreground job.
  pump(0);
  screen_.resize(cols, rows);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_fd_, TIOCSWINSZ, &size);
}

// Writes to the emulator alone: the program sees nothing of it and output_ does not record it.
// Pending output goes first to keep the order.
void PtySession::inject(std::string_view output) {
  pump(0);
  screen_.write(output);
}

void PtySession::feed(const char* bytes, std::size_t size) {
  output_.append(bytes, size);
  screen_.write(std::string_view(bytes, size));
}

void PtySession::read_stderr() {
  if (stderr_fd_ < 0) {
    return;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(stderr_fd_, buffer, sizeof buffer);
    if (n <= 0) {
      return;
    }
    stderr_.append(buffer, static_cast<std::size_t>(n));
  }
}

// Waits up to timeout_ms for the first bytes, then takes whatever else is ready without waiting.
// True means that something was read.
bool PtySession::pump(int timeout_ms) {
  if (master_fd_ < 0) {
    return false;
  }
  bool any = false;
  pollfd pfd{master_fd_, POLLIN, 0};
  int wait_ms = timeout_ms;
  for (;;) {
    const int n = poll(&pfd, 1, wait_ms);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    char buffer[8192];
    const ssize_t got = read(master_fd_, buffer, sizeof buffer);
    if (got <= 0) {
      break;  // EIO: no process has the terminal open any more
    }
    feed(buffer, static_cast<std::size_t>(got));
    any = true;
    wait_ms = 0;
  }
  // Emptied on each pump so that the program does not block on a full stderr pipe.
  read_stderr();
  return any;
}

bool PtySession::wait_for_text(std::string_view text, int timeout_ms) {
  const auto start = Clock::now();
  for (;;) {
    // The screen is searched before the timeout is checked, so text already shown is found even
    // with a timeout of 0. Each row is searched alone; text wrapped over two rows does not match.
    for (int row = 1; row <= rows(); ++row) {
      if (row_text(row).find(text) != std::string::npos) {
        return true;
      }
    }
    const long left = timeout_ms - ms_since(start);
    if (left <= 0) {
      return false;
    }
    // Short slices of at most 50 ms let the loop notice the program's end. It gives up only when
    // nothing more was read, so the last output is still searched.
    if (!pump(static_cast<int>(left < 50 ? left : 50)) && exited_) {
      return false;
    }
    if (!exited_) {
      reap(false);
    }
  }
}

void PtySession::wait_quiet(int quiet_ms, int timeout_ms) {
  const auto start = Clock::now();
  while (ms_since(start) < timeout_ms) {
    // Any output starts a new quiet period; timeout_ms bounds the whole wait for a program that
    // never falls silent.
    if (!pump(quiet_ms)) {
      return;
    }
  }
}

bool PtySession::wait_stopped(int timeout_ms) {
  const auto start = Clock::now();
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(program_pid_));
  while (ms_since(start) < timeout_ms) {
    pump(0);
    FILE* stat = std::fopen(path, "r");
    if (stat != nullptr) {
      int pid = 0;
      char name[256];
      char state = '?';
      const int fields = std::fscanf(stat, "%d %255s %c", &pid, name, &state);
      std::fclose(stat);
      // In /proc, T is a process stopped by a signal and t one stopped by a tracer.
      if (fields == 3 && (state == 'T' || state == 't')) {
        return true;
      }
    }
    usleep(10000);
  }
  return false;
}

bool PtySession::reap(bool block) {
  if (exited_ || shell_pid_ <= 0) {
    return exited_;
  }
  int status = 0;
  const pid_t got = waitpid(shell_pid_, &status, block ? 0 : WNOHANG);
  if (got == shell_pid_) {
    exited_ = true;
    // The shell already turned a signal that ended the program into 128 + signal; the second
    // branch covers the shell itself being killed.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return exited_;
}

int PtySession::wait_exit(int timeout_ms) {
  if (shell_pid_ <= 0) {
    return -1;
  }
  const auto start = Clock::now();
  while (!reap(false)) {
    if (ms_since(start) > timeout_ms) {
      ADD_FAILURE() << "the program did not end within " << timeout_ms << " ms\n" << dump();
      // Killing the program makes the shell end by itself, so the blocking reap returns.
      kill(program_pid_, SIGKILL);
      reap(true);
      pump(100);
      return -1;
    }
    // Reading while waiting keeps the terminal's buffer from filling up, which could block the
    // program before it ends.
    pump(20);
  }
  // Whatever is still in the terminal's buffer is the final frame.
  while (pump(50)) {
  }
  if (stderr_fd_ >= 0) {
    pollfd pfd{stderr_fd_, POLLIN, 0};
    // Ends at end of file, or after 50 ms of silence if some other process still holds the pipe
    // open.
    while (poll(&pfd, 1, 50) > 0) {
      char buffer[4096];
      const ssize_t n = read(stderr_fd_, buffer, sizeof buffer);
      if (n <= 0) {
        break;
      }
      stderr_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  return exit_code_;
}

termios PtySession::terminal_modes() const {
  // Stays all zero when there is no terminal.
  termios modes{};
  if (master_fd_ >= 0) {
    tcgetattr(master_fd_, &modes);
  }
  return modes;
}

std::string PtySession::dump() const {
  std::ostringstream out;
  out << "screen " << cols() << "x" << rows() << ", cursor " << cursor_col() << "," << cursor_row()
      << (cursor_visible() ? "" : " (hidden)") << "\n";
  for (int row = 1; row <= rows(); ++row) {
    std::string text = row_text(row);
    while (!text.empty() && text.back() == ' ') {
      text.pop_back();
    }
    out << (row < 10 ? " " : "") << row << "|" << text << "\n";
  }
  return out.str();
}

}  // namespace zam::test
