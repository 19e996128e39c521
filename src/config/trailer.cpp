#include "config/trailer.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>

#include "config/program_marker.h"
#include "platform/backend/end_process.h"
#include "platform/console/ascii.h"
#include "platform/console/console.h"
#include "platform/files/file.h"
#include "platform/files/file_lock.h"
#include "platform/files/program_file.h"
#include "platform/files/safe_writer.h"
#include "platform/files/write_in_place.h"
#include "platform/process/exit_codes.h"

namespace zam::config {
namespace {

// The signature test on the 7 bytes where the signature belongs.
bool is_signature(std::string_view bytes) {
  return platform::starts_with_word(bytes, signature);
}

ConfigRecord parse_bytes(std::string_view bytes) {
  return parse(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

}  // namespace

bool has_signature(std::string_view image) {
  return image.size() >= signature_distance &&
         is_signature(image.substr(image.size() - signature_distance));
}

std::optional<ConfigRecord> find_record(std::string_view image) {
  if (!has_signature(image)) {
    return std::nullopt;
  }
  return parse_bytes(image.substr(image.size() - record_size));
}

std::string build_saved_image(std::string_view image, const ConfigRecord& record) {
  const std::array<std::uint8_t, record_size> bytes = serialise(record);
  std::string saved(image);
  if (has_signature(image)) {
    saved.resize(image.size() - record_size);
  } else {
    saved.push_back('\n');
    saved.append(signature);
  }
  saved.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return saved;
}

StoredConfig read_stored_configuration(platform::File& file) {
  StoredConfig stored;
  const std::string& host_path = file.path();
  stored.opened = true;
  if (!file.is_regular()) {
    stored.error = host_path + ": not a regular file";
    return stored;
  }
  long size = file.size();
  if (size < 0) {
    stored.error = platform::system_error_text(host_path, EIO);
    return stored;
  }
  if (static_cast<std::size_t>(size) < signature_distance) {
    return stored;
  }
  std::array<char, signature_distance> tail{};
  if (!file.seek(size - static_cast<long>(signature_distance))) {
    stored.error = file.error();
    return stored;
  }
  long got = file.read(tail.data(), tail.size());
  if (got < 0) {
    stored.error = file.error();
    return stored;
  }
  if (static_cast<std::size_t>(got) < tail.size()) {
    return stored;  // the file shrank under us: no whole trailer
  }
  if (std::optional<ConfigRecord> record =
          find_record(std::string_view(tail.data(), tail.size()))) {
    stored.found = true;
    stored.record = *record;
  }
  return stored;
}

StoredConfig read_stored_configuration(const std::string& host_path) {
  platform::File file;
  if (!file.open(host_path, platform::OpenMode::read_only)) {
    StoredConfig stored;
    stored.error = file.error();
    return stored;
  }
  return read_stored_configuration(file);
}

namespace {

SaveResult refused_not_program(const std::string& host_path) {
  SaveResult result;
  result.not_program = true;
  result.reason = host_path + ": not a zam program file; settings not saved";
  return result;
}

// The whole image of file, open as host_path, which must be the file that
// lock holds: a file moved over the path after the lock was granted is not
// the one tested for the marker.  nullopt with error set.
std::optional<std::string> read_locked_image(platform::File& file,
                                             const std::string& host_path,
                                             const platform::FileLock& lock,
                                             std::string& error) {
  if (!lock.identity() || file.identity() != lock.identity()) {
    error = host_path + ": replaced while being saved; settings not saved";
    return std::nullopt;
  }
  std::string image;
  std::array<char, 64 * 1024> block{};
  for (;;) {
    const long n = file.read(block.data(), block.size());
    if (n < 0) {
      error = file.error();
      return std::nullopt;
    }
    image.append(block.data(), static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < block.size()) {
      return image;
    }
  }
}

std::optional<std::string> read_locked_image(const std::string& host_path,
                                             const platform::FileLock& lock,
                                             std::string& error) {
  platform::File file;
  if (!file.open(host_path, platform::OpenMode::read_only, true)) {
    error = file.error();
    return std::nullopt;
  }
  return read_locked_image(file, host_path, lock, error);
}

// The record written into the file itself: only the trailer's bytes change,
// which is what a program file needs that a replacement cannot be made for
// (its directory is not ours to write, or a new file could not keep its
// owner, group or attributes).  A running program file cannot be opened for
// writing (ETXTBSY), and that is the reason given.
SaveResult write_record_in_place(const std::string& host_path,
                                 const ConfigRecord& record,
                                 const platform::FileLock& lock) {
  SaveResult result;
  std::string error;
  // One descriptor for the marker test and the write: a second open by path
  // could find another file there, swapped in by whoever may write the
  // folder.
  platform::File file;
  if (!file.open(host_path, platform::OpenMode::read_write, true)) {
    // Not writable (a running program is not): the marker still decides
    // which failure is told.
    result.reason = file.error();
    std::optional<std::string> image = read_locked_image(host_path, lock, error);
    return image && !holds_program_marker(*image) ? refused_not_program(host_path) : result;
  }
  std::optional<std::string> image = read_locked_image(file, host_path, lock, error);
  if (!image) {
    result.reason = error;
    return result;
  }
  if (!holds_program_marker(*image)) {
    return refused_not_program(host_path);
  }
  const std::array<std::uint8_t, record_size> bytes = serialise(record);
  std::string tail;
  long offset = static_cast<long>(image->size());
  if (has_signature(*image)) {
    offset -= static_cast<long>(record_size);
  } else {
    tail = "\n";
    tail.append(signature);
  }
  tail.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!platform::write_in_place(file, offset, tail, error)) {
    result.reason = error;
    return result;
  }
  result.saved = true;
  return result;
}

// With the program file locked.
SaveResult write_locked(const std::string& host_path,
                        const ConfigRecord& record,
                        const platform::FileLock& lock) {
  SaveResult result;
  // The writer first: it takes the times before our read touches them.
  platform::SafeWriter writer;
  if (!writer.open(host_path, platform::SafeWriterOptions{.keep_times = true,
                                                          .target_locked_by_caller = true})) {
    if (writer.would_lose()) {
      return write_record_in_place(writer.target(), record, lock);
    }
    result.reason = writer.error();
    return result;
  }
  std::string error;
  std::optional<std::string> image = read_locked_image(writer.target(), lock, error);
  if (!image) {
    writer.abort();
    result.reason = error;
    return result;
  }
  if (!holds_program_marker(*image)) {
    writer.abort();
    return refused_not_program(writer.target());
  }
  std::string saved = build_saved_image(*image, record);
  if (!writer.write(saved) || !writer.commit()) {
    result.reason = writer.error();
    return result;
  }
  result.saved = true;
  return result;
}

}  // namespace

SaveResult write_stored_configuration(const std::string& host_path, const ConfigRecord& record) {
  platform::FileLock lock;
  if (!lock.lock(host_path)) {
    SaveResult result;
    result.reason = lock.error();
    return result;
  }
  return write_locked(host_path, record, lock);
}

SaveResult update_stored_configuration(
    const std::string& host_path,
    const std::function<void(ConfigRecord& record, bool found)>& change) {
  SaveResult result;
  platform::FileLock lock;
  if (!lock.lock(host_path)) {
    result.reason = lock.error();
    return result;
  }
  // Read again under the lock: a save that finished while we waited counts.
  StoredConfig stored = read_stored_configuration(host_path);
  if (!stored.opened || !stored.error.empty()) {
    result.reason = stored.error;
    return result;
  }
  ConfigRecord record = stored.found ? stored.record : default_config();
  change(record, stored.found);
  return write_locked(host_path, record, lock);
}

void show_configuration_read_failure(const std::string& reason) {
  platform::defer_error_message("zam: cannot read the configuration: " + reason);
  platform::console().put_text("Fatal Error Reading Configuration");
  platform::end_process(exit_code::program_file);
}

bool load_configuration() {
  platform::File& image = platform::program_image();
  StoredConfig stored = image.is_open() ? read_stored_configuration(image)
                                        : read_stored_configuration(platform::program_path());
  if (!stored.opened) {
    show_configuration_read_failure(stored.error);
  }
  if (stored.found) {
    live_config() = stored.record;
  }
  return stored.found;
}

SaveResult save_configuration() {
  return write_stored_configuration(platform::program_path(), live_config());
}

}  // namespace zam::config
