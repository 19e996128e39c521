/*
 * Checks sort_user_list in two ways: against literal_sort, a slow exchange sort written out here,
 * and against short lists whose expected order is spelled out by hand. EntryMaker produces the
 * random lists; each is kept unsorted so that both sorts start from the same input, and the
 * results are compared entry by entry. literal_sort copies the list into fixed-size Nodes, moves
 * contents between them while the chain itself stays put, and reads the list back from the head.
 * The hand-written cases pin down what a comparison of two sorts cannot show by itself, such as
 * which bytes fold and that ties keep their file order.
 */
#include "bulletin/user_sort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace zam::bulletin {
namespace {

using enum gt::UserFileLayout;

// Both rules hold the same date, so they differ only in the layout by which a first call is read.
const DateRule rule_l1{layout1, platform::LocalDate{124, 2, 15}};
const DateRule rule_l2{layout2, platform::LocalDate{124, 2, 15}};

// The exchange sort, step by step by its rule, over a chain of nodes: passes
// from the head that exchange neighbours' contents, at most 10,000 steps a
// pass, keys found again at every comparison.
struct Node {
  // Room for 30 characters and the terminator. The zero fill matters: strncpy writes no terminator
  // when the text fills its whole count.
  char name[31] = {};
  char city[31] = {};
  char first_call[9] = {};
  std::int16_t calls = 0;
  // Index of the following node in the vector, -1 at the end. Exchanges leave it alone, so a node
  // keeps its place and only its contents move.
  int next = -1;
};

// Compares as unsigned bytes with a to z folded to capitals. The folding direction counts: 'z'
// becomes 0x5A and so sorts before '_' (0x5F), and a byte such as 0x80 sorts after ASCII instead
// of turning negative. A text that ends first is the smaller, its 0 byte being below any other.
int literal_compare(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    if (ca >= 'a' && ca <= 'z') {
      ca = static_cast<unsigned char>(ca - 32);
    }
    if (cb >= 'a' && cb <= 'z') {
      cb = static_cast<unsigned char>(cb - 32);
    }
    if (ca != cb) {
      return ca < cb ? -1 : 1;
    }
    if (ca == 0) {
      return 0;
    }
  }
}

// Everything after the first blank is the key: "JOHN VAN DYKE" gives "VAN DYKE", and "ANN  LEE"
// gives " LEE" with its leading blank. The result points into the given name and lives no longer
// than it.
const char* literal_last_name(const char* name) {
  const char* blank = std::strchr(name, ' ');
  return blank ? blank + 1 : name;
}

// A date for which days_since has no value counts as 0 days, so such entries tie with each other.
int literal_days(const char* text, const DateRule& rule) {
  return days_since(text, rule).value_or(0);
}

// Tells whether two neighbours must be exchanged. The comparisons are strict, so equal keys stay
// as they are; that keeps ties in file order and lets the passes end, since two ties exchanged on
// every pass would keep the loop going forever. The default case serves order 8, as literal_sort
// lets only 1 to 8 through.
bool literal_rule_holds(const Node& cur, const Node& next, int order, const DateRule& rule) {
  switch (order) {
    case 1:
      return literal_compare(literal_last_name(next.name), literal_last_name(cur.name)) < 0;
    case 2:
      return literal_compare(literal_last_name(next.name), literal_last_name(cur.name)) > 0;
    case 3:
      return literal_compare(next.name, cur.name) < 0;
    case 4:
      return literal_compare(next.name, cur.name) > 0;
    case 5:
      return literal_days(cur.first_call, rule) < literal_days(next.first_call, rule);
    case 6:
      return literal_days(cur.first_call, rule) > literal_days(next.first_call, rule);
    case 7:
      return cur.calls > next.calls;
    default:
      return cur.calls < next.calls;
  }
}

