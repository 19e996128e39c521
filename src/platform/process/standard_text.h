// Text for the user on standard output and standard error.
#pragma once

#include <cstdio>
#include <string_view>

namespace zam::platform {

// Writes text to stream (stdout or stderr) after what the stream holds
// already.  On Windows the text is first made UTF-8 throughout
// (utf8_or_cp437_text), so that every line on a stream has one encoding;
// where the stream is a console it is then handed over as UTF-16, since a
// console would read bytes in its own code page.  Elsewhere, and into a file
// or a pipe, the bytes go through the stream.  Returns false when not all of
// the text could be written (or the stream could not be flushed before the
// console took it); a stream's own buffer is still to be flushed by the
// caller.
bool write_text(std::FILE* stream, std::string_view text);

}  // namespace zam::platform
