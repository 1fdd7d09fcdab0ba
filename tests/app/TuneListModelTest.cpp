// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the catalogue list: one row changed at a time under a sort and
// a filter, the selection carried through, the playing tune's mark.

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QSignalSpy>

#include "TuneListModel.h"

namespace {

std::vector<long> Ids(const CTuneListModel& model)
{
    std::vector<long> ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids.push_back(model.TuneIDAt(i));
    return ids;
}

class TuneListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.BeginFill({"TuneTitle", "FileName", "Comments", "Genre", "Style", "Composer"});
        model.AppendFilled({1, "Reel", "/a/reel.mid", "", "jig", "", "Ann"});
        model.AppendFilled({2, "air", "/a/air.mid", "", "Air", "", "Bob"});
        model.AppendFilled({3, "Hornpipe", "/a/h.mid", "", "", "", "Cy"});
        model.EndFill();
    }
    CTuneListModel model;
};

TEST_F(TuneListModelTest, AddEditAndDeleteChangeOneRowUnderTheSortAndFilter)
{
    model.Sort(CTuneListModel::colTitle);
    ASSERT_EQ(Ids(model), (std::vector<long>{2, 3, 1}));
    model.SetFilterText("R");
    ASSERT_EQ(Ids(model), (std::vector<long>{2, 3, 1}));
    model.SetFilterText("re");
    ASSERT_EQ(Ids(model), (std::vector<long>{1}));

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A new tune goes last, shown only when it passes the filter.
    model.AddTune({4, "Breeze", "", "", "", "", ""});
    model.AddTune({5, "Waltz", "", "", "", "", ""});
    EXPECT_EQ(Ids(model), (std::vector<long>{1, 4}));
    EXPECT_EQ(inserted.count(), 1);
    // An edited row stays where it is, also when it no longer passes.
    EXPECT_TRUE(model.UpdateTune({1, "Zydeco", "/b/zz.mid", "x\ny", "Jig", "", "Ann"}));
    EXPECT_EQ(Ids(model), (std::vector<long>{1, 4}));
    EXPECT_EQ(model.index(0, CTuneListModel::colFile).data().toString(), "zz.mid");
    EXPECT_EQ(model.index(0, CTuneListModel::colComments).data().toString(), "x y");
    EXPECT_EQ(model.index(0, CTuneListModel::colGenre).data().toString(), "Jig");
    EXPECT_TRUE(model.RemoveTune(4));
    EXPECT_FALSE(model.RemoveTune(4));
    EXPECT_FALSE(model.UpdateTune({99, "x", "", "", "", "", ""}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(resets.count(), 0);

    // Without the filter every tune shows, hidden ones included, sorted again
    // by the next sort.
    model.SetFilterText("");
    EXPECT_EQ(Ids(model), (std::vector<long>{2, 3, 1, 5}));
    model.Sort(CTuneListModel::colTitle);
    EXPECT_EQ(Ids(model), (std::vector<long>{2, 3, 5, 1}));
    EXPECT_EQ(model.TuneCount(), 4);
}

TEST_F(TuneListModelTest, GenreSortsByNameAndEqualKeysKeepTheFillsOrderWhateverCameBefore)
{
    model.Sort(CTuneListModel::colComposer);
    model.Sort(CTuneListModel::colGenre); // "", air = Air, jig
    EXPECT_EQ(Ids(model), (std::vector<long>{3, 2, 1}));
    model.Sort(CTuneListModel::colStyle); // all equal: the fill's order
    EXPECT_EQ(Ids(model), (std::vector<long>{1, 2, 3}));
}

TEST_F(TuneListModelTest, SelectionAndCurrentRowFollowTheirTunesThroughSortAndFilter)
{
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    model.Sort(CTuneListModel::colTitle); // 2, 3, 1
    EXPECT_EQ(selection.currentIndex().row(), 1);
    EXPECT_TRUE(selection.isRowSelected(1, {}));
    model.SetFilterText("reel");
    EXPECT_FALSE(selection.currentIndex().isValid());
    EXPECT_FALSE(selection.hasSelection());
}

TEST_F(TuneListModelTest, PlayingTuneIsMarkedWithAnIconOnItsRowOnly)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetPlayingTune(2);
    EXPECT_FALSE(model.index(1, 0).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(model.index(1, 1).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(model.index(0, 0).data(Qt::DecorationRole).isNull());
    model.SetPlayingTune(0);
    EXPECT_TRUE(model.index(1, 0).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
