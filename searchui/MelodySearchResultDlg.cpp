// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodySearchResultDlg.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "DBException.h"
#include "DialogUnits.h"
#include "HitPlayback.h"
#include "MessageBox.h"
#include "NowPlaying.h"
#include "PositionColumn.h"
#include "ResultList.h"
#include "TuneSet.h"
#include "TunePlayer.h"
#include "resource.h"

namespace {

// Opens the set on the one row whose TuneID is nTuneID (no row when none has it).
void OpenTune(CTuneSet& set, long nTuneID, bool bRequery)
{
    // The filter takes effect only when the query runs, so it is set before either call. Pass
    // bRequery as true only for a set that is already open.
    set.m_strFilter = "TuneID=" + std::to_string(nTuneID);
    if (bRequery)
        set.Requery();
    else
        set.Open();
}

// The Tune table's columns a results list shows, and no more: a search with
// many thousand hits reads them all.
class CListedTuneSet : public CTuneSet {
public:
    // The count has to match the number of RFX calls in DoFieldExchange; a column added there
    // needs this number raised too.
    CListedTuneSet() { m_nFields = 3; }

    void DoFieldExchange(CFieldExchange* pFX) override
    {
        // Has to come before the RFX calls, which bind their members as output columns under the
        // field type set here.
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[TuneID]", m_TuneID);
        RFX_Text(pFX, "[TuneTitle]", m_TuneTitle);
        RFX_Text(pFX, "[FileName]", m_FileName);
    }
};

// pParent may be null, as it is from CompareResults, which has no window of its own.
void ReportDBError(QWidget* pParent, const CDBException& e)
{
    MessageBox(pParent, e.GetErrorMessage(), kAppTitle, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// One record set serves both tunes, opened for id1 and requeried for id2. For example, with column
// 1 and the files "a/Zeta.mid" and "b/alpha.mid", the keys are "Zeta.mid" and "alpha.mid", and the
// result is positive because case is ignored.
int CompareResults(long id1, long id2, long nColumn)
{
    // Any other column is settled before the database is touched.
    if (nColumn != 0 && nColumn != 1)
        return 0;
    CTuneSet set;
    std::string key1;
    std::string key2;
    // Reads the record the set stands on at the moment of the call, so each key has to be taken
    // before the set moves to the other tune.
    auto key = [&]() -> std::string {
        // At the end of the set there is no record to read; the empty key makes a missing tune
        // sort before any tune with text.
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
        return 0;
    }
    return CompareNoCase(key1, key2);
}

std::string CMelodySearchResultDlg::StripPath(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    // "midi/folk/reel.mid" gives "reel.mid". For "midi/" the start equals the length, which substr
    // accepts and answers with an empty string.
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// An exact search passes an empty list of wrong notes, whose size then differs from that of a
// non-empty TuneIDs, so OnInitDialog adds no wrong-notes column.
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
    setWindowTitle(tr("Melody Search Results Database"));

    const CDialogUnits du(this);

    m_List = CreateResultList(this, tr("Matching tunes"));
    connect(m_List->header(), &QHeaderView::sectionClicked, this, &CMelodySearchResultDlg::OnColumnClick);

    m_pMelodyLabel = CreateMelodyLabel(this, QStringLiteral("IDC_MELODY_LABEL"), du.Y(8));

    // The rectangle's place matters only until the layout below takes over the button's geometry.
    m_pFilePath = AddButton(tr("File Path"), QStringLiteral("IDC_FILE_PATH"), du.Rect(52, 246, 50, 17));
    connect(m_pFilePath, &QPushButton::clicked, this, &CMelodySearchResultDlg::OnFilePath);

    m_pCancel = AddButton(tr("Cancel"), QStringLiteral("IDCANCEL"), du.Rect(133, 246, 50, 16));
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });

    // The list takes what room the dialog gains; the buttons stay evenly spread
    // under it.
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(du.X(7), du.Y(7), du.X(7), du.Y(7));
    pLayout->setSpacing(du.Y(2));
    pLayout->addWidget(m_List, 1);
    pLayout->addWidget(m_pMelodyLabel);
    m_pButtonRow = new QHBoxLayout;
    m_pButtonRow->setContentsMargins(0, du.Y(5), 0, 0);
    // The stretches share the spare width 3:2:3, so 80 spare pixels become 30, 20 and 30.
    // AddPlayButtons counts on this row ending with a stretch.
    m_pButtonRow->addStretch(3);
    m_pButtonRow->addWidget(m_pFilePath);
    m_pButtonRow->addStretch(2);
    m_pButtonRow->addWidget(m_pCancel);
    m_pButtonRow->addStretch(3);
    pLayout->addLayout(m_pButtonRow);
    resize(du.Size(236, 275));
}

// The rows go while the tables they show are still there; the position
// column first, whose finder reports to it.
CMelodySearchResultDlg::~CMelodySearchResultDlg()
{
    // The list is this object's parent and would delete it later; deleting it here takes it off
    // the list's children, so it is not freed twice. Without a position column the pointer is null
    // and nothing happens.
    delete m_pPositions;
    m_List->clear();
}

// Answers for a cell in two steps: nRow picks the entry in m_Rows, which leads to the Tune row for
// the texts and to the hit for the wrong notes. nRow is the index the item was made with, not its
// present place in the list, so sorting leaves m_Rows untouched.
QVariant CMelodySearchResultDlg::RowData(std::size_t nRow, int nColumn, int nRole) const
{
    const Row& row = m_Rows[nRow];
    const Tune& tune = m_Tunes[row.nTune];
    const bool bText = nRole == Qt::DisplayRole || nRole == Qt::EditRole;
    // Columns that are absent have the number -1, which no real column matches.
    if (nColumn == m_nWrongNotesColumn)
        return WrongNotesData(m_WrongNotes[row.nHit], nRole);
    if (nColumn == 0) {
        if (bText)
            return QString::fromLocal8Bit(tune.strTitle);
        // PlayRow and OnFilePath read the TuneID back from this role.
        if (nRole == Qt::UserRole)
            return QVariant::fromValue<qlonglong>(tune.nTuneID);
    } else if (nColumn == 1) {
        if (bText)
            return QString::fromLocal8Bit(StripPath(tune.strFileName));
        if (nRole == Qt::UserRole) // the row's own file: two rows may carry one TuneID
            return QString::fromLocal8Bit(tune.strFileName);
    } else if (nColumn == m_nPositionColumn && bText && m_pPositions) {
        // Until the row's position is known this is the pending text.
        return m_pPositions->Text(nRow);
    }
    return {};
}

void CMelodySearchResultDlg::SetPositions(std::vector<std::optional<CMelodyPosition>> Positions,
                                          CMelodyQuery query)
{
    // Kept as a flag of its own because Positions may be empty: the column is wanted all the same,
    // and its positions are then searched for.
    m_bPositions = true;
    m_Positions = std::move(Positions);
    m_Query = std::move(query);
}

bool CMelodySearchResultDlg::OnInitDialog()
{
    if (!ShowMelodyText(this, m_pMelodyLabel, m_strMelodyText, !m_TuneIDs.empty()))
        return false;

    m_List->setColumnCount(2);
    m_List->setHeaderLabels({tr("TuneTitle"), tr("FileName")});
    m_List->setColumnWidth(0, 120);
    m_List->setColumnWidth(1, 210);
    // One count per hit is needed, since RowData and the sort index m_WrongNotes by hit.
    const bool bRanked = m_WrongNotes.size() == m_TuneIDs.size();
    if (bRanked) { // the three columns together as wide as the two alone
        m_nWrongNotesColumn = AddWrongNotesColumn(m_List);
        // If the new column is 60 wide, the file names get 150, and 120 + 150 + 60 is still 330.
        m_List->setColumnWidth(1, 210 - m_List->columnWidth(m_nWrongNotesColumn));
    }
    const bool bPositions = m_bPositions;
    if (bPositions) {
        // The dialog grows by the new column's width, which the list takes.
        m_nPositionColumn = AddPositionColumn(m_List);
        resize(width() + m_List->columnWidth(m_nPositionColumn), height());
        AddPlayButtons();
    }
    // Runs after the columns and default sizes are set, so that those do not overwrite what is
    // restored.
    RestoreResultsLayout(this, m_List);

    // The Tune rows of the listed TuneIDs are read, a few hundred TuneIDs a
    // query (not the whole table: a search with thousands of hits in a large
    // catalogue opens at once); every TuneID of the list then gives one row
    // per Tune row that carries it, in the table's order.
    std::vector<Tune>& tunes = m_Tunes;
    tunes.clear();
    std::vector<long> ids = m_TuneIDs;
    std::sort(ids.begin(), ids.end());
    // Each TuneID may be asked for only once: one repeated in two queries would have its Tune rows
    // read twice and listed twice. The ids are sorted first because unique drops only neighbours.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    constexpr size_t kIDsPerQuery = 500;
    CListedTuneSet set;
    try {
        // 1201 ids make three queries, of 500, 500 and 201. All rows of one TuneID come from a
        // single query, which keeps them in the table's order.
        for (size_t nFirst = 0; nFirst < ids.size(); nFirst += kIDsPerQuery) {
            set.m_strFilter = "TuneID IN (";
            for (size_t i = nFirst; i < std::min(ids.size(), nFirst + kIDsPerQuery); ++i)
                set.m_strFilter += (i == nFirst ? "" : ",") + std::to_string(ids[i]);
            set.m_strFilter += ")";
            set.ReadEach([&] {
                // The texts are copied out because the set's members hold just the current record.
                tunes.push_back({set.m_TuneID, set.m_TuneTitle, set.m_FileName});
                return true;
            });
        }
    } catch (const CDBException& e) {
        set.Close();
        ReportDBError(this, e);
        // The dialog still opens, with its headers but no rows.
        return true;
    }

    // The Tune rows of each TuneID, in the table's order.
    std::unordered_map<long, std::vector<size_t>> tunesOfID;
    for (size_t t = 0; t < tunes.size(); ++t)
        tunesOfID[tunes[t].nTuneID].push_back(t);

    // A row's sort keys are those of the first Tune row with its TuneID, as
    // CompareResults reads them. Its position is that of its own file.
    QList<QTreeWidgetItem*> rows;
    std::vector<std::string> rowFiles;
    std::vector<std::optional<CMelodyPosition>> rowPositions;
    const bool bPositionsKnown = m_Positions.size() == m_TuneIDs.size();
    // i is the hit's index in the search's lists, whatever its rank, so it also fits m_Positions
    // and m_WrongNotes.
    for (const size_t i : RankedOrder(m_TuneIDs.size(), m_WrongNotes)) {
        const auto found = tunesOfID.find(m_TuneIDs[i]);
        if (found == tunesOfID.end())
            continue;
        const Tune& first = tunes[found->second.front()];
        for (const size_t t : found->second) {
            const Tune& tune = tunes[t];
            // Its cells come from m_Rows and m_Tunes (RowData).
            auto* pItem = new CResultRowItem(this, m_Rows.size());
            // Filled in step with m_Rows, so that entry k of both lists belongs to row k, as
            // CPositionColumn expects.
            if (bPositions) {
                rowFiles.push_back(tune.strFileName);
                if (bPositionsKnown)
                    rowPositions.push_back(m_Positions[i]);
            }
            // Case is folded once here, so a click on a header compares finished keys.
            m_Rows.push_back({i, t, FoldCase(first.strTitle), FoldCase(StripPath(first.strFileName))});
            rows.append(pItem);
        }
    }
    if (bPositions) {
        // Made before the rows join the list, so that their arrival there sets off the first
        // search for positions in view. m_Query is not moved from, because PlayRow still needs it.
        m_pPositions = new CPositionColumn(m_List, std::move(rowFiles), m_Query, std::move(rowPositions));
        for (QTreeWidgetItem* pItem : rows)
            m_pPositions->AddRow(static_cast<CResultRowItem*>(pItem));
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
    m_pPlay = AddButton(tr("Play"), QStringLiteral("IDC_PLAY"), du.Rect(214, 246, 50, 16));
    connect(m_pPlay, &QPushButton::clicked, this, &CMelodySearchResultDlg::OnPlay);
    m_pStop = AddButton(tr("Stop"), QStringLiteral("IDC_STOP"), du.Rect(295, 246, 50, 16));
    connect(m_pStop, &QPushButton::clicked, this, &CMelodySearchResultDlg::OnStop);
    // After Cancel, as far apart as File Path and Cancel.
    m_pButtonRow->insertWidget(m_pButtonRow->count() - 1, m_pPlay);
    // The row ends with a stretch, and the new button stands just before it, so count - 2 puts
    // this gap in front of the button. With Play added there are six entries, and the gap goes in
    // at 4, between Cancel and Play.
    m_pButtonRow->insertStretch(m_pButtonRow->count() - 2, 2);
    m_pButtonRow->insertWidget(m_pButtonRow->count() - 1, m_pStop);
    m_pButtonRow->insertStretch(m_pButtonRow->count() - 2, 2);
    EnableWhilePlaying(m_pStop);
    connect(m_List, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* pRow) { PlayRow(pRow); });
    // The line of what plays, under the buttons: the dialog grows by a row.
    m_pNowPlaying = CreateNowPlayingLabel(this);
    m_pNowPlaying->setMinimumHeight(du.Y(8));
    static_cast<QBoxLayout*>(layout())->addWidget(m_pNowPlaying);
    resize(width(), height() + du.Y(15));
}

void CMelodySearchResultDlg::OnPlay()
{
    QTreeWidgetItem* pSelected = FirstSelectedRow(m_List);
    if (!pSelected) {
        MessageBox(this, tr("Select a row first").toStdString(), tr("No Input").toStdString(), MB_OK);
        return;
    }
    PlayRow(pSelected);
}

void CMelodySearchResultDlg::PlayRow(const QTreeWidgetItem* pRow)
{
    // The path comes from the row itself, without a query, and toLocal8Bit undoes the conversion
    // made in RowData.
    const std::string strPath = pRow->data(1, Qt::UserRole).toString().toLocal8Bit().toStdString();
    if (strPath.empty()) {
        MessageBox(this, tr("No Path Information").toStdString(), tr("Data").toStdString(), MB_OK | MB_ICONINFORMATION);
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
    // Saved while the list still has its columns and the dialog its size, ahead of the base class
    // closing it.
    SaveResultsLayout(this, m_List);
    // Play buttons exist only with a position column; without them this dialog has started
    // nothing.
    if (m_pPlay)
        CTunePlayer::Instance().StopFor(this);
    CDialogBase::done(nResult);
}

void CMelodySearchResultDlg::OnFilePath()
{
    QTreeWidgetItem* pSelected = FirstSelectedRow(m_List);
    if (!pSelected) {
        MessageBox(this, tr("Select a row first").toStdString(), tr("No Input").toStdString(), MB_OK);
        return;
    }

    const long nTuneID = static_cast<long>(pSelected->data(0, Qt::UserRole).toLongLong());
    std::string strPath;
    {
        // The set lives in this inner block, so it is gone before a message box below waits for
        // the user.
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
        MessageBox(this, tr("No Path Information").toStdString(), tr("Data").toStdString(), MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(this, strPath, tr("File Path").toStdString(), MB_OK);

    // With no other row selected, the next press asks for a row again.
    pSelected->setSelected(false);
}

void CMelodySearchResultDlg::OnColumnClick(int nColumn)
{
    // Takes indexes into m_Rows, not places in the list, and has to be a strict "less", so that
    // rows with equal keys count as equal.
    std::function<bool(size_t, size_t)> bLess;
    if (nColumn == 0) {
        bLess = [this](size_t a, size_t b) { return m_Rows[a].strTitleKey < m_Rows[b].strTitleKey; };
    } else if (nColumn == 1) {
        bLess = [this](size_t a, size_t b) { return m_Rows[a].strFileKey < m_Rows[b].strFileKey; };
    } else if (nColumn == m_nPositionColumn) {
        if (!m_pPositions->FindAll())
            return;
        bLess = [this](size_t a, size_t b) {
            return PositionLess(m_pPositions->Position(a), m_pPositions->Position(b));
        };
    } else if (nColumn == m_nWrongNotesColumn) {
        // Goes through nHit, because the counts are kept by hit while a and b are rows; rows of
        // one hit compare equal.
        bLess = [this](size_t a, size_t b) { return m_WrongNotes[m_Rows[a].nHit] < m_WrongNotes[m_Rows[b].nHit]; };
    } else {
        return;
    }
    SortRows(m_List, bLess);
}
