// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory the program has freed, given back to the system.

// The C library keeps what is freed for later allocations, in each thread's
// heap: after a search, which frees the results of a whole collection and
// the buffers of the threads that read it at once, the window would go on
// holding the most it ever needed. Gives back what is free now; does nothing
// where the C library cannot.
void ReturnFreedMemory();
