// Several programs saving into one catalogue at the same moment, each in a
// process of its own, on SQLite and on PostgreSQL: every save gets an
// identifier of its own, the counter keeps one row and ends at the largest
// identifier issued.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartTogether.h"
#include "TestCatalogue.h"

using midi::test::CatalogueTest;

namespace {

class Concurrency : public CatalogueTest {
protected:
    // Runs nWriters writers of nSaves saves each, all started together; each
    // must succeed.
    void RunWriters(const char* szMode, int nWriters, int nSaves)
    {
        std::vector<std::vector<std::string>> commands;
        for (int i = 0; i < nWriters; ++i)
            commands.push_back({MIDI_CATALOGUE_WRITER, szMode, std::to_string(nSaves), "w" + std::to_string(i)});
        const miditest::TogetherResult result = miditest::RunTogether(commands);
        for (size_t i = 0; i < result.children.size(); ++i)
            EXPECT_EQ(result.children[i].nExitCode, 0) << "writer " << i;
    }
    std::string Scalar(const std::string& sql) { return db().Scalar(sql).value_or("NULL"); }
};

TEST_P(Concurrency, TunesSavedAtOnceGetIdentifiersOfTheirOwn)
{
    constexpr int kWriters = 4;
    constexpr int kSaves = 200;
    RunWriters("tunes", kWriters, kSaves);
    const std::string total = std::to_string(kWriters * kSaves);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Tune"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT TuneID) FROM Tune"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT TuneTitle) FROM Tune"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TableIDs"), "1");
    EXPECT_EQ(Scalar("SELECT LastID FROM TableIDs WHERE Tablename = 'Tune'"), total);
    EXPECT_EQ(Scalar("SELECT MAX(TuneID) FROM Tune"), total);
}

TEST_P(Concurrency, GenresAddedAtOnceGetIdentifiersOfTheirOwn)
{
    constexpr int kSaves = 200;
    RunWriters("genres", 2, kSaves);
    const std::string total = std::to_string(2 * kSaves);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Genre"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT GenreID) FROM Genre"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TableIDs"), "1");
    EXPECT_EQ(Scalar("SELECT LastID FROM TableIDs WHERE Tablename = 'Genre'"), total);
    EXPECT_EQ(Scalar("SELECT MAX(GenreID) FROM Genre"), total);
}

MIDI_INSTANTIATE_BACKENDS(Concurrency);

}  // namespace
