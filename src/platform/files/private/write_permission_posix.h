// Whether a file's mode bits let us write it.
#pragma once

#include <sys/stat.h>

namespace zam::platform {

// The owner's write bit when we own the file, else the group's when we are
// in its group, else the others' bit.  Root counts as the owner, so that a
// file with no owner write bit reads as the DOS read-only attribute even
// though root would pass access().
bool mode_allows_write(const struct stat& st);

}  // namespace zam::platform
