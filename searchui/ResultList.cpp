// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultList.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QEvent>
#include <QItemSelection>
#include <QSettings>
#include <QTreeWidget>

#include "MessageBox.h"

namespace {

// The application's settings, where the dialogs keep their layout.
constexpr char kSettingsOrganisation[] = "Local AppWizard-Generated Applications";
// CTunePlayer's kRegistryKey and kAppName hold the same two texts. With either text changed,
// layouts saved earlier would no longer be found.
constexpr char kSettingsApplication[] = "MIDI";

// Where a row keeps its index in the dialog's tables of rows.
constexpr int kRowRole = Qt::UserRole + 8;

// Gives the columns of a list the width of its viewport whenever that
// changes, each column in proportion to its width before.
class CColumnSharer : public QObject {
public:
    // The list is the parent, so this object goes with it and m_pList stays valid. The filter sits
    // on the viewport because its width also changes when a vertical scroll bar comes or goes,
    // with the list itself the same size.
    explicit CColumnSharer(QTreeWidget* pList) : QObject(pList), m_pList(pList)
    {
        pList->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Resize && pWatched == m_pList->viewport())
            Share();
        // False lets the event go on, so the list still does its own work for the new size.
        return false;
    }

private:
    void Share()
    {
        QHeaderView* pHeader = m_pList->header();
        const int nWidth = m_pList->viewport()->width();
        int nTotal = 0;
        int nLast = -1; // the visual index of the last shown section
        for (int i = 0; i < pHeader->count(); ++i) {
            if (pHeader->isSectionHidden(pHeader->logicalIndex(i)))
                continue;
            nTotal += pHeader->sectionSize(pHeader->logicalIndex(i));
            nLast = i;
        }
        // Without a shown column nTotal is 0 and nLast is -1, so this also guards the division and
        // the last resize below.
        if (nTotal <= 0 || nWidth <= 0 || nTotal == nWidth)
            return;
        int nGiven = 0;
        // Every shown column but the last gets its rounded-down part and the last takes the
        // remainder, so no pixel is lost: 100, 100, 100 in a viewport of 400 become 133, 133 and
        // 134.
        for (int i = 0; i < nLast; ++i) {
            const int nColumn = pHeader->logicalIndex(i);
            if (pHeader->isSectionHidden(nColumn))
                continue;
            // Multiplied before dividing, in long long, to keep the precision without overflowing
            // an int.
            const int nSize = static_cast<int>(static_cast<long long>(pHeader->sectionSize(nColumn)) * nWidth / nTotal);
            pHeader->resizeSection(nColumn, std::max(nSize, pHeader->minimumSectionSize()));
            // Counts the size the header holds now, not nSize, since the minimum may have raised
            // it. Columns at their minimum can together be wider than the viewport.
            nGiven += pHeader->sectionSize(nColumn);
        }
        pHeader->resizeSection(pHeader->logicalIndex(nLast),
                               std::max(nWidth - nGiven, pHeader->minimumSectionSize()));
    }

    QTreeWidget* m_pList;
};

// The settings group of a results dialog with the columns its list has
// ("ResultsDialogs/IDD_RESULTS_DIRECTORY/MIDIFilePath+Position").
QString LayoutGroup(const QWidget* pDlg, const QTreeWidget* pList)
{
    // Slashes are removed because QSettings takes them as group separators. The headings are the
    // shown texts, so another set of columns, or another language, has a layout of its own.
    QStringList columns;
    for (int i = 0; i < pList->columnCount(); ++i)
        columns << pList->headerItem()->text(i).remove(QLatin1Char(' ')).remove(QLatin1Char('/'));
    return QStringLiteral("ResultsDialogs/%1/%2").arg(pDlg->objectName(), columns.join(QLatin1Char('+')));
}

} // namespace

QTreeWidget* CreateResultList(QWidget* pParent, const QString& strAccessibleName)
{
    auto* pList = new QTreeWidget(pParent); // owned by the dialog
    pList->setObjectName(QStringLiteral("IDC_RESULT_LIST"));
    pList->setAccessibleName(strAccessibleName);
    pList->setSortingEnabled(false);
    pList->setRootIsDecorated(false);
    // With this the view takes one row's height for all, and need not ask each row for its cells
    // to measure it.
    pList->setUniformRowHeights(true);
    pList->setItemsExpandable(false);
    pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A new QTreeWidget starts with one column; without this the first column added would get
    // number 1 instead of 0.
    pList->setColumnCount(0);
    pList->header()->setStretchLastSection(false);
    // This stops only dragging by the user; moveSection in AddWrongNotesColumn still works.
    pList->header()->setSectionsMovable(false);
    pList->header()->setSortIndicatorShown(false);
    pList->header()->setSectionsClickable(true);
    ShareColumnWidths(pList);
    return pList;
}

