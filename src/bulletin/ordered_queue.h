// Items made by several threads at once and handed on in order.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <vector>

namespace zam::bulletin {

// Items 0, 1, 2 and so on, each made by one thread, several at once, and
// handed in that order to one consumer.  The consumer makes items as well
// whenever the next one is not ready, so that the work goes on however late
// the other threads get a processor.  At most bound items are taken and not
// yet consumed, so the memory held does not grow with the number of items.
// The sequence ends with the first item whose making says it is the last;
// items taken after it are made but never consumed.
//
// An item's storage is kept and used again for the item bound places after
// it: a make function overwrites all of it.
template <class Item>
class OrderedQueue {
 public:
  explicit OrderedQueue(std::size_t bound) : slots_(std::max<std::size_t>(bound, 1)) {}

  // For a making thread: takes the next index and calls make(index, item),
  // which fills the item and returns true when it is the last.  Waits while
  // bound items are taken and not yet consumed.  Returns false, having made
  // nothing, once no item is left to take: the last has been made.
  template <class Make>
  bool make_next(const Make& make) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return may_take() || next_ > last_; });
    if (!may_take()) {
      return false;
    }
    make_taken(make, lock);
    return true;
  }

  // For the consumer: calls consume(item) with the next item in order, after
  // making items itself with make while that one is not ready (and waiting
  // when it cannot take one).  Returns false, consuming nothing, once the
  // last item has been consumed.
  template <class Make, class Consume>
  bool consume_next(const Make& make, const Consume& consume) {
    Slot* slot = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (consumed_ > last_) {
        return false;
      }
      slot = &slot_for(consumed_);
      while (!slot->ready) {
        if (may_take()) {
          make_taken(make, lock);
        } else {
          made_.wait(lock);
        }
      }
    }
    consume(slot->item);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      slot->ready = false;
      ++consumed_;
    }
    room_.notify_all();
    return true;
  }

 private:
  struct Slot {
    Item item{};
    bool ready = false;
  };

  Slot& slot_for(std::size_t index) {
    return slots_[index % slots_.size()];
  }
  // Under the lock.
  bool may_take() const {
    return next_ <= last_ && next_ < consumed_ + slots_.size();
  }
  // Makes the next item, with the lock let go of meanwhile.
  template <class Make>
  void make_taken(const Make& make, std::unique_lock<std::mutex>& lock) {
    const std::size_t index = next_++;
    Slot& slot = slot_for(index);
    lock.unlock();
    const bool last = make(index, slot.item);
    lock.lock();
    slot.ready = true;
    if (last && index < last_) {
      last_ = index;
      // Threads waiting for room now have nothing left to take.
      room_.notify_all();
    }
    made_.notify_one();
  }

  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable made_;  // the consumer waits here
  std::condition_variable room_;  // making threads wait here
  std::size_t next_ = 0;          // the next index to take
  std::size_t consumed_ = 0;
  std::size_t last_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace zam::bulletin
