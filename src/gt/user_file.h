// GT's user file, in its two layouts, read record by record and never written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gt/gt_home.h"

namespace zam::gt {

inline constexpr int layout1_record_size = 176;
inline constexpr int layout2_record_size = 512;

// The fields of one record that the bulletins use.  Texts are cut at their
// NUL, or at the end of their span when there is none: user_name at 30,
// calling_from at 30, first_call_date at 8 characters.  Bytes are as stored.
struct UserRecord {
  std::uint8_t skip_flag_a = 0;
  std::string user_name;
  std::string first_call_date;
  std::int16_t call_count = 0;
  std::uint8_t skip_flag_b = 0;
  std::string calling_from;
  std::uint8_t zero_skip_byte = 0;
  // Layout 1: the access character as a signed byte value (-128..127).
  // Layout 2: the 32-bit unsigned level.
  std::uint32_t access_level = 0;
};

// Pure: decodes one record of the layout's size.
UserRecord decode_user_record(const std::uint8_t* bytes, int layout);

// The record size of a layout: 176 for layout 1, 512 for any other.
int record_size_for(int layout);

// The size of one read: about 64 KiB, a whole number of records, so that
// every record arrives within one read.
long block_size_for(int layout);

// Reads records 2..n of a user file from any byte source, in large blocks of
// whole records.  The source is a callback so that the fuzz targets can feed
// memory.
class UserFileReader {
 public:
  // read_fn(buffer, size) returns bytes read (short only at end), or -1.
  using ReadFn = long (*)(void* context, void* buffer, long size);
  UserFileReader(int layout, ReadFn read_fn, void* context);
  // The next record, or false at the end: the end of the source, a trailing
  // partial record, or a read error.  Once false, always false.
  bool next(UserRecord& record);

 private:
  bool refill();
  int layout_ = 1;
  int record_size_ = layout1_record_size;
  ReadFn read_fn_ = nullptr;
  void* context_ = nullptr;
  std::vector<std::uint8_t> block_;
  long filled_ = 0;
  long pos_ = 0;
  bool started_ = false;
  bool source_ended_ = false;  // a short read has been seen
  bool ended_ = false;
};

// Pure: the DOS path of the user file: lan_path when present, else gt_home,
// then USER.CTL (layout 1) or _USER.CTL (layout 2).
std::string user_file_dos_path(const GtPaths& paths, int layout);

struct OpenUserFileResult {
  bool ok = false;
  std::string dos_path;  // the composed path, for the failure window
  bool used_lan_path = false;
};

// Composes the path (lan_path or gt_home, then USER.CTL or _USER.CTL), maps
// it, and opens it read-only shared.  The open file lives until the process
// ends.  A composed path longer than the host's limit, a path that cannot be
// mapped, and anything but a regular file count as a failure; the host's
// reason then goes to standard error (defer_error_message).
OpenUserFileResult open_user_file(int layout);
// The next record of the file opened by open_user_file, or false at the end.
bool next_user_record(UserRecord& record);

}  // namespace zam::gt
