#include "platform/key_parser.h"
