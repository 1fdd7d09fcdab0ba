#include "Add.h"
#include "File.h"

#include <algorithm>

#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>

#include "AppCommand.h"
#include "DialogUnits.h"
#include "GenreSet.h"
#include "MessageBox.h"
#include "StyleSet.h"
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
    setWindowTitle("Add/Edit");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CDialogUnits du(this);
    setFixedSize(du.Size(404, 214));

    auto label = [&](const char* szText, int x, int y) {
        auto* pLabel = new QLabel(szText, this);
        pLabel->move(du.X(x), du.Y(y));
        pLabel->adjustSize();
    };
    auto edit = [&](const char* szId, int x, int y, int cx, int cy) {
        auto* pEdit = new QLineEdit(this);
        pEdit->setObjectName(szId);
        pEdit->setGeometry(du.Rect(x, y, cx, cy));
        return pEdit;
    };
    auto button = [&](const char* szId, const char* szText, int x, int y, int cx, int cy) {
        auto* pButton = new QPushButton(szText, this);
        pButton->setObjectName(szId);
        pButton->setGeometry(du.Rect(x, y, cx, cy));
        pButton->setAutoDefault(false);
        return pButton;
    };

    // Controls in tab order.
    label("Tune Title", 7, 11);
    m_pTitle = edit("IDC_TUNE_TITLE", 7, 22, 300, 14);
    label("Composer", 7, 41);
    m_pComposer = edit("IDC_COMPOSER", 7, 52, 300, 14);
    label("Path/Filename", 7, 72);
    m_pPathEdit = edit("IDC_PATH", 7, 83, 390, 14);
    m_pPathEdit->setReadOnly(true);
    label("Comments", 7, 136);
    m_pOK = nullptr;
    m_pComments = new CCommentsEdit(this, m_pOK);
    m_pComments->setObjectName("IDC_COMMENTS");
    m_pComments->setGeometry(du.Rect(7, 147, 390, 60));
    m_pOK = button("IDOK", "OK", 347, 7, 50, 16);
    m_pOK->setDefault(true);
    m_pCancel = button("IDCANCEL", "Cancel", 347, 26, 50, 16);
    m_pBrowse = button("IDC_BROWSE", "Browse", 347, 106, 50, 14);
    label("Genre", 7, 100);
    m_pGenre = edit("IDC_GENRE", 7, 111, 100, 14);
    label("Style", 131, 99);
    m_pStyle = edit("IDC_STYLE", 131, 110, 100, 14);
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

int CAdd::RunModal(QTreeWidget* pList, bool bAdd)
{
    m_pList = pList;
    m_bAdd = bAdd;
    m_nItem = FirstSelected(m_pList);
    if (!m_bAdd && m_nItem == -1) {
        // Over the main window, like Delete's box: this dialog is not shown.
        MessageBox(m_pList, "Select a row first", "Edit", MB_OK);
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
    m_nTuneID = static_cast<long>(m_pList->topLevelItem(m_nItem)->data(0, Qt::UserRole).toLongLong());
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

    // Replace the list row: a new row at the same place, the old one removed.
    auto* pItem = new QTreeWidgetItem;
    pItem->setText(0, ToQString(strTitle));
    m_pList->insertTopLevelItem(m_nItem, pItem);
    if (const std::string strFile = StripPath(strFileName); !strFile.empty())
        pItem->setText(1, ToQString(strFile));
    if (!strComments.empty())
        pItem->setText(2, ToCellText(strComments));
    if (!strGenre.empty())
        pItem->setText(3, ToQString(strGenre));
    if (!strStyle.empty())
        pItem->setText(4, ToQString(strStyle));
    pItem->setText(5, ToQString(strComposer));
    m_TuneSet.Close();
    // The edited tune keeps the list's current row: the new row takes it over
    // from the old one, so that nothing moves to a neighbour.
    RemoveRow(m_pList, m_nItem + 1, pItem);
    Deselect(m_pList, m_nItem);
    pItem->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(m_nTuneID));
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

    auto* pItem = new QTreeWidgetItem;
    pItem->setText(0, ToQString(m_TuneSet.m_TuneTitle));
    pItem->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(m_TuneSet.m_TuneID));
    m_pList->insertTopLevelItem(m_pList->topLevelItemCount(), pItem);
    pItem->setText(1, ToQString(StripPath(m_TuneSet.m_FileName)));
    pItem->setText(2, ToCellText(m_TuneSet.m_Comments));
    pItem->setText(3, ToQString(strGenre));
    pItem->setText(4, ToQString(strStyle));
    pItem->setText(5, ToQString(m_TuneSet.m_Composer));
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
        QFileDialog dlg(this, "Open");
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setNameFilters({"MIDI Files (*.mid)", "All files (*)"});
        dlg.setDefaultSuffix("mid");
        dlg.selectFile("*.mid");
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            strChosen = ToStd(dlg.selectedFiles().front());
    }
    if (!strChosen.empty())
        m_strPath = strChosen;
    m_pPathEdit->setText(ToQString(m_strPath));
}
