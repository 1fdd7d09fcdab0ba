// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Add.h"
#include "File.h"

#include <algorithm>

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextCursor>
#include <QTreeView>

#include "AppCommand.h"
#include "DialogBase.h"
#include "DialogUnits.h"
#include "GenreSet.h"
#include "MIDIApp.h"
#include "MessageBox.h"
#include "StyleSet.h"
#include "TuneListModel.h"
#include "ViewSupport.h"
#include "resource.h"

CAdd::BrowseHook CAdd::s_browse;
CAdd::ModalHook CAdd::s_modal;

namespace {

std::string ToStd(const QString& str)
{
    return str.toLocal8Bit().toStdString();
}

// Opens the genre or style set (a failure is reported) and, when a name was
// typed, stores its identifier, found or added, in nID. False when a typed
// name could not be looked up because the set did not open.
template <class NameSet>
bool FindOrAddTyped(NameSet& set, const std::string& strName, long& nID)
{
    const bool bOpen = OpenOrReport(set);
    if (strName.empty())
        return true;
    if (!bOpen)
        return false;
    nID = set.FindOrAdd(strName);
    return true;
}

// A multi-line edit that does not want Return: Enter presses the dialog's
// default button, Ctrl+Enter starts a new line, Tab moves on.
class CCommentsEdit : public QPlainTextEdit {
public:
    CCommentsEdit(QWidget* pParent, QPushButton*& pDefault) : QPlainTextEdit(pParent), m_pDefault(pDefault)
    {
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        connect(this, &QPlainTextEdit::textChanged, this, &CCommentsEdit::KeepWithinLimit);
    }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        const bool bReturn = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
        if (bReturn && (pEvent->modifiers() & Qt::ControlModifier)) {
            insertPlainText("\n");
            return;
        }
        if (bReturn && m_pDefault) {
            m_pDefault->click();
            return;
        }
        QPlainTextEdit::keyPressEvent(pEvent);
    }

private:
    // Like a line edit's maximum length: text typed or pasted beyond the
    // column's length is dropped, the cursor staying where the typing ended.
    void KeepWithinLimit()
    {
        const QString text = toPlainText();
        if (text.size() <= kMaxTextLength)
            return;
        QTextCursor cursor = textCursor();
        const int nExcess = static_cast<int>(text.size()) - kMaxTextLength;
        const int nEnd = cursor.position();
        const int nStart = std::max(nEnd - nExcess, 0);
        cursor.setPosition(nStart);
        cursor.setPosition(nStart + nExcess, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }

    QPushButton*& m_pDefault;
};

} // namespace

