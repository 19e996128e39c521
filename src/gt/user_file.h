// GT's user file, in its two layouts, read record by record and never written.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "gt/gt_home.h"

namespace zam::gt {

// The two layouts of GT's user file; the numbers are those of gt_version.
enum class UserFileLayout {
  layout1 = 1,  // GT 14.00 to 18.00: USER.CTL, records of 176 bytes
  layout2 = 2,  // GT 18.00 and greater: _USER.CTL, records of 512 bytes
};

inline constexpr int layout1_record_size = 176;
inline constexpr int layout2_record_size = 512;

// A text field of a record: at most N bytes, held in fixed storage so that
// decoding a record allocates nothing.  Reads as a std::string_view.  A field
// decoded from a record finds its NUL only when it is first read: a scan
// reads the names and dates of every record but the cities of few.
template <std::size_t N>
class FieldText {
  static_assert(N >= 8 && N < 56, "fields are read in one to seven words of eight bytes");

 public:
  static constexpr std::size_t capacity = N;

  // The first N bytes of text at most; anything after them is cut.
  FieldText& operator=(std::string_view text) {
    size_ = text.size() < N ? text.size() : N;
    std::memcpy(bytes_, text.data(), size_);
    return *this;
  }
  // The N stored bytes of a field, up to the first NUL among them.
  void assign_stored(const std::uint8_t* stored);

  std::string_view view() const {
    return std::string_view(bytes_, size());
  }
  operator std::string_view() const {
    return view();
  }
  const char* data() const {
    return bytes_;
  }
  std::size_t size() const {
    if (size_ == not_yet_found) {
      size_ = stored_size();
    }
    return size_;
  }
  bool empty() const {
    return size() == 0;
  }
  // How many bytes of the text come before the first one below 14, where
  // the line controls lie: size() for a text with none of them.  A run asks
  // this of every name it examines.
  std::size_t plain_size() const;

  friend bool operator==(const FieldText& field, std::string_view text) {
    return field.view() == text;
  }
  friend std::ostream& operator<<(std::ostream& out, const FieldText& field) {
    return out << field.view();
  }

 private:
  // One bit for each byte of the word, in memory order, set for each zero
  // byte and perhaps for some bytes after one: the lowest bit set is always
  // the first zero byte, since borrows only run towards the later bytes.
  static std::uint64_t zero_byte_bits(std::uint64_t word) {
    return byte_below_bits(word, 0x0101010101010101u);
  }
  // The same for bytes below a limit (each byte of limits holds it, at most
  // 0x80): bytes from 0x80 up are never below it.
  static std::uint64_t byte_below_bits(std::uint64_t word, std::uint64_t limits) {
    const std::uint64_t high_bits = (word - limits) & ~word & 0x8080808080808080u;
    // Gathers the eight flags into the top byte, then down.
    return ((high_bits >> 7) * 0x0102040810204080u) >> 56;
  }

  std::size_t stored_size() const;

  // The N bytes as whole words, the last one padded with NULs.
  static constexpr std::size_t full_words = N / 8;
  static constexpr std::size_t tail_bytes = N % 8;
  static constexpr std::size_t not_yet_found = static_cast<std::size_t>(-1);
  char bytes_[8 * (full_words + 1)] = {};
  mutable std::size_t size_ = 0;  // not_yet_found after assign_stored
};

// Runs for every field of every record: the bytes go through as whole words,
// read from the record and written to the storage.
template <std::size_t N>
void FieldText<N>::assign_stored(const std::uint8_t* stored) {
  for (std::size_t i = 0; i < full_words; ++i) {
    std::uint64_t word = 0;
    std::memcpy(&word, stored + 8 * i, sizeof word);
    std::memcpy(bytes_ + 8 * i, &word, sizeof word);
  }
  // The last word holds the tail and NULs after it.  The tail is taken from
  // the word that ends the field, shifted down, as a copy of fewer than eight
  // bytes would go through memory and stall the loads that read it back.
  std::uint64_t last = 0;
  if constexpr (tail_bytes != 0) {
    std::memcpy(&last, stored + N - 8, sizeof last);
    if constexpr (std::endian::native == std::endian::little) {
      last >>= 8 * (8 - tail_bytes);
    } else {
      last <<= 8 * (8 - tail_bytes);
    }
  }
  std::memcpy(bytes_ + 8 * full_words, &last, sizeof last);
  size_ = not_yet_found;
}

// The first zero byte of the storage, found with a few word operations and
// no branch that depends on the text, so that texts of every length cost the
// same.  The last word always holds a zero.
template <std::size_t N>
std::size_t FieldText<N>::stored_size() const {
  if constexpr (std::endian::native != std::endian::little) {
    const void* nul = std::memchr(bytes_, '\0', N);
    return nul == nullptr ? N : static_cast<std::size_t>(static_cast<const char*>(nul) - bytes_);
  }
  std::uint64_t zero_bytes = 0;  // bit i set: byte i may be zero
  for (std::size_t i = 0; i <= full_words; ++i) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes_ + 8 * i, sizeof word);
    zero_bytes |= zero_byte_bits(word) << (8 * i);
  }
  const auto at = static_cast<std::size_t>(std::countr_zero(zero_bytes));
  return at < N ? at : N;
}

