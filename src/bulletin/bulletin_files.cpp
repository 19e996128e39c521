#include "bulletin/bulletin_files.h"

#include "bulletin/bulletin_text.h"
#include "bulletin/run_report.h"
#include "gt/gt_home.h"
#include "platform/console/ascii.h"
#include "platform/files/dos_path.h"
#include "platform/files/host_names.h"
#include "platform/files/named_descriptor.h"
#include "platform/files/path_resolution.h"
#include "platform/files/program_file.h"
#include "platform/files/write_outlook.h"

namespace zam::bulletin {
namespace {

// Written to the file in pieces of about this size.
constexpr std::size_t flush_bytes = 64 * 1024;

// An output's target: the resolved host path, and the file there if any.
struct Target {
  std::string resolved;
  std::optional<platform::FileIdentity> identity;
  // The folder that will hold it, and the name it will have there: a
  // relative path, a bind mount or a ".." names a folder by other words,
  // but not another folder.
  std::optional<platform::FileIdentity> folder;
  std::string name;
  BulletinKind kind = BulletinKind::ascii;
  bool dos = false;  // given as a DOS path, with a drive
};

bool is_rendition(BulletinKind kind) {
  return kind != BulletinKind::ascii && kind != BulletinKind::ansi;
}

// Where a resolved path's last component begins.
std::size_t name_start(const std::string& resolved) {
  const std::size_t separator = resolved.find_last_of(platform::host_separators());
  return separator == std::string::npos ? 0 : separator + 1;
}

void find_folder(Target& target) {
  const std::size_t start = name_start(target.resolved);
  target.name = target.resolved.substr(start);
  // With its separator, so that "/" and "C:\\" stay roots.
  target.folder =
      platform::identity_of(start == 0 ? std::string(".") : target.resolved.substr(0, start));
}

// Whether two targets not yet made are one file.  To DOS, C:\BBS\NEW.ANS and
// c:\bbs\new.ans are one name: a rendition given as a DOS path is compared
// with the others in any case, as is every name where the system compares
// names so.  (The two bulletins are otherwise compared exactly, as they
// always were.)
bool same_target(const Target& one, const Target& other) {
  const bool any_case =
      (is_rendition(one.kind) && one.dos && other.dos) || platform::host_names_ignore_case();
  if (one.folder && other.folder) {
    return *one.folder == *other.folder &&
           (one.name == other.name ||
            (any_case && platform::ascii_upper(one.name) == platform::ascii_upper(other.name)));
  }
  if (one.resolved == other.resolved) {
    return true;
  }
  return any_case && platform::ascii_upper(one.resolved) == platform::ascii_upper(other.resolved);
}

// The checks that every output of a run passes before it is opened, and
// what the outputs opened so far have taken.
struct Targets {
  std::vector<GuardedFile> guarded;
  std::vector<Target> taken;
  std::optional<BulletinKind> standard_output;  // the output that takes it
  // Descriptors named by path (/dev/fd/N), each taken by one output.
  std::vector<std::pair<int, BulletinKind>> descriptors;
  bool dry_run = false;
  // The ANSI bulletin's path names the ASCII bulletin's file, by its name or
  // by a hard link.
  bool ansi_names_ascii_file = false;
};

std::string same_file_as(BulletinKind other) {
  return std::string("the same file as the ") + kind_name(other);
}

// Standard output for an output, which only one output may take.
std::unique_ptr<BulletinFile> take_standard_output(BulletinKind kind,
                                                   const std::string& dos_path,
                                                   Targets& targets,
                                                   std::vector<std::string>& failures) {
  if (targets.standard_output) {
    failures.push_back(bulletin_failure_message(
        kind, "standard output", "",
        std::string("the ") + kind_name(*targets.standard_output) + " takes it already"));
    return nullptr;
  }
  targets.standard_output = kind;
  return std::make_unique<BulletinFile>(kind, dos_path, "", Destination::standard_output);
}

// An output whose path names our descriptor fd: written to it as standard
// output is, never by replacing the file it is open on.
std::unique_ptr<BulletinFile> take_descriptor(BulletinKind kind,
                                              const std::string& dos_path,
                                              const std::string& host_path,
                                              int fd,
                                              Targets& targets,
                                              std::vector<std::string>& failures) {
  if (fd == 1) {
    return take_standard_output(kind, dos_path, targets, failures);
  }
  std::string reason = platform::descriptor_refusal(fd);
  if (reason.empty()) {
    reason = guarded_reason(platform::descriptor_identity(fd), targets.guarded);
  }
  for (const auto& [taken, by] : targets.descriptors) {
    if (reason.empty() && taken == fd) {
      reason = "descriptor " + std::to_string(fd) + " is taken by the " + kind_name(by);
    }
  }
  if (!reason.empty()) {
    failures.push_back(bulletin_failure_message(kind, dos_path, host_path, reason));
    return nullptr;
  }
  targets.descriptors.emplace_back(fd, kind);
  return std::make_unique<BulletinFile>(
      kind, dos_path, host_path, targets.dry_run ? Destination::memory : Destination::descriptor,
      fd);
}

// The output at path (a DOS path or a host path; "-" for standard output when
// may_be_standard_output), or nullptr with its line in failures.
std::unique_ptr<BulletinFile> open_one(BulletinKind kind,
                                       const std::string& dos_path,
                                       bool may_be_standard_output,
                                       Targets& targets,
                                       std::vector<std::string>& failures) {
  if (may_be_standard_output && dos_path == standard_output_path) {
    return take_standard_output(kind, dos_path, targets, failures);
  }
  // Written as the file before the slash, it would not be what was asked.
  if (dos_path.ends_with('/') || dos_path.ends_with('\\')) {
    failures.push_back(bulletin_failure_message(
        kind, dos_path, "", "a file's path cannot end in a slash, which names a folder"));
    return nullptr;
  }
  const platform::HostPath mapped = platform::map_dos_path(dos_path);
  if (!mapped.ok) {
    failures.push_back(bulletin_failure_message(kind, dos_path, "", mapped.error));
    return nullptr;
  }
  Target target;
  target.kind = kind;
  target.dos = platform::analyse_dos_path(dos_path).drive;
  std::string error;
  if (platform::resolve_path(mapped.path, target.resolved, error)) {
    if (const std::optional<int> fd = platform::named_descriptor(target.resolved)) {
      return take_descriptor(kind, dos_path, mapped.path, *fd, targets, failures);
    }
    target.identity = platform::identity_of(target.resolved);
    find_folder(target);
    std::string reason = guarded_reason(target.identity, targets.guarded);
    for (const Target& other : targets.taken) {
      if (reason.empty() && same_target(target, other)) {
        reason = "it is " + same_file_as(other.kind);
      }
    }
    if (kind == BulletinKind::ansi && reason == "it is " + same_file_as(BulletinKind::ascii)) {
      targets.ansi_names_ascii_file = true;
    }
    if (!reason.empty()) {
      failures.push_back(bulletin_failure_message(kind, dos_path, mapped.path, reason));
      return nullptr;
    }
  }
  std::string host_path = mapped.path;
  if (targets.dry_run) {
    // What the run would meet, told now: a dry run is how a sysop checks
    // the paths before cron runs them.
    host_path = platform::absolute_host_path(mapped.path);
    std::string why = platform::why_not_writable(
        platform::absolute_host_path(error.empty() ? target.resolved : mapped.path));
    if (why.empty()) {
      why = error;
    }
    if (!why.empty()) {
      failures.push_back(dry_run_failure_message(kind, dos_path, host_path, why));
      return nullptr;
    }
  }
  auto file = std::make_unique<BulletinFile>(
      kind, dos_path, host_path, targets.dry_run ? Destination::memory : Destination::file);
  if (!file->open()) {
    failures.push_back(file->failure_message());
    return nullptr;
  }
  // Taken again now that the writer holds the file: before, another run
  // may have replaced it, and its old inode number may since have gone to
  // that run's other bulletin, which would then pass for this one.
  if (!target.resolved.empty()) {
    target.identity = platform::identity_of(target.resolved);
  }
  if (target.identity) {
    targets.guarded.push_back({same_file_as(kind), *target.identity});
  }
  targets.taken.push_back(std::move(target));
  return file;
}

// A bulletin: as open_one, NONE not written; made in memory instead when
// keep and it is not written.
std::unique_ptr<BulletinFile> open_bulletin(BulletinKind kind,
                                            const std::string& dos_path,
                                            bool keep,
                                            Targets& targets,
                                            std::vector<std::string>& failures) {
  std::unique_ptr<BulletinFile> file;
  if (!config::is_none(dos_path)) {
    file = open_one(kind, dos_path, false, targets, failures);
  }
  if (keep && file == nullptr) {
    file = std::make_unique<BulletinFile>(kind, "", "", Destination::memory);
  }
  if (keep) {
    file->keep_text();
  }
  return file;
}

void guard(std::vector<GuardedFile>& guarded,
           const std::string& what,
           const std::optional<platform::FileIdentity>& identity) {
  if (identity) {
    guarded.push_back({what, *identity});
  }
}

void guard_dos_file(std::vector<GuardedFile>& guarded,
                    const std::string& what,
                    const std::string& dos_path) {
  const platform::HostPath mapped = platform::map_dos_path(dos_path);
  if (mapped.ok) {
    guard(guarded, what, platform::identity_of(mapped.path));
  }
}

}  // namespace

namespace {

std::string failure_message(std::string_view lead,
                            BulletinKind kind,
                            std::string_view dos_path,
                            std::string_view host_path,
                            std::string_view reason) {
  std::string message(lead);
  message += kind_name(kind);
  message += " ";
  message += dos_path;
  // Where no drive is mapped (Windows), the host path is the DOS path.
  if (!host_path.empty() && host_path != dos_path) {
    message += " (";
    message += host_path;
    message += ")";
  }
  message += ": ";
  // A system error about the target itself names it already.
  std::string_view shown = reason;
  if (!host_path.empty() && shown.size() > host_path.size() + 2 &&
      shown.substr(0, host_path.size()) == host_path && shown.substr(host_path.size(), 2) == ": ") {
    shown.remove_prefix(host_path.size() + 2);
  }
  message += shown;
  return message;
}

}  // namespace

std::string bulletin_failure_message(BulletinKind kind,
                                     std::string_view dos_path,
                                     std::string_view host_path,
                                     std::string_view reason) {
  return failure_message("zam: cannot write ", kind, dos_path, host_path, reason);
}

std::string dry_run_failure_message(BulletinKind kind,
                                    std::string_view dos_path,
                                    std::string_view host_path,
                                    std::string_view reason) {
  return failure_message("zam: dry run: would fail to write ", kind, dos_path, host_path, reason);
}

BulletinFile::BulletinFile(BulletinKind kind,
                           std::string dos_path,
                           std::string host_path,
                           Destination destination,
                           int descriptor)
    : kind_(kind),
      dos_path_(std::move(dos_path)),
      host_path_(std::move(host_path)),
      destination_(destination),
      descriptor_(descriptor) {}

bool BulletinFile::open() {
  if (destination_ != Destination::file) {
    return true;
  }
  // Synced before the rename and the directory after it, so that a power cut
  // leaves yesterday's bulletin or today's, whole, and never an empty one.
  // A bulletin that a new file could not stand in for (another owner or
  // group, hard links, a directory we may not write) is written in place.
  const platform::SafeWriterOptions options{.durable = true, .rewrite_in_place = true};
  if (!writer_.open(host_path_, options)) {
    fail(writer_.error());
    return false;
  }
  buffer_.reserve(flush_bytes + 1024);
  return true;
}

std::string BulletinFile::shown_path() const {
  return destination_ == Destination::standard_output ? "standard output" : dos_path_;
}

void BulletinFile::reserve(std::size_t more_bytes) {
  if (keep_ || destination_ != Destination::file) {
    buffer_.reserve(buffer_.size() + more_bytes);
  }
}

void BulletinFile::write_dos_text(std::string_view text) {
  append_dos_text(buffer_, text);
  if (buffer_.size() - flushed_ >= flush_bytes) {
    flush();
  }
}

void BulletinFile::write_bytes(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() - flushed_ >= flush_bytes) {
    flush();
  }
}

