// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchFlags.h"

unsigned char g_bSearchCancelled = 0;
unsigned char g_bSearchAborted = 0;
