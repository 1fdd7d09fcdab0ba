// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programs' version: the project's release number, with `git describe`
// in brackets when built from a checkout, e.g. "1.20 (git 07d3cc3-dirty)".

const char* MidiVersion();
