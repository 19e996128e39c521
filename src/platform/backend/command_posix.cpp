#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/command.h"
#include "platform/files/dos_path.h"
#include "platform/process/environment.h"
#include "platform/process/fd_io.h"
#include "platform/process/signals.h"

namespace zam::platform {

namespace {

bool is_bare_name(const std::string& name) {
  return name.find_first_of("/\\:") == std::string::npos;
}

// An interactive shell with job control may have taken the terminal's
// foreground for its own process group; take it back before touching the
// terminal again, or our next terminal write would stop us with SIGTTOU.
void reclaim_foreground() {
  if (isatty(STDIN_FILENO) == 0 || tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    return;
  }
  sigset_t block;
  sigset_t old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The program to start: a bare name is looked for on PATH at exec, any other
// is a DOS path mapped to the host's; nullopt when it does not map.
std::optional<std::string> interpreter_program() {
  const std::string name = command_interpreter();
  if (is_bare_name(name)) {
    return name;
  }
  const HostPath mapped = map_dos_path(name);
  return mapped.ok ? std::optional<std::string>(mapped.path) : std::nullopt;
}

// With standard output sent elsewhere the editor draws on the terminal
// itself, and the operator's shell belongs there too: a descriptor of the
// terminal to close afterwards, or standard output.
int terminal_output() {
  if (isatty(STDOUT_FILENO) == 0 && isatty(STDIN_FILENO) != 0) {
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
      return tty;
    }
  }
  return STDOUT_FILENO;
}

// Ctrl+C and Ctrl+\ typed at the shell are the shell's: we ignore them while
// it runs.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~InterruptsIgnored() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

// In the forked child: the signals as a shell expects them, the terminal as
// its output, and the exec.  A failed exec writes its errno to report_fd
// (-1: none), and exits 127.
[[noreturn]] void exec_interpreter(std::string program, int terminal_out, int report_fd) {
  // What we ignore for ourselves (SIGXFSZ, SIGPIPE) is not the shell's to inherit.
  restore_inherited_signals();
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGTTOU, SIG_DFL);
  signal(SIGTTIN, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (terminal_out != STDOUT_FILENO) {
    dup2(terminal_out, STDOUT_FILENO);
    if (isatty(STDERR_FILENO) == 0) {
      dup2(terminal_out, STDERR_FILENO);
    }
  }
  std::vector<char*> argv{program.data(), nullptr};
  if (is_bare_name(program)) {
    execvp(program.c_str(), argv.data());
  } else {
    execv(program.c_str(), argv.data());
  }
  const int error_number = errno;
  if (report_fd >= 0) {
    [[maybe_unused]] const ssize_t written = write(report_fd, &error_number, sizeof error_number);
  }
  _exit(127);
}

// Starts the interpreter and waits for it.  The child reports a failed exec
// through a pipe that a successful exec closes, so a shell's own exit status
// 127 is not taken for one; without a pipe, 127 is all there is to go by.
CommandOutcome start_and_wait(const std::string& program, int terminal_out) {
  int exec_pipe[2] = {-1, -1};
  const bool have_pipe = pipe2(exec_pipe, O_CLOEXEC) == 0;
  const pid_t child = fork();
  if (child == 0) {
    if (have_pipe) {
      close(exec_pipe[0]);
    }
    exec_interpreter(program, terminal_out, have_pipe ? exec_pipe[1] : -1);
  }
  if (have_pipe) {
    close(exec_pipe[1]);
  }
  CommandOutcome outcome = CommandOutcome::not_started;
  if (child > 0) {
    bool exec_failed = false;
    if (have_pipe) {
      int error_number = 0;
      exec_failed = read_some(exec_pipe[0], &error_number, sizeof error_number) > 0;
    }
    int status = 0;
    const pid_t done = retry_interrupted([&] { return waitpid(child, &status, 0); });
    if (!have_pipe) {
      exec_failed = done == child && WIFEXITED(status) && WEXITSTATUS(status) == 127;
    }
    outcome = exec_failed ? CommandOutcome::not_started : CommandOutcome::finished;
  }
  if (have_pipe) {
    close(exec_pipe[0]);
  }
  return outcome;
}

}  // namespace

std::string command_interpreter() {
  if (std::optional<std::string> comspec = get_non_empty_env("COMSPEC")) {
    return *comspec;
  }
  if (std::optional<std::string> shell = get_non_empty_env("SHELL")) {
    return *shell;
  }
  return "/bin/sh";
}

bool interpreter_from_comspec() {
  return get_non_empty_env("COMSPEC").has_value();
}

CommandOutcome run_command_interpreter(std::string_view first_line) {
  const std::optional<std::string> program = interpreter_program();
  if (!program) {
    return CommandOutcome::not_started;
  }
  Backend& terminal = backend();
  terminal.flush();
  if (!terminal.suspend(first_line)) {
    return CommandOutcome::no_terminal;
  }
  const int terminal_out = terminal_output();
  CommandOutcome outcome = CommandOutcome::not_started;
  {
    const InterruptsIgnored ignored;
    outcome = start_and_wait(*program, terminal_out);
    if (terminal_out != STDOUT_FILENO) {
      close(terminal_out);
    }
  }
  reclaim_foreground();
  terminal.resume();
  return outcome;
}

}  // namespace zam::platform
