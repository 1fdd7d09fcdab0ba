// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TuneListModel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include <algorithm>
#include <limits>

#include "ViewSupport.h"

namespace {

// Must equal the size of textLength and foldedLength in Entry. The field order here is shared by
// FieldOfColumn, the fields array in MakeEntry and the field numbers in data().
constexpr int kFieldCount = 4; // title, file, comments, composer
// Stands between the folded fields, so that a filter text without this character cannot match the
// end of one field joined to the start of the next.
constexpr char kFieldSeparator = '\x1f';

// The packed field of a column, or -1 for genre and style.
int FieldOfColumn(int nColumn)
{
    // Genre and style are kept as indexes into m_Names and have no packed text; the -1 sends
    // SortOrder to its ranking by name.
    switch (nColumn) {
    case CTuneListModel::colTitle: return 0;
    case CTuneListModel::colFile: return 1;
    case CTuneListModel::colComments: return 2;
    case CTuneListModel::colComposer: return 3;
    default: return -1;
    }
}

std::string_view FileNamePart(std::string_view path)
{
    // "/music/a.mid" gives "a.mid", and a path without "/" comes back whole. The result is a view
    // into the caller's string.
    const std::size_t nPos = path.rfind('/');
    return nPos == std::string_view::npos ? path : path.substr(nPos + 1);
}

QString ToQString(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::uint32_t Length(std::string_view text)
{
    // Lengths are stored in 32 bits. A longer text is capped here, and MakeEntry appends no more
    // than the capped length, so the stored lengths and the buffers agree.
    return static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

CTuneListModel::CTuneListModel(QObject* pParent) : QAbstractTableModel(pParent)
{
    // Index 0 is the empty name from the start, which makes the default nGenre and nStyle of an
    // Entry valid indexes.
    m_Names.emplace_back();
    m_NameIndex.emplace(std::string(), 0);
}

CTuneListModel::~CTuneListModel() = default;

std::string CTuneListModel::Fold(std::string_view text)
{
    // Plain ASCII is folded byte by byte without a round trip through QString; one byte of 0x80 or
    // above sends the whole text through Qt's Unicode folding.
    const bool bAscii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!bAscii)
        return ToQString(text).toCaseFolded().toUtf8().toStdString();
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

int CTuneListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_Shown.size());
}

int CTuneListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_Headers.size());
}

std::string_view CTuneListModel::Text(const Entry& entry, int nField) const
{
    // The fields lie end to end in m_Text. With nText 100 and lengths 5 and 7, field 2 starts at
    // 112. The view holds until m_Text is next changed.
    std::size_t nAt = entry.nText;
    for (int i = 0; i < nField; ++i)
        nAt += entry.textLength[i];
    return std::string_view(m_Text).substr(nAt, entry.textLength[nField]);
}

std::string_view CTuneListModel::Folded(const Entry& entry, int nField) const
{
    // As in Text(), plus one separator after each earlier field: from 100 with folded lengths 5
    // and 7, field 2 starts at 114.
    std::size_t nAt = entry.nFolded;
    for (int i = 0; i < nField; ++i)
        nAt += entry.foldedLength[i] + 1;
    return std::string_view(m_Folded).substr(nAt, entry.foldedLength[nField]);
}

std::string_view CTuneListModel::Haystack(const Entry& entry) const
{
    // Starts with the three separators between four fields: folded lengths 5, 7, 0 and 4 give 19
    // bytes, which one search can cover.
    std::size_t nLength = kFieldCount - 1;
    for (const std::uint32_t n : entry.foldedLength)
        nLength += n;
    return std::string_view(m_Folded).substr(entry.nFolded, nLength);
}

QVariant CTuneListModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_Shown.size()))
        return {};
    // A row number leads through m_Shown to an entry number, and that to the entry; the two differ
    // once the list is sorted or filtered.
    const Entry& entry = m_Entries[m_Shown[static_cast<std::size_t>(index.row())]];
    switch (nRole) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case colTitle: return ToQString(Text(entry, 0));
        case colFile: return ToQString(Text(entry, 1));
        case colComments: return ToCellText(std::string(Text(entry, 2)));
        case colGenre: return ToQString(m_Names[entry.nGenre]);
        case colStyle: return ToQString(m_Names[entry.nStyle]);
        case colComposer: return ToQString(Text(entry, 3));
        default: return {};
        }
    case TuneIDRole: return QVariant::fromValue<qlonglong>(entry.nTuneID);
    case Qt::DecorationRole:
        // 0 stands for no playing tune, so it is ruled out before the IDs are compared.
        if (index.column() == colTitle && m_nPlayingTuneID != 0 && entry.nTuneID == m_nPlayingTuneID)
            return QApplication::style()->standardIcon(QStyle::SP_MediaPlay);
        return {};
    default: return {};
    }
}

