/*
 * Tests the write bit of one class only: owner, else group, else others.
 */
#include "platform/files/private/write_permission_posix.h"

#include <unistd.h>

#include <vector>

namespace zam::platform {

bool mode_allows_write(const struct stat& st) {
  uid_t uid = geteuid();
  if (uid == 0 || uid == st.st_uid) {
    // No fall-through: the owner of a 0466 file gets false, though group and others may write.
    return (st.st_mode & S_IWUSR) != 0;
  }
  // Checked separately, since getgroups need not list the effective group.
  bool in_group = getegid() == st.st_gid;
  if (!in_group) {
    int count = getgroups(0, nullptr);
    if (count > 0) {
      std::vector<gid_t> groups(static_cast<std::size_t>(count));
      count = getgroups(count, groups.data());
      for (int i = 0; i < count; ++i) {
        in_group = in_group || groups[static_cast<std::size_t>(i)] == st.st_gid;
      }
    }
  }
  return (st.st_mode & (in_group ? S_IWGRP : S_IWOTH)) != 0;
}

}  // namespace zam::platform
