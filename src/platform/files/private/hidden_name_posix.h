// Names for files that are not meant to be seen.
#pragma once

#include <string>
#include <string_view>

namespace zam::platform {

// A name no other writer is using: "." and base (cut short to leave room
// within NAME_MAX), ".zam-" and six random characters.
std::string hidden_name(const std::string& base);

// Pure: whether name is one that hidden_name(base) could give.
bool is_hidden_name_of(std::string_view name, const std::string& base);

}  // namespace zam::platform
