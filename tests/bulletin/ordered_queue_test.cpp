/*
 * Checks that OrderedQueue hands items to one consumer in index order, however many threads make
 * them, and that no more than its bound are ever outstanding. Maker threads loop on make_next
 * while the consumer loops on consume_next, which can also make items through the callback it is
 * given. The make callback ends the sequence by returning true for the last item, and both loops
 * run until their call returns false. A second test holds its only maker thread back until the
 * consumer has finished.
 */
#include "bulletin/ordered_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace zam::bulletin {
namespace {

// The largest std::size_t, so it equals no index a case reaches: as slow_item it delays nothing.
constexpr std::size_t none = ~std::size_t{0};

struct Item {
  std::size_t index = none;
  bool by_consumer = false;
};

struct Case {
  const char* what;
  int makers;             // threads beside the consumer
  std::size_t bound;      // items taken and not yet consumed, at most
  std::size_t items;      // the last one says so
  std::size_t slow_item;  // made slowly, or none
  int consume_delay_ms;   // each item's consumption takes this long
};

struct Outcome {
  std::vector<std::size_t> consumed;
  std::size_t most_outstanding = 0;
  std::size_t made_by_consumer = 0;
};

// Runs one case with the calling thread as the consumer. Only that thread touches outcome, so it
// needs no lock; the counters the makers share are atomic.
Outcome run(const Case& c) {
  OrderedQueue<Item> queue(c.bound);
  std::atomic<std::size_t> outstanding{0};
  std::atomic<std::size_t> most{0};
  const auto make = [&](bool by_consumer) {
    return [&, by_consumer](std::size_t index, Item& item) {
      // Counted before the item is filled, so items still being made count against the bound too.
      const std::size_t now = ++outstanding;
      std::size_t seen = most.load();
      // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends once
      // another thread has stored a value at least as high.
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      if (index == c.slow_item) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
      item.index = index;
      item.by_consumer = by_consumer;
      // With 50 items, index 49 is the last.
      return index + 1 == c.items;
    };
  };
  std::vector<std::thread> makers;
  for (int i = 0; i < c.makers; ++i) {
    makers.emplace_back([&] {
      const auto make_here = make(false);
      while (queue.make_next(make_here)) {
      }
    });
  }
  Outcome outcome;
  const auto make_here = make(true);
  const auto consume = [&](Item& item) {
    if (c.consume_delay_ms > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.consume_delay_ms));
    }
    outcome.consumed.push_back(item.index);
    outcome.made_by_consumer += item.by_consumer ? 1 : 0;
    --outstanding;
  };
  while (queue.consume_next(make_here, consume)) {
  }
  for (std::thread& thread : makers) {
    thread.join();
  }
  outcome.most_outstanding = most.load();
  return outcome;
}

TEST(OrderedQueue, HandsOnEveryItemInOrderWithinItsBound) {
  const Case cases[] = {
      // the consumer alone
      {"the consumer makes every item", 0, 4, 50, none, 0},
      {"the first item is the last", 0, 4, 1, none, 0},
      {"a bound of one", 0, 1, 10, none, 0},
      // with threads beside it
      {"three threads", 3, 8, 500, none, 0},
      {"more threads than room", 6, 2, 200, none, 0},
      {"the last item comes first, others race", 3, 8, 1, none, 0},
      // a slow side
      {"the first item is slow to make", 2, 4, 40, 0, 0},
      {"an item in the middle is slow to make", 3, 4, 40, 17, 0},
      {"a slow consumer: the threads must wait", 3, 5, 30, none, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run(c);
    std::vector<std::size_t> in_order(c.items);
    for (std::size_t i = 0; i < c.items; ++i) {
      in_order[i] = i;
    }
    EXPECT_EQ(outcome.consumed, in_order);
    EXPECT_LE(outcome.most_outstanding, c.bound);
    // With makers running, who makes which item depends on scheduling, so the share is fixed only
    // when the consumer is alone.
    if (c.makers == 0) {
      EXPECT_EQ(outcome.made_by_consumer, c.items);
    }
  }
}

// Threads that get a processor only after the consumer is done have
// nothing left to make: the consumer did not wait for them.
TEST(OrderedQueue, TheConsumerDoesNotWaitForThreadsThatNeverRun) {
  OrderedQueue<Item> queue(4);
  std::atomic<bool> done{false};
  std::atomic<int> made_late{0};
  std::thread late([&] {
    while (!done.load()) {
      std::this_thread::yield();
    }
    const auto make = [&](std::size_t, Item&) {
      ++made_late;
      return false;
    };
    while (queue.make_next(make)) {
    }
  });
  std::vector<std::size_t> consumed;
  const auto make = [](std::size_t index, Item& item) {
    item.index = index;
    return index == 9;
  };
  while (queue.consume_next(make, [&](Item& item) { consumed.push_back(item.index); })) {
  }
  // Must come before the join: the late thread spins until it sees this flag.
  done.store(true);
  late.join();
  EXPECT_EQ(consumed.size(), 10u);
  EXPECT_EQ(made_late.load(), 0);
  // Once the last item is consumed, there is nothing more to consume.
  EXPECT_FALSE(queue.consume_next(make, [](Item&) { ADD_FAILURE() << "consumed past the last"; }));
}

}  // namespace
}  // namespace zam::bulletin
