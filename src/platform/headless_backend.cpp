#include "platform/headless_backend.h"
