// The three standard descriptors, made sure of before anything is opened.
#pragma once

namespace zam::platform {

// Opens /dev/null on each of descriptors 0 to 2 that the caller left closed
// (zam <&-), so that no file we open later lands on one of them: the program
// file taken for the keyboard, a bulletin for standard output.  Windows gives
// every process its three handles: there it does nothing.
void open_closed_standard_descriptors();

}  // namespace zam::platform