// The two nodes must be different ones, because strcpy may not copy a text onto itself. The
// scratch space holds the longest field, 30 characters and a terminator.
void literal_exchange(Node& a, Node& b) {
  char scratch[32];
  std::strcpy(scratch, a.name);
  std::strcpy(a.name, b.name);
  std::strcpy(b.name, scratch);
  std::strcpy(scratch, a.city);
  std::strcpy(a.city, b.city);
  std::strcpy(b.city, scratch);
  std::strcpy(scratch, a.first_call);
  std::strcpy(a.first_call, b.first_call);
  std::strcpy(b.first_call, scratch);
  std::swap(a.calls, b.calls);
}

UserList literal_sort(const UserList& list, int order, const DateRule& rule) {
  std::vector<Node> nodes(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::strncpy(nodes[i].name, list[i].name.c_str(), 30);
    std::strncpy(nodes[i].city, list[i].city.c_str(), 30);
    std::strncpy(nodes[i].first_call, list[i].first_call.c_str(), 8);
    nodes[i].calls = list[i].calls;
    nodes[i].next = i + 1 < list.size() ? static_cast<int>(i + 1) : -1;
  }
  const int head = nodes.empty() ? -1 : 0;
  // Any other order returns the entries in file order. An empty list has no head and must not
  // reach the loop, which reads nodes[cur] at once.
  if (head >= 0 && order >= 1 && order <= 8) {
    bool exchanged = true;
    while (exchanged) {
      exchanged = false;
      int cur = head;
      std::int16_t steps = 0;
      while (nodes[cur].next >= 0) {
        const int next = nodes[cur].next;
        if (literal_rule_holds(nodes[cur], nodes[next], order, rule)) {
          literal_exchange(nodes[cur], nodes[next]);
          exchanged = true;
        }
        // After an exchange this node holds the entry just moved back, so an entry can travel all
        // the way to the tail in one pass. With order 7, calls 3 1 2 become 1 2 3 in one pass,
        // while 2 3 1 needs two; a last pass without exchanges then ends the sort.
        cur = next;
        ++steps;
        // Step 10,000 compares indexes 9,999 and 10,000, so 10,001 entries take part and those
        // behind them are not touched.
        if (steps >= 10000) {
          break;
        }
      }
    }
  }
  UserList out;
  for (int i = head; i >= 0; i = nodes[i].next) {
    out.push_back({nodes[i].name, nodes[i].city, nodes[i].first_call, nodes[i].calls});
  }
  return out;
}

// Random entries with many ties: few first words and last names, letters in
// both cases, blanks doubled or missing, the bytes that fold differently.
class EntryMaker {
 public:
  explicit EntryMaker(unsigned seed) : random_(seed) {}

  BulletinEntry make(gt::UserFileLayout layout) {
    static const char* const words[] = {"ann", "ANN", "Bob", "mcdonald", "McDonald", "_x", "[a",
                                        "Z", "z",
                                        // Two literals: "\x8Eric" would read as one hex escape.
                                        ("\x8E"
                                         "ric"),
                                        "lee", "Van"};
    BulletinEntry entry;
    // Shape 0 is a single word without a blank, 1 doubles the blank, 3 adds a third word, and the
    // others give two plain words.
    const int shape = pick(6);
    std::string name = words[pick(std::size(words))];
    if (shape != 0) {
      name += shape == 1 ? "  " : " ";
      name += words[pick(std::size(words))];
    }
    if (shape == 3) {
      name += " ";
      name += words[pick(std::size(words))];
    }
    // A Node keeps 30 characters, so a longer name would come back cut from literal_sort and the
    // comparison would fail.
    entry.name = name.substr(0, 30);
    // No order here sorts by city, so it marks entries whose keys tie and can show up a sort that
    // reorders them.
    entry.city = "C" + std::to_string(pick(1000));
    // One year in four is 1999, the rest 2024. With three months and five days there are 30
    // regular dates, so ties are frequent.
    const int year = static_cast<int>(pick(4)) == 0 ? 99 : 24;
    const int month = 1 + pick(3);
    const int day = 1 + pick(5);
    char date[16];
    if (pick(20) == 0) {
      std::snprintf(date, sizeof date, "%s", layout == layout2 ? "2024XX01" : "13-01-24");
    } else if (layout == layout2) {
      std::snprintf(date, sizeof date, "%04d%02d%02d", year == 99 ? 1999 : 2024, month, day);
    } else {
      std::snprintf(date, sizeof date, "%02d-%02d-%02d", month, day, year);
    }
    entry.first_call = date;
    // Gives -3 to 3, and for one entry in ten -32003 to -31997, still within 16 bits.
    entry.calls =
        static_cast<std::int16_t>(static_cast<int>(pick(7)) - 3 + (pick(10) == 0 ? -32000 : 0));
    return entry;
  }

