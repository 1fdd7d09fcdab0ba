#include "MelodySearchResultDirDlg.h"

#include <utility>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "DialogUnits.h"
#include "HitPlayback.h"
#include "MessageBox.h"
#include "NowPlaying.h"
#include "ResultList.h"
#include "TunePlayer.h"
#include "resource.h"

CMelodySearchResultDirDlg::CMelodySearchResultDirDlg(std::vector<std::string> FoundFiles,
                                                     std::string strMelodyText, QWidget* pParent)
    : CMelodySearchResultDirDlg(std::move(FoundFiles), {}, std::move(strMelodyText), pParent)
{
}

CMelodySearchResultDirDlg::CMelodySearchResultDirDlg(std::vector<std::string> FoundFiles,
                                                     std::vector<int> WrongNotes, std::string strMelodyText,
                                                     QWidget* pParent)
    : CDialogBase(pParent),
      m_FoundFiles(std::move(FoundFiles)),
      m_WrongNotes(std::move(WrongNotes)),
      m_strMelodyText(std::move(strMelodyText))
{
    setObjectName(QStringLiteral("IDD_RESULTS_DIRECTORY"));
    setWindowTitle(QStringLiteral("Melody Search Results Directory"));

    const CDialogUnits du(this);
    setFixedSize(du.Size(580, 246));

    m_List = CreateResultList(this, du.Rect(7, 7, 566, 209));
    m_List->setSortingEnabled(false);
    // The rows stay in ascending order; a click on the header changes nothing.
    m_List->header()->setSectionsClickable(false);

    m_pMelodyLabel = CreateMelodyLabel(this, QStringLiteral("IDC_MELODY_LABEL_DIR"), du.Rect(7, 223, 153, 8));

    m_pCancel = AddButton(QStringLiteral("Cancel"), QStringLiteral("IDCANCEL"), du.Rect(264, 223, 50, 16));
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CMelodySearchResultDirDlg::SetPositions(std::vector<std::optional<CMelodyPosition>> Positions,
                                             CMelodyQuery query)
{
    m_Positions = std::move(Positions);
    m_Query = std::move(query);
}

bool CMelodySearchResultDirDlg::OnInitDialog()
{
    if (!ShowMelodyText(this, m_pMelodyLabel, m_strMelodyText, !m_FoundFiles.empty()))
        return false;

    m_List->setColumnCount(1);
    m_List->setHeaderLabels({QStringLiteral("MIDI File Path")});
    m_List->setColumnWidth(0, 840);
    const bool bRanked = m_WrongNotes.size() == m_FoundFiles.size();
    const int nWrongNotesColumn = bRanked ? AddWrongNotesColumn(m_List) : -1;
    if (bRanked) // the two columns together as wide as the path's alone
        m_List->setColumnWidth(0, 840 - m_List->columnWidth(nWrongNotesColumn));
    const bool bPositions = m_Positions.size() == m_FoundFiles.size();
    if (bPositions) { // the path gives up the room the positions take
        m_nPositionColumn = AddPositionColumn(m_List);
        m_List->setColumnWidth(0, m_List->columnWidth(0) - m_List->columnWidth(m_nPositionColumn));
        const CDialogUnits du(this);
        m_pPlay = AddButton(QStringLiteral("Play"), QStringLiteral("IDC_PLAY"), du.Rect(466, 223, 50, 16));
        connect(m_pPlay, &QPushButton::clicked, this, &CMelodySearchResultDirDlg::OnPlay);
        m_pStop = AddButton(QStringLiteral("Stop"), QStringLiteral("IDC_STOP"), du.Rect(523, 223, 50, 16));
        connect(m_pStop, &QPushButton::clicked, this, &CMelodySearchResultDirDlg::OnStop);
        EnableWhilePlaying(m_pStop);
        connect(m_List, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* pRow) { PlayRow(pRow); });
        // The line of what plays, between Cancel and Play.
        m_pNowPlaying = CreateNowPlayingLabel(this);
        m_pNowPlaying->setGeometry(du.Rect(320, 227, 140, 8));
    }

    // Each row keeps the index of its path in m_FoundFiles as its data.
    const std::vector<size_t> order = FoundFileOrder(m_FoundFiles, m_WrongNotes);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(order.size()));
    for (const size_t i : order) {
        auto* pItem = new QTreeWidgetItem;
        pItem->setText(0, QString::fromLocal8Bit(m_FoundFiles[i]));
        pItem->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(i));
        if (bRanked)
            SetWrongNotes(pItem, nWrongNotesColumn, m_WrongNotes[i]);
        if (bPositions)
            SetPosition(pItem, m_nPositionColumn, m_Positions[i], i);
        rows.append(pItem);
    }
    m_List->addTopLevelItems(rows);
    if (bPositions)
        FollowPlayingRows(m_List, [this](const QTreeWidgetItem* pRow) {
            return QString::fromLocal8Bit(m_FoundFiles[HitOfRow(pRow, m_nPositionColumn)]) ==
                   CTunePlayer::Instance().PlayingPath();
        });
    return true;
}

void CMelodySearchResultDirDlg::OnPlay()
{
    QTreeWidgetItem* pSelected = FirstSelectedRow(m_List);
    if (!pSelected) {
        MessageBox(this, "Select a row first", "No Input", MB_OK);
        return;
    }
    PlayRow(pSelected);
}

void CMelodySearchResultDirDlg::PlayRow(const QTreeWidgetItem* pRow)
{
    PlayHit(this, m_FoundFiles[HitOfRow(pRow, m_nPositionColumn)], m_Query);
}

void CMelodySearchResultDirDlg::OnStop()
{
    CTunePlayer::Instance().Stop();
}

void CMelodySearchResultDirDlg::done(int nResult)
{
    if (m_pPlay)
        CTunePlayer::Instance().StopFor(this);
    CDialogBase::done(nResult);
}
