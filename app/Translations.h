// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program in the desktop's language (LANGUAGE, else LC_ALL, LC_MESSAGES,
// LANG): its own texts from the translations carried in the binary, and
// Qt's (the buttons of standard boxes) from Qt's installed ones. English,
// and a language without a translation, keep the texts as written.

class QCoreApplication;

void InstallTranslations(QCoreApplication& app);
