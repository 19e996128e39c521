#include <sys/auxv.h>

#include "platform/process/raised_privileges.h"

namespace zam::platform {

bool started_with_raised_privileges() {
  // The kernel's own verdict, the one the C library goes by when it ignores
  // LD_PRELOAD and the like; it covers file capabilities too.
  return getauxval(AT_SECURE) != 0;
}

}  // namespace zam::platform
