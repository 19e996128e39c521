#include "bulletin/user_sort.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace zam::bulletin {
namespace {

// The orders by number, 5 to 8: the entry's number, negated for the orders
// that put the larger number first, so that every order is by rising key.
// Days and calls are 16-bit, so a key always lies in -32768 to 32768.
int number_key(const BulletinEntry& entry, int order, const DateRule& dates) {
  std::int16_t number = entry.calls;
  if (order == 5 || order == 6) {
    number = 0;
    count_days_since(entry.first_call, dates, number);
  }
  // 5: more days back is an earlier first call; 8: most calls first.
  return order == 5 || order == 8 ? -int{number} : int{number};
}

// The first count positions in the order of their number keys, by a
// counting sort: equal keys keep their order, and the keys' range is at most
// 65,537 wide, so counting takes one pass over the keys and one over the
// range.
std::vector<std::size_t> order_by_numbers(const UserList& list,
                                          std::size_t count,
                                          int order,
                                          const DateRule& dates) {
  std::vector<int> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    keys[i] = number_key(list[i], order, dates);
  }
  const auto [lowest, highest] = std::minmax_element(keys.begin(), keys.end());
  const int base = *lowest;
  // starts[k - base] becomes the place of the first entry with key k.
  std::vector<std::size_t> starts(static_cast<std::size_t>(*highest - base) + 2, 0);
  for (const int key : keys) {
    ++starts[static_cast<std::size_t>(key - base) + 1];
  }
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  std::vector<std::size_t> positions(count);
  for (std::size_t i = 0; i < count; ++i) {
    positions[starts[static_cast<std::size_t>(keys[i] - base)]++] = i;
  }
  return positions;
}

// The first count positions in the order of their texts, 1 to 4: the folded
// last name or whole name, compared as std::string (unsigned bytes, a prefix
// first).  Equal keys keep their order.
std::vector<std::size_t> order_by_texts(const UserList& list, std::size_t count, int order) {
  std::vector<std::string> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    keys.push_back(folded_text(order <= 2 ? last_name_key(list[i].name) : list[i].name));
  }
  const bool rising = order == 1 || order == 3;
  std::vector<std::size_t> positions(count);
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
    return rising ? keys[a] < keys[b] : keys[b] < keys[a];
  });
  return positions;
}

// Puts the entry at positions[i] at place i, for each i, moving entries
// along the cycles of the permutation instead of into a second list.
void apply_order(UserList& list, std::vector<std::size_t>& positions) {
  constexpr std::size_t placed = static_cast<std::size_t>(-1);
  for (std::size_t start = 0; start < positions.size(); ++start) {
    if (positions[start] == placed || positions[start] == start) {
      continue;
    }
    BulletinEntry held = std::move(list[start]);
    std::size_t at = start;
    while (positions[at] != start) {
      const std::size_t from = positions[at];
      list[at] = std::move(list[from]);
      positions[at] = placed;
      at = from;
    }
    list[at] = std::move(held);
    positions[at] = placed;
  }
}

}  // namespace

std::string_view last_name_key(std::string_view name) {
  const std::size_t blank = name.find(' ');
  if (blank == std::string_view::npos) {
    return name;
  }
  return name.substr(blank + 1);
}

std::string folded_text(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return folded;
}

std::vector<std::size_t> sorted_positions(const UserList& list, int order, const DateRule& dates) {
  const bool known = order >= 1 && order <= 8;
  const std::size_t count = known ? std::min(list.size(), max_sorted_entries) : 0;
  std::vector<std::size_t> positions;
  if (count >= 2) {
    positions = order <= 4 ? order_by_texts(list, count, order)
                           : order_by_numbers(list, count, order, dates);
  }
  // The entries past the sorted ones keep their places.
  positions.reserve(list.size());
  for (std::size_t i = positions.size(); i < list.size(); ++i) {
    positions.push_back(i);
  }
  return positions;
}

void sort_user_list(UserList& list, int order, const DateRule& dates) {
  std::vector<std::size_t> positions = sorted_positions(list, order, dates);
  apply_order(list, positions);
}

}  // namespace zam::bulletin
