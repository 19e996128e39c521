#include "platform/command.h"
