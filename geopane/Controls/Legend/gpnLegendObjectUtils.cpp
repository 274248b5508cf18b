#include "gpnLegendObjectUtils.h"
