// Paths that name one of our own descriptors rather than a file: /dev/stdout,
// /dev/stderr, /dev/fd/N and /proc/self/fd/N.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file.h"

namespace zam::platform {

// The descriptor that a path from resolve_path names, which stops at the
// entry of our own /proc/PID/fd.  Replacing the file that such an entry points
// at would put a new file in place of a log that the caller opened for us to
// append to; on Windows no path names one.
std::optional<int> named_descriptor(const std::string& resolved);

// Why fd cannot take an output's bytes ("descriptor 4 is not open"), or ""
// when it can: it must be open for writing, and not one that we opened
// ourselves.
std::string descriptor_refusal(int fd);

// The file that fd is open on, if it is a file.
std::optional<FileIdentity> descriptor_identity(int fd);

// Writes bytes to fd where the caller left its position, or at the end when
// they opened it to append.  False with error ("descriptor N: reason").
bool write_descriptor(int fd, std::string_view bytes, std::string& error);

}  // namespace zam::platform
