/*
 * Builds fixed-size binary user records in memory for two layouts, where any layout number other
 * than 1 is handled as layout 2. A whole file is a filler record followed by the given users, each
 * appended to the same string. Field offsets count from the start of the record being appended, so
 * the string must already be grown before a field is written.
 */
#include "user_records.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace zam::test {
namespace {

void put_text(std::string& record,
              std::size_t at,
              std::size_t field_size,
              const std::string& text) {
  // Leaves room for the NUL: a 40-character name in a 31-byte field keeps 30 characters.
  const std::size_t n = std::min(text.size(), field_size - 1);
  // Replaces n bytes with n bytes, so the record keeps its length and later offsets stay right.
  record.replace(at, n, text, 0, n);
  record[at + n] = '\0';
}

void put_le(std::string& record, std::size_t at, std::uint32_t value, int bytes) {
  // Lowest byte first: 0x0141 in 2 bytes is stored as 41 01, and higher bytes are dropped.
  for (int i = 0; i < bytes; ++i) {
    record[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

int user_record_size(int layout) {
  return layout == 1 ? 176 : 512;
}

std::string first_call_days_ago(int days_ago, int layout) {
  using namespace std::chrono;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Subtracting from a day count carries across month and year ends, and clock changes cannot
  // shift the date.
  const sys_days today = year{local.tm_year + 1900} /
                         month{static_cast<unsigned>(local.tm_mon + 1)} /
                         day{static_cast<unsigned>(local.tm_mday)};
  const year_month_day date{today - days{days_ago}};
  const int y = static_cast<int>(date.year());
  const unsigned m = static_cast<unsigned>(date.month());
  const unsigned d = static_cast<unsigned>(date.day());
  char text[32];
  if (layout == 1) {
    std::snprintf(text, sizeof text, "%02u-%02u-%02d", m, d, y % 100);
  } else {
    std::snprintf(text, sizeof text, "%04d%02u%02u", y, m, d);
  }
  return text;
}

std::string first_call_today(int layout) {
  return first_call_days_ago(0, layout);
}

std::string first_call_long_ago(int layout) {
  // 1981 lies before every date of the 1981-2080 window.
  return layout == 1 ? "01-01-81" : "19810101";
}

void append_user_record(std::string& out, int layout, const UserSpec& user) {
  const std::size_t start = out.size();
  // Zero-fills the new record, so bytes no field covers stay 0.
  out.resize(start + static_cast<std::size_t>(user_record_size(layout)), '\0');
  out[start] = static_cast<char>(user.skip_flag_a);
  put_text(out, start + 1, 31, user.name);
  put_text(out, start + 32, 9, user.first_call);
  if (layout == 1) {
    // A negative count keeps its 16-bit pattern: -1 is stored as FF FF.
    put_le(out, start + 66, static_cast<std::uint16_t>(user.calls), 2);
    out[start + 68] = static_cast<char>(user.skip_flag_b);
    put_text(out, start + 71, 42, user.city);
    out[start + 113] = static_cast<char>(user.zero_skip_byte);
    out[start + 134] = static_cast<char>(user.access & 0xFF);
  } else {
    put_le(out, start + 215, static_cast<std::uint16_t>(user.calls), 2);
    out[start + 70] = static_cast<char>(user.skip_flag_b);
    put_text(out, start + 104, 52, user.city);
    out[start + 156] = static_cast<char>(user.zero_skip_byte);
    put_le(out, start + 177, user.access, 4);
  }
}

std::string user_record(int layout, const UserSpec& user) {
  std::string record;
  append_user_record(record, layout, user);
  return record;
}

// Two users in layout 1 give 3 * 176 = 528 bytes; an empty list still gives one record.
std::string user_file(int layout, const std::vector<UserSpec>& users) {
  // The first record is never examined: fill it with something that would be
  // listed if it were.
  std::string file = user_record(layout, {"FIRST RECORD", "NOWHERE", first_call_today(layout)});
  for (const UserSpec& user : users) {
    append_user_record(file, layout, user);
  }
  return file;
}

}  // namespace zam::test
