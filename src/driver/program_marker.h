// The zam program file marker in plain form, defined only in the zam
// executable (see config/program_marker.h for what it is for).
#pragma once

#include <array>

#include "config/program_marker.h"

namespace zam::driver {

extern const std::array<char, config::program_marker_size> program_marker;

// Refers to program_marker in a way no optimiser can see through, so that
// the array stays in the image whatever the build type or linker.
void keep_program_marker();

}  // namespace zam::driver