CAdd::CAdd(QWidget* pParent) : QDialog(pParent)
{
    setObjectName("IDD_ADD");
    setWindowTitle(tr("Add/Edit"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const CDialogUnits du(this);

    // Each label leads to its field (Alt and the underlined letter).
    auto label = [&](const QString& strText, QWidget* pBuddy) {
        auto* pLabel = new QLabel(strText, this);
        pLabel->setBuddy(pBuddy);
        return pLabel;
    };
    auto edit = [&](const char* szId) {
        auto* pEdit = new QLineEdit(this);
        pEdit->setObjectName(szId);
        pEdit->setMinimumWidth(du.X(60));
        return pEdit;
    };
    auto button = [&](const char* szId, const QString& strText, int cy) {
        auto* pButton = new QPushButton(strText, this);
        pButton->setObjectName(szId);
        pButton->setMinimumSize(du.X(50), du.Y(cy));
        pButton->setAutoDefault(false);
        return pButton;
    };

    // Controls in tab order: the fields top to bottom, then the buttons.
    m_pTitle = edit("IDC_TUNE_TITLE");
    m_pComposer = edit("IDC_COMPOSER");
    m_pPathEdit = edit("IDC_PATH");
    m_pPathEdit->setReadOnly(true);
    m_pBrowse = button("IDC_BROWSE", tr("&Browse"), 14);
    m_pGenre = edit("IDC_GENRE");
    m_pGenre->setMaximumWidth(du.X(100));
    m_pStyle = edit("IDC_STYLE");
    m_pStyle->setMaximumWidth(du.X(100));
    m_pOK = nullptr;
    m_pComments = new CCommentsEdit(this, m_pOK);
    m_pComments->setObjectName("IDC_COMMENTS");
    m_pComments->setMinimumHeight(du.Y(24));
    m_pOK = button("IDOK", tr("OK"), 16);
    m_pOK->setDefault(true);
    m_pCancel = button("IDCANCEL", tr("Cancel"), 16);

    // The fields on the left, OK and Cancel at the top right; the path and
    // the comments take the whole width, the comments what height there is.
    auto* pGrid = new QGridLayout(this);
    pGrid->setContentsMargins(du.X(7), du.Y(7), du.X(7), du.Y(7));
    pGrid->setHorizontalSpacing(du.X(40));
    pGrid->setVerticalSpacing(du.Y(2));
    pGrid->addWidget(label(tr("&Tune Title"), m_pTitle), 0, 0);
    pGrid->addWidget(m_pTitle, 1, 0);
    pGrid->addWidget(label(tr("C&omposer"), m_pComposer), 2, 0);
    pGrid->addWidget(m_pComposer, 3, 0);
    pGrid->addWidget(label(tr("&Path/Filename"), m_pPathEdit), 4, 0);
    pGrid->addWidget(m_pPathEdit, 5, 0, 1, 2);
    auto* pNames = new QGridLayout;
    pNames->setHorizontalSpacing(du.X(24));
    pNames->setVerticalSpacing(du.Y(2));
    pNames->addWidget(label(tr("&Genre"), m_pGenre), 0, 0);
    pNames->addWidget(m_pGenre, 1, 0);
    pNames->addWidget(label(tr("&Style"), m_pStyle), 0, 1);
    pNames->addWidget(m_pStyle, 1, 1);
    pNames->setColumnStretch(2, 1);
    pGrid->addLayout(pNames, 6, 0, 2, 1);
    pGrid->addWidget(m_pBrowse, 6, 1, Qt::AlignTop);
    pGrid->addWidget(label(tr("Co&mments"), m_pComments), 8, 0);
    pGrid->addWidget(m_pComments, 9, 0, 1, 2);
    pGrid->setRowStretch(9, 1);
    auto* pButtons = new QVBoxLayout;
    pButtons->setSpacing(du.Y(3));
    pButtons->addWidget(m_pOK);
    pButtons->addWidget(m_pCancel);
    pButtons->addStretch();
    pGrid->addLayout(pButtons, 0, 1, 4, 1);
    pGrid->setColumnStretch(0, 1);
    resize(du.Size(404, 214));
    setTabOrder(m_pComments, m_pOK);
    setTabOrder(m_pOK, m_pCancel);

    // The typed texts stop at the length of their columns. The path is set by
    // Browse and shown whole: the database refuses one that is too long.
    for (QLineEdit* pEdit : {m_pTitle, m_pComposer, m_pGenre, m_pStyle})
        pEdit->setMaxLength(kMaxTextLength);

    connect(m_pOK, &QPushButton::clicked, this, [this] {
        AfxRunCommand([&] { OnBnClickedOk(); });
        // A save that stopped on an error leaves the dialog open and no pending row.
        if (m_TuneSet.IsOpen())
            AbandonTuneSet();
    });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { AfxRunCommand([&] { OnBnClickedCancel(); }); });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { AfxRunCommand([&] { OnBnClickedBrowse(); }); });
}

CAdd::~CAdd() = default;

void CAdd::showEvent(QShowEvent* pEvent)
{
    if (!pEvent->spontaneous())
        FitToScreen(this);
    QDialog::showEvent(pEvent);
}

std::string CAdd::StripPath(const std::string& strPath)
{
    const std::size_t nPos = strPath.rfind('/');
    return nPos == std::string::npos ? strPath : strPath.substr(nPos + 1);
}

void CAdd::AbandonTuneSet()
{
    try {
        m_TuneSet.CancelUpdate();
        m_TuneSet.Close();
    } catch (const CDBException& e) {
        e.ReportError();
    }
}

