// What a rewritten or replaced file keeps of the file it was: extended
// attributes, set-id bits and file capabilities, and its times.
#pragma once

#include <sys/stat.h>

#include <string>

namespace zam::platform {

// Copies the extended attributes of the file at from (ACLs among them) onto
// to_fd, or with only_capability only its file capabilities.  False when one
// could not be kept; a security attribute (file capabilities) that we are
// not permitted to set does not count.
bool copy_attributes(const std::string& from, int to_fd, bool only_capability);

// A write or a truncation by us drops set-id bits and file capabilities, as
// the kernel does for any write: this puts original's back on fd, after the
// last write, taking the capabilities from the file at target.  False with
// error ("target: reason").
bool put_back_privileges(int fd,
                         const struct stat& original,
                         const std::string& target,
                         std::string& error);

// What a write into a file drops, read from the file open as fd (which is
// original) before the write.
struct Privileges {
  mode_t mode = 0;  // with its set-id bits
  bool has_capability = false;
  std::string capability;  // security.capability's value
};
Privileges privileges_of(int fd, const struct stat& original);

// Whether what a write into the file open as fd drops can be put back
// afterwards: privileges, and with keep_times also original's times.  Tried
// on fd now, by setting each to the value it has, which changes nothing.
// False with error ("target: ... cannot be kept: reason") when one cannot:
// a member of the file's group may write it, but not set its mode or times.
bool may_put_back(int fd,
                  const Privileges& privileges,
                  const struct stat* times,
                  const std::string& target,
                  std::string& error);

// Puts privileges back on fd after the last write.  False with error.
bool put_back(int fd, const Privileges& privileges, const std::string& target, std::string& error);

// Gives fd original's access and modification times, after the last write,
// which would move the modification time again.  False with error.
bool put_back_times(int fd,
                    const struct stat& original,
                    const std::string& target,
                    std::string& error);

}  // namespace zam::platform
