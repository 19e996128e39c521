#include "bulletin/user_scan.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

#include "gt/user_file.h"
#include "platform/files/file_map.h"
#include "platform/process/processors.h"

namespace zam::bulletin {
namespace {

// What one range of the file gave.
struct RangeResult {
  UserList users;
  std::vector<ExaminedNames::Name> names;
  // The file ended within the range (or could not be read): no range after
  // it counts.
  bool last = false;
};

// A range's bytes, on a page boundary: the kernel copies into a buffer that
// starts on a page fastest, far faster than into one a few bytes past a
// boundary (bench/README.md).
class RangeBuffer {
 public:
  explicit RangeBuffer(long bytes)
      : storage_(static_cast<std::size_t>(bytes) + alignment),
        data_(storage_.data() +
              (alignment - reinterpret_cast<std::uintptr_t>(storage_.data()) % alignment) %
                  alignment) {}
  std::uint8_t* data() {
    return data_;
  }

 private:
  static constexpr std::size_t alignment = 4096;
  std::vector<std::uint8_t> storage_;
  std::uint8_t* data_;
};

// Reads and judges one range: records first..first+count-1 of the file, the
// first record (GT's own) never examined.  A range that the file held when
// the run began is read where it is mapped; the others (records GT has added
// since, and the end of the file) are copied as they are read.
class RangeReader {
 public:
  RangeReader(gt::UserFileLayout layout,
              const SelectionSettings& settings,
              int window_width,
              long range_records,
              const platform::FileMap* map)
      : layout_(layout),
        record_size_(gt::record_size_for(layout)),
        rest_(gt::rest_of_record_span(layout)),
        range_records_(range_records),
        settings_(settings),
        names_(window_width),
        joined_lately_(settings),
        map_(map) {}

  void read(long range, RangeResult& result) {
    const long want = range_records_ * record_size_;
    const long offset = range * want;
    if (map_ != nullptr && static_cast<std::uint64_t>(offset + want) <= map_->size() &&
        read_mapped(range, offset, want, result)) {
      return;
    }
    read_copied(range, offset, want, result);
  }

 private:
  // Judges the first `whole` records at bytes.  Reads the bytes with nothing
  // to clean up at hand, as a visit of mapped bytes may be stopped at any of
  // them (platform::FileMap::visit).  The records come in batches: the
  // name and first call of each, which is all that most records need, and
  // then the rest of those that joined lately, fetched from memory meanwhile.
  void judge(long range, const std::uint8_t* bytes, long whole, RangeResult& result) {
    constexpr long batch = 32;
    // Records this far ahead are fetched from memory meanwhile: most of a
    // scan's time would otherwise go in waiting for them.
    constexpr long ahead = 32;
    for (long first = range == 0 ? 1 : 0; first < whole; first += batch) {
      const long end = std::min(whole, first + batch);
      std::uint32_t lately = 0;  // bit i: record first + i joined lately
      for (long i = first; i < end; ++i) {
        const std::uint8_t* stored = bytes + i * record_size_;
        if (i + ahead < whole) {
          __builtin_prefetch(stored + ahead * record_size_);
        }
        gt::decode_name_and_first_call(stored, record_);
        names_.examine(record_.user_name);
        if (joined_lately_(record_)) {
          lately |= std::uint32_t{1} << (i - first);
          for (std::size_t at = rest_.begin; at < rest_.end; at += 64) {
            __builtin_prefetch(stored + at);
          }
          __builtin_prefetch(stored + rest_.end - 1);
        }
      }
      for (; lately != 0; lately &= lately - 1) {
        const std::uint8_t* stored = bytes + (first + std::countr_zero(lately)) * record_size_;
        gt::decode_user_record(stored, layout_, record_);
        if (passes_the_other_tests(record_, settings_)) {
          result.users.push_back(make_entry(record_));
        }
      }
    }
  }

  void start(RangeResult& result) {
    result.users.clear();
    result.names.clear();
    names_.forget();
  }
  void finish(RangeResult& result) {
    names_.close();
    result.names = names_.kept();
    names_.clear_kept();
  }

  // False when the file was cut shorter than the range meanwhile: what was
  // read may then hold the zeros that a page past the new end reads as, and
  // the range is copied instead, which stops where the file ends now.
  bool read_mapped(long range, long offset, long want, RangeResult& result) {
    start(result);
    auto judge_range = [&](const std::uint8_t* bytes) {
      judge(range, bytes, want / record_size_, result);
    };
    const bool read_whole = map_->visit(static_cast<std::uint64_t>(offset),
                                        static_cast<std::uint64_t>(want), judge_range);
    map_->release(static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(want));
    if (!read_whole) {
      return false;
    }
    finish(result);
    result.last = false;
    return true;
  }

  void read_copied(long range, long offset, long want, RangeResult& result) {
    if (!buffer_) {
      buffer_ = std::make_unique<RangeBuffer>(want);
    }
    const long got = gt::read_user_file_at(offset, buffer_->data(), want);
    start(result);
    result.last = got < want;
    judge(range, buffer_->data(), got > 0 ? got / record_size_ : 0, result);
    finish(result);
  }

