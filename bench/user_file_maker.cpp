/*
 * Builds user files in memory and writes them out, either from a computed mix of users or from a
 * text list. Both writers start with a header record, then turn each user into bytes through the
 * same append helper, so they differ only in where users come from. The mix depends on the record
 * number alone, while the dates depend on the day of the run. Success is judged after the output
 * stream is closed.
 */
#include "user_file_maker.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "user_records.h"

namespace zam::bench {
namespace {

// The table lengths 16, 17 and 12 are repeated as plain numbers in mixed_user; a shorter table
// would be read past its end.
const char* const first_names[] = {"JOHN",  "MARY",  "ROBERT", "PATRICIA", "MICHAEL", "LINDA",
                                   "DAVID", "SUSAN", "JAMES",  "KAREN",    "ALEX",    "NANCY",
                                   "PAUL",  "LISA",  "MARK",   "BETTY"};
const char* const last_names[] = {"SMITH",  "JOHNSON", "WILLIAMS", "BROWN",  "JONES",   "MILLER",
                                  "DAVIS",  "GARCIA",  "WILSON",   "TAYLOR", "MOORE",   "JACKSON",
                                  "MARTIN", "LEE",     "THOMPSON", "WHITE",  "VAN DYKE"};
const char* const cities[] = {"Springfield, IL", "Portland, OR", "Austin, TX", "Boise, ID",
                              "Dayton, OH",      "Fresno, CA",   "Tulsa, OK",  "Mobile, AL",
                              "Reno, NV",        "Akron, OH",    "Toledo, OH", "Provo, UT"};

// The user's record, with the first call counted back from today.
void append_record(std::string& out, const MadeUser& user, int layout) {
  test::append_user_record(
      out, layout,
      {user.name, user.city, test::first_call_days_ago(user.days_ago, layout), user.calls,
       user.access_level, user.zero_skip_byte, user.skip_flag_a, user.skip_flag_b});
}

}  // namespace

MadeUser mixed_user(long index, bool none_selected) {
  MadeUser user;
  // A fixed scramble of the index, so that files are the same every time.
  const unsigned long mix = static_cast<unsigned long>(index) * 2654435761UL;
  // Name, city and calls are successive mixed-radix digits of mix: 272 is 16 * 17 and 3264 is 272
  // * 12. Index 1 gives MARY SMITH of Boise, ID, with 1246 calls.
  user.name = std::string(first_names[mix % 16]) + " " + last_names[(mix / 16) % 17];
  user.city = cities[(mix / 272) % 12];
  user.calls = static_cast<std::int16_t>((mix / 3264) % 2000);
  user.access_level = 'A' + static_cast<std::uint32_t>((mix / 7) % 20);
  // Recent is 0 to 28 days and old is 40 to 3039, so neither touches a 30-day limit.
  const int recent_days = static_cast<int>((mix / 11) % 29);
  const int old_days = 40 + static_cast<int>((mix / 13) % 3000);
  switch (index % 10) {
    case 0:  // new and listed
      user.days_ago = none_selected ? old_days : recent_days;
      break;
    case 1:  // new, but kept out by a skip flag
      // Stays recent even with none_selected. Records 1, 21, 41 get flag a; 11, 31, 51 get flag b.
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
  std::string block;
  const auto append = [&](const MadeUser& user) {
    append_record(block, user, layout);
    // Flushing at 1 MiB keeps memory flat however large count is.
    if (block.size() >= (1u << 20)) {
      out.write(block.data(), static_cast<long>(block.size()));
      block.clear();
    }
  };
  append(header);
  for (long i = 1; i <= count; ++i) {
    append(mixed_user(i, none_selected));
  }
  out.write(block.data(), static_cast<long>(block.size()));
  out.close();
  // Stream errors stick, so this one test covers a failed open, write or closing flush.
  if (!out) {
    std::cerr << path << ": cannot write\n";
    return false;
  }
  return true;
}

bool write_listed_file(const std::string& path, int layout, const std::string& list_path) {
  // Opened before the output is truncated, so an unreadable list leaves an existing file alone.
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
    // A missing field stays empty: days and calls become 0, access 'A'.
    std::getline(fields, user.name, '|');
    std::getline(fields, user.city, '|');
    std::getline(fields, days_ago, '|');
    std::getline(fields, calls, '|');
    std::getline(fields, access, '|');
    user.days_ago = std::atoi(days_ago.c_str());
    user.calls = static_cast<std::int16_t>(std::atoi(calls.c_str()));
    // The unsigned cast keeps bytes from 0x80 up from being sign-extended.
    user.access_level = access.empty() ? 'A' : static_cast<unsigned char>(access[0]);
    users.push_back(user);
  }
  std::string file;
  for (const MadeUser& user : users) {
    append_record(file, user, layout);
  }
  out.write(file.data(), static_cast<long>(file.size()));
  out.close();
  if (!out) {
    std::cerr << path << ": cannot write\n";
    return false;
  }
  return true;
}

}  // namespace zam::bench