int CAdd::RunModal(QTreeView* pList, bool bAdd)
{
    m_pList = pList;
    m_bAdd = bAdd;
    m_nItem = FirstSelected(m_pList);
    if (!m_bAdd && m_nItem == -1) {
        // Over the main window, like Delete's box: this dialog is not shown.
        MessageBox(m_pList, tr("Select a row first").toStdString(), tr("Edit").toStdString(), MB_OK);
        return 0;
    }
    AfxRunCommand([&] { OnInitDialog(); });
    if (m_bInitFailed) {
        // The tune could not be read: no dialog, so that OK cannot overwrite
        // the stored tune with empty fields.
        if (m_TuneSet.IsOpen())
            AbandonTuneSet();
        Deselect(m_pList, m_nItem);
        return 0;
    }
    if (s_modal)
        s_modal(*this);
    else
        exec();
    return 0;
}

bool CAdd::OnInitDialog()
{
    m_pTitle->setFocus();
    if (m_bAdd)
        return false;

    m_bInitFailed = true; // until every table has been read
    m_nItem = FirstSelected(m_pList);
    m_nTuneID = static_cast<long>(m_pList->model()->index(m_nItem, 0).data(CTuneListModel::TuneIDRole).toLongLong());
    if (m_TuneSet.IsOpen())
        m_TuneSet.Close();
    m_TuneSet.m_strFilter = "TuneID=" + std::to_string(m_nTuneID);
    if (!OpenOrReport(m_TuneSet))
        return true;
    m_pTitle->setText(ToQString(m_TuneSet.m_TuneTitle));
    m_pComposer->setText(ToQString(m_TuneSet.m_Composer));
    m_pPathEdit->setText(ToQString(m_TuneSet.m_FileName));
    m_pComments->setPlainText(ToQString(m_TuneSet.m_Comments));
    const long nGenreID = m_TuneSet.m_GenreID;
    const long nStyleID = m_TuneSet.m_StyleID;
    m_TuneSet.Close(); // the filter stays set for OK

    std::string strGenre;
    std::string strStyle;
    if (!CGenreSet::ReadName(nGenreID, strGenre))
        return true;
    if (!CStyleSet::ReadName(nStyleID, strStyle))
        return true;
    m_pGenre->setText(ToQString(strGenre));
    m_pStyle->setText(ToQString(strStyle));
    m_bInitFailed = false;
    return true;
}

void CAdd::OnBnClickedOk()
{
    if (m_bAdd) {
        AddTune();
        return;
    }
    if (!OpenOrReport(m_TuneSet))
        return; // the dialog stays open; nothing was written
    m_TuneSet.Edit();
    const std::string strTitle = ToStd(m_pTitle->text());
    const std::string strComposer = ToStd(m_pComposer->text());
    // Stored absolute and normalised: the same file has one name.
    const std::string strFileName = AbsoluteNormalPath(ToStd(m_pPathEdit->text()));
    const std::string strComments = ToStd(m_pComments->toPlainText());
    m_TuneSet.m_TuneTitle = strTitle;
    m_TuneSet.m_Composer = strComposer;
    m_TuneSet.m_FileName = strFileName;
    m_TuneSet.m_Comments = strComments;

    const std::string strGenre = ToStd(m_pGenre->text());
    CGenreSet genres;
    if (!FindOrAddTyped(genres, strGenre, m_TuneSet.m_GenreID)) {
        AbandonTuneSet();
        return;
    }
    if (strGenre.empty()) {
        m_TuneSet.m_GenreID = 0;
        if (genres.IsOpen())
            genres.Close();
    }

    const std::string strStyle = ToStd(m_pStyle->text());
    CStyleSet styles;
    if (!FindOrAddTyped(styles, strStyle, m_TuneSet.m_StyleID)) {
        AbandonTuneSet();
        return;
    }
    if (strStyle.empty()) {
        m_TuneSet.m_StyleID = 0;
        if (styles.IsOpen())
            styles.Close();
    }

    m_TuneSet.Update();

    // The tune's row changes in place and stays the list's current row.
    m_TuneSet.Close();
    if (auto* pModel = qobject_cast<CTuneListModel*>(m_pList->model()))
        pModel->UpdateTune({m_nTuneID, strTitle, strFileName, strComments, strGenre, strStyle, strComposer});
    Deselect(m_pList, m_nItem);
    done(IDOK);
}

