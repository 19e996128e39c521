/*
 * Any non-empty path counts as a request, "-" included.
 */
#include "bulletin/run_request.h"

namespace zam::bulletin {

bool RenditionPaths::any() const {
  return !utf8.empty() || !utf8_ascii.empty() || !html.empty() || !json.empty() || !png.empty();
}

}  // namespace zam::bulletin