void BulletinFile::write_dos_row(const RowPieces& dos_pieces, const RowFields& fields) {
  append_row(buffer_, dos_pieces, fields);
  if (buffer_.size() - flushed_ >= flush_bytes) {
    flush();
  }
}

bool BulletinFile::flush() {
  if (destination_ != Destination::file) {
    return true;
  }
  if (buffer_.size() > flushed_ && failure_.empty() &&
      !writer_.write(std::string_view(buffer_).substr(flushed_))) {
    fail(writer_.error());
  }
  if (keep_) {
    flushed_ = buffer_.size();
  } else {
    buffer_.clear();
  }
  return failure_.empty();
}

bool BulletinFile::commit() {
  switch (destination_) {
    case Destination::memory:
      return true;
    case Destination::descriptor: {
      std::string error;
      if (!platform::write_descriptor(descriptor_, buffer_, error)) {
        fail(error);
        return false;
      }
      return true;
    }
    case Destination::standard_output: {
      std::string error;
      if (!write_in_place_of_final_screen(buffer_, error)) {
        // The message names standard output already.
        constexpr std::string_view named = "standard output: ";
        fail(std::string_view(error).starts_with(named) ? error.substr(named.size()) : error);
        return false;
      }
      return true;
    }
    case Destination::file:
      break;
  }
  if (!flush()) {
    writer_.abort();
    return false;
  }
  if (!writer_.commit()) {
    fail(writer_.error());
    return false;
  }
  if (!writer_.notice().empty()) {
    notice_ =
        bulletin::failure_message("zam: wrote ", kind_, dos_path_, host_path_, writer_.notice());
  }
  return true;
}