QLabel* CreateMelodyLabel(QWidget* pParent, const QString& strId, int nHeight)
{
    auto* pLabel = new QLabel(QStringLiteral("Static"), pParent); // owned by the dialog
    pLabel->setObjectName(strId);
    pLabel->setMinimumHeight(nHeight);
    pLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return pLabel;
}

bool ShowMelodyText(QWidget* pDlg, QLabel* pLabel, const std::string& strMelodyText, bool bAnyResult)
{
    pLabel->setText(QString::fromLocal8Bit(strMelodyText));
    if (!bAnyResult)
        MessageBox(pDlg, QCoreApplication::translate("ResultList", "No Results Found").toStdString(),
                   QCoreApplication::translate("ResultList", "Melody Results").toStdString(), MB_OK | MB_ICONEXCLAMATION);
    return bAnyResult;
}

int AddWrongNotesColumn(QTreeWidget* pList)
{
    const int nColumn = pList->columnCount();
    pList->setColumnCount(nColumn + 1);
    pList->headerItem()->setText(nColumn, QCoreApplication::translate("ResultList", "Wrong Notes"));
    QHeaderView* pHeader = pList->header();
    pList->setColumnWidth(nColumn, pHeader->sectionSizeHint(nColumn));
    // Only the visual place changes. After three columns, the new one keeps number 3 for cell data
    // and widths while it is shown at place 0.
    pHeader->moveSection(pHeader->visualIndex(nColumn), 0);
    return nColumn;
}

QVariant WrongNotesData(int nWrongNotes, int nRole)
{
    if (nRole == Qt::DisplayRole || nRole == Qt::EditRole)
        return QString::number(nWrongNotes);
    if (nRole == Qt::UserRole)
        return nWrongNotes;
    return {};
}

int AddPositionColumn(QTreeWidget* pList)
{
    const int nColumn = pList->columnCount();
    pList->setColumnCount(nColumn + 1);
    pList->headerItem()->setText(nColumn, QCoreApplication::translate("ResultList", "Position"));
    // Room for a long position and the cell's margins.
    CMelodyPosition widest;
    widest.bHasBar = true;
    widest.nBar = 888;
    widest.nBeat = 88;
    widest.dSeconds = 3599.9;
    widest.nTrack = 88;
    widest.nChannel = 16;
    const QString text = QString::fromStdString(DescribePosition(widest));
    pList->setColumnWidth(nColumn, QFontMetrics(pList->font()).horizontalAdvance(text) + 16);
    return nColumn;
}

QTreeWidgetItem* FirstSelectedRow(const QTreeWidget* pList)
{
    // Walks the rows from the top, since selectedItems() does not promise the list's order.
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        if (pList->topLevelItem(i)->isSelected())
            return pList->topLevelItem(i);
    return nullptr;
}

QVariant CResultRowItem::data(int nColumn, int nRole) const
{
    // The base class knows only values set on this row, so it normally returns an invalid value
    // and the cell is fetched from m_pRows, which must outlive the row.
    QVariant value = QTreeWidgetItem::data(nColumn, nRole);
    if (value.isValid())
        return value;
    // Answered for column 0 alone, the column RowIndex asks.
    if (nColumn == 0 && nRole == kRowRole)
        return QVariant::fromValue<qulonglong>(m_nRow);
    return m_pRows->RowData(m_nRow, nColumn, nRole);
}

size_t RowIndex(const QTreeWidgetItem* pItem)
{
    // An item with no value under kRowRole would read as 0, the same as the first row of the
    // tables.
    return static_cast<size_t>(pItem->data(0, kRowRole).toULongLong());
}

