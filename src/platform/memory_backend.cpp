#include "platform/memory_backend.h"
