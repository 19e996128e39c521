// The new file that a replacement is written to, beside its target.
#pragma once

#include <string>

namespace zam::platform {

struct ReplacementFile {
  int fd = -1;              // open for writing
  bool unnamed = false;     // O_TMPFILE: no name until it is linked in
  std::string name;         // else its hidden name, while it has one
  int temporary_slot = -1;  // where a fatal signal finds the name to remove
  // Holds the file's lock (abandoned_copies_posix.h) from its making until
  // it is in place or gone.
  int lock_fd = -1;
};

// Makes a new file, mode 0600, in the directory open as dir_fd, for the
// replacement of base: unnamed where the file system allows and /proc lets
// it be linked in later, else under a hidden name that a fatal signal
// removes.  Either is locked before anyone can find it.  False with errno
// set when neither can be made.
bool make_replacement_file(int dir_fd, const std::string& base, ReplacementFile& file);

// Closes the file and removes its name, if it still has one, then lets go of
// its lock.
void remove_replacement_file(int dir_fd, ReplacementFile& file);

// The file has been renamed over its target: its name is no longer its own.
void forget_replacement_name(ReplacementFile& file);

}  // namespace zam::platform