void SortRows(QTreeWidget* pList, const std::function<bool(size_t, size_t)>& bLess)
{
    QTreeWidgetItem* pRoot = pList->invisibleRootItem();
    if (pRoot->childCount() < 2)
        return;
    // Noted before the rows are taken out, because removing them drops their selection. The
    // pointers stay good: takeChildren hands the items over without deleting them.
    const QList<QTreeWidgetItem*> selectedList = pList->selectedItems();
    const std::unordered_set<const QTreeWidgetItem*> selected(selectedList.begin(), selectedList.end());
    const QTreeWidgetItem* pCurrent = pList->currentItem();

    // The rows leave the list and come back in one step each: taken or added
    // one by one, every row would move the rest of the list and tell the view.
    pList->setUpdatesEnabled(false);
    const QList<QTreeWidgetItem*> taken = pRoot->takeChildren();
    // Each index is read once here, so that comparisons do not go through data() and a QVariant
    // every time.
    std::vector<std::pair<size_t, QTreeWidgetItem*>> rows;
    rows.reserve(static_cast<size_t>(taken.size()));
    for (QTreeWidgetItem* pItem : taken)
        rows.emplace_back(RowIndex(pItem), pItem);
    // bLess must be a strict ordering, false for equal rows. Being stable, a sort by one column
    // keeps the order of an earlier sort among equals: rows 4, 1, 3 with keys b, a, b become 1, 4,
    // 3.
    std::stable_sort(rows.begin(), rows.end(),
                     [&bLess](const auto& a, const auto& b) { return bLess(a.first, b.first); });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(taken.size());
    for (const auto& row : rows)
        sorted.append(row.second);
    pRoot->addChildren(sorted);

    // The selection back in one change, a range per run of selected rows.
    QAbstractItemModel* pModel = pList->model();
    const int nLastColumn = std::max(0, pList->columnCount() - 1);
    QItemSelection selection;
    QModelIndex current;
    // With rows 1, 2, 3 and 5 selected this makes two ranges, 1 to 3 and 5. The inner loop must
    // look for the current row too, as the outer one skips the rest of the run.
    for (int i = 0; i < static_cast<int>(sorted.size()); ++i) {
        if (sorted[i] == pCurrent)
            current = pModel->index(i, 0);
        if (!selected.contains(sorted[i]))
            continue;
        int nEnd = i;
        while (nEnd + 1 < static_cast<int>(sorted.size()) && selected.contains(sorted[nEnd + 1])) {
            ++nEnd;
            if (sorted[nEnd] == pCurrent)
                current = pModel->index(nEnd, 0);
        }
        selection.select(pModel->index(i, 0), pModel->index(nEnd, nLastColumn));
        i = nEnd;
    }
    // NoUpdate moves the current row without touching the selection. It returns in column 0,
    // whichever column it was in.
    if (current.isValid())
        pList->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    pList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    pList->setUpdatesEnabled(true);
}

std::string FoldCase(std::string text)
{
    // std::tolower is undefined for negative values, which a plain char above 127 can be; hence
    // the cast to unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c))); // as CompareNoCase folds
    return text;
}

bool PositionLess(const std::optional<CMelodyPosition>& a, const std::optional<CMelodyPosition>& b)
{
    // The leading 0 or 1 decides first: 12.5 seconds on track 3 gives (0, 12.5, 3), ahead of (0,
    // 12.5, 5) and of any (1, 0, 0). Two hits without a position compare equal, so SortRows leaves
    // them in their order.
    auto key = [](const std::optional<CMelodyPosition>& pos) {
        return pos ? std::make_tuple(0, pos->dSeconds, pos->nTrack) : std::make_tuple(1, 0.0, 0);
    };
    return key(a) < key(b);
}

void ShareColumnWidths(QTreeWidget* pList)
{
    new CColumnSharer(pList); // owned by the list
}

void RestoreResultsLayout(QWidget* pDlg, QTreeWidget* pList)
{
    QSettings settings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kSettingsApplication));
    // The group's name is built from the headings, so columns added after this call would make it
    // look in the wrong group.
    settings.beginGroup(LayoutGroup(pDlg, pList));
    const QSize size = settings.value(QStringLiteral("Size")).toSize();
    // With nothing kept, toSize gives an invalid size and the dialog stays as it is.
    if (size.isValid())
        pDlg->resize(size);
    const QList<QVariant> widths = settings.value(QStringLiteral("ColumnWidths")).toList();
    // Widths go by column number, not by place on screen. A list of another length is ignored
    // whole, and a width of 0, as a hidden column reports, is passed over.
    if (widths.size() == pList->columnCount())
        for (int i = 0; i < pList->columnCount(); ++i)
            if (widths[i].toInt() > 0)
                pList->setColumnWidth(i, widths[i].toInt());
}

void SaveResultsLayout(const QWidget* pDlg, const QTreeWidget* pList)
{
    // Without columns the group's name would lack its last part and there would be no widths to
    // keep.
    if (pList->columnCount() == 0) // nothing was listed
        return;
    QSettings settings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kSettingsApplication));
    settings.beginGroup(LayoutGroup(pDlg, pList));
    settings.setValue(QStringLiteral("Size"), pDlg->size());
    QList<QVariant> widths;
    for (int i = 0; i < pList->columnCount(); ++i)
        widths.append(pList->columnWidth(i));
    settings.setValue(QStringLiteral("ColumnWidths"), widths);
}
