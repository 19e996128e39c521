/*
 * Stands in for descriptor paths on Windows: no path is ever recognised as one, and a write fails
 * with the same text that descriptor_refusal gives.
 */
#include "platform/files/named_descriptor.h"

namespace zam::platform {

std::optional<int> named_descriptor(const std::string&) {
  return std::nullopt;
}

std::string descriptor_refusal(int fd) {
  return "descriptor " + std::to_string(fd) + " cannot be named on this system";
}

std::optional<FileIdentity> descriptor_identity(int) {
  return std::nullopt;
}

bool write_descriptor(int fd, std::string_view, std::string& error) {
  error = descriptor_refusal(fd);
  return false;
}

}  // namespace zam::platform
