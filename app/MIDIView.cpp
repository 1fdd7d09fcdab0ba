#include "MIDIView.h"

#include <QHeaderView>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <string_view>

#include "Add.h"
#include "AppCommand.h"
#include "DialogUnits.h"
#include "GenreSet.h"
#include "MessageBox.h"
#include "StyleSet.h"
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

enum Column { colTitle = 0, colFile = 1, colComments = 2, colGenre = 3, colStyle = 4, colComposer = 5, colCount = 6 };

} // namespace

CMIDIView::CMIDIView(QWidget* pParent) : QWidget(pParent), m_List(new QTreeWidget(this))
{
    setObjectName("IDD_MIDI_FORM");
    const CDialogUnits du(this);
    m_List->setObjectName("IDC_TUNE_LIST");
    m_List->setGeometry(du.Rect(7, 7, 393, 186));
    m_List->setColumnCount(0);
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
    ResizeParentToFit();
    EnsureDefaultGenreAndStyle();

    // Every fill starts from an empty list and the whole Tune table, also the
    // later ones after New and Open (a Delete leaves its filter on the set).
    m_List->clear();
    m_List->setColumnCount(0);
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
    m_List->setColumnCount(colCount);
    m_List->setHeaderLabels(titles);
    SetColumnWidths(GetColumnCount());

    QList<QTreeWidgetItem*> rows;
    if (m_TuneSet.IsOpen()) {
        for (; !m_TuneSet.IsEOF(); m_TuneSet.MoveNext()) {
            auto* pItem = new QTreeWidgetItem;
            pItem->setText(colTitle, ToQString(m_TuneSet.m_TuneTitle));
            pItem->setData(colTitle, Qt::UserRole, QVariant::fromValue<qlonglong>(m_TuneSet.m_TuneID));
            pItem->setText(colFile, ToQString(StripPath(m_TuneSet.m_FileName)));
            pItem->setText(colComments, ToCellText(m_TuneSet.m_Comments));
            if (const auto it = genreNames.find(m_TuneSet.m_GenreID); it != genreNames.end())
                pItem->setText(colGenre, ToQString(it->second));
            if (const auto it = styleNames.find(m_TuneSet.m_StyleID); it != styleNames.end())
                pItem->setText(colStyle, ToQString(it->second));
            pItem->setText(colComposer, ToQString(m_TuneSet.m_Composer));
            rows.append(pItem);
        }
    }
    m_List->addTopLevelItems(rows);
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

void CMIDIView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    OnSize(0, pEvent->size().width(), pEvent->size().height());
}

