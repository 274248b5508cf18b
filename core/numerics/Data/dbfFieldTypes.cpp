#include "dbfFieldTypes.h"
