// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutDlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "DialogUnits.h"
#include "MessageBox.h"
#include "MidiVersion.h"
#include "resource.h"

// Builds the fixed-size About box by hand, without a layout, placing its parts in dialog units. OK
// and reject() both finish through done(), so the caller of exec() gets IDOK or IDCANCEL as the
// result.
CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName("IDD_ABOUTBOX");
    setWindowTitle(tr("About Quavero"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CDialogUnits du(this);
    setFixedSize(du.Size(235, 73));

    // The application icon at its standard size of 32 pixels.
    auto* pIcon = new QLabel(this);
    pIcon->setObjectName("IDR_MAINFRAME");
    pIcon->setAccessibleName("MIDI");
    pIcon->setPixmap(QIcon(":/icons/midi.svg").pixmap(32, 32));
    // Only the position scales with the dialog units; the size stays at 32 pixels to match the
    // pixmap.
    pIcon->setGeometry(du.X(11), du.Y(11), 32, 32);

    auto* pVersion = new QLabel(tr("Version %1").arg(MidiVersion()), this);
    pVersion->setObjectName("IDC_STATIC");
    pVersion->move(du.X(40), du.Y(10));
    // No layout sizes this label, so it must be fitted to its text, whose length varies with
    // version and translation.
    pVersion->adjustSize();

    auto* pOK = new QPushButton(tr("OK"), this);
    pOK->setObjectName("IDOK");
    pOK->setGeometry(du.Rect(178, 7, 50, 16));
    pOK->setDefault(true);
    connect(pOK, &QPushButton::clicked, this, [this] { done(IDOK); });
}

void CAboutDlg::reject()
{
    done(IDCANCEL);
}