// One pass over the words finds the first byte below 14.  For a decoded
// field, whose storage holds NULs after the span, that byte is the NUL that
// ends a plain text, and so gives its size too.
template <std::size_t N>
std::size_t FieldText<N>::plain_size() const {
  if constexpr (std::endian::native != std::endian::little) {
    const std::size_t text_size = size();
    std::size_t at = 0;
    while (at < text_size && static_cast<unsigned char>(bytes_[at]) >= 14) {
      ++at;
    }
    return at;
  }
  // Word by word up to the first that holds a byte below 14: its lowest
  // flag is exact, as borrows only run towards the later bytes.  The last
  // word always holds a NUL.
  std::size_t at = 8 * full_words;
  for (std::size_t i = 0; i <= full_words; ++i) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes_ + 8 * i, sizeof word);
    const std::uint64_t low = (word - 0x0E0E0E0E0E0E0E0Eu) & ~word & 0x8080808080808080u;
    if (low != 0) {
      at = 8 * i + static_cast<std::size_t>(std::countr_zero(low)) / 8;
      break;
    }
  }
  if (size_ == not_yet_found) {
    if (at >= N || bytes_[at] == '\0') {
      size_ = at < N ? at : N;
      return size_;
    }
    return at;
  }
  return at < size_ ? at : size_;
}

inline constexpr std::size_t user_name_chars = 30;
inline constexpr std::size_t first_call_chars = 8;
inline constexpr std::size_t calling_from_chars = 30;

// The fields of one record that the bulletins use.  Texts are cut at their
// NUL, or at the end of their span when there is none: user_name at 30,
// calling_from at 30, first_call_date at 8 characters.  Bytes are as stored.
struct UserRecord {
  std::uint8_t skip_flag_a = 0;
  FieldText<user_name_chars> user_name;
  FieldText<first_call_chars> first_call_date;
  std::int16_t call_count = 0;
  std::uint8_t skip_flag_b = 0;
  FieldText<calling_from_chars> calling_from;
  std::uint8_t zero_skip_byte = 0;
  // Layout 1: the access character as a signed byte value (-128..127).
  // Layout 2: the 32-bit unsigned level.
  std::uint32_t access_level = 0;
};

// Pure: decodes one record of the layout's size.
UserRecord decode_user_record(const std::uint8_t* bytes, UserFileLayout layout);
// The same into an existing record, every field replaced: a scan reuses one.
void decode_user_record(const std::uint8_t* bytes, UserFileLayout layout, UserRecord& record);
// The same in two halves.  The name and the first call lie in the first 40
// bytes in both layouts, and are what a scan needs of most records: the rest
// is needed only of those that joined lately.
void decode_name_and_first_call(const std::uint8_t* bytes, UserRecord& record);
void decode_rest_of_record(const std::uint8_t* bytes, UserFileLayout layout, UserRecord& record);

// The record size of a layout: 176 for layout 1, 512 for layout 2.
int record_size_for(UserFileLayout layout);

// The size of one read: about 64 KiB, a whole number of records, so that
// every record arrives within one read.
long block_size_for(UserFileLayout layout);

// Reads records 2..n of a user file from any byte source, in large blocks of
// whole records.  The source is a callback so that the fuzz targets can feed
// memory.
class UserFileReader {
 public:
  // read_fn(buffer, size) returns bytes read (short only at end), or -1.
  using ReadFn = long (*)(void* context, void* buffer, long size);
  UserFileReader(UserFileLayout layout, ReadFn read_fn, void* context);
  UserFileReader(const UserFileReader&) = delete;
  UserFileReader& operator=(const UserFileReader&) = delete;
  // The next record, or false at the end: the end of the source, a trailing
  // partial record, or a read error.  Once false, always false.
  bool next(UserRecord& record);

 private:
  bool refill();
  UserFileLayout layout_ = UserFileLayout::layout1;
  int record_size_ = layout1_record_size;
  ReadFn read_fn_ = nullptr;
  void* context_ = nullptr;
  // The block being read: block_bytes_ bytes at block_, which lies inside
  // block_storage_ on a page boundary.
  std::vector<std::uint8_t> block_storage_;
  std::uint8_t* block_ = nullptr;
  long block_bytes_ = 0;
  long filled_ = 0;
  long pos_ = 0;
  bool started_ = false;
  bool source_ended_ = false;  // a short read has been seen
  bool ended_ = false;
};

// Pure: the DOS path of the user file: lan_path when present, else gt_home,
// then USER.CTL (layout 1) or _USER.CTL (layout 2).
std::string user_file_dos_path(const GtPaths& paths, UserFileLayout layout);

struct OpenUserFileResult {
  bool ok = false;
  std::string dos_path;  // the composed path, for the failure window
  bool used_lan_path = false;
  // Whole records in the file when it was opened, the unexamined first one
  // included: a hint for sizing, as GT may add users meanwhile.
  long records = 0;
};

// Composes the path from paths (lan_path or gt_home, then USER.CTL or
// _USER.CTL), maps it, and opens it read-only shared.  The open file lives until the process
// ends.  A path the system refuses (too long, say), a path that cannot be
// mapped, and anything but a regular file count as a failure; the host's
// reason then goes to standard error (defer_error_message).
OpenUserFileResult open_user_file(const GtPaths& paths, UserFileLayout layout);
// The next record of the file opened by open_user_file, or false at the end.
bool next_user_record(UserRecord& record);
// Up to size bytes of the file opened by open_user_file, from byte offset
// on: fewer only at the end of the file, -1 on a read error.  Leaves
// next_user_record's place alone, and threads may read separate ranges at
// once.
long read_user_file_at(long offset, void* buffer, long size);

}  // namespace zam::gt
