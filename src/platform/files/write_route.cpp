#include "platform/files/private/write_route.h"

namespace zam::platform {

WriteRoute choose_write_route(const ReplaceFacts& facts) {
  if (facts.special) {
    return WriteRoute::direct;
  }
  if (!facts.target_exists) {
    return facts.replacement_made ? WriteRoute::replace : WriteRoute::refuse;
  }
  // A writer that may not rewrite in place (the program file, which cannot
  // be written while it runs) accepts that its hard links are split.
  const bool loses =
      !facts.identity_kept || !facts.attributes_kept || (facts.links > 1 && facts.rewrite_in_place);
  if (facts.replacement_made && !loses) {
    return WriteRoute::replace;
  }
  return facts.rewrite_in_place ? WriteRoute::in_place : WriteRoute::refuse;
}

}  // namespace zam::platform
