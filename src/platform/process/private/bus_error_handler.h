// The handler of SIGBUS, which a read of a mapped file that was cut shorter
// raises.
#pragma once

namespace zam::platform {

// Installs it once, whether or not the other fatal signals are caught (a
// process that only reads a mapped file, as a test may, needs this one too):
// a fault inside a guarded read ends that read (fault_guard.h); any other
// SIGBUS is fatal as ever.  Any thread may call it.
void install_bus_error_handler();

}  // namespace zam::platform