QVariant CTuneListModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole || nSection < 0 || nSection >= m_Headers.size())
        return {};
    return m_Headers[nSection];
}

std::uint32_t CTuneListModel::Intern(const std::string& strName)
{
    // emplace leaves a known name alone and returns its index. With "" and "Jazz" stored, "Rock"
    // gets 2, and gets 2 again the next time. Names stay until the next fill.
    const auto [it, bNew] = m_NameIndex.emplace(strName, static_cast<std::uint32_t>(m_Names.size()));
    if (bNew)
        m_Names.push_back(strName);
    return it->second;
}

CTuneListModel::Entry CTuneListModel::MakeEntry(const CTuneRow& row)
{
    Entry entry;
    entry.nTuneID = row.nTuneID;
    entry.nGenre = Intern(row.strGenre);
    entry.nStyle = Intern(row.strStyle);
    const std::string_view fields[kFieldCount] = {row.strTitle, FileNamePart(row.strFileName), row.strComments,
                                                  row.strComposer};
    // The offsets are taken before the appends below. An entry's text goes to the end of both
    // buffers, also for a changed tune, whose former text stays behind as waste.
    entry.nText = m_Text.size();
    entry.nFolded = m_Folded.size();
    for (int i = 0; i < kFieldCount; ++i) {
        entry.textLength[i] = Length(fields[i]);
        m_Text.append(fields[i].substr(0, entry.textLength[i]));
        // Comments are matched as the list shows them: on one line.
        const std::string folded = i == 2 ? Fold(ToCellText(std::string(fields[i])).toUtf8().toStdString())
                                          : Fold(fields[i].substr(0, entry.textLength[i]));
        // Folding can change the number of bytes, so the folded length is kept apart from the text
        // length.
        entry.foldedLength[i] = Length(folded);
        m_Folded.append(folded, 0, entry.foldedLength[i]);
        if (i + 1 < kFieldCount)
            m_Folded.push_back(kFieldSeparator);
    }
    return entry;
}

bool CTuneListModel::Passes(const Entry& entry) const
{
    return m_strFoldedFilter.empty() || Haystack(entry).find(m_strFoldedFilter) != std::string_view::npos;
}

void CTuneListModel::BeginFill(const QStringList& headers)
{
    // Opens a model reset that EndFill closes; the calls to AppendFilled belong between the two
    // and therefore send no row signals. Sort column, filter and playing tune survive the fill.
    beginResetModel();
    m_Headers = headers;
    m_Entries.clear();
    m_Text.clear();
    m_Folded.clear();
    m_nWasted = 0;
    // Keeps the empty name at index 0; its index entry is put back below.
    m_Names.resize(1);
    m_NameIndex.clear();
    m_NameIndex.emplace(std::string(), 0);
    m_Order.clear();
    m_Shown.clear();
}

void CTuneListModel::AppendFilled(const CTuneRow& row)
{
    // The entry's number is the size before the push, so this line has to come first.
    m_Order.push_back(static_cast<std::uint32_t>(m_Entries.size()));
    m_Entries.push_back(MakeEntry(row));
}

void CTuneListModel::EndFill()
{
    // Sorting comes first because RebuildShown takes its order from m_Order. It announces nothing,
    // as the reset already makes views read everything again.
    SortOrder();
    RebuildShown(false);
    endResetModel();
}

void CTuneListModel::SortOrder()
{
    if (m_nSortColumn < 0 || m_nSortColumn >= colCount)
        return;
    const int nField = FieldOfColumn(m_nSortColumn);
    if (nField >= 0) {
        // Equal keys fall back to the entry number, which gives the order of the fill even though
        // std::sort is not stable.
        std::sort(m_Order.begin(), m_Order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const std::string_view keyA = Folded(m_Entries[a], nField);
            const std::string_view keyB = Folded(m_Entries[b], nField);
            return keyA != keyB ? keyA < keyB : a < b;
        });
        return;
    }
    // Genre and style by name: each name's rank among the folded names.
    std::vector<std::string> folded;
    folded.reserve(m_Names.size());
    for (const std::string& strName : m_Names)
        folded.push_back(Fold(strName));
    std::vector<std::uint32_t> byName(m_Names.size());
    for (std::uint32_t i = 0; i < byName.size(); ++i)
        byName[i] = i;
    std::sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) { return folded[a] < folded[b]; });
    std::vector<std::uint32_t> rank(m_Names.size());
    // Names that fold alike share a rank. For "", "Rock", "Jazz", "rock" the ranks are 0, 2, 1, 2,
    // so "Rock" and "rock" sort as one name and their tunes then go by entry number.
    for (std::uint32_t i = 0; i < byName.size(); ++i)
        rank[byName[i]] = i > 0 && folded[byName[i]] == folded[byName[i - 1]] ? rank[byName[i - 1]] : i;
    const bool bGenre = m_nSortColumn == colGenre;
    // Comparing ranks spares folding or comparing names for each pair of tunes.
    std::sort(m_Order.begin(), m_Order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t nRankA = rank[bGenre ? m_Entries[a].nGenre : m_Entries[a].nStyle];
        const std::uint32_t nRankB = rank[bGenre ? m_Entries[b].nGenre : m_Entries[b].nStyle];
        return nRankA != nRankB ? nRankA < nRankB : a < b;
    });
}

