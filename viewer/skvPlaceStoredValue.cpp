#include "skvPlaceStoredValue.h"
