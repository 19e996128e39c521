#include "user_file_maker.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace zam::bench {
namespace {

void put_text(std::vector<std::uint8_t>& record,
              std::size_t offset,
              const std::string& text,
              std::size_t max_chars) {
  const std::size_t n = text.size() < max_chars ? text.size() : max_chars;
  std::memcpy(record.data() + offset, text.data(), n);
  record[offset + n] = 0;
}

void put_u16(std::vector<std::uint8_t>& record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<std::uint8_t>(value & 0xFF);
  record[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::vector<std::uint8_t>& record, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    record[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

const char* const first_names[] = {"JOHN",  "MARY",  "ROBERT", "PATRICIA", "MICHAEL", "LINDA",
                                   "DAVID", "SUSAN", "JAMES",  "KAREN",    "ALEX",    "NANCY",
                                   "PAUL",  "LISA",  "MARK",   "BETTY"};
const char* const last_names[] = {"SMITH",  "JOHNSON", "WILLIAMS", "BROWN",  "JONES",   "MILLER",
                                  "DAVIS",  "GARCIA",  "WILSON",   "TAYLOR", "MOORE",   "JACKSON",
                                  "MARTIN", "LEE",     "THOMPSON", "WHITE",  "VAN DYKE"};
const char* const cities[] = {"Springfield, IL", "Portland, OR", "Austin, TX", "Boise, ID",
                              "Dayton, OH",      "Fresno, CA",   "Tulsa, OK",  "Mobile, AL",
                              "Reno, NV",        "Akron, OH",    "Toledo, OH", "Provo, UT"};

}  // namespace

std::string first_call_text(int days_ago, int layout) {
  using namespace std::chrono;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const sys_days today = year{local.tm_year + 1900} /
                         month{static_cast<unsigned>(local.tm_mon + 1)} /
                         day{static_cast<unsigned>(local.tm_mday)};
  const year_month_day date{today - days{days_ago}};
  char text[16];
  if (layout == 2) {
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  } else {
    std::snprintf(text, sizeof text, "%02u-%02u-%02d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()) % 100);
  }
  return text;
}

std::vector<std::uint8_t> encode_record(const MadeUser& user, int layout) {
  std::vector<std::uint8_t> record(layout == 2 ? 512 : 176, 0);
  record[0] = user.skip_flag_a;
  put_text(record, 1, user.name, 30);
  put_text(record, 32, first_call_text(user.days_ago, layout), 8);
  if (layout == 2) {
    record[70] = user.skip_flag_b;
    put_text(record, 104, user.city, 30);
    record[156] = user.zero_skip_byte;
    put_u32(record, 177, user.access_level);
    put_u16(record, 215, static_cast<std::uint16_t>(user.calls));
  } else {
    put_u16(record, 66, static_cast<std::uint16_t>(user.calls));
    record[68] = user.skip_flag_b;
    put_text(record, 71, user.city, 30);
    record[113] = user.zero_skip_byte;
    record[134] = static_cast<std::uint8_t>(user.access_level);
  }
  return record;
}

MadeUser mixed_user(long index, bool none_selected) {
  MadeUser user;
  // A fixed scramble of the index, so that files are the same every time.
  const unsigned long mix = static_cast<unsigned long>(index) * 2654435761UL;
  user.name = std::string(first_names[mix % 16]) + " " + last_names[(mix / 16) % 17];
  user.city = cities[(mix / 272) % 12];
  user.calls = static_cast<std::int16_t>((mix / 3264) % 2000);
  user.access_level = 'A' + static_cast<std::uint32_t>((mix / 7) % 20);
  const int recent_days = static_cast<int>((mix / 11) % 29);
  const int old_days = 40 + static_cast<int>((mix / 13) % 3000);
  switch (index % 10) {
    case 0:  // new and listed
      user.days_ago = none_selected ? old_days : recent_days;
      break;
    case 1:  // new, but kept out by a skip flag
      user.days_ago = recent_days;
      (index % 20 == 1 ? user.skip_flag_a : user.skip_flag_b) = 1;
      break;
    case 2:  // new, but a sysop-level account
      user.days_ago = recent_days;
      user.access_level = 'z' + static_cast<std::uint32_t>(mix % 5);
      break;
    default:  // joined long ago
      user.days_ago = old_days;
      break;
  }
  return user;
}

bool write_mixed_file(const std::string& path, int layout, long count, bool none_selected) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  MadeUser header;
  header.name = "GT FIRST RECORD";
  std::vector<std::uint8_t> block;
  const auto append = [&](const MadeUser& user) {
    const std::vector<std::uint8_t> record = encode_record(user, layout);
    block.insert(block.end(), record.begin(), record.end());
    if (block.size() >= (1u << 20)) {
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<long>(block.size()));
      block.clear();
    }
  };
  append(header);
  for (long i = 1; i <= count; ++i) {
    append(mixed_user(i, none_selected));
  }
  out.write(reinterpret_cast<const char*>(block.data()), static_cast<long>(block.size()));
  out.close();
  if (!out) {
    std::cerr << path << ": cannot write\n";
    return false;
  }
  return true;
}

bool write_listed_file(const std::string& path, int layout, const std::string& list_path) {
  std::ifstream list(list_path);
  if (!list) {
    std::cerr << list_path << ": cannot read\n";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  MadeUser header;
  header.name = "GT FIRST RECORD";
  std::vector<MadeUser> users{header};
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream fields(line);
    MadeUser user;
    std::string days_ago;
    std::string calls;
    std::string access;
    std::getline(fields, user.name, '|');
    std::getline(fields, user.city, '|');
    std::getline(fields, days_ago, '|');
    std::getline(fields, calls, '|');
    std::getline(fields, access, '|');
    user.days_ago = std::atoi(days_ago.c_str());
    user.calls = static_cast<std::int16_t>(std::atoi(calls.c_str()));
    user.access_level = access.empty() ? 'A' : static_cast<unsigned char>(access[0]);
    users.push_back(user);
  }
  for (const MadeUser& user : users) {
    const std::vector<std::uint8_t> record = encode_record(user, layout);
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<long>(record.size()));
  }
  out.close();
  if (!out) {
    std::cerr << path << ": cannot write\n";
    return false;
  }
  return true;
}

}  // namespace zam::bench
