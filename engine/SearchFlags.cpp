#include "SearchFlags.h"

unsigned char g_bSearchCancelled = 0;
unsigned char g_bSearchAborted = 0;
