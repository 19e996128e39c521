// The headless backend's standard streams, one way per system.
#pragma once

#include <cstddef>
#include <string>

namespace zam::platform {

// Readies the key input: binary reads on Windows, where a text-mode stream
// would drop CRs and end at a Ctrl+Z.  Nothing to do on POSIX.
void prepare_input(int fd);
// Reads what is there, waiting for at least one byte; 0 at the end of the
// input, -1 on an error (interruptions are retried).
long read_input(int fd, char* buffer, std::size_t size);
// Whether a byte can be read at once (or the input has ended).
bool input_ready(int fd);
// Writes all bytes; errors are dropped (there is nobody left to tell).
void write_output(int fd, const std::string& bytes);

}  // namespace zam::platform
