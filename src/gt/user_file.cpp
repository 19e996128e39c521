#include "gt/user_file.h"

#include <cstring>

#include "platform/backend/end_process.h"
#include "platform/files/dos_path.h"
#include "platform/files/file.h"

namespace zam::gt {
namespace {

// Spans of the text fields: the stored bytes up to a NUL, and never more.
constexpr std::size_t user_name_offset = 1;
constexpr std::size_t first_call_offset = 32;

struct LayoutOffsets {
  std::size_t call_count = 0;
  std::size_t skip_flag_b = 0;
  std::size_t calling_from = 0;
  std::size_t zero_skip_byte = 0;
  std::size_t access_level = 0;
};

constexpr LayoutOffsets layout1_offsets{66, 68, 71, 113, 134};
constexpr LayoutOffsets layout2_offsets{215, 70, 104, 156, 177};

constexpr long target_block_bytes = 64 * 1024;

std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The user file opened by open_user_file, kept until the process ends.
struct OpenUserFile {
  platform::File file;
  std::unique_ptr<UserFileReader> reader;
};

OpenUserFile& open_file() {
  static OpenUserFile the_file;
  return the_file;
}

long read_from_file(void* context, void* buffer, long size) {
  return static_cast<platform::File*>(context)->read(buffer, static_cast<std::size_t>(size));
}

OpenUserFileResult failed(OpenUserFileResult result, const std::string& reason) {
  result.ok = false;
  platform::defer_error_message(reason);
  return result;
}

// The commonest reason for a missing user file is the other GT version's
// file beside it: "; C:\GT\_USER.CTL is there, which gt_version=2 reads",
// or "" when it is not.
std::string other_layout_hint(const GtPaths& paths, UserFileLayout layout) {
  const bool first = layout == UserFileLayout::layout1;
  const UserFileLayout other = first ? UserFileLayout::layout2 : UserFileLayout::layout1;
  const std::string dos_path = user_file_dos_path(paths, other);
  const platform::HostPath host = platform::map_dos_path(dos_path);
  platform::File probe;
  if (!host.ok || !probe.open(host.path, platform::OpenMode::read_shared) || !probe.is_regular()) {
    return "";
  }
  return "; " + dos_path + " is there, which gt_version=" + (first ? "2" : "1") + " reads";
}

}  // namespace

int record_size_for(UserFileLayout layout) {
  return layout == UserFileLayout::layout1 ? layout1_record_size : layout2_record_size;
}

long block_size_for(UserFileLayout layout) {
  const long record = record_size_for(layout);
  return target_block_bytes / record * record;
}

UserRecord decode_user_record(const std::uint8_t* bytes, UserFileLayout layout) {
  UserRecord record;
  decode_user_record(bytes, layout, record);
  return record;
}

void decode_user_record(const std::uint8_t* bytes, UserFileLayout layout, UserRecord& record) {
  decode_name_and_first_call(bytes, record);
  decode_rest_of_record(bytes, layout, record);
}

void decode_name_and_first_call(const std::uint8_t* bytes, UserRecord& record) {
  record.user_name.assign_stored(bytes + user_name_offset);
  record.first_call_date.assign_stored(bytes + first_call_offset);
}

void decode_rest_of_record(const std::uint8_t* bytes, UserFileLayout layout, UserRecord& record) {
  const LayoutOffsets& at = layout == UserFileLayout::layout1 ? layout1_offsets : layout2_offsets;
  record.skip_flag_a = bytes[0];
  record.call_count = static_cast<std::int16_t>(le16(bytes + at.call_count));
  record.skip_flag_b = bytes[at.skip_flag_b];
  record.calling_from.assign_stored(bytes + at.calling_from);
  record.zero_skip_byte = bytes[at.zero_skip_byte];
  if (layout == UserFileLayout::layout1) {
    // A character compared as a signed byte: widened with its sign.
    const auto access = static_cast<std::int8_t>(bytes[at.access_level]);
    record.access_level = static_cast<std::uint32_t>(static_cast<std::int32_t>(access));
  } else {
    record.access_level = le32(bytes + at.access_level);
  }
}

UserFileReader::UserFileReader(UserFileLayout layout, ReadFn read_fn, void* context)
    : layout_(layout),
      record_size_(record_size_for(layout)),
      read_fn_(read_fn),
      context_(context) {}

bool UserFileReader::refill() {
  if (block_ == nullptr) {
    // The block starts on a page boundary, as the page cache's pages do: the
    // kernel's copy is fastest then, far faster than into a block a few bytes
    // past a boundary, which would be most of a run (bench/README.md).
    constexpr std::size_t alignment = 4096;
    block_bytes_ = block_size_for(layout_);
    block_storage_.resize(static_cast<std::size_t>(block_bytes_) + alignment);
    const auto address = reinterpret_cast<std::uintptr_t>(block_storage_.data());
    block_ = block_storage_.data() + (alignment - address % alignment) % alignment;
  }
  pos_ = 0;
  filled_ = 0;
  if (source_ended_) {
    return false;
  }
  const long got = read_fn_(context_, block_, block_bytes_);
  if (got <= 0) {
    return false;
  }
  // A short read means the end of the file: no further read is needed.
  source_ended_ = got < block_bytes_;
  filled_ = source_ended_ ? got : block_bytes_;
  return true;
}

bool UserFileReader::next(UserRecord& record) {
  // The first record is GT's own and is never examined; it is taken from the
  // block like any other so that it costs no read of its own.
  while (!ended_) {
    if (filled_ - pos_ < record_size_) {
      // Blocks are whole records, so bytes left over can only be the short
      // tail of the file: a partial record, which ends the reading.
      if (filled_ - pos_ > 0 || !refill() || filled_ < record_size_) {
        ended_ = true;
        break;
      }
    }
    const std::uint8_t* bytes = block_ + pos_;
    pos_ += record_size_;
    if (!started_) {
      started_ = true;
      continue;
    }
    decode_user_record(bytes, layout_, record);
    return true;
  }
  return false;
}

std::string user_file_dos_path(const GtPaths& paths, UserFileLayout layout) {
  const std::string& dir = paths.lan_path ? *paths.lan_path : paths.gt_home;
  return dir + (layout == UserFileLayout::layout1 ? "USER.CTL" : "_USER.CTL");
}

OpenUserFileResult open_user_file(const GtPaths& paths, UserFileLayout layout) {
  OpenUserFileResult result;
  result.dos_path = user_file_dos_path(paths, layout);
  result.used_lan_path = paths.lan_path.has_value();

  // The length of the path is the system's to judge, as for GT.CNF: a limit
  // of our own would refuse here a home whose GT.CNF opened.
  const platform::HostPath host = platform::map_dos_path(result.dos_path);
  if (!host.ok) {
    return failed(result, result.dos_path + ": " + host.error);
  }

  OpenUserFile& open = open_file();
  open.reader.reset();
  open.file.close();
  if (!open.file.open(host.path, platform::OpenMode::read_shared)) {
    return failed(result, open.file.error() + other_layout_hint(paths, layout));
  }
  // DOS cannot open a directory as a file, and a device such as /dev/zero
  // would feed records for ever, so only regular files are read.
  if (!open.file.is_regular()) {
    open.file.close();
    return failed(result, host.path + ": not a regular file");
  }
  open.reader = std::make_unique<UserFileReader>(layout, read_from_file, &open.file);
  const long size = open.file.size();
  result.records = size > 0 ? size / record_size_for(layout) : 0;
  result.ok = true;
  return result;
}

bool next_user_record(UserRecord& record) {
  OpenUserFile& open = open_file();
  return open.reader && open.reader->next(record);
}

long read_user_file_at(long offset, void* buffer, long size) {
  if (size <= 0) {
    return 0;
  }
  return open_file().file.read_at(buffer, static_cast<std::size_t>(size), offset);
}

}  // namespace zam::gt