  UserList make_list(std::size_t size, gt::UserFileLayout layout) {
    UserList list;
    for (std::size_t i = 0; i < size; ++i) {
      list.push_back(make(layout));
    }
    return list;
  }

  // Gives 0 to n - 1. n must be at least 1, as 0 - 1 wraps round to the largest value.
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  std::mt19937 random_;
};

std::string describe(const UserList& list) {
  std::string text;
  for (const BulletinEntry& e : list) {
    text += "[" + e.name + "|" + e.first_call + "|" + std::to_string(e.calls) + "] ";
  }
  return text;
}

// Orders 0 and 9 lie outside the known ones and must leave the list alone. Sizes run from 0 to 39,
// so empty and one-entry lists occur too.
TEST(SortUserList, MatchesTheExchangeSortOnRandomLists) {
  EntryMaker maker(20240315);
  for (int order = 0; order <= 9; ++order) {
    for (int trial = 0; trial < 300; ++trial) {
      const gt::UserFileLayout layout = trial % 2 == 0 ? layout1 : layout2;
      const DateRule& rule = layout == layout2 ? rule_l2 : rule_l1;
      const UserList input = maker.make_list(maker.pick(40), layout);
      UserList sorted = input;
      sort_user_list(sorted, order, rule);
      ASSERT_EQ(sorted, literal_sort(input, order, rule))
          << "order " << order << " input " << describe(input);
    }
  }
}

// Past the 10,001st entry nothing moves.  The literal sort moves an entry
// towards the head only one place a pass, so the lists start ordered and are
// disturbed by short swaps and by entries pulled towards the head (which go
// back in one pass); the tail behind the first 10,001 is in random order.
TEST(SortUserList, OnlyTheFirst10001EntriesAreOrdered) {
  EntryMaker maker(7);
  for (int order = 1; order <= 8; ++order) {
    UserList input = maker.make_list(10100, layout2);
    sort_user_list(input, order, rule_l2);
    for (int swaps = 0; swaps < 40; ++swaps) {
      // The furthest partner is at + 19, at most max_sorted_entries - 2, so the swaps stay inside
      // the sorted part.
      const std::size_t at = maker.pick(max_sorted_entries - 20);
      std::swap(input[at], input[at + 1 + maker.pick(19)]);
    }
    for (int pulls = 0; pulls < 5; ++pulls) {
      const std::size_t to = maker.pick(100);
      const std::size_t from = max_sorted_entries - 1 - maker.pick(100);
      // Copied first because erase shifts the entries after it. Both places lie before
      // max_sorted_entries, so the tail keeps its indexes.
      BulletinEntry pulled = input[from];
      input.erase(input.begin() + static_cast<long>(from));
      input.insert(input.begin() + static_cast<long>(to), pulled);
    }
    UserList sorted = input;
    sort_user_list(sorted, order, rule_l2);
    const UserList expected = literal_sort(input, order, rule_l2);
    ASSERT_EQ(sorted.size(), expected.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      ASSERT_EQ(sorted[i], expected[i]) << "order " << order << " entry " << i;
    }
    // Compares the tail with the input itself, since the loop above would also pass if both sorts
    // moved it alike.
    for (std::size_t i = max_sorted_entries; i < sorted.size(); ++i) {
      ASSERT_EQ(sorted[i], input[i]) << "order " << order << " entry " << i;
    }
  }
}

std::vector<std::string> names_of(const UserList& list) {
  std::vector<std::string> names;
  for (const BulletinEntry& e : list) {
    names.push_back(e.name);
  }
  return names;
}

