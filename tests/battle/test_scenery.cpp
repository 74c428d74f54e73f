// Scenery placement on a floor, seen through a loader that records what it is asked for.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "battle/floor/scenery.h"
#include "tests/battle/floor_test_support.h"

using namespace tovel::stratum;

namespace {

// Runs implement_t::load_floor_env on small maps built in a callback and checks which piece names
// it asks for and where it puts them. The loader stands between test and floor: a test fills files
// with the names that shall exist, and load_environment, piece_exists and load_piece answer from
// that one set. load_piece also notes each request in placed, which the tests then count by full
// name or by prefix. The name handed to load_floor_env is a stem, so f\c leads to f\c_env.txt and
// f\c_05a. Nothing in the loader resets itself, so a test that loads twice with one loader clears
// what it wants to see again.
class recording_loader : public scenery_loader_t {
public:
    std::set<std::string> files;
    std::vector<std::pair<std::string, world_point_t>> placed;
    bool environment_default = false;
    // Stays at zeros until default_environment is called, so the expected non-zero values also
    // prove the call.
    float camera[3] = {};

    bool load_environment(const std::string& name) override { return files.count(name) != 0; }
    void default_environment(float a, float b, float c) override
    {
        environment_default = true;
        camera[0] = a;
        camera[1] = b;
        camera[2] = c;
    }
    bool piece_exists(const std::string& name) override { return files.count(name) != 0; }
    bool load_piece(const std::string& name, const world_point_t& at) override
    {
        // Noted before the lookup, so a request for a name that is not in files counts as placed
        // too, although the caller gets false.
        placed.push_back({name, at});
        return files.count(name) != 0;
    }
    size_t count_of(const std::string& name) const
    {
        size_t n = 0;
        for (const auto& p : placed)
            n += p.first == name;
        return n;
    }
    // rfind with start 0 can match only at position 0, which makes this a starts-with test: f\c_14
    // counts f\c_14a and f\c_14b together.
    size_t count_prefix(const std::string& prefix) const
    {
        size_t n = 0;
        for (const auto& p : placed)
            n += p.first.rfind(prefix, 0) == 0;
        return n;
    }
};

// Fixed, so the variant letters drawn are the same in each run.
const xorshift128_t seed{11, 22, 33, 44};

} // namespace

TEST(Scenery, NoPiecesStillLoadsTheEnvironment)
{
    implement_t f(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 10, 10); });
    recording_loader loader;
    EXPECT_FALSE(f.load_floor_env(loader, seed, 0, "field\\cave"));
    EXPECT_TRUE(loader.environment_default);
    EXPECT_FLOAT_EQ(loader.camera[0], 0.6981317f);
    EXPECT_FLOAT_EQ(loader.camera[1], 70.0f);
    // Failed requests are recorded as well, so an empty list means that no piece was even asked
    // for.
    EXPECT_TRUE(loader.placed.empty());

    loader.files = {"field\\cave_env.txt"};
    // Cleared by hand, or the flag left from the first load would hide whether the second one fell
    // back again.
    loader.environment_default = false;
    EXPECT_TRUE(f.load_floor_env(loader, seed, 0, "field\\cave"));
    EXPECT_FALSE(loader.environment_default);
}

