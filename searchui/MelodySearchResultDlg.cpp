#include "MelodySearchResultDlg.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "DBException.h"
#include "DialogUnits.h"
#include "MessageBox.h"
#include "TuneSet.h"
#include "resource.h"

namespace {

// Case-insensitive comparison of two keys, byte by byte with ASCII letters
// folded to lower case; a key that is a prefix of the other sorts first.
int CompareKeys(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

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
    return CompareKeys(key1, key2);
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
    : QDialog(pParent),
      m_TuneIDs(std::move(TuneIDs)),
      m_strMelodyText(std::move(strMelodyText))
{
    setObjectName(QStringLiteral("IDD_RESULTS_DATABASE"));
    setWindowTitle(QStringLiteral("Melody Search Results Database"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    const CDialogUnits du(this);
    setFixedSize(du.Size(236, 275));

    m_List = new QTreeWidget(this);
    m_List->setObjectName(QStringLiteral("IDC_RESULT_LIST"));
    m_List->setGeometry(du.Rect(7, 7, 222, 222));
    m_List->setRootIsDecorated(false);
    m_List->setUniformRowHeights(true);
    m_List->setItemsExpandable(false);
    m_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setColumnCount(0);
    m_List->header()->setStretchLastSection(false);
    m_List->header()->setSectionsMovable(false);
    m_List->header()->setSortIndicatorShown(false);
    connect(m_List->header(), &QHeaderView::sectionClicked, this, &CMelodySearchResultDlg::OnColumnClick);

    m_pMelodyLabel = new QLabel(QStringLiteral("Static"), this);
    m_pMelodyLabel->setObjectName(QStringLiteral("IDC_MELODY_LABEL"));
    m_pMelodyLabel->setGeometry(du.Rect(7, 231, 222, 8));

    m_pFilePath = new QPushButton(QStringLiteral("File Path"), this);
    m_pFilePath->setObjectName(QStringLiteral("IDC_FILE_PATH"));
    m_pFilePath->setGeometry(du.Rect(52, 246, 50, 17));
    m_pFilePath->setAutoDefault(false);
    connect(m_pFilePath, &QPushButton::clicked, this, &CMelodySearchResultDlg::OnFilePath);

    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("IDCANCEL"));
    m_pCancel->setGeometry(du.Rect(133, 246, 50, 16));
    m_pCancel->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CMelodySearchResultDlg::setVisible(bool bVisible)
{
    if (bVisible && !m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(bVisible);
}

void CMelodySearchResultDlg::reject()
{
    done(IDCANCEL);
}

bool CMelodySearchResultDlg::OnInitDialog()
{
    m_pMelodyLabel->setText(QString::fromLocal8Bit(m_strMelodyText));

    if (m_TuneIDs.empty()) {
        MessageBox(this, "No Results Found", "Melody Results", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    m_List->setColumnCount(2);
    m_List->setHeaderLabels({QStringLiteral("TuneTitle"), QStringLiteral("FileName")});
    m_List->setColumnWidth(0, 120);
    m_List->setColumnWidth(1, 210);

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
    for (const long nTuneID : m_TuneIDs) {
        for (const Tune& tune : tunes) {
            if (tune.nTuneID != nTuneID)
                continue;
            auto* pItem = new QTreeWidgetItem;
            pItem->setText(0, QString::fromLocal8Bit(tune.strTitle));
            pItem->setText(1, QString::fromLocal8Bit(StripPath(tune.strFileName)));
            pItem->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(tune.nTuneID));
            rows.append(pItem);
        }
    }
    m_List->addTopLevelItems(rows);
    return true;
}

void CMelodySearchResultDlg::OnFilePath()
{
    QTreeWidgetItem* pSelected = nullptr;
    for (int i = 0; i < m_List->topLevelItemCount(); ++i) {
        if (m_List->topLevelItem(i)->isSelected()) {
            pSelected = m_List->topLevelItem(i);
            break;
        }
    }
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
    bool bFailed = false;
    std::stable_sort(rows.begin(), rows.end(), [nColumn, &bFailed](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return CompareResultRows(static_cast<long>(a->data(0, Qt::UserRole).toLongLong()),
                                 static_cast<long>(b->data(0, Qt::UserRole).toLongLong()), nColumn,
                                 &bFailed) < 0;
    });
    m_List->addTopLevelItems(rows);
    // The rows keep their selection through the sort.
    if (pCurrent)
        m_List->setCurrentItem(pCurrent, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* pItem : selected)
        pItem->setSelected(true);
}