void CAdd::AddTune()
{
    const std::string strTitle = ToStd(m_pTitle->text());
    const std::string strPath = ToStd(m_pPathEdit->text());
    const std::string strGenre = ToStd(m_pGenre->text());
    const std::string strStyle = ToStd(m_pStyle->text());
    const std::string strComments = ToStd(m_pComments->toPlainText());
    const std::string strComposer = ToStd(m_pComposer->text());

    if (strTitle.empty() && strPath.empty() && strGenre.empty() && strStyle.empty() && strComments.empty() &&
        strComposer.empty()) {
        done(IDOK);
        return;
    }

    // Any filled field starts a tune row, a genre or style alone included
    // (titled "none" like every tune without a title), so that a genre or
    // style is never saved without the tune it was typed for.
    if (m_TuneSet.IsOpen())
        m_TuneSet.Close();
    m_TuneSet.m_strFilter.clear();
    if (!OpenOrReport(m_TuneSet))
        return; // the dialog stays open; nothing was written
    m_TuneSet.AddNew();
    const long nNewID = m_TuneSet.AssignNewID();
    m_TuneSet.m_TuneTitle = strTitle.empty() ? std::string("none") : strTitle;
    m_TuneSet.m_FileName = AbsoluteNormalPath(strPath);
    m_TuneSet.m_Comments = strComments;
    m_TuneSet.m_Composer = strComposer;

    CGenreSet genres;
    if (!FindOrAddTyped(genres, strGenre, m_TuneSet.m_GenreID)) {
        AbandonTuneSet();
        return;
    }
    CStyleSet styles;
    if (!FindOrAddTyped(styles, strStyle, m_TuneSet.m_StyleID)) {
        AbandonTuneSet();
        return;
    }

    m_TuneSet.Update();
    m_TuneSet.m_strFilter = "TuneID=" + std::to_string(nNewID);
    m_TuneSet.Requery();

    if (auto* pModel = qobject_cast<CTuneListModel*>(m_pList->model())) {
        pModel->AddTune({m_TuneSet.m_TuneID, m_TuneSet.m_TuneTitle, m_TuneSet.m_FileName, m_TuneSet.m_Comments, strGenre,
                         strStyle, m_TuneSet.m_Composer});
    }
    m_TuneSet.Close();
    Deselect(m_pList, m_nItem);
    done(IDOK);
}

void CAdd::OnBnClickedCancel()
{
    if (m_TuneSet.IsOpen()) {
        m_TuneSet.CancelUpdate();
        m_TuneSet.Close();
    }
    Deselect(m_pList, m_nItem);
    done(IDCANCEL);
}

void CAdd::reject()
{
    AfxRunCommand([&] { OnBnClickedCancel(); });
}

void CAdd::OnBnClickedBrowse()
{
    std::string strChosen;
    if (s_browse) {
        strChosen = s_browse(this);
    } else {
        QFileDialog dlg(this, tr("Open"));
        if (const QString strFolder = BrowseFolder(); !strFolder.isEmpty())
            dlg.setDirectory(strFolder);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setNameFilters({tr("MIDI Files (*.mid)"), tr("All files (*)")});
        dlg.setDefaultSuffix("mid");
        dlg.selectFile("*.mid");
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            strChosen = ToStd(dlg.selectedFiles().front());
    }
    if (!strChosen.empty()) {
        m_strPath = strChosen;
        QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName)
            .setValue(kLastBrowseFolderKey, QFileInfo(ToQString(strChosen)).absolutePath());
    }
    m_pPathEdit->setText(ToQString(m_strPath));
}

QString CAdd::BrowseFolder() const
{
    // The folder of the file in the box, else that of the last file chosen.
    const QFileInfo current(m_pPathEdit->text());
    if (!m_pPathEdit->text().isEmpty() && current.absoluteDir().exists())
        return current.absolutePath();
    const QString strLast = QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).value(kLastBrowseFolderKey).toString();
    return QFileInfo(strLast).isDir() ? strLast : QString();
}
