/*
 * Stands in where pictures cannot be drawn: each request fails with a reason.
 */
#include "bulletin/renditions/png_rendition.h"

namespace zam::bulletin {

bool png_supported() {
  return false;
}

PngPicture png_rendition(const CellGrid&) {
  PngPicture picture;
  picture.error = "this build has no PNG support";
  return picture;
}

}  // namespace zam::bulletin
