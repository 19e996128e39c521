/*
 * Gives a fixed answer without asking the system anything.
 */
#include "platform/process/raised_privileges.h"

namespace zam::platform {

bool started_with_raised_privileges() {
  return false;
}

}  // namespace zam::platform
