// GT user files written from the record layouts, for the tests, the benchmark and the demo
// board: one record per user, texts cut to their fields, numbers little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zam::test {

// 176 bytes in layout 1, 512 in layout 2.
int user_record_size(int layout);

// The first-call text of the date days_ago calendar days before today (local time):
// "MM-DD-YY" in layout 1, "YYYYMMDD" in layout 2.
std::string first_call_days_ago(int days_ago, int layout);
std::string first_call_today(int layout);
// A date far enough back to fall outside any include_days up to 999.
std::string first_call_long_ago(int layout);

struct UserSpec {
  std::string name;
  std::string city;
  std::string first_call;  // as stored, see first_call_days_ago
  std::int16_t calls = 1;
  std::uint32_t access = 'A';  // layout 1 keeps the low byte, a character code
  std::uint8_t zero_skip_byte = 1;
  std::uint8_t skip_flag_a = 0;
  std::uint8_t skip_flag_b = 0;
};

// One record of the layout's size.  Each text is cut one byte short of its field and ends in a
// NUL: name at most 30 bytes, first call 8, city 41 (layout 1) or 51 (layout 2).
std::string user_record(int layout, const UserSpec& user);
void append_user_record(std::string& out, int layout, const UserSpec& user);
// A whole user file: an unexamined first record, then one record per user.
std::string user_file(int layout, const std::vector<UserSpec>& users);

}  // namespace zam::test