void CTuneListModel::RebuildShown(bool bAnnounce, bool bNarrowing)
{
    QModelIndexList persistent;
    std::vector<std::pair<std::uint32_t, int>> kept; // entry and column of each persistent index
    if (bAnnounce) {
        // The signal goes out before the persistent indexes are read, since selections and views
        // may create theirs in answer to it. Their rows are turned into entry numbers while
        // m_Shown is still the old list.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
        persistent = persistentIndexList();
        for (const QModelIndex& index : persistent)
            kept.emplace_back(m_Shown[static_cast<std::size_t>(index.row())], index.column());
    }
    // A filter text that holds the last one only narrows: the rows shown
    // already are enough to look at.
    const std::vector<std::uint32_t>& source = bNarrowing ? m_Shown : m_Order;
    // Built apart because source may be m_Shown itself.
    std::vector<std::uint32_t> shown;
    shown.reserve(source.size());
    for (const std::uint32_t nEntry : source) {
        if (Passes(m_Entries[nEntry]))
            shown.push_back(nEntry);
    }
    m_Shown = std::move(shown);
    if (bAnnounce) {
        if (!persistent.isEmpty()) {
            // The new row of each entry, looked up once per persistent index. An entry that is now
            // hidden keeps -1, and its index becomes invalid.
            std::vector<int> rowOfEntry(m_Entries.size(), -1);
            for (std::size_t i = 0; i < m_Shown.size(); ++i)
                rowOfEntry[m_Shown[i]] = static_cast<int>(i);
            QModelIndexList moved;
            for (const auto& [nEntry, nColumn] : kept) {
                const int nRow = rowOfEntry[nEntry];
                moved.append(nRow < 0 ? QModelIndex() : index(nRow, nColumn));
            }
            changePersistentIndexList(persistent, moved);
        }
        emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    }
}

void CTuneListModel::Sort(int nColumn)
{
    // Stored before the early return, so that -1 also applies to the next fill.
    m_nSortColumn = nColumn;
    if (nColumn < 0)
        return;
    SortOrder();
    RebuildShown(true);
}

void CTuneListModel::SetFilterText(const QString& strText)
{
    if (strText == m_strFilter)
        return;
    std::string strFolded = Fold(strText.toUtf8().toStdString());
    // Going from "pia" to "piano" narrows: a text that holds the second holds the first. From an
    // empty filter, or from "piano" back to "pia", the pass goes over m_Order.
    const bool bNarrowing = !m_strFoldedFilter.empty() && strFolded.find(m_strFoldedFilter) != std::string::npos;
    m_strFilter = strText;
    m_strFoldedFilter = std::move(strFolded);
    RebuildShown(true, bNarrowing);
}

int CTuneListModel::EntryOf(long nTuneID) const
{
    // A linear search; the first entry with the ID is the one found.
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].nTuneID == nTuneID)
            return static_cast<int>(i);
    }
    return -1;
}

long CTuneListModel::TuneIDAt(int nRow) const
{
    if (nRow < 0 || nRow >= static_cast<int>(m_Shown.size()))
        return 0;
    return m_Entries[m_Shown[static_cast<std::size_t>(nRow)]].nTuneID;
}

int CTuneListModel::RowOfTune(long nTuneID) const
{
    const int nEntry = EntryOf(nTuneID);
    if (nEntry < 0)
        return -1;
    // The position in m_Shown is the row, so a tune the filter hides ends in -1.
    const auto it = std::find(m_Shown.begin(), m_Shown.end(), static_cast<std::uint32_t>(nEntry));
    return it == m_Shown.end() ? -1 : static_cast<int>(it - m_Shown.begin());
}