TEST(Scenery, PlainFloorWallsBandAndWater)
{
    implement_t f(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 10, 10); });
    recording_loader loader;
    loader.files = {"f\\c_env.txt", "f\\c_water01a", "f\\c_14a", "f\\c_14b", "f\\c_05a"};
    // 5 and 14 are left out because their names are already in the set; n = 1 gives f\c_01a.
    for (int n : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}) {
        char name[32];
        snprintf(name, sizeof name, "f\\c_%02da", n);
        loader.files.insert(name);
    }
    EXPECT_TRUE(f.load_floor_env(loader, seed, 0, "f\\c"));
    EXPECT_EQ(loader.count_of("f\\c_05a"), 100u);
    // The open area x 2-11, y 2-11: its four edges and four outer corners.
    EXPECT_EQ(loader.count_of("f\\c_02a"), 10u); // floor to the south
    EXPECT_EQ(loader.count_of("f\\c_08a"), 10u);
    EXPECT_EQ(loader.count_of("f\\c_04a"), 10u);
    EXPECT_EQ(loader.count_of("f\\c_06a"), 10u);
    EXPECT_EQ(loader.count_of("f\\c_01a"), 1u); // floor only to the south-east
    EXPECT_EQ(loader.count_of("f\\c_03a"), 1u);
    EXPECT_EQ(loader.count_of("f\\c_07a"), 1u);
    EXPECT_EQ(loader.count_of("f\\c_09a"), 1u);
    // Band {6, 5, 6, 2} around 14 x 15 cells (x -5 .. 18, y -4 .. 15) plus the interior walls that touch no floor.
    const size_t band = 24 * 5 + 24 * 2 + 6 * 18 + 6 * 18;
    // 156 interior cells less 100 floor cells, 40 edge walls and 4 corner walls leave 12. With the
    // band of 384 that makes 396 pieces of kind 14, whichever of the two variants each one drew.
    const size_t interior_filler = size_t(12 * 13) - 100 - 40 - 4;
    EXPECT_EQ(loader.count_prefix("f\\c_14"), band + interior_filler);
    EXPECT_EQ(loader.count_of("f\\c_water01a"), 5u * 4u);
    // Cell (2, 2) of a 14 x 15 floor: ((2 - 7) x 5, -0.05, (2 - 6.5) x -5).
    bool found = false;
    // Comparing with == works here because a float holds -25 and 22.5 exactly, and y is held
    // against the same constant.
    for (const auto& p : loader.placed)
        if (p.first == "f\\c_05a" && p.second.x == -25.0f && p.second.z == 22.5f && p.second.y == -0.05f)
            found = true;
    EXPECT_TRUE(found);
}

TEST(Scenery, VariantsRepeatForASeedAndMissingPiecesFallBack)
{
    implement_t f(nullptr, nullptr, floor_test::two_rooms());
    recording_loader a, b;
    for (char c = 'a'; c <= 'z'; ++c)
        a.files.insert(std::string("f\\c_05") + c);
    a.files.insert("f\\c_14a");
    // Both loaders must answer alike, so that a difference in the placements can come only from
    // the draws.
    b.files = a.files;
    EXPECT_TRUE(f.load_floor_env(a, seed, 1, "f\\c") == false); // no environment text
    f.load_floor_env(b, seed, 1, "f\\c");
    // Must stop the test on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(a.placed.size(), b.placed.size());
    std::set<std::string> variants;
    for (size_t i = 0; i < a.placed.size(); ++i) {
        EXPECT_EQ(a.placed[i].first, b.placed[i].first);
        if (a.placed[i].first.rfind("f\\c_05", 0) == 0)
            variants.insert(a.placed[i].first);
    }
    EXPECT_GT(variants.size(), 5u);
    // Walls fall back to 14; without a corridor piece 5 passages are floor pieces.
    EXPECT_EQ(a.count_prefix("f\\c_05"), 9u + 9u + 4u);
    // With start 0, rfind gives 0 or npos, so npos means the name does not begin with f\c_bg.
    for (const auto& p : a.placed)
        EXPECT_EQ(p.first.rfind("f\\c_bg", 0), std::string::npos);
}

TEST(Scenery, CorridorPiecesFollowTheirNeighbours)
{
    implement_t f(nullptr, nullptr, floor_test::two_rooms());
    recording_loader loader;
    loader.files = {"f\\c_env.txt", "f\\c_05a", "f\\c_14a", "f\\c_bg05a", "f\\c_bg01a", "f\\c_bg01c", "f\\c_bg01b"};
    f.load_floor_env(loader, seed, 2, "f\\c");
    // The corridor x 4-7 on row 2: room to the west at x 4, room to the east at x 7.
    EXPECT_EQ(loader.count_of("f\\c_bg01a") + loader.count_of("f\\c_bg01b") + loader.count_of("f\\c_bg01c"), 4u);
    EXPECT_EQ(loader.count_of("f\\c_bg01b"), 1u); // west room, east passage
    // One b and one c among four corridor pieces leave two cells for f\c_bg01a.
    EXPECT_EQ(loader.count_of("f\\c_bg01c"), 1u);
    // Two rooms of 9 cells; the four passage cells that were floor pieces in the test above now
    // have pieces of their own.
    EXPECT_EQ(loader.count_of("f\\c_05a"), 18u);
}
