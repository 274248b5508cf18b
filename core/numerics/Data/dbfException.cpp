#include "dbfException.h"
