// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// For "midi" and a German locale, load tries names such as midi_de. A translator that finds no
// file is deleted at once.
void Install(QCoreApplication& app, const QString& strName, const QString& strFolder)
{
    auto* pTranslator = new QTranslator(&app); // the application owns it
    if (pTranslator->load(QLocale(), strName, "_", strFolder))
        QCoreApplication::installTranslator(pTranslator);
    else
        delete pTranslator;
}

} // namespace

void InstallTranslations(QCoreApplication& app)
{
    // Qt asks the translator installed last first, so the program's own texts take precedence over
    // Qt's.
    Install(app, "qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    Install(app, "midi", ":/i18n");
}
