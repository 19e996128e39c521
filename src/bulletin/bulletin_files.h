// The two bulletin files of a run, written in DOS text mode and put in place
// only when complete.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_text.h"
#include "config/config_record.h"
#include "platform/files/file.h"
#include "platform/files/safe_writer.h"

namespace zam::bulletin {

enum class BulletinKind { ascii, ansi };

// One bulletin being written.  The new text goes to a temporary file beside
// the target and replaces the target only at commit(), so that a caller
// reading yesterday's bulletin meanwhile never sees half a file, and a run
// that dies leaves the old one.  A target that is not a regular file (a FIFO,
// /dev/null) is written directly.
class BulletinFile {
 public:
  // dos_path as configured; host_path where it maps to.
  BulletinFile(BulletinKind kind, std::string dos_path, std::string host_path);

  // False, with failure_message() set, when the file cannot be created.
  bool open();
  // Appends text, every "\n" stored as CR LF and nothing else changed.
  void write(std::string_view text);
  // Appends one row already in the file's form: pieces from dos_row_pieces,
  // fields from format_row_fields, which never hold a line feed.  The rows
  // are most of a bulletin, so they skip write()'s search for line feeds.
  void write_row(const RowPieces& dos_pieces, const RowFields& fields);
  // Writes what is buffered and puts the file in place.  False, with
  // failure_message() set, when any write or the replacement failed; the
  // target then keeps what it held.
  bool commit();

  // "zam: cannot write ASCII bulletin <dos path> (<host path>): <reason>".
  const std::string& failure_message() const {
    return failure_;
  }

 private:
  bool flush();
  void fail(std::string_view reason);

  BulletinKind kind_ = BulletinKind::ascii;
  std::string dos_path_;
  std::string host_path_;
  platform::SafeWriter writer_;
  std::string buffer_;
  std::string failure_;
};

// The message for a bulletin that cannot be written; host_path may be empty
// when the DOS path does not map.
std::string bulletin_failure_message(BulletinKind kind,
                                     std::string_view dos_path,
                                     std::string_view host_path,
                                     std::string_view reason);

struct BulletinFiles {
  std::unique_ptr<BulletinFile> ascii;  // none: this bulletin is not written
  std::unique_ptr<BulletinFile> ansi;
  // One line for each bulletin that was asked for and cannot be written.
  std::vector<std::string> failures;
  // The ANSI bulletin is not written because its path names the ASCII
  // bulletin's file.
  bool ansi_names_ascii_file = false;
  bool any_open() const {
    return ascii != nullptr || ansi != nullptr;
  }
};

// A file that no bulletin may replace, and what it is ("the program file").
struct GuardedFile {
  std::string what;
  platform::FileIdentity identity;
};
// GT.CNF and the user files (USER.CTL and _USER.CTL, in the GT home and the
// LAN directory) of gt::gt_paths(), and the program file, those that exist.
std::vector<GuardedFile> guarded_files();
// Pure: why a bulletin target (nullopt: no file yet) may not be written, or
// "" when it may.
std::string guarded_reason(const std::optional<platform::FileIdentity>& target,
                           const std::vector<GuardedFile>& guarded);

// Opens the ASCII and then the ANSI bulletin.  A path whose first four
// characters are NONE in any case is not written and touches no file; a path
// that does not map or cannot be created is not written either and adds its
// line to failures, and so does one that names a guarded file (GT's own, the
// program file) or, for the ANSI bulletin, the ASCII bulletin's file.
BulletinFiles open_bulletin_files(const config::ConfigRecord& record);

}  // namespace zam::bulletin
