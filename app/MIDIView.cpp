// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MIDIView.h"

#include <QHeaderView>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>
#include <string_view>

#include "Add.h"
#include "AppCommand.h"
#include "CatalogueSetup.h"
#include "Database.h"
#include "DialogUnits.h"
#include "MainFrm.h"
#include "GenreSet.h"
#include "MessageBox.h"
#include "StyleSet.h"
#include "TuneListModel.h"
#include "ViewSupport.h"
#include "resource.h"

int CMIDIView::s_nSizeCount = 0;

namespace {

std::string TuneFilter(long nTuneID)
{
    return "TuneID=" + std::to_string(nTuneID);
}

// The column name a set reports at a field-exchange index; when the set could
// not be opened, the name the program binds there.
QString FieldName(CRecordset& set, short nIndex, const char* szBound)
{
    if (!set.IsOpen())
        return szBound;
    CODBCFieldInfo info;
    set.GetODBCFieldInfo(nIndex, info);
    return ToQString(info.m_strName);
}

// Names by identifier; when identifiers repeat, the first row in the table's
// order wins, as a walk from the first row finds it.
template <class Set, class IdMember, class NameMember>
std::unordered_map<long, std::string> ReadNames(Set& set, IdMember idMember, NameMember nameMember)
{
    std::unordered_map<long, std::string> names;
    if (!set.IsOpen())
        return names;
    for (; !set.IsEOF(); set.MoveNext())
        names.emplace(set.*idMember, set.*nameMember);
    return names;
}

// Opens a genre or style set over its whole table and, when the table is
// empty, adds the row with identifier nID = 0 and no name.
void AddDefaultRowIfEmpty(CRecordset& set, long& nID)
{
    if (!OpenOrReport(set))
        return;
    if (set.IsEOF()) {
        set.AddNew();
        nID = 0;
        try {
            set.Update();
        } catch (const CDBException&) {
            // Another program starting on the same new catalogue may have
            // added the row first: the table's key then refuses this one.
            set.Requery();
            if (set.IsEOF())
                throw;
        }
    }
    set.Close();
}

QString FoldKey(const std::string& strKey)
{
    return ToQString(strKey).toCaseFolded();
}

int Sign(int n)
{
    return (n > 0) - (n < 0);
}


} // namespace

CMIDIView::CMIDIView(QWidget* pParent)
    : QWidget(pParent), m_pModel(new CTuneListModel(this)), m_List(new QTreeView(this)), m_pFilter(new QLineEdit(this))
{
    setObjectName("IDD_MIDI_FORM");
    const CDialogUnits du(this);
    m_List->setObjectName("IDC_TUNE_LIST");
    m_List->setModel(m_pModel);
    m_List->setGeometry(du.Rect(7, 7, 393, 186));
    m_List->setRootIsDecorated(false);
    m_List->setItemsExpandable(false);
    m_List->setUniformRowHeights(true);
    m_List->setAllColumnsShowFocus(true);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    m_List->setSortingEnabled(false); // the rows are sorted by OnColumnClick only
    m_List->setFrameShape(QFrame::Box);
    m_List->header()->setSectionsClickable(true);
    m_List->header()->setSortIndicatorShown(false);
    m_List->header()->setStretchLastSection(false);
    m_List->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_List->header(), &QHeaderView::sectionClicked, this,
            [this](int nColumn) { AfxRunCommand([&] { OnColumnClick(nColumn); }); });

    // The filter box: hidden here until the frame puts it in its tool bar.
    m_pFilter->setObjectName("IDC_TUNE_FILTER");
    m_pFilter->setPlaceholderText(tr("Filter: title, file, comments, composer"));
    m_pFilter->setAccessibleName(tr("Filter"));
    m_pFilter->setClearButtonEnabled(true);
    m_pFilter->hide();
    connect(m_pFilter, &QLineEdit::textChanged, this, &CMIDIView::SetFilterText);
    // Down from the filter goes to the list, Escape clears the filter.
    m_pFilter->installEventFilter(this);
    ConnectPlayback();
}

CMIDIView::~CMIDIView() = default;

QSize CMIDIView::FormSize() const
{
    return CDialogUnits(this).Size(407, 200);
}

std::string CMIDIView::StripPath(const std::string& strPath)
{
    return CAdd::StripPath(strPath);
}

int CMIDIView::CompareKeys(const std::string& strKey1, const std::string& strKey2)
{
    return Sign(FoldKey(strKey1).compare(FoldKey(strKey2)));
}

