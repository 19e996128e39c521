// Putting the selected users into the operator's order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/days_since.h"
#include "bulletin/selection.h"

namespace zam::bulletin {

// An exchange sort of neighbours that stops each pass after this many steps
// has always ordered only the list's first max_sorted_entries entries; the
// rest follow them in file order.
inline constexpr std::size_t max_sorted_entries = 10001;

// The last-name key: the text after the first blank.  A name with no blank is
// its own key (a one-word name sorts as if it were all last name).
std::string_view last_name_key(std::string_view name);

// The comparison form of a text: a to z as A to Z, every other byte as it is.
// Compared as std::string (unsigned bytes, a prefix first), it orders texts
// as the bulletins always have.
std::string folded_text(std::string_view text);

// Orders the list in place by order number 1 to 8 (1/2 last name up/down,
// 3/4 whole name up/down, 5 earliest first call first, 6 latest first, 7
// fewest calls first, 8 most first).  Equal keys keep their order; only the
// first max_sorted_entries entries move.  Any other order number leaves the
// list as it is.  An unreadable first-call text (the selection never lists
// one) counts as 0 days.
void sort_user_list(UserList& list, int order, const DateRule& dates);

// sort_user_list's order as positions in the list, which stays as it is:
// the position of the entry listed first, then of the second, and so on.  The
// run writes its bulletins in this order without moving any entry.
std::vector<std::size_t> sorted_positions(const UserList& list, int order, const DateRule& dates);

}  // namespace zam::bulletin
