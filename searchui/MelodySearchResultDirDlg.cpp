// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodySearchResultDirDlg.h"

#include <functional>
#include <utility>

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "DialogUnits.h"
#include "HitPlayback.h"
#include "MessageBox.h"
#include "NowPlaying.h"
#include "PositionColumn.h"
#include "ResultList.h"
#include "TunePlayer.h"
#include "resource.h"

// Shows a melody search's matching files as rows that hold only an index into parallel tables:
// paths, wrong-note counts and, once SetPositions has run, positions. The constructor stores the
// tables and lays out the fixed controls, and OnInitDialog later adds the optional columns, the
// playback controls and the rows. Cell text is then produced on demand by RowData, while sorting
// compares indexes and leaves the tables untouched. SetPositions therefore has to come before
// OnInitDialog, and the tables have to keep their order and outlive the rows.
CMelodySearchResultDirDlg::CMelodySearchResultDirDlg(std::vector<std::string> FoundFiles,
                                                     std::string strMelodyText, QWidget* pParent)
    : CMelodySearchResultDirDlg(std::move(FoundFiles), {}, std::move(strMelodyText), pParent)
{
}

// No row or column is made here, which leaves the caller time to call SetPositions before the
// dialog first shows.
CMelodySearchResultDirDlg::CMelodySearchResultDirDlg(std::vector<std::string> FoundFiles,
                                                     std::vector<int> WrongNotes, std::string strMelodyText,
                                                     QWidget* pParent)
    : CDialogBase(pParent),
      m_FoundFiles(std::move(FoundFiles)),
      m_WrongNotes(std::move(WrongNotes)),
      m_strMelodyText(std::move(strMelodyText))
{
    setObjectName(QStringLiteral("IDD_RESULTS_DIRECTORY"));
    setWindowTitle(tr("Melody Search Results Directory"));

    const CDialogUnits du(this);

    m_List = CreateResultList(this, tr("Matching files"));
    connect(m_List->header(), &QHeaderView::sectionClicked, this, &CMelodySearchResultDirDlg::OnColumnClick);

    m_pMelodyLabel = CreateMelodyLabel(this, QStringLiteral("IDC_MELODY_LABEL_DIR"), du.Y(8));
    m_pMelodyLabel->setMinimumWidth(du.X(60));

    // The layout below places the button in the row, whatever position this rectangle gives.
    m_pCancel = AddButton(tr("Cancel"), QStringLiteral("IDCANCEL"), du.Rect(264, 223, 50, 16));
    // done is virtual, so Cancel passes through the override below, which saves the layout and
    // stops playback.
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });

    // The list takes what room the dialog gains; the melody, Cancel and (with
    // positions) Play and Stop share the row under it.
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(du.X(7), du.Y(7), du.X(7), du.Y(7));
    pLayout->setSpacing(du.Y(7));
    // The list alone has a vertical stretch factor, so extra height goes to it and not to the
    // button row.
    pLayout->addWidget(m_List, 1);
    m_pButtonRow = new QHBoxLayout;
    // The factors 153, 104 and 202 share the width that the buttons leave: of every 459 parts the
    // label gets about 153, a third. Cancel has no factor and keeps its own width.
    m_pButtonRow->addWidget(m_pMelodyLabel, 153);
    m_pButtonRow->addStretch(104);
    m_pButtonRow->addWidget(m_pCancel);
    m_pButtonRow->addStretch(202);
    pLayout->addLayout(m_pButtonRow);
    resize(du.Size(580, 246));
}

// Only stores the data; OnInitDialog reads it once. The flag, not the size of Positions, decides
// whether there is a position column, so an empty vector still gives one.
void CMelodySearchResultDirDlg::SetPositions(std::vector<std::optional<CMelodyPosition>> Positions,
                                             CMelodyQuery query)
{
    m_bPositions = true;
    m_Positions = std::move(Positions);
    m_Query = std::move(query);
}

