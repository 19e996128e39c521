// The run's reading of the user file: every record examined and its name
// shown, the new users kept in file order, with the file read in ranges by
// several threads at once where the machine has the processors for it.
#pragma once

#include <functional>

#include "bulletin/run_screens.h"
#include "bulletin/selection.h"

namespace zam::bulletin {

// How the user file is read.  Every choice gives the same list and, at the
// end, the same screen; each drawing of a name shows a screen that drawing
// every name up to it would show.
struct ScanOptions {
  // Threads that read and test ranges of the file at once, the calling one
  // among them; 0 for one for each usable processor, at most max_readers.
  // 1 reads on the calling thread alone.
  int readers = 0;
  // Records to a range (each read is one range); 0 for about range_bytes.
  long range_records = 0;
  // Instead, one record after another on the calling thread, with every name
  // drawn: the plain way, which the others are measured against.
  bool one_by_one = false;
};

inline constexpr int max_readers = 4;
inline constexpr long range_bytes = 1024 * 1024;

// Reads the user file that gt::open_user_file opened, from its second record
// to its end, judging each record by settings.  The names to draw, thinned
// by ExaminedNames for a window window_width wide, go to draw_name on the
// calling thread, in file order.  The list is the users selected, in file
// order.  records is about how many records will come (the list's room is
// set aside from it, as select_new_users does).  The reading ends at the
// first range that the file does not fill: where the file ends, or a read
// fails.
UserList scan_user_file(gt::UserFileLayout layout,
                        const SelectionSettings& settings,
                        int window_width,
                        const std::function<void(std::string_view)>& draw_name,
                        long records,
                        const ScanOptions& options = {});

}  // namespace zam::bulletin
