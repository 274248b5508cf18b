#include "dbfBase.h"
