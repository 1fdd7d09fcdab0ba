#include "OdbcHandle.h"
