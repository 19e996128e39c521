// Standard output and error of code run inside a fuzz target, kept in files
// of the target's scratch folder and read back: the messages and the
// summary a user would read.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_check.h"
#include "scratch_dir.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define FUZZ_SANITIZER_REPORTS 1
#endif
#endif

namespace zam::fuzz {

struct Captured {
  std::string out;
  std::string err;
};

// Runs f with standard output and error going to files, and gives back what
// it wrote there.
template <class F>
inline Captured captured(F f) {
#ifdef FUZZ_SANITIZER_REPORTS
  // A fault found inside the run is still reported where the fuzzer's are.
  static const int report_fd = [] {
    const int fd = dup(2);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
    return fd;
  }();
  static_cast<void>(report_fd);
#endif
  const std::string out_path = scratch_dir() + "/stdout";
  const std::string err_path = scratch_dir() + "/stderr";
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(1);
  const int saved_err = dup(2);
  const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(saved_out >= 0 && saved_err >= 0 && out_fd >= 0 && err_fd >= 0, "capturing output");
  dup2(out_fd, 1);
  dup2(err_fd, 2);
  close(out_fd);
  close(err_fd);
  f();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  return {read(out_path), read(err_path)};
}

}  // namespace zam::fuzz
