// Reads of a mapped file's bytes that another process may cut short.  Only
// the file map reads through this (POSIX; Windows maps no files).
#pragma once

namespace zam::platform {

// Runs read(context) and returns true, or returns false as soon as it
// touches a page of the bytes from begin to end (a FileMap's) that the file
// no longer holds, because another process cut it shorter.  read is then left
// where it touched the page, not unwound: at every point where it reads those
// bytes it must hold no lock, be in no allocation, and have no object alive
// whose destructor would matter.  Any thread may call it.
bool read_catching_faults(const void* begin,
                          const void* end,
                          void (*read)(void* context),
                          void* context);

// For the SIGBUS handler: when address lies in the bytes that this thread is
// reading through read_catching_faults, ends that read, which then returns
// false, and does not return; otherwise returns.  Async-signal-safe.
void leave_faulted_read(const void* address);

}  // namespace zam::platform
