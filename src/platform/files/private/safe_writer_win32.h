// A SafeWriter's part on Windows: a temporary file beside the target, put in
// place by ReplaceFileW (replaced_file_win32.h).  Its first look at the
// target is in safe_writer_examine_win32.cpp, and the steps of each route are
// in safe_writer_win32.cpp.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/private/writer_system.h"

namespace zam::platform {

class WindowsWriter final : public WriterSystem {
 public:
  explicit WindowsWriter(const SafeWriterOptions& options) : options_(options) {}
  ~WindowsWriter() override {
    abort();
  }
  WindowsWriter(const WindowsWriter&) = delete;
  WindowsWriter& operator=(const WindowsWriter&) = delete;

  bool examine(const std::string& target, ReplaceFacts& facts, std::string& error) override;
  bool make_replacement(ReplaceFacts& facts, std::string& error) override;
  void discard_replacement() override;
  bool write(const void* buffer, std::size_t size, std::string& error) override;
  bool finish_replacement(std::uint64_t written, std::string& error) override;
  bool put_in_place(std::string& error) override;
  bool open_in_place(std::string& error) override;
  bool reserve(std::string_view text, std::string& error) override;
  bool overwrite(std::string_view text, std::string& error) override;
  bool finish_rewrite(std::string& error) override;
  bool open_direct(std::string& error) override;
  bool sync_file(std::string& error) override;
  void sync_directory() override;
  bool close(std::string& error) override;
  void abort() override;
  std::string notice() const override {
    return notice_;
  }

 private:
  bool put_back_times(std::string& error);
  // The replacement's text written over the target itself, which another
  // program holds open: where it shares writing, as a rewrite in place would
  // on any other day; the replacement then goes.
  // waited_ms: how long it was waited for, for the messages.
  bool rewrite_held_target(long long waited_ms, std::string& error);

  SafeWriterOptions options_;
  std::string target_;
  // Why the attributes of the target could not be read, when it may be a
  // device.
  DWORD attribute_error_ = 0;
  // What the existing target had, to be given to its replacement.
  bool have_original_ = false;
  WIN32_FILE_ATTRIBUTE_DATA original_{};
  int fd_ = -1;
  std::string temp_;
  std::string notice_;
};

}  // namespace zam::platform
