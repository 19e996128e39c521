#include "bulletin/user_scan.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

#include "bulletin/ordered_queue.h"
#include "gt/user_file.h"
#include "platform/process/threads.h"

namespace zam::bulletin {
namespace {

// What one range of the file gave.
struct RangeResult {
  UserList users;
  std::vector<ExaminedNames::Name> names;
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

// The first step: how the file is cut into ranges, and how many threads
// read them.
struct RangePlan {
  long range_records = 0;
  int readers = 1;
};

// About range_bytes, in whole records, and a whole number of pages: every
// range then starts on a page of the file, whose pages the kernel copies to
// page boundaries of the range's buffer, as fast as a copy goes.
long default_range_records(long record_size) {
  constexpr long page = 4096;
  const long unit = page / std::gcd(record_size, page);  // records
  return std::max(1L, range_bytes / (unit * record_size)) * unit;
}

RangePlan size_ranges(gt::UserFileLayout layout, long records, const ScanOptions& options) {
  RangePlan plan;
  plan.range_records = options.range_records > 0
                           ? options.range_records
                           : default_range_records(gt::record_size_for(layout));
  plan.readers =
      options.readers > 0 ? options.readers : std::min(platform::threads_at_once(), max_readers);
  // A file of a few ranges is read before threads would have started.
  if (records / plan.range_records + 1 < 4) {
    plan.readers = 1;
  }
  return plan;
}

// The second step: one range read and its records judged, the file's first
// record (GT's own) never examined.  Each range is read afresh, so records
// that GT adds meanwhile are read while the reading has not yet passed them,
// and a file cut shorter ends where it ends now.
class RangeJudge {
 public:
  RangeJudge(gt::UserFileLayout layout,
             const SelectionSettings& settings,
             int window_width,
             long range_records)
      : layout_(layout),
        record_size_(gt::record_size_for(layout)),
        range_records_(range_records),
        settings_(settings),
        names_(window_width),
        buffer_(range_records * record_size_) {}

  // Fills result with what range number range gave; true when the file
  // ended within it (or could not be read), so that no range after it
  // counts.
  bool judge_range(long range, RangeResult& result) {
    const long want = range_records_ * record_size_;
    const long got = gt::read_user_file_at(range * want, buffer_.data(), want);
    result.users.clear();
    names_.forget();
    judge(range, buffer_.data(), got > 0 ? got / record_size_ : 0, result);
    names_.close();
    result.names = names_.kept();
    names_.clear_kept();
    return got < want;
  }

 private:
  // Judges the first `whole` records at bytes.  Of each record the name and
  // the first call, which is all that most records need, are decoded first,
  // and the rest only of those who joined lately.
  void judge(long range, const std::uint8_t* bytes, long whole, RangeResult& result) {
    for (long i = range == 0 ? 1 : 0; i < whole; ++i) {
      const std::uint8_t* stored = bytes + i * record_size_;
      gt::decode_name_and_first_call(stored, record_);
      names_.examine(record_.user_name);
      if (joined_lately(record_, settings_)) {
        gt::decode_rest_of_record(stored, layout_, record_);
        if (account_may_be_listed(record_, settings_)) {
          result.users.push_back(make_entry(record_, range * range_records_ + i + 1));
        }
      }
    }
  }

  gt::UserFileLayout layout_;
  long record_size_;
  long range_records_;
  const SelectionSettings& settings_;
  ExaminedNames names_;
  RangeBuffer buffer_;
  gt::UserRecord record_;
};

// The third step: the ranges judged by plan.readers threads at once, the
// calling one among them, and each range's result handed to join in file
// order on the calling thread, which judges ranges too whenever the next
// one to join is not ready: a run then goes on however late the others get
// a processor, as on a busy machine.  A thread waits while the ranges judged
// and not yet joined fill its share of slots, so that memory does not grow
// with the file.
template <class MakeJudge, class Join>
void join_in_order(const RangePlan& plan, const MakeJudge& make_judge, const Join& join) {
  constexpr int slots_per_reader = 16;
  OrderedQueue<RangeResult> queue(static_cast<std::size_t>(slots_per_reader * plan.readers));
  const auto judging_with = [](RangeJudge& judge) {
    return [&judge](std::size_t range, RangeResult& result) {
      return judge.judge_range(static_cast<long>(range), result);
    };
  };
  std::vector<std::thread> threads;
  try {
    for (int i = 1; i < plan.readers; ++i) {
      threads.push_back(platform::start_thread(
          [&] {
            RangeJudge judge = make_judge();
            const auto judge_ranges = judging_with(judge);
            while (queue.make_next(judge_ranges)) {
            }
          },
          i - 1));
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked for still judge every range.
  }
  RangeJudge judge = make_judge();
  const auto judge_ranges = judging_with(judge);
  while (queue.consume_next(judge_ranges, join)) {
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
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
  const RangePlan plan = size_ranges(layout, records, options);
  const auto make_judge = [&] {
    return RangeJudge(layout, settings, window_width, plan.range_records);
  };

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
  join_in_order(plan, make_judge, join);
  return list;
}

}  // namespace zam::bulletin