void CMIDIView::OnSize(int /*nType*/, int cx, int cy)
{
    if (s_nSizeCount >= 3) {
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
    // The list's client width: inside its frame, without a vertical scroll bar.
    int nClient = m_List->contentsRect().width();
    const QScrollBar* pScroll = m_List->verticalScrollBar();
    if (pScroll->isVisibleTo(m_List))
        nClient -= pScroll->width();
    const int nWidth = std::max(nClient, 0) / nColumns;
    for (int i = 0; i < nColumns; ++i)
        m_List->setColumnWidth(i, nWidth);
}

void CMIDIView::OnViewResizeColumns()
{
    SetColumnWidths(GetColumnCount());
}

void CMIDIView::LoadSortKeys(int nColumn)
{
    m_SortKeys.clear();
    if (nColumn < colTitle || nColumn > colComposer)
        return;

    // One read of each table per sort: a tune's key is what a query for its
    // TuneID (and then its GenreID or StyleID) returns as the first row.
    CTuneSet tunes;
    if (!OpenOrReport(tunes))
        return;
    std::unordered_map<long, long> linkOfTune; // TuneID -> GenreID or StyleID
    for (; !tunes.IsEOF(); tunes.MoveNext()) {
        switch (nColumn) {
        case colTitle: m_SortKeys.emplace(tunes.m_TuneID, FoldKey(tunes.m_TuneTitle)); break;
        case colFile: m_SortKeys.emplace(tunes.m_TuneID, FoldKey(StripPath(tunes.m_FileName))); break;
        case colComments: m_SortKeys.emplace(tunes.m_TuneID, FoldKey(tunes.m_Comments)); break;
        case colComposer: m_SortKeys.emplace(tunes.m_TuneID, FoldKey(tunes.m_Composer)); break;
        case colGenre: linkOfTune.emplace(tunes.m_TuneID, tunes.m_GenreID); break;
        case colStyle: linkOfTune.emplace(tunes.m_TuneID, tunes.m_StyleID); break;
        default: break;
        }
    }
    tunes.Close();
    if (nColumn != colGenre && nColumn != colStyle)
        return;

    std::unordered_map<long, std::string> names;
    if (nColumn == colGenre) {
        CGenreSet genres;
        if (!OpenOrReport(genres))
            return;
        names = ReadNames(genres, &CGenreSet::m_GenreID, &CGenreSet::m_Genre);
    } else {
        CStyleSet styles;
        if (!OpenOrReport(styles))
            return;
        names = ReadNames(styles, &CStyleSet::m_StyleID, &CStyleSet::m_Style);
    }
    for (const auto& [nTuneID, nLink] : linkOfTune) {
        const auto it = names.find(nLink);
        m_SortKeys.emplace(nTuneID, it == names.end() ? QString() : FoldKey(it->second));
    }
}

int CMIDIView::CompareTunes(long nTuneID1, long nTuneID2, int /*nColumn*/) const
{
    // A TuneID whose row is gone (or a set that failed to open) has an empty key.
    const auto it1 = m_SortKeys.find(nTuneID1);
    const auto it2 = m_SortKeys.find(nTuneID2);
    const QString& strKey1 = it1 == m_SortKeys.end() ? QString() : it1->second;
    const QString& strKey2 = it2 == m_SortKeys.end() ? QString() : it2->second;
    return Sign(strKey1.compare(strKey2));
}

void CMIDIView::OnColumnClick(int nColumn)
{
    LoadSortKeys(nColumn);

    QTreeWidgetItem* pSelected = nullptr;
    if (const int nSel = FirstSelected(m_List); nSel >= 0)
        pSelected = m_List->topLevelItem(nSel);
    QTreeWidgetItem* pCurrent = m_List->currentItem();

    QList<QTreeWidgetItem*> rows = m_List->invisibleRootItem()->takeChildren();
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return CompareTunes(a->data(0, Qt::UserRole).toLongLong(), b->data(0, Qt::UserRole).toLongLong(),
                            nColumn) < 0;
    });
    m_List->addTopLevelItems(rows);
    if (pCurrent)
        m_List->setCurrentItem(pCurrent, 0, QItemSelectionModel::NoUpdate);
    if (pSelected)
        pSelected->setSelected(true);
    m_SortKeys.clear();
}

void CMIDIView::OnRecordAdd()
{
    CAdd dlg;
    dlg.RunModal(m_List, true);
}

void CMIDIView::OnRecordEdit()
{
    CAdd dlg;
    dlg.RunModal(m_List, false);
}

void CMIDIView::OnRecordDelete()
{
    m_nSel = FirstSelected(m_List);
    if (m_nSel < 0) {
        MessageBox(this, "Select a row first", "Delete", MB_OK);
        return;
    }
    const int nAnswer =
        MessageBox(this, "Confirm Record Delete!\nThis doesn't delete the file.", "Delete", MB_ICONEXCLAMATION | MB_YESNO);
    if (nAnswer == IDYES) {
        m_lTuneID = static_cast<long>(m_List->topLevelItem(m_nSel)->data(0, Qt::UserRole).toLongLong());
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
            RemoveRow(m_List, m_nSel);
        }
        // After a failed open nothing is deleted: the row stays, unselected.
    }
    Deselect(m_List, m_nSel);
    if (m_TuneSet.IsOpen())
        m_TuneSet.Close();
}