// The rows go while the tables they show are still there; the position
// column first, whose finder reports to it.
CMelodySearchResultDirDlg::~CMelodySearchResultDirDlg()
{
    delete m_pPositions;
    m_List->clear();
}

// nRow is the file's index in the tables, not the row's place on screen, so a sort does not change
// what a row shows. An absent column has the number -1, which matches no real column.
QVariant CMelodySearchResultDirDlg::RowData(std::size_t nRow, int nColumn, int nRole) const
{
    if (nColumn == m_nWrongNotesColumn)
        return WrongNotesData(m_WrongNotes[nRow], nRole);
    const bool bText = nRole == Qt::DisplayRole || nRole == Qt::EditRole;
    if (nColumn == 0) {
        if (bText)
            return QString::fromLocal8Bit(m_FoundFiles[nRow]);
        if (nRole == Qt::UserRole)
            return QVariant::fromValue<qulonglong>(nRow);
    } else if (nColumn == m_nPositionColumn && bText && m_pPositions) {
        return m_pPositions->Text(nRow);
    }
    return {};
}

bool CMelodySearchResultDirDlg::OnInitDialog()
{
    if (!ShowMelodyText(this, m_pMelodyLabel, m_strMelodyText, !m_FoundFiles.empty()))
        return false;

    m_List->setColumnCount(1);
    m_List->setHeaderLabels({tr("MIDI File Path")});
    m_List->setColumnWidth(0, 840);
    // Counts are used only when there is one for each file: three files with three counts are
    // ranked, while an exact search has 0 counts for 3 files and gets no such column.
    const bool bRanked = m_WrongNotes.size() == m_FoundFiles.size();
    m_nWrongNotesColumn = bRanked ? AddWrongNotesColumn(m_List) : -1;
    if (bRanked) // the two columns together as wide as the path's alone
        m_List->setColumnWidth(0, 840 - m_List->columnWidth(m_nWrongNotesColumn));
    const bool bPositions = m_bPositions;
    if (bPositions) { // the path gives up the room the positions take
        m_nPositionColumn = AddPositionColumn(m_List);
        // Starts from the width already reduced for wrong notes. With columns of, say, 80 and 120
        // pixels the path goes from 840 to 760 and then to 640.
        m_List->setColumnWidth(0, m_List->columnWidth(0) - m_List->columnWidth(m_nPositionColumn));
        const CDialogUnits du(this);
        m_pPlay = AddButton(tr("Play"), QStringLiteral("IDC_PLAY"), du.Rect(466, 223, 50, 16));
        connect(m_pPlay, &QPushButton::clicked, this, &CMelodySearchResultDirDlg::OnPlay);
        m_pStop = AddButton(tr("Stop"), QStringLiteral("IDC_STOP"), du.Rect(523, 223, 50, 16));
        connect(m_pStop, &QPushButton::clicked, this, &CMelodySearchResultDirDlg::OnStop);
        EnableWhilePlaying(m_pStop);
        connect(m_List, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* pRow) { PlayRow(pRow); });
        // The line of what plays, between Cancel and Play, in the room after Cancel.
        m_pNowPlaying = CreateNowPlayingLabel(this);
        m_pNowPlaying->setMinimumHeight(du.Y(8));
        // The row holds label, stretch, Cancel and stretch at this point, so index 3 is removed.
        // takeAt hands over ownership, hence the delete. The now-playing label takes over the
        // factor 202, which keeps the proportions to its left.
        delete m_pButtonRow->takeAt(m_pButtonRow->count() - 1); // the stretch after Cancel
        m_pButtonRow->addSpacing(du.X(6));
        m_pButtonRow->addWidget(m_pNowPlaying, 202);
        m_pButtonRow->addWidget(m_pPlay);
        m_pButtonRow->addSpacing(du.X(7));
        m_pButtonRow->addWidget(m_pStop);
    }
    RestoreResultsLayout(this, m_List);

    // Each row keeps the index of its path in m_FoundFiles as its data.
    if (bPositions)
        m_pPositions = new CPositionColumn(m_List, m_FoundFiles, m_Query, std::move(m_Positions));
    // The order holds indexes, and m_FoundFiles itself is never rearranged, because m_WrongNotes
    // and the positions are matched to it by index.
    const std::vector<size_t> order = FoundFileOrder(m_FoundFiles, m_WrongNotes);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(order.size()));
    for (const size_t i : order) {
        auto* pItem = new CResultRowItem(this, i); // its cells from m_FoundFiles (RowData)
        if (bPositions)
            m_pPositions->AddRow(pItem);
        rows.append(pItem);
    }
    m_List->addTopLevelItems(rows);
    // Folded once here, in the order of m_FoundFiles, so that sorting by path need not fold both
    // paths at each comparison.
    m_PathKeys.reserve(m_FoundFiles.size());
    for (const std::string& strPath : m_FoundFiles)
        m_PathKeys.push_back(FoldCase(strPath));
    if (bPositions)
        FollowPlayingRows(m_List, [this](const QTreeWidgetItem* pRow) {
            // The stored path is converted as in RowData, since the player's path is compared as a
            // QString.
            return QString::fromLocal8Bit(m_FoundFiles[RowIndex(pRow)]) ==
                   CTunePlayer::Instance().PlayingPath();
        });
    return true;
}

