// The files of a run: the two bulletins, written in DOS text mode, and the
// renditions of the list asked for on the command line, each put in place
// only when complete.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_text.h"
#include "bulletin/rendition_kinds.h"
#include "bulletin/run_request.h"
#include "config/config_record.h"
#include "platform/files/file.h"
#include "platform/files/safe_writer.h"

namespace zam::bulletin {

// Where an output's bytes go.  memory: nowhere but text(), for a dry run and
// for a bulletin that only a rendition needs; descriptor: one that the caller
// handed us (/dev/fd/3, /dev/stderr), written at commit() as standard output
// is.
enum class Destination { file, memory, standard_output, descriptor };

// The path that stands for standard output.
inline constexpr std::string_view standard_output_path = "-";

// One output being written.  The new text goes to a temporary file beside
// the target and replaces the target only at commit(), so that a caller
// reading yesterday's bulletin meanwhile never sees half a file, and a run
// that dies leaves the old one.  A target that is not a regular file (a FIFO,
// /dev/null) is written directly.  Standard output is written at commit().
class BulletinFile {
 public:
  // dos_path as given (empty for a bulletin made only for a rendition);
  // host_path where it maps to; descriptor for Destination::descriptor.
  BulletinFile(BulletinKind kind,
               std::string dos_path,
               std::string host_path,
               Destination destination = Destination::file,
               int descriptor = -1);

  // False, with failure_message() set, when the file cannot be created.
  // Nothing to open for the other destinations.
  bool open();
  // Every byte written is kept for text() as well, not let go of once it is
  // in the file.
  void keep_text() {
    keep_ = true;
  }
  // About this many more bytes are coming: a kept text makes room for them
  // at once rather than growing by steps, each a copy.
  void reserve(std::size_t more_bytes);
  // Appends text, every "\n" stored as CR LF and nothing else changed.
  void write_dos_text(std::string_view text);
  // Appends bytes as they are.
  void write_bytes(std::string_view bytes);
  // Appends bytes as they are, after what is buffered.  A file's bytes are
  // written from where they lie, not copied into the buffer, so that an
  // output made a part at a time is never held whole.
  void write_bytes_uncopied(std::string_view bytes);
  // The whole output at once: write_bytes_uncopied(bytes), and then commit().
  bool write_all_and_commit(std::string_view bytes);
  // Appends one row already in the file's form: pieces from dos_row_pieces,
  // fields from format_row_fields, which never hold a line feed.  The rows
  // are most of a bulletin, so they skip write_dos_text()'s search for line
  // feeds.
  void write_dos_row(const RowPieces& dos_pieces, const RowFields& fields);
  // Writes what is buffered and puts the file in place.  False, with
  // failure_message() set, when any write or the replacement failed; the
  // target then keeps what it held.
  bool commit();
  // Gives the output up: nothing is put in place, and failure_message()
  // gives reason.
  void abandon(std::string_view reason);

  BulletinKind kind() const {
    return kind_;
  }
  Destination destination() const {
    return destination_;
  }
  // Whether the run was asked for this output, rather than making it only
  // for a rendition.
  bool asked() const {
    return !dos_path_.empty();
  }
  // The path as the summary shows it ("standard output" for "-").
  std::string shown_path() const;
  const std::string& host_path() const {
    return host_path_;
  }
  // Every byte written so far, in the file's form, when kept (keep_text, or
  // a destination other than a file).
  const std::string& text() const {
    return buffer_;
  }

  // "zam: cannot write ASCII bulletin <dos path> (<host path>): <reason>".
  const std::string& failure_message() const {
    return failure_;
  }
  // After a commit that had to take an unusual way, "zam: wrote ASCII bulletin
  // <dos path> (<host path>): <what happened>"; else empty.
  const std::string& notice_message() const {
    return notice_;
  }

 private:
  bool flush();
  void fail(std::string_view reason);

  BulletinKind kind_ = BulletinKind::ascii;
  std::string dos_path_;
  std::string host_path_;
  Destination destination_ = Destination::file;
  int descriptor_ = -1;
  bool keep_ = false;
  platform::SafeWriter writer_;
  std::string notice_;
  std::string buffer_;
  std::size_t flushed_ = 0;  // bytes of buffer_ already in the file
  std::string failure_;
};

// The message for a bulletin that cannot be written; host_path may be empty
// when the DOS path does not map.
std::string bulletin_failure_message(BulletinKind kind,
                                     std::string_view dos_path,
                                     std::string_view host_path,
                                     std::string_view reason);

// The same for an output that a dry run finds could not be written:
// "zam: dry run: would fail to write ...".
std::string dry_run_failure_message(BulletinKind kind,
                                    std::string_view dos_path,
                                    std::string_view host_path,
                                    std::string_view reason);

// A rendition asked for on the command line.
struct Rendition {
  BulletinKind kind = BulletinKind::utf8;
  std::string path;                    // as given
  std::unique_ptr<BulletinFile> file;  // none: refused, and named among the failures
  bool written = false;                // made and put in place (in a dry run: made)
};

struct BulletinFiles {
  // None: this bulletin is not made.  A bulletin that a rendition needs is
  // made in memory when it is not written (NONE, or it cannot be).
  std::unique_ptr<BulletinFile> ascii;
  std::unique_ptr<BulletinFile> ansi;
  std::vector<Rendition> renditions;
  // One line for each output that was asked for and cannot be written.
  std::vector<std::string> failures;
  // The ANSI bulletin is not written because its path names the ASCII
  // bulletin's file.
  bool ansi_names_ascii_file = false;
  // Whether any bulletin is written (or, in a dry run, would be).
  bool any_open() const {
    return (ascii != nullptr && ascii->asked()) || (ansi != nullptr && ansi->asked());
  }
  // The file of an asked rendition of this kind, if it can be written.
  BulletinFile* rendition(BulletinKind kind) const;
};

// What the command line asks of the outputs.
struct OutputOptions {
  // No file is written: each output that would be is made in memory.
  bool dry_run = false;
  RenditionPaths renditions;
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

// Opens the ASCII and the ANSI bulletin, and then the renditions.  A
// bulletin path whose first four characters are NONE in any case is not
// written and touches no file; a path that does not map or cannot be created
// is not written either and adds its line to failures, and so does one that
// names a guarded file (GT's own, the program file) or the file of an output
// opened before it: the same name in the same folder, the folder known by
// its identity, so that other words for it (a relative path, "..", a bind
// mount) name the same file, whether or not it exists yet.  A path that
// ends in a slash is refused.  One that names a descriptor of ours
// (/dev/stdout, /dev/fd/N) is written to that descriptor.  A rendition's
// path is a DOS path or a host path, mapped the same way, or "-" for
// standard output, which only one output may take.  Each bulletin that a
// rendition is made from is kept whole in memory.  In a dry run each
// output's host path is made absolute, and one that could not be written
// (why_not_writable) adds its dry_run_failure_message instead.
BulletinFiles open_bulletin_files(const config::ConfigRecord& record,
                                  const OutputOptions& options = {});

}  // namespace zam::bulletin