void CMIDIView::ResizeParentToFit()
{
    QWidget* pFrame = window();
    if (pFrame == this)
        return;
    // The frame lays out its children first, then shrinks (never grows) so that
    // the view is no larger than the form.
    if (QLayout* pLayout = pFrame->layout())
        pLayout->activate();
    const QSize current = size();
    const QSize form = FormSize();
    const QSize wanted(std::min(current.width(), form.width()), std::min(current.height(), form.height()));
    if (wanted != current && !pFrame->isMaximized() && !pFrame->isFullScreen())
        pFrame->resize(pFrame->size() + (wanted - current));
}

void CMIDIView::OnInitialUpdate()
{
    // The frame takes the form's size once; later fills keep the size the
    // person gave it.
    if (!m_bFrameSized) {
        m_bFrameSized = true;
        ResizeParentToFit();
    }
    UpdateCatalogueAccess();
    if (m_strReadOnly.empty())
        EnsureDefaultGenreAndStyle();

    // Every fill starts from an empty list and the whole Tune table, also the
    // later ones after New and Open (a Delete leaves its filter on the set).
    if (m_TuneSet.IsOpen())
        m_TuneSet.Close();
    m_TuneSet.m_strFilter.clear();
    OpenOrReport(m_TuneSet);

    m_List->setSelectionBehavior(QAbstractItemView::SelectRows); // full-row select

    QStringList titles;
    titles << FieldName(m_TuneSet, 1, "TuneTitle") << FieldName(m_TuneSet, 3, "FileName")
           << FieldName(m_TuneSet, 4, "Comments");

    CGenreSet genres;
    OpenOrReport(genres);
    const auto genreNames = ReadNames(genres, &CGenreSet::m_GenreID, &CGenreSet::m_Genre);
    titles << FieldName(genres, 1, "Genre");

    CStyleSet styles;
    OpenOrReport(styles);
    const auto styleNames = ReadNames(styles, &CStyleSet::m_StyleID, &CStyleSet::m_Style);
    titles << FieldName(styles, 1, "Style");

    titles << FieldName(m_TuneSet, 2, "Composer");

    const bool bFirstColumns = m_pModel->columnCount() == 0;
    const QList<int> widths = GetColumnWidths();
    m_pModel->BeginFill(titles);
    if (m_TuneSet.IsOpen()) {
        CTuneRow row;
        for (; !m_TuneSet.IsEOF(); m_TuneSet.MoveNext()) {
            row.nTuneID = m_TuneSet.m_TuneID;
            row.strTitle = m_TuneSet.m_TuneTitle;
            row.strFileName = m_TuneSet.m_FileName;
            row.strComments = m_TuneSet.m_Comments;
            const auto genre = genreNames.find(m_TuneSet.m_GenreID);
            row.strGenre = genre == genreNames.end() ? std::string() : genre->second;
            const auto style = styleNames.find(m_TuneSet.m_StyleID);
            row.strStyle = style == styleNames.end() ? std::string() : style->second;
            row.strComposer = m_TuneSet.m_Composer;
            m_pModel->AppendFilled(row);
        }
    }
    m_pModel->EndFill();
    // The first fill shares out the widths; later ones keep the person's.
    if (bFirstColumns) {
        SetColumnWidths(GetColumnCount());
    } else {
        for (int i = 0; i < widths.size(); ++i)
            m_List->setColumnWidth(i, widths[i]);
    }
    MarkPlayingRow();

    if (m_TuneSet.IsOpen())
        m_TuneSet.Close();
}

void CMIDIView::EnsureDefaultGenreAndStyle()
{
    CGenreSet genres;
    AddDefaultRowIfEmpty(genres, genres.m_GenreID);
    CStyleSet styles;
    AddDefaultRowIfEmpty(styles, styles.m_StyleID);
}

void CMIDIView::UpdateCatalogueAccess()
{
    std::string strReadOnly = ::CatalogueReadOnlyText(m_TuneSet.GetDefaultConnect());
    if (strReadOnly == m_strReadOnly)
        return;
    // A connection made while the catalogue could be written would still
    // write, one made while it could not would refuse: both are let go.
    CDatabase::ResetConnectionPool();
    m_strReadOnly = std::move(strReadOnly);
    if (auto* pFrame = qobject_cast<CMainFrame*>(window()))
        pFrame->ShowCatalogueReadOnly(QString::fromLocal8Bit(m_strReadOnly));
}