void CTuneListModel::AddTune(const CTuneRow& row)
{
    const auto nEntry = static_cast<std::uint32_t>(m_Entries.size());
    m_Entries.push_back(MakeEntry(row));
    // Appended to m_Order even when the filter hides it, so a later filter or sort can bring it
    // in. It is not sorted into place here.
    m_Order.push_back(nEntry);
    if (!Passes(m_Entries.back()))
        return;
    const int nRow = static_cast<int>(m_Shown.size());
    // Qt needs the row announced before m_Shown grows; the new row's number is the old size.
    beginInsertRows({}, nRow, nRow);
    m_Shown.push_back(nEntry);
    endInsertRows();
}

bool CTuneListModel::UpdateTune(const CTuneRow& row)
{
    const int nEntry = EntryOf(row.nTuneID);
    if (nEntry < 0)
        return false;
    Entry& entry = m_Entries[static_cast<std::size_t>(nEntry)];
    // The old lengths are counted as waste before MakeEntry's result overwrites them. The entry
    // keeps its number, so m_Order and m_Shown need no change.
    for (int i = 0; i < kFieldCount; ++i)
        m_nWasted += entry.textLength[i] + entry.foldedLength[i] + 1;
    // The row keeps its place, also when it no longer passes the filter: a
    // row does not vanish under the hand that edited it.
    entry = MakeEntry(row);
    if (const int nRow = RowOfTune(row.nTuneID); nRow >= 0)
        emit dataChanged(index(nRow, 0), index(nRow, colCount - 1));
    // Compaction moves text offsets but no entry numbers or rows, so views need no signal.
    CompactIfWasteful();
    return true;
}

bool CTuneListModel::RemoveTune(long nTuneID)
{
    const int nEntry = EntryOf(nTuneID);
    if (nEntry < 0)
        return false;
    const auto nGone = static_cast<std::uint32_t>(nEntry);
    // The row is looked up and its removal announced while the lists are still whole. A hidden
    // tune has no row and sends no signal.
    const int nRow = RowOfTune(nTuneID);
    if (nRow >= 0)
        beginRemoveRows({}, nRow, nRow);
    const Entry& entry = m_Entries[nGone];
    for (int i = 0; i < kFieldCount; ++i)
        m_nWasted += entry.textLength[i] + entry.foldedLength[i] + 1;
    m_Entries.erase(m_Entries.begin() + nEntry);
    // Entry numbers are positions in m_Entries, so those above the erased one drop by one.
    // Removing entry 2 turns 3, 2, 0, 1 into 2, 0, 1.
    for (std::vector<std::uint32_t>* pList : {&m_Order, &m_Shown}) {
        pList->erase(std::remove(pList->begin(), pList->end(), nGone), pList->end());
        for (std::uint32_t& n : *pList) {
            if (n > nGone)
                --n;
        }
    }
    if (nRow >= 0)
        endRemoveRows();
    CompactIfWasteful();
    return true;
}

void CTuneListModel::CompactIfWasteful()
{
    // Copying waits for 4096 bytes of waste that are also at least half of both buffers: 5000
    // wasted of 9000 compacts, 5000 of 12000 does not.
    if (m_nWasted < 4096 || m_nWasted * 2 < m_Text.size() + m_Folded.size())
        return;
    std::string text;
    std::string folded;
    for (Entry& entry : m_Entries) {
        const std::size_t nText = text.size();
        const std::size_t nFolded = folded.size();
        std::size_t nTextLength = 0;
        for (const std::uint32_t n : entry.textLength)
            nTextLength += n;
        // Both copies read the old buffers through the entry's old offsets, so the offsets are
        // replaced after them and the buffers after the loop.
        text.append(m_Text, entry.nText, nTextLength);
        folded.append(Haystack(entry));
        entry.nText = nText;
        entry.nFolded = nFolded;
    }
    m_Text = std::move(text);
    m_Folded = std::move(folded);
    m_nWasted = 0;
}

void CTuneListModel::SetPlayingTune(long nTuneID)
{
    if (nTuneID == m_nPlayingTuneID)
        return;
    const long nBefore = m_nPlayingTuneID;
    // Set before the signals, because a view that answers them through data() compares with this
    // value.
    m_nPlayingTuneID = nTuneID;
    // The former row loses its mark and the new one gains it. An ID of 0 or a hidden tune has no
    // row to repaint.
    for (const long nID : {nBefore, nTuneID}) {
        if (const int nRow = nID != 0 ? RowOfTune(nID) : -1; nRow >= 0)
            emit dataChanged(index(nRow, 0), index(nRow, 0), {Qt::DecorationRole});
    }
}
