/*
 * Runs a program or a function in a child process and brings the result back to the test.
 * run_child connects three pipes to a new program, then feeds its input and collects both outputs
 * in one poll loop until the outputs close or time runs out, and finally reaps the child.
 * run_in_fork executes no program: the child calls the given function and sends its text back
 * through a pipe. run_summary takes apart the standard error that such a run leaves behind.
 */
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zam::test {

namespace {

void set_nonblock(int fd) {
  // Reads the current flags first, so that the others set on the descriptor are kept.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

ChildResult run_child(const ChildOptions& options) {
  ChildResult result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  std::vector<std::string> env_strings;
  bool has_path = false;
  for (const auto& [k, v] : options.env) {
    env_strings.push_back(k + "=" + v);
    has_path = has_path || k == "PATH";
  }
  if (!has_path) {
    env_strings.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
  }
  // A sanitizer build's children report the way the test run asked for.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && options.env.count(name) == 0) {
      env_strings.push_back(std::string(name) + "=" + value);
    }
  }
  // Pointers are taken only once env_strings is complete, since a later push_back could move the
  // strings and leave them dangling. The list must end with a null pointer for execve, as must
  // argvp.
  std::vector<char*> envp;
  for (auto& s : env_strings) {
    envp.push_back(s.data());
  }
  envp.push_back(nullptr);
  // A copy, because execve wants pointers to non-const characters and options is const.
  std::vector<std::string> args = options.argv;
  std::vector<char*> argvp;
  for (auto& s : args) {
    argvp.push_back(s.data());
  }
  argvp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The originals must go after dup2. If the child kept the write end of its own input pipe, it
    // would never see the end of its input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) {
      // 126 means that the directory could not be entered and 127 below that the program could not
      // be executed, so a test sees either as an exit code.
      _exit(126);
    }
    if (options.file_size_limit) {
      struct rlimit rl;
      rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(*options.file_size_limit);
      setrlimit(RLIMIT_FSIZE, &rl);
      // An ignored signal stays ignored across execve, so a write beyond the limit fails with
      // EFBIG instead of killing the program.
      signal(SIGXFSZ, SIG_IGN);
    }
    // A new session: the child has no controlling terminal, as under cron.
    setsid();
    execve(argvp[0], argvp.data(), envp.data());
    _exit(127);
  }
  // The parent gives up the child's ends. With its own copy of a write end open, it would never
  // read end of file from that pipe.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A child may exit without reading all its input; the write then fails with EPIPE instead of
  // ending the test process. The setting stays in force for the whole process.
  signal(SIGPIPE, SIG_IGN);
  // Without blocking calls, a large input cannot stall the parent while the child itself waits for
  // its output to be read.
  set_nonblock(in_pipe[1]);
  set_nonblock(out_pipe[0]);
  set_nonblock(err_pipe[0]);

  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (options.stdin_data.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
  // The loop ends when both outputs are closed, not when the child exits. A descendant that holds
  // them open keeps it going until the deadline.
  while (out_open || err_open) {
    pollfd fds[3];
    // The set is rebuilt on each pass from what is still open; an index of -1 marks a descriptor
    // that is not polled.
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) {
      fds[n] = {out_pipe[0], POLLIN, 0};
      out_i = n++;
    }
    if (err_open) {
      fds[n] = {err_pipe[0], POLLIN, 0};
      err_i = n++;
    }
    if (in_fd >= 0) {
      fds[n] = {in_fd, POLLOUT, 0};
      in_i = n++;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      // A child killed here is reaped below like any other and reports 128 + 9 = 137.
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    int r = poll(fds, n, static_cast<int>(left));
    if (r < 0 && errno == EINTR) {
      continue;
    }
    char buf[65536];
    auto drain = [&](int idx, int fd, std::string& dst, bool& open) {
      // A hang-up is also answered with a read, because data may still be in the pipe. Only a read
      // of 0 or a real error closes the stream; EAGAIN and EINTR leave it for the next pass.
      if (idx >= 0 && (fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got > 0) {
          dst.append(buf, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
          open = false;
        }
      }
    };
    drain(out_i, out_pipe[0], result.out, out_open);
    drain(err_i, err_pipe[0], result.err, err_open);
    if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put =
          write(in_fd, options.stdin_data.data() + written, options.stdin_data.size() - written);
      if (put > 0) {
        written += static_cast<std::size_t>(put);
      }
      if (put < 0 && errno != EAGAIN) {
        // On an error such as EPIPE the rest of the input is given up: counting it as written
        // makes the code below close the pipe.
        written = options.stdin_data.size();
      }
      if (written >= options.stdin_data.size()) {
        // Closing the pipe is what tells the child that its input has ended.
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) {
    close(in_fd);
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = 128 + WTERMSIG(status);
  }
  return result;
}

// The child works on a copy of the process, so changed variables and test failures recorded in
// body are lost to the parent. Whatever matters must be in the returned text.
std::string run_in_fork(const ForkOptions& options, const std::function<std::string()>& body) {
  constexpr uid_t nobody = 65534;
  int fds[2];
  if (pipe(fds) != 0) {
    return "pipe failed";
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string report;
    if (options.file_size_limit > 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                             static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Groups go first and the user id last, because after setuid the process no longer has the
    // right to change its groups.
    if (options.drop_root && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
      report = "cannot drop root";
    } else {
      report = body();
    }
    ssize_t ignored = write(fds[1], report.data(), report.size());
    (void)ignored;
    // _exit skips exit handlers and does not flush stdio buffers inherited from the parent, which
    // could otherwise print the same text twice.
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buffer[1024];
  ssize_t n = 0;
  // Reads to end of file before waiting. Waiting first could hang on a report larger than the pipe
  // holds.
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return report;
}

// *before starts as the whole text and is shortened only when a summary is found, so no line is
// lost on an early return.
std::string run_summary(const std::string& err, std::string* before) {
  *before = err;
  if (err.empty() || err.back() != '\n') {
    return "";
  }
  // Starting at size - 2 skips the final newline. For "a\nb\n" the search finds index 1, so the
  // last line starts at 2 and is "b".
  const std::size_t start = err.rfind('\n', err.size() - 2) + 1;  // npos + 1 is 0
  const std::string line = err.substr(start, err.size() - 1 - start);
  // "zam: " then "YYYY-MM-DD HH:MM:SS " then "exit code".
  const std::string shape = "zam: 0000-00-00 00:00:00 exit code ";
  if (line.size() < shape.size()) {
    return "";
  }
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // A '0' in the shape accepts any digit; every other character must match itself.
    const bool digit_wanted = shape[i] == '0';
    const bool is_digit = line[i] >= '0' && line[i] <= '9';
    if (digit_wanted ? !is_digit : line[i] != shape[i]) {
      return "";
    }
  }
  *before = err.substr(0, start);
  // Cuts off the 25 characters of "zam: ", date and time, so the result begins with "exit code ".
  return line.substr(shape.size() - std::string("exit code ").size());
}

std::string zam_binary() {
  // The directory is joined to the name at compile time, so the macro must expand to a string
  // literal.
  return ZAM_TEST_BINARY_DIR "/zam";
}

std::string zamcfg_binary() {
  return ZAM_TEST_BINARY_DIR "/zamcfg";
}

}  // namespace zam::test
