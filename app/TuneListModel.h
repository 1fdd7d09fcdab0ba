// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the catalogue list: every tune's texts packed into one buffer,
// genre and style names kept once each, an order sorted by a column (letter
// case ignored, genre and style by name) and a filter over title, file,
// comments and composer. A row is added, changed or removed on its own;
// only a fill replaces them all.

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One tune as the list shows it.
struct CTuneRow {
    long nTuneID = 0;
    std::string strTitle;
    std::string strFileName; // the full path: the list shows the part after the last "/"
    std::string strComments;
    std::string strGenre;
    std::string strStyle;
    std::string strComposer;
};

class CTuneListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colTitle = 0, colFile = 1, colComments = 2, colGenre = 3, colStyle = 4, colComposer = 5, colCount = 6 };
    // Qt::UserRole on any cell gives the row's TuneID.
    static constexpr int TuneIDRole = Qt::UserRole;

    explicit CTuneListModel(QObject* pParent = nullptr);
    ~CTuneListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole = Qt::DisplayRole) const override;

    // A fill: the column captions and every row, in the order given; the sort
    // column and the filter in force are applied to them.
    void BeginFill(const QStringList& headers);
    void AppendFilled(const CTuneRow& row);
    void EndFill();

    // Sorts every row ascending by the column; rows with equal keys keep the
    // order of the fill (added rows last), whatever was sorted before. Later
    // fills are sorted the same way. -1 keeps the rows in the fill's order.
    void Sort(int nColumn);
    int SortColumn() const { return m_nSortColumn; }

    // Shows only the rows whose title, file, comments or composer contain the
    // text, letter case ignored; an empty text shows every row.
    void SetFilterText(const QString& strText);
    QString FilterText() const { return m_strFilter; }

    // A new tune after the last row (shown when it passes the filter).
    void AddTune(const CTuneRow& row);
    // Changes the tune's row in place; false when no row has the TuneID.
    bool UpdateTune(const CTuneRow& row);
    // Removes the tune's row; false when no row has it.
    bool RemoveTune(long nTuneID);

    // The TuneID of a shown row, or 0.
    long TuneIDAt(int nRow) const;
    // The shown row of a tune, or -1 (hidden by the filter, or none).
    int RowOfTune(long nTuneID) const;
    // Every tune, shown or not.
    int TuneCount() const { return static_cast<int>(m_Entries.size()); }

    // The tune that plays: its row has a play mark in the first column.
    // 0 marks none.
    void SetPlayingTune(long nTuneID);
    long PlayingTune() const { return m_nPlayingTuneID; }

    // Case folding of a text as the sort and the filter compare it (UTF-8).
    static std::string Fold(std::string_view text);

private:
    struct Entry {
        long nTuneID = 0;
        std::uint32_t nGenre = 0; // index in m_Names
        std::uint32_t nStyle = 0;
        std::size_t nText = 0;    // title, file, comments, composer in m_Text
        std::size_t nFolded = 0;  // the same, folded and joined by '\x1f', in m_Folded
        std::uint32_t textLength[4] = {};
        std::uint32_t foldedLength[4] = {};
    };

    std::string_view Text(const Entry& entry, int nField) const;
    std::string_view Folded(const Entry& entry, int nField) const;
    std::string_view Haystack(const Entry& entry) const;
    std::uint32_t Intern(const std::string& strName);
    Entry MakeEntry(const CTuneRow& row);
    bool Passes(const Entry& entry) const;
    int EntryOf(long nTuneID) const;
    // The shown rows again from m_Order and the filter, with the selection's
    // and the current row's indexes carried over.
    void RebuildShown(bool bAnnounce, bool bNarrowing = false);
    void SortOrder();
    // Drops the text of changed and removed rows once it is most of the buffers.
    void CompactIfWasteful();

    QStringList m_Headers;
    std::vector<Entry> m_Entries;
    std::string m_Text;
    std::string m_Folded;
    std::size_t m_nWasted = 0;
    std::vector<std::string> m_Names; // genre and style names; [0] is the empty name
    std::unordered_map<std::string, std::uint32_t> m_NameIndex;
    std::vector<std::uint32_t> m_Order; // every entry, in the list's order
    std::vector<std::uint32_t> m_Shown; // the entries that pass the filter, in that order
    int m_nSortColumn = -1;
    QString m_strFilter;
    std::string m_strFoldedFilter;
    long m_nPlayingTuneID = 0;
};
