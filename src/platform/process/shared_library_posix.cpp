/*
 * Wraps dlopen, dlsym and dlclose around one handle, turning each failure into a message in
 * error_.
 */
#include <dlfcn.h>

#include "platform/process/shared_library.h"

namespace zam::platform {

namespace {

std::string loader_error(const std::string& file_name) {
  const char* reason = dlerror();
  const std::string text = reason != nullptr ? reason : "unknown error";
  // dlerror names the file itself, mostly.
  return text.starts_with(file_name) ? text : file_name + ": " + text;
}

}  // namespace

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) {
    // Addresses obtained from symbol() must not be used after this.
    dlclose(handle_);
  }
}

bool SharedLibrary::open(const std::string& file_name) {
  if (handle_ != nullptr) {
    error_ = file_name + ": another library is loaded here already";
    return false;
  }
  // RTLD_NOW makes unresolved functions fail here, not at their first call.
  handle_ = dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    error_ = loader_error(file_name);
    return false;
  }
  return true;
}

void* SharedLibrary::symbol(const char* name) {
  if (handle_ == nullptr) {
    error_ = std::string(name) + ": no library loaded";
    return nullptr;
  }
  // Clears any older error, so that loader_error reports this lookup.
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) {
    error_ = loader_error(name);
  }
  return address;
}

}  // namespace zam::platform
