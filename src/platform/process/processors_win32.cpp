/*
 * Counts the processors in the process's affinity mask; moving a thread does nothing here.
 */
#include <windows.h>

#include <bitset>

#include "platform/process/processors.h"

namespace zam::platform {

int usable_processors() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) == 0) {
    return 1;
  }
  // Each set bit is one processor: a mask of 0x0F gives 4.
  const int count = static_cast<int>(std::bitset<sizeof(DWORD_PTR) * 8>(process_mask).count());
  return count > 0 ? count : 1;
}

void move_to_another_processor(std::thread&, int) {}

}  // namespace zam::platform