void BulletinFile::write_bytes_uncopied(std::string_view bytes) {
  if (destination_ != Destination::file || keep_) {
    write_bytes(bytes);
    return;
  }
  if (flush() && !bytes.empty() && !writer_.write(bytes)) {
    fail(writer_.error());
  }
}

bool BulletinFile::write_all_and_commit(std::string_view bytes) {
  write_bytes_uncopied(bytes);
  return commit();
}

void BulletinFile::abandon(std::string_view reason) {
  fail(reason);
  if (destination_ == Destination::file) {
    writer_.abort();
  }
}

void BulletinFile::fail(std::string_view reason) {
  if (failure_.empty()) {
    failure_ = bulletin_failure_message(
        kind_, destination_ == Destination::standard_output ? shown_path() : dos_path_, host_path_,
        reason);
  }
}

BulletinFile* BulletinFiles::rendition(BulletinKind kind) const {
  for (const Rendition& rendition : renditions) {
    if (rendition.kind == kind) {
      return rendition.file.get();
    }
  }
  return nullptr;
}

std::vector<GuardedFile> guarded_files() {
  std::vector<GuardedFile> guarded;
  const gt::GtPaths& paths = gt::gt_paths();
  guard_dos_file(guarded, "GT's configuration file, which zam only reads",
                 gt::gt_cnf_path(paths.gt_home));
  for (const std::string* dir : {&paths.gt_home, paths.lan_path ? &*paths.lan_path : nullptr}) {
    if (dir != nullptr) {
      guard_dos_file(guarded, "GT's user file, which zam only reads", *dir + "USER.CTL");
      guard_dos_file(guarded, "GT's user file, which zam only reads", *dir + "_USER.CTL");
    }
  }
  platform::File& image = platform::program_image();
  guard(guarded, "the program file", image.is_open() ? image.identity() : std::nullopt);
  guard(guarded, "the program file", platform::identity_of(platform::program_path()));
  return guarded;
}

