// Reads of a mapped file's bytes that another process may cut short.  Only
// the file map reads through this.
#pragma once

namespace zam::platform {

// Runs read(context) and returns true, or returns false as soon as it
// touches a page of the bytes from begin to end (a FileMap's) that the file
// no longer holds, because another process cut it shorter.  read is then left
// where it touched the page, not unwound: at every point where it reads those
// bytes it must hold no lock, be in no allocation, and have no object alive
// whose destructor would matter.  Any thread may call it.  Windows maps no
// files, so there it only runs read.
bool read_catching_faults(const void* begin,
                          const void* end,
                          void (*read)(void* context),
                          void* context);

}  // namespace zam::platform
