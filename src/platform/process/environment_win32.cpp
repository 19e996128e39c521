#include <windows.h>

#include <cstdlib>

#include "platform/process/environment.h"

namespace zam::platform {

void set_env(const std::string& name, const std::optional<std::string>& value) {
  // The C runtime's copy, which getenv reads, and the process environment,
  // which CreateProcess hands to a child.  An empty value is kept as set:
  // _putenv_s would remove the variable instead.
  if (value && !value->empty()) {
    _putenv_s(name.c_str(), value->c_str());
    SetEnvironmentVariableA(name.c_str(), value->c_str());
    return;
  }
  _putenv_s(name.c_str(), "");
  SetEnvironmentVariableA(name.c_str(), value ? "" : nullptr);
}

}  // namespace zam::platform
