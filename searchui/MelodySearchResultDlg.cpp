#include "MelodySearchResultDlg.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "DBException.h"
#include "DialogUnits.h"
#include "HitPlayback.h"
#include "MessageBox.h"
#include "NowPlaying.h"
#include "ResultList.h"
#include "TuneSet.h"
#include "TunePlayer.h"
#include "resource.h"

namespace {

// Opens the set on the one row whose TuneID is nTuneID (no row when none has it).
void OpenTune(CTuneSet& set, long nTuneID, bool bRequery)
{
    set.m_strFilter = "TuneID=" + std::to_string(nTuneID);
    if (bRequery)
        set.Requery();
    else
        set.Open();
}

void ReportDBError(QWidget* pParent, const CDBException& e)
{
    MessageBox(pParent, e.GetErrorMessage(), kAppTitle, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

namespace {

// CompareResults; once a comparison of a sort has failed (*pbFailed set), the
// rest of that sort compares equal without reading or reporting again.
int CompareResultRows(long id1, long id2, long nColumn, bool* pbFailed)
{
    if (nColumn != 0 && nColumn != 1)
        return 0;
    if (pbFailed && *pbFailed)
        return 0;
    CTuneSet set;
    std::string key1;
    std::string key2;
    auto key = [&]() -> std::string {
        if (set.IsEOF())
            return {};
        return nColumn == 0 ? set.m_TuneTitle : CMelodySearchResultDlg::StripPath(set.m_FileName);
    };
    try {
        OpenTune(set, id1, false);
        key1 = key();
        OpenTune(set, id2, true);
        key2 = key();
        set.Close();
    } catch (const CDBException& e) {
        set.Close();
        ReportDBError(nullptr, e);
        if (pbFailed)
            *pbFailed = true;
        return 0;
    }
    return CompareNoCase(key1, key2);
}

} // namespace

int CompareResults(long id1, long id2, long nColumn)
{
    return CompareResultRows(id1, id2, nColumn, nullptr);
}

std::string CMelodySearchResultDlg::StripPath(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

CMelodySearchResultDlg::CMelodySearchResultDlg(std::vector<long> TuneIDs, std::string strMelodyText,
                                               QWidget* pParent)
    : CMelodySearchResultDlg(std::move(TuneIDs), {}, std::move(strMelodyText), pParent)
{
}

CMelodySearchResultDlg::CMelodySearchResultDlg(std::vector<long> TuneIDs, std::vector<int> WrongNotes,
                                               std::string strMelodyText, QWidget* pParent)
    : CDialogBase(pParent),
      m_TuneIDs(std::move(TuneIDs)),
      m_WrongNotes(std::move(WrongNotes)),
      m_strMelodyText(std::move(strMelodyText))
{
    setObjectName(QStringLiteral("IDD_RESULTS_DATABASE"));
    setWindowTitle(QStringLiteral("Melody Search Results Database"));

    const CDialogUnits du(this);
    setFixedSize(du.Size(236, 275));

    m_List = CreateResultList(this, du.Rect(7, 7, 222, 222));
    m_List->header()->setSortIndicatorShown(false);
    // A click on a column header sorts by it (the list does no sorting of its own).
    m_List->header()->setSectionsClickable(true);
    connect(m_List->header(), &QHeaderView::sectionClicked, this, &CMelodySearchResultDlg::OnColumnClick);

    m_pMelodyLabel = CreateMelodyLabel(this, QStringLiteral("IDC_MELODY_LABEL"), du.Rect(7, 231, 222, 8));

    m_pFilePath = AddButton(QStringLiteral("File Path"), QStringLiteral("IDC_FILE_PATH"), du.Rect(52, 246, 50, 17));
    connect(m_pFilePath, &QPushButton::clicked, this, &CMelodySearchResultDlg::OnFilePath);

    m_pCancel = AddButton(QStringLiteral("Cancel"), QStringLiteral("IDCANCEL"), du.Rect(133, 246, 50, 16));
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CMelodySearchResultDlg::SetPositions(std::vector<std::optional<CMelodyPosition>> Positions,
                                          CMelodyQuery query)
{
    m_Positions = std::move(Positions);
    m_Query = std::move(query);
}

bool CMelodySearchResultDlg::OnInitDialog()
{
    if (!ShowMelodyText(this, m_pMelodyLabel, m_strMelodyText, !m_TuneIDs.empty()))
        return false;

    m_List->setColumnCount(2);
    m_List->setHeaderLabels({QStringLiteral("TuneTitle"), QStringLiteral("FileName")});
    m_List->setColumnWidth(0, 120);
    m_List->setColumnWidth(1, 210);
    const bool bRanked = m_WrongNotes.size() == m_TuneIDs.size();
    if (bRanked) { // the three columns together as wide as the two alone
        m_nWrongNotesColumn = AddWrongNotesColumn(m_List);
        m_List->setColumnWidth(1, 210 - m_List->columnWidth(m_nWrongNotesColumn));
    }
    const bool bPositions = m_Positions.size() == m_TuneIDs.size();
    if (bPositions) {
        // The dialog grows by the new column's width, which the list takes.
        m_nPositionColumn = AddPositionColumn(m_List);
        const int nExtra = m_List->columnWidth(m_nPositionColumn);
        setFixedSize(width() + nExtra, height());
        m_List->resize(m_List->width() + nExtra, m_List->height());
        m_pMelodyLabel->resize(m_pMelodyLabel->width() + nExtra, m_pMelodyLabel->height());
        AddPlayButtons();
    }

    // The table is read once; every TuneID of the list then gives one row per
    // Tune row that carries it, in the table's order.
    struct Tune {
        long nTuneID;
        std::string strTitle;
        std::string strFileName;
    };
    std::vector<Tune> tunes;
    CTuneSet set;
    try {
        set.Open();
        for (; !set.IsEOF(); set.MoveNext())
            tunes.push_back({set.m_TuneID, set.m_TuneTitle, set.m_FileName});
        set.Close();
    } catch (const CDBException& e) {
        set.Close();
        ReportDBError(this, e);
        return true;
    }

    QList<QTreeWidgetItem*> rows;
    for (const size_t i : RankedOrder(m_TuneIDs.size(), m_WrongNotes)) {
        for (const Tune& tune : tunes) {
            if (tune.nTuneID != m_TuneIDs[i])
                continue;
            auto* pItem = new QTreeWidgetItem;
            pItem->setText(0, QString::fromLocal8Bit(tune.strTitle));
            pItem->setText(1, QString::fromLocal8Bit(StripPath(tune.strFileName)));
            pItem->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(tune.nTuneID));
            // The row's own file: two rows may carry one TuneID.
            pItem->setData(1, Qt::UserRole, QString::fromLocal8Bit(tune.strFileName));
            if (bRanked)
                SetWrongNotes(pItem, m_nWrongNotesColumn, m_WrongNotes[i]);
            if (bPositions)
                SetPosition(pItem, m_nPositionColumn, m_Positions[i], i);
            rows.append(pItem);
        }
    }
    m_List->addTopLevelItems(rows);
    if (bPositions)
        FollowPlayingRows(m_List, [](const QTreeWidgetItem* pRow) {
            return pRow->data(1, Qt::UserRole).toString() == CTunePlayer::Instance().PlayingPath();
        });
    return true;
}

void CMelodySearchResultDlg::AddPlayButtons()
{
    const CDialogUnits du(this);
    m_pPlay = AddButton(QStringLiteral("Play"), QStringLiteral("IDC_PLAY"), du.Rect(214, 246, 50, 16));
    connect(m_pPlay, &QPushButton::clicked, this, &CMelodySearchResultDlg::OnPlay);
    m_pStop = AddButton(QStringLiteral("Stop"), QStringLiteral("IDC_STOP"), du.Rect(295, 246, 50, 16));
    connect(m_pStop, &QPushButton::clicked, this, &CMelodySearchResultDlg::OnStop);
    EnableWhilePlaying(m_pStop);
    connect(m_List, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* pRow) { PlayRow(pRow); });
    // The line of what plays, under the buttons: the dialog grows by a row.
    const QRect label = du.Rect(7, 266, 0, 8);
    setFixedSize(width(), label.bottom() + du.Rect(0, 0, 0, 7).height());
    m_pNowPlaying = CreateNowPlayingLabel(this);
    m_pNowPlaying->setGeometry(label.x(), label.y(), width() - 2 * label.x(), label.height());
}

void CMelodySearchResultDlg::OnPlay()
{
    QTreeWidgetItem* pSelected = FirstSelectedRow(m_List);
    if (!pSelected) {
        MessageBox(this, "Select a row first", "No Input", MB_OK);
        return;
    }
    PlayRow(pSelected);
}

void CMelodySearchResultDlg::PlayRow(const QTreeWidgetItem* pRow)
{
    const std::string strPath = pRow->data(1, Qt::UserRole).toString().toLocal8Bit().toStdString();
    if (strPath.empty()) {
        MessageBox(this, "No Path Information", "Data", MB_OK | MB_ICONINFORMATION);
        return;
    }
    PlayHit(this, strPath, m_Query, pRow->text(0), static_cast<long>(pRow->data(0, Qt::UserRole).toLongLong()));
}

void CMelodySearchResultDlg::OnStop()
{
    CTunePlayer::Instance().Stop();
}

void CMelodySearchResultDlg::done(int nResult)
{
    if (m_pPlay)
        CTunePlayer::Instance().StopFor(this);
    CDialogBase::done(nResult);
}

void CMelodySearchResultDlg::OnFilePath()
{
    QTreeWidgetItem* pSelected = FirstSelectedRow(m_List);
    if (!pSelected) {
        MessageBox(this, "Select a row first", "No Input", MB_OK);
        return;
    }

    const long nTuneID = static_cast<long>(pSelected->data(0, Qt::UserRole).toLongLong());
    std::string strPath;
    {
        CTuneSet set;
        try {
            OpenTune(set, nTuneID, false);
            if (!set.IsEOF())
                strPath = set.m_FileName;
        } catch (const CDBException& e) {
            ReportDBError(this, e);
        }
    }
    if (strPath.empty())
        MessageBox(this, "No Path Information", "Data", MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(this, strPath, "File Path", MB_OK);

    pSelected->setSelected(false);
}

void CMelodySearchResultDlg::OnColumnClick(int nColumn)
{
    const int nCount = m_List->topLevelItemCount();
    if (nCount < 2)
        return;
    QList<QTreeWidgetItem*> rows;
    QList<QTreeWidgetItem*> selected = m_List->selectedItems();
    QTreeWidgetItem* pCurrent = m_List->currentItem();
    rows.reserve(nCount);
    while (m_List->topLevelItemCount() > 0)
        rows.append(m_List->takeTopLevelItem(0));
    if (nColumn == m_nPositionColumn) {
        // By time, then track; rows without a position last.
        auto key = [this, nColumn](QTreeWidgetItem* pItem) {
            const std::optional<CMelodyPosition>& pos = m_Positions[HitOfRow(pItem, nColumn)];
            return pos ? std::make_tuple(0, pos->dSeconds, pos->nTrack) : std::make_tuple(1, 0.0, 0);
        };
        std::stable_sort(rows.begin(), rows.end(),
                         [&key](QTreeWidgetItem* a, QTreeWidgetItem* b) { return key(a) < key(b); });
    } else if (nColumn == m_nWrongNotesColumn) {
        std::stable_sort(rows.begin(), rows.end(), [nColumn](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return a->data(nColumn, Qt::UserRole).toInt() < b->data(nColumn, Qt::UserRole).toInt();
        });
    } else {
        bool bFailed = false;
        std::stable_sort(rows.begin(), rows.end(), [nColumn, &bFailed](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return CompareResultRows(static_cast<long>(a->data(0, Qt::UserRole).toLongLong()),
                                     static_cast<long>(b->data(0, Qt::UserRole).toLongLong()), nColumn,
                                     &bFailed) < 0;
        });
    }
    m_List->addTopLevelItems(rows);
    // The rows keep their selection through the sort.
    if (pCurrent)
        m_List->setCurrentItem(pCurrent, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* pItem : selected)
        pItem->setSelected(true);
}
