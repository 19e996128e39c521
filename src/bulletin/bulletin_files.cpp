#include "bulletin/bulletin_files.h"

#include "bulletin/bulletin_text.h"
#include "gt/gt_home.h"
#include "platform/files/dos_path.h"
#include "platform/files/path_resolution.h"
#include "platform/files/program_file.h"

namespace zam::bulletin {
namespace {

// Written to the file in pieces of about this size.
constexpr std::size_t flush_bytes = 64 * 1024;

const char* kind_word(BulletinKind kind) {
  return kind == BulletinKind::ascii ? "ASCII" : "ANSI";
}

// A bulletin's target: the resolved host path, and the file there if any.
struct Target {
  std::string resolved;
  std::optional<platform::FileIdentity> identity;
};

std::unique_ptr<BulletinFile> open_one(BulletinKind kind,
                                       const std::string& dos_path,
                                       std::vector<GuardedFile>& guarded,
                                       std::vector<Target>& taken,
                                       std::vector<std::string>& failures) {
  if (config::is_none(dos_path)) {
    return nullptr;
  }
  const platform::HostPath mapped = platform::map_dos_path(dos_path);
  if (!mapped.ok) {
    failures.push_back(bulletin_failure_message(kind, dos_path, "", mapped.error));
    return nullptr;
  }
  Target target;
  std::string error;
  if (platform::resolve_path(mapped.path, target.resolved, error)) {
    target.identity = platform::identity_of(target.resolved);
    std::string reason = guarded_reason(target.identity, guarded);
    for (const Target& other : taken) {
      if (reason.empty() && other.resolved == target.resolved) {
        reason = "it is the same file as the ASCII bulletin";
      }
    }
    if (!reason.empty()) {
      failures.push_back(bulletin_failure_message(kind, dos_path, mapped.path, reason));
      return nullptr;
    }
  }
  auto file = std::make_unique<BulletinFile>(kind, dos_path, mapped.path);
  if (!file->open()) {
    failures.push_back(file->failure_message());
    return nullptr;
  }
  if (target.identity) {
    guarded.push_back({"the same file as the ASCII bulletin", *target.identity});
  }
  taken.push_back(std::move(target));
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

std::string bulletin_failure_message(BulletinKind kind,
                                     std::string_view dos_path,
                                     std::string_view host_path,
                                     std::string_view reason) {
  std::string message = "zam: cannot write ";
  message += kind_word(kind);
  message += " bulletin ";
  message += dos_path;
  if (!host_path.empty()) {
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

BulletinFile::BulletinFile(BulletinKind kind, std::string dos_path, std::string host_path)
    : kind_(kind), dos_path_(std::move(dos_path)), host_path_(std::move(host_path)) {}

bool BulletinFile::open() {
  // Not synced: the bulletins are written afresh by every run, so a power
  // loss costs at most the latest run, which the next one repeats (a bulletin
  // put in place just before the machine went down may then read as empty).
  // The rename alone keeps what matters to callers while the machine runs,
  // the old file or the new one and never a part, and a run that dies keeps
  // yesterday's; the syncs would only make every run wait on the disk.
  // A bulletin that a new file could not stand in for (another owner or
  // group, hard links, a directory we may not write) is written in place.
  const platform::SafeWriterOptions options{.durable = false, .rewrite_in_place = true};
  if (!writer_.open(host_path_, options)) {
    fail(writer_.error());
    return false;
  }
  buffer_.reserve(flush_bytes + 1024);
  return true;
}

void BulletinFile::write(std::string_view text) {
  append_dos_text(buffer_, text);
  if (buffer_.size() >= flush_bytes) {
    flush();
  }
}

void BulletinFile::write_row(const RowPieces& dos_pieces, const RowFields& fields) {
  append_row(buffer_, dos_pieces, fields);
  if (buffer_.size() >= flush_bytes) {
    flush();
  }
}

bool BulletinFile::flush() {
  if (!buffer_.empty() && failure_.empty() && !writer_.write(buffer_)) {
    fail(writer_.error());
  }
  buffer_.clear();
  return failure_.empty();
}

bool BulletinFile::commit() {
  if (!flush()) {
    writer_.abort();
    return false;
  }
  if (!writer_.commit()) {
    fail(writer_.error());
    return false;
  }
  return true;
}

void BulletinFile::fail(std::string_view reason) {
  if (failure_.empty()) {
    failure_ = bulletin_failure_message(kind_, dos_path_, host_path_, reason);
  }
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

BulletinFiles open_bulletin_files(const config::ConfigRecord& record) {
  BulletinFiles files;
  std::vector<GuardedFile> guarded = guarded_files();
  std::vector<Target> taken;
  files.ascii = open_one(BulletinKind::ascii, config::field_text(record.ascii_path), guarded, taken,
                         files.failures);
  files.ansi = open_one(BulletinKind::ansi, config::field_text(record.ansi_path), guarded, taken,
                        files.failures);
  return files;
}

}  // namespace zam::bulletin
