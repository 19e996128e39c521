#include "platform/files/private/link_rule.h"

namespace zam::platform {
namespace {

// The POSIX mode bits, spelt out so that the rule is the same on every system.
constexpr unsigned sticky_bit = 01000;
constexpr unsigned others_write_bit = 00002;

}  // namespace

bool may_follow_link(const LinkPlace& place) {
  const bool shared =
      (place.directory_mode & sticky_bit) != 0 && (place.directory_mode & others_write_bit) != 0;
  return !shared || place.link_uid == place.our_uid || place.link_uid == place.directory_uid;
}

bool link_owner_trusted(unsigned link_uid, unsigned our_uid) {
  return our_uid != 0 || link_uid == 0 || link_uid == our_uid;
}

}  // namespace zam::platform
