// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Process-wide flags of the melody search.

// 1 once the user cancelled the running search run; 0 from the moment a run
// has its progress strip up.
extern unsigned char g_bSearchCancelled;

// 1 when a directory search was abandoned (Search Directory dialog cancelled,
// nothing ticked, warning declined, folder walk cancelled); 0 when a walk starts.
extern unsigned char g_bSearchAborted;