void CMelodySearchResultDirDlg::OnColumnClick(int nColumn)
{
    // Paths as PathLess orders them: letter case ignored, then by their bytes.
    auto pathLess = [this](size_t a, size_t b) {
        // Paths that differ only in case have equal keys, and their bytes decide: "/a/B.mid" comes
        // before "/a/b.mid". Different paths thus never tie.
        const int nOrder = m_PathKeys[a].compare(m_PathKeys[b]);
        return nOrder != 0 ? nOrder < 0 : m_FoundFiles[a] < m_FoundFiles[b];
    };
    std::function<bool(size_t, size_t)> bLess;
    if (nColumn == 0) {
        bLess = pathLess;
    } else if (nColumn == m_nWrongNotesColumn) { // as the rows were first listed
        bLess = [this, pathLess](size_t a, size_t b) {
            if (m_WrongNotes[a] != m_WrongNotes[b])
                return m_WrongNotes[a] < m_WrongNotes[b];
            return pathLess(a, b);
        };
    } else if (nColumn == m_nPositionColumn) {
        // Sorting by position needs the position of every row, including those not yet looked up;
        // if FindAll returns false, the rows stay as they are.
        if (!m_pPositions->FindAll())
            return;
        bLess = [this](size_t a, size_t b) {
            return PositionLess(m_pPositions->Position(a), m_pPositions->Position(b));
        };
    } else {
        return;
    }
    SortRows(m_List, bLess);
}

void CMelodySearchResultDirDlg::OnPlay()
{
    // With several rows selected, only the first is played.
    QTreeWidgetItem* pSelected = FirstSelectedRow(m_List);
    if (!pSelected) {
        MessageBox(this, tr("Select a row first").toStdString(), tr("No Input").toStdString(), MB_OK);
        return;
    }
    PlayRow(pSelected);
}

void CMelodySearchResultDirDlg::PlayRow(const QTreeWidgetItem* pRow)
{
    // The row's stored index finds the path, so this holds after any sort.
    PlayHit(this, m_FoundFiles[RowIndex(pRow)], m_Query);
}

void CMelodySearchResultDirDlg::OnStop()
{
    CTunePlayer::Instance().Stop();
}

void CMelodySearchResultDirDlg::done(int nResult)
{
    SaveResultsLayout(this, m_List);
    // The Play button exists only when positions were given. Without it this dialog has started
    // nothing, and the player is left alone.
    if (m_pPlay)
        CTunePlayer::Instance().StopFor(this);
    CDialogBase::done(nResult);
}
