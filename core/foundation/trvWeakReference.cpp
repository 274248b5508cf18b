#include "trvWeakReference.h"
