#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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
  const std::string name = command_interpreter();
  std::string program = name;
  if (!is_bare_name(name)) {
    const HostPath mapped = map_dos_path(name);
    if (!mapped.ok) {
      return CommandOutcome::not_started;
    }
    program = mapped.path;
  }

  Backend& terminal = backend();
  terminal.flush();
  if (!terminal.suspend(first_line)) {
    return CommandOutcome::no_terminal;
  }
  // With standard output sent elsewhere the editor draws on the terminal
  // itself, and the operator's shell belongs there too.
  int terminal_out = STDOUT_FILENO;
  if (isatty(STDOUT_FILENO) == 0 && isatty(STDIN_FILENO) != 0) {
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
      terminal_out = tty;
    }
  }

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_int {};
  struct sigaction old_quit {};
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  // The child reports a failed exec through a pipe that a successful exec
  // closes, so a shell's own exit status 127 is not taken for one.
  int exec_pipe[2] = {-1, -1};
  const bool have_pipe = pipe2(exec_pipe, O_CLOEXEC) == 0;
  CommandOutcome outcome = CommandOutcome::not_started;
  const pid_t child = fork();
  if (child == 0) {
    if (have_pipe) {
      close(exec_pipe[0]);
    }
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
    if (have_pipe) {
      [[maybe_unused]] const ssize_t written =
          write(exec_pipe[1], &error_number, sizeof error_number);
    }
    _exit(127);
  }
  if (have_pipe) {
    close(exec_pipe[1]);
  }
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

  if (terminal_out != STDOUT_FILENO) {
    close(terminal_out);
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  reclaim_foreground();
  terminal.resume();
  return outcome;
}

}  // namespace zam::platform
