// The editor names its keys as key::esc, key::f1 and so on.
#pragma once

#include "platform/backend/keys.h"

namespace zam::editor {

namespace key = platform::key;

}  // namespace zam::editor
