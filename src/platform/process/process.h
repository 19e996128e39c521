// The four headers of the process together, for code that has not yet
// chosen among them.
#pragma once

#include "platform/process/end_process.h"
#include "platform/process/processors.h"
#include "platform/process/program_file.h"
#include "platform/process/signals.h"
