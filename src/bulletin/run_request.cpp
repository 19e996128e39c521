/*
 * Finds whether a run asks for any rendition by testing each rendition_kinds row's path.
 */
#include "bulletin/run_request.h"

#include "bulletin/rendition_kinds.h"

namespace zam::bulletin {

bool RenditionPaths::any() const {
  for (const RenditionKind& kind : rendition_kinds()) {
    if (!(this->*kind.path).empty()) {
      return true;
    }
  }
  return false;
}

}  // namespace zam::bulletin
