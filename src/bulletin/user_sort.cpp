#include "bulletin/user_sort.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace zam::bulletin {
namespace {

// Each entry's key, computed once.  Text orders use text, the others number.
struct SortKey {
  std::string text;
  int number = 0;
};

SortKey key_for(const BulletinEntry& entry, int order, const DateRule& dates) {
  SortKey key;
  switch (order) {
    case 1:
    case 2:
      key.text = folded_text(last_name_key(entry.name));
      break;
    case 3:
    case 4:
      key.text = folded_text(entry.name);
      break;
    case 5:
    case 6:
      key.number = days_since(entry.first_call, dates).value_or(0);
      break;
    default:
      key.number = entry.calls;
      break;
  }
  return key;
}

// goes_before for the orders by number, 5 to 8.
bool number_goes_before(int a, int b, int order) {
  switch (order) {
    case 5:  // more days back is an earlier first call
    case 8:
      return a > b;
    default:  // 6, 7
      return a < b;
  }
}

// True when a belongs before b: the exchange rule of the order, which moves
// the next entry before the current one exactly when this holds for them.
bool goes_before(const SortKey& a, const SortKey& b, int order) {
  switch (order) {
    case 1:
    case 3:
      return a.text < b.text;
    case 2:
    case 4:
      return b.text < a.text;
    default:
      return number_goes_before(a.number, b.number, order);
  }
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

void sort_user_list(UserList& list, int order, const DateRule& dates) {
  if (order < 1 || order > 8 || list.size() < 2) {
    return;
  }
  const std::size_t count = std::min(list.size(), max_sorted_entries);
  std::vector<std::size_t> positions(count);
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  if (order <= 4) {
    std::vector<SortKey> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      keys.push_back(key_for(list[i], order, dates));
    }
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
      return goes_before(keys[a], keys[b], order);
    });
  } else {
    // Numbers sort with their positions beside them, as pairs that the sort
    // moves whole, rather than through the list of keys.
    struct NumberKey {
      int number = 0;
      std::size_t position = 0;
    };
    std::vector<NumberKey> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
      keys[i].number = key_for(list[i], order, dates).number;
      keys[i].position = i;
    }
    std::stable_sort(keys.begin(), keys.end(), [order](const NumberKey& a, const NumberKey& b) {
      return number_goes_before(a.number, b.number, order);
    });
    for (std::size_t i = 0; i < count; ++i) {
      positions[i] = keys[i].position;
    }
  }
  apply_order(list, positions);
}

}  // namespace zam::bulletin