std::string guarded_reason(const std::optional<platform::FileIdentity>& target,
                           const std::vector<GuardedFile>& guarded) {
  if (!target) {
    return "";
  }
  for (const GuardedFile& file : guarded) {
    if (file.identity == *target) {
      return "it is " + file.what;
    }
  }
  return "";
}

BulletinFiles open_bulletin_files(const config::ConfigRecord& record,
                                  const OutputOptions& options) {
  BulletinFiles files;
  Targets targets;
  targets.guarded = guarded_files();
  targets.dry_run = options.dry_run;
  const RenditionPaths& asked = options.renditions;
  bool keep_ansi = false;
  bool keep_ascii = false;
  for (const RenditionKind& kind : rendition_kinds()) {
    if (!(asked.*kind.path).empty()) {
      keep_ansi = keep_ansi || kind.from_ansi;
      keep_ascii = keep_ascii || kind.from_ascii;
    }
  }
  files.ascii = open_bulletin(BulletinKind::ascii, config::field_text(record.ascii_path),
                              keep_ascii, targets, files.failures);
  files.ansi = open_bulletin(BulletinKind::ansi, config::field_text(record.ansi_path), keep_ansi,
                             targets, files.failures);
  files.ansi_names_ascii_file = targets.ansi_names_ascii_file;
  for (const RenditionKind& kind : rendition_kinds()) {
    const std::string& path = asked.*kind.path;
    if (!path.empty()) {
      files.renditions.push_back(
          {kind.kind, path, open_one(kind.kind, path, true, targets, files.failures)});
    }
  }
  return files;
}

}  // namespace zam::bulletin
