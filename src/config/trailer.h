// The configuration trailer: "\nConfig!" and the 177-byte record at the very
// end of the program file, found by its fixed distance from the end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_record.h"

namespace zam::config {

inline constexpr std::string_view signature = "Config!";
// The signature starts this many bytes before the end of the file; the record
// follows it directly.
inline constexpr std::size_t signature_distance = signature.size() + record_size;  // 184
// What the first save appends: a line feed, the signature and the record.
inline constexpr std::size_t trailer_size = 1 + signature_distance;  // 185

// Pure helpers on a whole file image.
//
// True when the 7 bytes at E - 184 are "Config!", ASCII letters compared
// ignoring case.  Nothing else in the image is looked at.
bool has_signature(std::string_view image);
// The stored record, or nullopt when the image carries no signature.
std::optional<ConfigRecord> find_record(std::string_view image);
// The image with record stored: the 177 bytes after a present signature
// rewritten in place (signature kept as it is), else "\nConfig!" and the
// record appended.
std::string build_saved_image(std::string_view image, const ConfigRecord& record);

// The trailer of a program file read without side effects, for zamcfg and
// for load_configuration.
struct StoredConfig {
  bool opened = false;  // false: the file cannot be opened (error says why)
  bool found = false;   // a signature and its record were read
  ConfigRecord record;  // the stored record when found
  std::string error;    // "path: reason" when it cannot be opened or read
};
StoredConfig read_stored_configuration(const std::string& host_path);

struct SaveResult {
  bool saved = false;
  std::string reason;  // "path: strerror" when not saved
};
// Stores record into the trailer of the program file at host_path without
// ever writing that file in place: the complete new image goes to a
// temporary file beside it, which takes the original's permission bits (and
// owner, as root) and its access and modification times, and is synced and
// renamed over the symlink-resolved path.  A file without a write permission
// bit for us (by its mode bits, even for root), or a directory that cannot
// take the temporary file, is left alone.  On any failure the original stays
// byte for byte as it was.
SaveResult write_stored_configuration(const std::string& host_path, const ConfigRecord& record);

// Reads the trailer of platform::program_path() into live_config().  Returns
// true when a stored record was found.  A program file that cannot be opened
// writes "Fatal Error Reading Configuration" on the console at the cursor and
// ends the process with exit code 2.  A file that opens but cannot be read
// counts as carrying no record.
bool load_configuration();

// Stores live_config() into the trailer of platform::program_path(), as
// write_stored_configuration does.  Returns whether it saved and, when not,
// why, so that the caller can tell the operator.
SaveResult save_configuration();

}  // namespace zam::config
