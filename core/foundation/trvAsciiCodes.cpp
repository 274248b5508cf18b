#include "trvAsciiCodes.h"
