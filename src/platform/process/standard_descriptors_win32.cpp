/*
 * Empty, so callers need no system test of their own.
 */
#include "platform/process/standard_descriptors.h"

namespace zam::platform {

void open_closed_standard_descriptors() {}

}  // namespace zam::platform
