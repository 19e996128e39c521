/*
 * Identifies an open file by volume serial number and 64-bit file index, giving nullopt for an
 * invalid handle or a failed query.
 */
#include "platform/files/private/handle_identity_win32.h"

namespace zam::platform {

std::optional<FileIdentity> identity_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &info) == 0) {
    return std::nullopt;
  }
  return FileIdentity{
      info.dwVolumeSerialNumber,
      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace zam::platform
