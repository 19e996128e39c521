// The configuration trailer: "\nConfig!" and the 177-byte record at the very
// end of the program file, found by its fixed distance from the end.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_record.h"
#include "platform/files/file.h"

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
// Only a regular file is read (a FIFO would block, a device never end).
StoredConfig read_stored_configuration(const std::string& host_path);
// The same from a file already open, such as the image we were started from.
StoredConfig read_stored_configuration(platform::File& file);

struct SaveResult {
  bool saved = false;
  // The file holds no zam program marker (holds_program_marker), so nothing
  // was written into it.
  bool not_program = false;
  std::string reason;  // "path: strerror" when not saved
};
// Stores record into the trailer of the program file at host_path, under an
// exclusive lock on that file (see platform::FileLock), so that saves never
// interleave.  Only a file that holds the zam program marker is written,
// tested on the bytes read once the lock is held: a file moved over the path
// while we waited is tested, not the one we found first.  The complete new image goes to a new file
// beside it, which takes the original's owner, group, mode bits, attributes and times, and is
// synced and renamed over the symlink-resolved path (hard links to the old
// file keep the old one).  Where such a file cannot be made or would lose
// some of that (a directory we cannot write, a group we are not in), only the
// trailer bytes are written into the file itself, which fails with "Text file
// busy" while the program runs.  A file without a write permission bit for us
// (by its mode bits, even for root) is left alone.  On any failure the
// original stays byte for byte as it was.
SaveResult write_stored_configuration(const std::string& host_path, const ConfigRecord& record);

// A read, modify and write under the same lock: the stored record (or the
// defaults, found false) is read once the lock is held, given to change, and
// stored.  Two of these at once both take effect.
SaveResult update_stored_configuration(
    const std::string& host_path,
    const std::function<void(ConfigRecord& record, bool found)>& change);

// Reads the trailer of the image we were started from (platform::program_image,
// else platform::program_path()) into live_config().  Returns
// true when a stored record was found.  A program file that cannot be opened
// ends the process through show_configuration_read_failure.  A file that
// opens but cannot be read counts as carrying no record.
bool load_configuration();

// The screen of a program file that cannot be opened: "Fatal Error Reading
// Configuration" on the console at the cursor, the reason on standard error,
// and exit code 2.
[[noreturn]] void show_configuration_read_failure(const std::string& reason);

// Stores live_config() into the trailer of platform::program_path(), as
// write_stored_configuration does, marker test included: the path may name
// some other file (argv[0]'s guess, or a loader that /proc/self/exe names when
// zam was started through it).  Returns whether it saved and, when not, why,
// so that the caller can tell the operator.
SaveResult save_configuration();

}  // namespace zam::config
