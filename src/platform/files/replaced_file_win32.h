// Putting a finished file in place on Windows.  Windows refuses to replace
// or delete a program file that is running, but lets it be renamed: the
// running image is moved aside first and removed when that becomes possible.
#pragma once

#include <string>

namespace zam::platform {

// Moves replacement over target (both on one volume).  An existing target is
// replaced with ReplaceFileW, which gives the new file the old one's
// attributes, security and creation time and renames the old one aside to a
// name that remove_replaced_images finds; that works for a running program
// too.  Where ReplaceFileW fails, MoveFileExW does the same steps by hand.
// The old file is deleted now or, while it still runs, at the program's next
// start (remove_replaced_images) or at the next reboot.  On failure *reason
// says why, and target is as it was.
bool replace_file(const std::string& replacement,
                  const std::string& target,
                  bool durable,
                  std::string* reason);

// Whether another program holds target open without sharing its deletion,
// which keeps every replacement out (ReplaceFileW and MoveFileExW alike)
// until it lets go.
bool held_without_delete_sharing(const std::string& target);

// Deletes what replace_file left aside of target, where nothing runs it any
// longer.  Called at start-up on the program's own file.
void remove_replaced_images(const std::string& target);

}  // namespace zam::platform