struct NamedCase {
  const char* what;
  int order;
  std::vector<std::string> input;
  std::vector<std::string> expected;
};

TEST(SortUserList, NameOrders) {
  const NamedCase cases[] = {
      // Equal last names keep their file order.
      {"stable", 1, {"BOB SMITH", "ALICE SMITH"}, {"BOB SMITH", "ALICE SMITH"}},
      {"whole name", 3, {"BOB SMITH", "ALICE SMITH"}, {"ALICE SMITH", "BOB SMITH"}},
      // Only a to z fold.
      {"case",
       1,
       {"A McDonald", "B MCDONALD", "C MCDONALE"},
       {"A McDonald", "B MCDONALD", "C MCDONALE"}},
      {"case descending",
       2,
       {"A McDonald", "B MCDONALD", "C MCDONALE"},
       {"C MCDONALE", "A McDonald", "B MCDONALD"}},
      // The key after the first blank may begin with a blank.
      {"double blank", 1, {"JOHN ADAMS", "ANN  LEE"}, {"ANN  LEE", "JOHN ADAMS"}},
      {"van dyke", 1, {"JOHN VAN DYKE", "AL VANCE"}, {"JOHN VAN DYKE", "AL VANCE"}},
      // A name with no blank is its own key.
      {"no blank", 1, {"ZED", "AL MOORE", "MORGAN"}, {"AL MOORE", "MORGAN", "ZED"}},
      {"prefix first",
       3,
       {"JOHN BAKER", "JOHN", "JOHN ADAMS"},
       {"JOHN", "JOHN ADAMS", "JOHN BAKER"}},
      // 0x5B to 0x60 above the letters; 0x80 and up above everything ASCII.
      {"underscore",
       3,
       {"_ALF", "zack", "[BOX",
        "\x80"
        "BC",
        "~T"},
       {"zack", "[BOX", "_ALF", "~T",
        "\x80"
        "BC"}},
      {"descending", 4, {"ANN", "bob", "CAT"}, {"CAT", "bob", "ANN"}},
  };
  for (const NamedCase& c : cases) {
    UserList list;
    for (const std::string& name : c.input) {
      list.push_back({name, "", "03-01-24", 0});
    }
    sort_user_list(list, c.order, rule_l1);
    EXPECT_EQ(names_of(list), c.expected) << c.what;
  }
}

TEST(SortUserList, DateAndCallOrders) {
  UserList dates = {{"A", "", "01-05-00", 0}, {"B", "", "12-30-99", 0}, {"C", "", "01-05-00", 0}};
  sort_user_list(dates, 5, rule_l1);  // earliest first call first: 99 before 00
  EXPECT_EQ(names_of(dates), (std::vector<std::string>{"B", "A", "C"}));
  // Starts from the order just made, B A C. Merely reversing it would give C A B; A before C shows
  // that ties keep their order here too.
  sort_user_list(dates, 6, rule_l1);
  EXPECT_EQ(names_of(dates), (std::vector<std::string>{"A", "C", "B"}));

  // Counts at both ends of their 16 bits.
  UserList calls = {{"A", "", "", 5},
                    {"B", "", "", 0},
                    {"E", "", "", 32767},
                    {"C", "", "", 5},
                    {"D", "", "", -32768}};
  // The extremes lie 65535 apart, more than a 16-bit difference can hold.
  sort_user_list(calls, 7, rule_l1);
  EXPECT_EQ(names_of(calls), (std::vector<std::string>{"D", "B", "A", "C", "E"}));
  sort_user_list(calls, 8, rule_l1);
  EXPECT_EQ(names_of(calls), (std::vector<std::string>{"E", "A", "C", "B", "D"}));

  for (int order : {0, 9, -1, 49}) {
    // Orders 1, 3 and 8 would each put A first, so a number mistaken for one of them shows.
    UserList list = {{"B", "", "", 1}, {"A", "", "", 2}};
    sort_user_list(list, order, rule_l1);
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"B", "A"})) << order;
  }
  UserList empty;
  sort_user_list(empty, 1, rule_l1);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace zam::bulletin
