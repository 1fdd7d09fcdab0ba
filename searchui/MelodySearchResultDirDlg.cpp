#include "MelodySearchResultDirDlg.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <utility>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "DialogUnits.h"
#include "MessageBox.h"
#include "resource.h"

namespace {

// The list's ascending order: the texts compared with ASCII letters folded to
// lower case, a prefix first; texts equal that way are ordered by their bytes.
bool PathLess(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace

CMelodySearchResultDirDlg::CMelodySearchResultDirDlg(std::vector<std::string> FoundFiles,
                                                     std::string strMelodyText, QWidget* pParent)
    : QDialog(pParent),
      m_FoundFiles(std::move(FoundFiles)),
      m_strMelodyText(std::move(strMelodyText))
{
    setObjectName(QStringLiteral("IDD_RESULTS_DIRECTORY"));
    setWindowTitle(QStringLiteral("Melody Search Results Directory"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    const CDialogUnits du(this);
    setFixedSize(du.Size(580, 246));

    m_List = new QTreeWidget(this);
    m_List->setObjectName(QStringLiteral("IDC_RESULT_LIST"));
    m_List->setGeometry(du.Rect(7, 7, 566, 209));
    m_List->setRootIsDecorated(false);
    m_List->setUniformRowHeights(true);
    m_List->setItemsExpandable(false);
    m_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setColumnCount(0);
    m_List->setSortingEnabled(false);
    // The rows stay in ascending order; a click on the header changes nothing.
    m_List->header()->setSectionsClickable(false);
    m_List->header()->setSectionsMovable(false);
    m_List->header()->setStretchLastSection(false);

    m_pMelodyLabel = new QLabel(QStringLiteral("Static"), this);
    m_pMelodyLabel->setObjectName(QStringLiteral("IDC_MELODY_LABEL_DIR"));
    m_pMelodyLabel->setGeometry(du.Rect(7, 223, 153, 8));

    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("IDCANCEL"));
    m_pCancel->setGeometry(du.Rect(264, 223, 50, 16));
    m_pCancel->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CMelodySearchResultDirDlg::setVisible(bool bVisible)
{
    if (bVisible && !m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(bVisible);
}

void CMelodySearchResultDirDlg::reject()
{
    done(IDCANCEL);
}

bool CMelodySearchResultDirDlg::OnInitDialog()
{
    m_pMelodyLabel->setText(QString::fromLocal8Bit(m_strMelodyText));

    if (m_FoundFiles.empty()) {
        MessageBox(this, "No Results Found", "Melody Results", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    m_List->setColumnCount(1);
    m_List->setHeaderLabels({QStringLiteral("MIDI File Path")});
    m_List->setColumnWidth(0, 840);

    // Each row keeps the index of its path in m_FoundFiles as its data.
    std::vector<size_t> order(m_FoundFiles.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return PathLess(m_FoundFiles[a], m_FoundFiles[b]); });
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(order.size()));
    for (const size_t i : order) {
        auto* pItem = new QTreeWidgetItem;
        pItem->setText(0, QString::fromLocal8Bit(m_FoundFiles[i]));
        pItem->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(i));
        rows.append(pItem);
    }
    m_List->addTopLevelItems(rows);
    return true;
}
