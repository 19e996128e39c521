// Which file an open Windows handle is.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/files/file.h"

namespace zam::platform {

// The volume and file index of handle; nullopt for an invalid handle or when
// the system cannot tell.
std::optional<FileIdentity> identity_of_handle(HANDLE handle);

}  // namespace zam::platform