  gt::UserFileLayout layout_;
  long record_size_;
  gt::ByteSpan rest_;  // what is read only of users who joined lately
  long range_records_;
  const SelectionSettings& settings_;
  ExaminedNames names_;
  JoinedLately joined_lately_;
  const platform::FileMap* map_;
  std::unique_ptr<RangeBuffer> buffer_;  // made when a range is first copied
  gt::UserRecord record_;
};

// Ranges read by several threads and joined in file order by the calling
// thread, which reads ranges too whenever the next one to join is not ready:
// a run then goes on however late the others are scheduled, as on a busy
// machine.  Ranges are taken in turn; a reader waits when the ranges read but
// not yet joined fill every slot, so that memory does not grow with the file.
class ParallelScan {
 public:
  explicit ParallelScan(int readers)
      : slots_(static_cast<std::size_t>(slots_per_reader * readers)) {}

  // Reads with readers - 1 threads and the calling one until the range that
  // ends the file has been joined.
  template <class MakeReader, class Join>
  void run(int readers, const MakeReader& make_reader, const Join& join) {
    std::vector<std::thread> threads;
    try {
      for (int i = 1; i < readers; ++i) {
        threads.emplace_back([this, &make_reader] {
          const std::unique_ptr<RangeReader> reader = make_reader();
          read_ranges(*reader);
        });
        platform::move_to_another_processor(threads.back(), i - 1);
      }
    } catch (const std::system_error&) {
      // Fewer threads than asked for still read every range.
    }
    const std::unique_ptr<RangeReader> reader = make_reader();
    join_ranges(*reader, join);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    slot_free_.notify_all();
    for (std::thread& thread : threads) {
      thread.join();
    }
  }

 private:
  static constexpr int slots_per_reader = 16;

  struct Slot {
    RangeResult result;
    bool ready = false;
  };

  Slot& slot_for(long range) {
    return slots_[static_cast<std::size_t>(range % static_cast<long>(slots_.size()))];
  }
  // Under the lock: whether a range may be taken now.
  bool may_take() const {
    return !finished_ && next_ <= last_range_ && next_ < joined_ + static_cast<long>(slots_.size());
  }
  // Reads a range taken under the lock, which is let go meanwhile.
  void read_taken(RangeReader& reader, long range, std::unique_lock<std::mutex>& lock) {
    Slot& slot = slot_for(range);
    lock.unlock();
    reader.read(range, slot.result);
    lock.lock();
    slot.ready = true;
    if (slot.result.last) {
      last_range_ = std::min(last_range_, range);
    }
  }

  void read_ranges(RangeReader& reader) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      slot_free_.wait(lock, [&] { return finished_ || next_ > last_range_ || may_take(); });
      if (!may_take()) {
        return;
      }
      read_taken(reader, next_++, lock);
      range_ready_.notify_one();
    }
  }

  template <class Join>
  void join_ranges(RangeReader& reader, const Join& join) {
    for (long range = 0;; ++range) {
      Slot& slot = slot_for(range);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!slot.ready) {
          if (may_take()) {
            read_taken(reader, next_++, lock);
          } else {
            range_ready_.wait(lock);
          }
        }
      }
      join(slot.result);
      const bool last = slot.result.last;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        slot.ready = false;
        joined_ = range + 1;
      }
      slot_free_.notify_all();
      if (last) {
        return;
      }
    }
  }

  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable range_ready_;
  std::condition_variable slot_free_;
  long next_ = 0;                                   // the next range to read
  long joined_ = 0;                                 // ranges joined so far
  long last_range_ = static_cast<long>(~0ul >> 1);  // the range that ends the file
  bool finished_ = false;
};

// About range_bytes, in whole records, and a whole number of the system's
// 64 KiB windows: a page fault maps the cached pages of the window around
// it, and a window that reached into the range before would map pages that
// the reader of that range has already let go of, for good.
long default_range_records(long record_size) {
  constexpr long window = 64 * 1024;
  const long unit = window / std::gcd(record_size, window);  // records
  return std::max(1L, range_bytes / (unit * record_size)) * unit;
}

}  // namespace

UserList scan_user_file(gt::UserFileLayout layout,
                        const SelectionSettings& settings,
                        int window_width,
                        const std::function<void(std::string_view)>& draw_name,
                        long records,
                        const ScanOptions& options) {
  if (options.one_by_one) {
    return select_new_users(gt::next_user_record, settings, draw_name, records);
  }
  const long record_size = gt::record_size_for(layout);
  const long range_records =
      options.range_records > 0 ? options.range_records : default_range_records(record_size);
  const long ranges = records / range_records + 1;
  int readers =
      options.readers > 0 ? options.readers : std::min(platform::usable_processors(), max_readers);
  // A file of a few ranges is read before threads would have started.
  if (ranges < 4) {
    readers = 1;
  }

  UserList list;
  if (records > 0) {
    list.reserve(std::min(static_cast<std::size_t>(records), max_reserved_users));
  }
  const auto join = [&](RangeResult& result) {
    list.insert(list.end(), std::make_move_iterator(result.users.begin()),
                std::make_move_iterator(result.users.end()));
    for (const ExaminedNames::Name& name : result.names) {
      draw_name(name.view());
    }
  };
  const platform::FileMap* map = options.map ? gt::map_user_file() : nullptr;
  const auto make_reader = [&] {
    return std::make_unique<RangeReader>(layout, settings, window_width, range_records, map);
  };

  if (readers > 1) {
    ParallelScan scan(readers);
    scan.run(readers, make_reader, join);
    return list;
  }
  const std::unique_ptr<RangeReader> reader = make_reader();
  RangeResult result;
  for (long range = 0;; ++range) {
    reader->read(range, result);
    join(result);
    if (result.last) {
      return list;
    }
  }
}

}  // namespace zam::bulletin
