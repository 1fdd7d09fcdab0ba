// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Options > Choose SoundFont...: a file dialog for SoundFont files; a file
// that FluidSynth loads becomes the SoundFont setting, one that it cannot
// load is reported in a box and the setting stays as it was.

class QWidget;

void OnOptionsSoundFont(QWidget* pParent);
