/*
 * Lets go of the lock when a FileLock is destroyed.
 */
#include "platform/files/file_lock.h"

namespace zam::platform {

FileLock::~FileLock() {
  unlock();
}

}  // namespace zam::platform
