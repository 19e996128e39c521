// The rule that decides whether a symbolic link is followed.
#pragma once

namespace zam::platform {

// Where a symbolic link lies.
struct LinkPlace {
  unsigned link_uid = 0;        // the link's owner
  unsigned directory_uid = 0;   // the owner of the directory holding it
  unsigned directory_mode = 0;  // that directory's mode bits
  unsigned our_uid = 0;         // the effective uid following it
};
// The kernel's protected-symlinks rule, applied whether or not the kernel is
// set to apply it: a link in a sticky, world-writable directory (such as /tmp
// or a shared bulletin folder) is followed only when it is ours or belongs to
// the directory's owner.  Anyone may plant a link there; following it would
// let them choose the file that we replace.  Pure: Windows has no such
// directories, so there the rule never refuses.
bool may_follow_link(const LinkPlace& place);

// Run as root, a link of another user's would let them choose, wherever it
// lies, the file that we replace with root's rights: it is followed only when
// it is ours or root's.  Pure: Windows has no such ids, and never asks.
bool link_owner_trusted(unsigned link_uid, unsigned our_uid);

}  // namespace zam::platform