bool CMIDIView::RefuseWhileReadOnly(const QString& strCaption)
{
    UpdateCatalogueAccess();
    if (m_strReadOnly.empty())
        return false;
    QString strText = QString::fromLocal8Bit(m_strReadOnly);
    strText[0] = strText[0].toUpper();
    MessageBox(this,
               tr("%1.\nTunes cannot be added, changed, deleted or imported. Ask whoever keeps the catalogue for "
                  "write access, or work on a copy of your own.")
                   .arg(strText)
                   .toStdString(),
               strCaption.toStdString(), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void CMIDIView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    OnSize(0, pEvent->size().width(), pEvent->size().height());
}

void CMIDIView::OnSize(int /*nType*/, int cx, int cy)
{
    if (s_nSizeCount >= 3 || m_bSizeRestored) {
        m_List->setGeometry(0, 0, cx, cy);
        return;
    }
    ++s_nSizeCount;
    SetColumnWidths(GetColumnCount());
}

int CMIDIView::GetColumnCount() const
{
    return m_List->header()->count();
}

void CMIDIView::SetColumnWidths(int nColumns)
{
    if (m_List == nullptr || nColumns <= 0)
        return;
    if (m_SavedWidths.size() == nColumns) {
        for (int i = 0; i < nColumns; ++i)
            m_List->setColumnWidth(i, m_SavedWidths[i]);
        return;
    }
    ShareColumnWidths(nColumns);
}

void CMIDIView::ShareColumnWidths(int nColumns)
{
    // The list's client width: inside its frame, without a vertical scroll bar.
    int nClient = m_List->contentsRect().width();
    const QScrollBar* pScroll = m_List->verticalScrollBar();
    if (pScroll->isVisibleTo(m_List))
        nClient -= pScroll->width();
    const int nWidth = std::max(nClient, 0) / nColumns;
    for (int i = 0; i < nColumns; ++i)
        m_List->setColumnWidth(i, nWidth);
}

QList<int> CMIDIView::GetColumnWidths() const
{
    QList<int> widths;
    for (int i = 0; i < GetColumnCount(); ++i)
        widths.append(m_List->columnWidth(i));
    return widths;
}

void CMIDIView::OnViewResizeColumns()
{
    // Equal shares, whatever widths the settings gave.
    m_SavedWidths.clear();
    if (const int nColumns = GetColumnCount(); nColumns > 0)
        ShareColumnWidths(nColumns);
}

long CMIDIView::TuneIDAt(int nRow) const
{
    return m_pModel->TuneIDAt(nRow);
}

void CMIDIView::OnColumnClick(int nColumn)
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return;
    // The selected row and the current row stay with their tunes.
    m_pModel->Sort(nColumn);
}

void CMIDIView::SetFilterText(const QString& strText)
{
    if (m_pFilter->text() != strText)
        m_pFilter->setText(strText); // comes back here through textChanged
    m_pModel->SetFilterText(strText);
}

bool CMIDIView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pFilter && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Escape && !m_pFilter->text().isEmpty()) {
            m_pFilter->clear();
            return true;
        }
        if (pKey->key() == Qt::Key_Down && m_pModel->rowCount() > 0) {
            m_List->setFocus(Qt::TabFocusReason);
            if (!m_List->currentIndex().isValid())
                m_List->setCurrentIndex(m_pModel->index(0, 0));
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CMIDIView::OnRecordAdd()
{
    if (RefuseWhileReadOnly(tr("Add")))
        return;
    CAdd dlg;
    dlg.RunModal(m_List, true);
}

void CMIDIView::OnRecordEdit()
{
    if (RefuseWhileReadOnly(tr("Edit")))
        return;
    CAdd dlg;
    dlg.RunModal(m_List, false);
}

void CMIDIView::OnRecordDelete()
{
    if (RefuseWhileReadOnly(tr("Delete")))
        return;
    m_nSel = FirstSelected(m_List);
    if (m_nSel < 0) {
        MessageBox(this, tr("Select a row first").toStdString(), tr("Delete").toStdString(), MB_OK);
        return;
    }
    const int nAnswer =
        MessageBox(this, tr("Confirm Record Delete!\nThis doesn't delete the file.").toStdString(),
                   tr("Delete").toStdString(), MB_ICONEXCLAMATION | MB_YESNO);
    if (nAnswer == IDYES) {
        m_lTuneID = TuneIDAt(m_nSel);
        try {
            if (m_TuneSet.IsOpen())
                m_TuneSet.Close();
        } catch (const CDBException& e) {
            e.ReportError();
        }
        m_TuneSet.m_strFilter = TuneFilter(m_lTuneID);
        if (OpenOrReport(m_TuneSet)) {
            // A failure here ends the command with the row still listed.
            m_TuneSet.Delete();
            ForgetCurrentRow(m_List, m_nSel);
            m_pModel->RemoveTune(m_lTuneID);
        }
        // After a failed open nothing is deleted: the row stays, unselected.
    }
    Deselect(m_List, m_nSel);
    if (m_TuneSet.IsOpen())
        m_TuneSet.Close();
}
