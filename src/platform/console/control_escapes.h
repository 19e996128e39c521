// Text from the command line or a file, made safe to quote in a message.
#pragma once

#include <string>
#include <string_view>

namespace zam::platform {

// text with every byte that a terminal would act on written out instead:
// \n, \r and \t by name, the other C0 controls, DEL and the C1 controls (as
// one byte, or as UTF-8) as \xHH, and so is any byte that begins no valid
// UTF-8 sequence.  Printable ASCII, backslashes included (DOS paths are full
// of them), and valid UTF-8 stay as they are, so a message that quotes the
// result is one line that cannot drive the terminal it is shown on.
std::string escape_controls(std::string_view text);

}  // namespace zam::platform
