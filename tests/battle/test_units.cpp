// Battle objects: serials and generators, the unit base rules, saves and hug links, traps, and
// the cell index of lower objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>

#include "battle/unit/cell_index.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_host.h"
#include "battle/unit/unit_save.h"
#include "data/info_records.h"
#include "data/values.h"

using namespace tovel::battle::unit;
using tovel::stratum::grid_cell_index;
using tovel::stratum::grid_rect_t;

namespace {

// The fields not set here are zero, and kind_id is made to differ from id so that the two cannot
// be mistaken for each other.
tovel::info::unitinf_t record(int32_t id, int32_t size = 1, uint8_t unit_flags = 0)
{
    tovel::info::unitinf_t r{};
    r.id = id;
    r.kind_id = id + 1;
    r.size = size;
    r.unit_flags = unit_flags;
    return r;
}

// A unit with plain HP, level and condition answers.
class test_unit_t : public unit_t {
public:
    using unit_t::unit_t;
    int32_t level() const override { return 1; }
    int32_t best_level() const override { return 1; }
    int32_t max_level() const override { return 99; }
    level_change_t set_level(int32_t) override { return {}; }
    level_change_t gain_exp(int32_t) override { return {}; }
    int32_t clamp_exp(bool) override { return 0; }
    double hp() const override { return hp_value; }
    double max_hp() const override { return max_value; }
    // Stores the value unclamped, so HP above the maximum or below one point can be set up.
    bool set_hp_raw(double v, bool, double) override
    {
        hp_value = v;
        return false;
    }
    range_limit_t range_limit() const override { return {}; }
    tovel::data::passive_map_ptr passive_map() const override { return nullptr; }
    tovel::data::condition_map_t& condition_map_mut() override { return conditions; }
    const tovel::data::condition_map_t* condition_map() const override { return &conditions; }
    void invalidate_cache() override { ++invalidated; }
    // Carries the condition id alone (0: none).
    void carry(int32_t id)
    {
        // Cleared first so that a unit reused over several cases carries at most one condition.
        conditions.clear();
        if (id != 0)
            conditions.emplace(0, tovel::data::condition_entry_t{id, 1, nullptr, nullptr, 1.0});
    }

    double hp_value = 10.0;
    double max_value = 100.0;
    tovel::data::condition_map_t conditions;
    int invalidated = 0;
};

// The unit is given the record's address, so callers keep the record in a variable that outlives
// the unit.
std::shared_ptr<test_unit_t> make_unit(const tovel::info::unitinf_t* data, int32_t serial, int32_t x = 0, int32_t z = 0)
{
    unit_init_t init;
    init.serial = serial;
    init.data = data;
    init.x = x;
    init.z = z;
    return std::make_shared<test_unit_t>(init);
}

// The floor size is global. Setting it back to 0 by 0 in the destructor keeps one test's floor
// from reaching the next, even when an ASSERT leaves the test early.
struct floor_size_scope {
    floor_size_scope(uint32_t w, uint32_t h) { tovel::stratum::set_floor_grid_size(w, h); }
    ~floor_size_scope() { tovel::stratum::set_floor_grid_size(0, 0); }
};

// Decoded values point into their bytes: the bytes stay with the value for the test's life.
packed_value_t decode(std::vector<uint8_t> bytes)
{
    // Growing the outer vector moves the inner ones, and a moved vector keeps its heap buffer, so
    // values decoded earlier still point at valid bytes.
    static std::vector<std::vector<uint8_t>> kept;
    kept.push_back(std::move(bytes));
    const std::vector<uint8_t>& b = kept.back();
    const uint8_t* cursor = b.data();
    return decode_value(cursor, b.data() + b.size(), false);
}

} // namespace

TEST(BattleObjects, SerialsAndGeneratorSeeds)
{
    // The serial is the low 24 bits of the counter under 0x20000000, and the counter then goes up
    // by one. 0x01FFFFFF gives 0x20FFFFFF; the next value, 0x02000000, has its low 24 bits all
    // zero and gives 0x20000000. The counter itself is not cut to 24 bits, so serials repeat after
    // a wrap.
    uint32_t counter = 0x01FFFFFF;
    EXPECT_EQ(make_serial(counter), 0x20FFFFFF);
    EXPECT_EQ(make_serial(counter), 0x20000000);
    EXPECT_EQ(counter, 0x02000001u);
    const uint32_t zero[4] = {0, 0, 0, 0};
    // Both start at 1 so that the checks show the function overwrites them. Four zero words must
    // still give a non-zero pair, because a xorshift generator whose state is zero never leaves
    // it.
    uint32_t lo = 1, hi = 1;
    unit_seed_words(0x20000005, zero, lo, hi);
    EXPECT_EQ(lo, 0xCBBF7A44u);
    EXPECT_EQ(hi, 0x139408Du);
    const uint32_t words[4] = {1, 2, 3, 4};
    unit_seed_words(9, words, lo, hi); // q = 1: words[1] << 1; s mod 4 = 1: words[1] << 9
    EXPECT_EQ(hi, 4u);
    EXPECT_EQ(lo, 2u << 9);
}

TEST(BattleObjects, StirFollowsTheInjectedClock)
{
    // The fixed clock returns 1100, and 1100 / 55 is the 20 in the sums below. With a running
    // clock the number of steps could not be predicted.
    set_stir_clock([]() -> uint32_t { return 55 * 20; });
    set_stir_counter(3);
    tovel::Xorshift::xorshift_t<64> a, b;
    a.set_state(0x123456789ull);
    b = a;
    stir_generator(a); // (20 + 3) mod 13 = 10 steps
    b.discard(10);
    EXPECT_EQ(a.state(), b.state());
    // No call set the counter to 4: each stir advances it by one, so two stirs within one clock
    // tick still discard different numbers of steps.
    stir_generator(a); // counter 4: 24 mod 13 = 11
    b.discard(11);
    EXPECT_EQ(a.state(), b.state());
    // The clock is shared by all generators, so the injected one is removed before other tests
    // run.
    set_stir_clock(nullptr);
}

TEST(BattleObjects, NamesAndActions)
{
    auto data = record(0x11000002, 1, 0x20);
    auto u = make_unit(&data, 0x20000001);
    // With no lookup installed the name falls back to the id in decimal: 0x11000002 is 285212674.
    EXPECT_EQ(u->display_name(), L"R(285212674)");
    set_name_lookup([](int32_t id) { return id == 0x11000002 ? std::wstring(L"Slime") : std::wstring(); });
    EXPECT_EQ(u->display_name(), L"Slime");
    set_name_lookup(nullptr);
    EXPECT_EQ(u->actions(3).size(), 1u);
    // Half a point counts as no HP at all, so the unit has no actions left.
    u->hp_value = 0.5;
    EXPECT_TRUE(u->actions(3).empty());
}

TEST(BattleObjects, WhoMayAct)
{
    auto data = record(1);
    auto u = make_unit(&data, 1);
    // Types 16 and 17 pass at zero HP, but the condition stops 16. Type 22 is the other way round:
    // it passes with the condition and fails at 0.5 HP. Type 3 is stopped by the condition even
    // with HP left.
    struct case_t {
        double hp;
        int32_t condition;
        int32_t type;
        bool expected;
    } cases[] = {{0.0, 0, 16, true},          {0.0, 0x24000005, 16, false}, {5.0, 0x24000005, 22, true},
                 {0.5, 0, 22, false},         {5.0, 0x24000005, 3, false},  {5.0, 0, 3, true},
                 {0.0, 0, 17, true}};
    for (const case_t& c : cases) {
        u->hp_value = c.hp;
        u->carry(c.condition);
        EXPECT_EQ(u->can_act(c.type), c.expected) << c.hp << " " << c.condition << " " << c.type;
    }
}

TEST(BattleObjects, HitPointRules)
{
    auto data = record(1);
    auto u = make_unit(&data, 1);
    u->hp_value = 0.5;
    EXPECT_TRUE(u->is_hp_low());
    EXPECT_EQ(u->effective_hp(), 0.0);
    // The maximum is 100 and the low limit is inclusive: 20 is still low, 21 is not.
    u->hp_value = 20.0;
    EXPECT_TRUE(u->is_hp_low());
    u->hp_value = 21.0;
    EXPECT_FALSE(u->is_hp_low());
    // Above the maximum the two answers differ: effective_hp caps 150 at the maximum of 100,
    // whereas clamp_to_hp limits 500 to the raw 150.
    u->hp_value = 150.0;
    EXPECT_EQ(u->effective_hp(), 100.0);
    EXPECT_EQ(u->clamp_to_hp(500.0), 150.0);
}

TEST(BattleObjects, GeneralUnitsAndRecordChanges)
{
    auto data = record(1), other = record(2);
    auto u = make_unit(&data, 1);
    // Whole units of 10000 are taken, rounding toward zero, and the rest stays on the unit: -25000
    // gives -2 and leaves -5000. An amount below one unit, such as 9999, gives 0 and is left as it
    // was.
    u->general = -25000;
    EXPECT_EQ(u->take_general_units(), -2);
    EXPECT_EQ(u->general, -5000);
    u->general = 9999;
    EXPECT_EQ(u->take_general_units(), 0);
    EXPECT_EQ(u->general, 9999);
    // Setting the record the unit already has changes nothing and leaves the cache alone.
    EXPECT_FALSE(u->set_data(&data, false, false, 0));
    EXPECT_EQ(u->invalidated, 0);
    EXPECT_TRUE(u->set_data(&other, false, false, 0));
    // The record is the same again, but the third argument forces the change, so the cache is
    // invalidated a second time.
    EXPECT_TRUE(u->set_data(&other, false, true, 0));
    EXPECT_EQ(u->invalidated, 2);
    // While the first token is held, a second request returns that same token and makes no new
    // one.
    auto token = u->acquire_reveal_token();
    EXPECT_EQ(u->acquire_reveal_token(), token);
}

TEST(UnitRules, AnAreaTargetsCentreIsTheMiddleOfItsCells)
{
    // Rectangles exclude their far edge, so the centre lies halfway between the first and the last
    // cell, (x0 + x1 - 1) / 2. For x from 2 to 4 that is 2.5, and for -3 to -1 it is -2.5.
    struct case_t {
        grid_rect_t rect;
        float x, y;
    } cases[] = {
        {{2, 3, 3, 4}, 2.0f, 3.0f},   // one cell: its own coordinates
        {{2, 3, 4, 5}, 2.5f, 3.5f},   // two by two
        {{0, 0, 3, 1}, 1.0f, 0.0f},   // three wide, one high
        {{-3, -2, -1, 0}, -2.5f, -1.5f},
    };
    for (const case_t& c : cases) {
        const tovel::stratum::grid_float_t centre = area_centre({7, c.rect});
        EXPECT_FLOAT_EQ(centre.x, c.x) << c.rect.x0 << "," << c.rect.y0;
        EXPECT_FLOAT_EQ(centre.y, c.y) << c.rect.x0 << "," << c.rect.y0;
    }
    // INT_MIN as the left edge marks the rectangle as unset. The check uses isnan because NaN
    // compares unequal even to itself.
    EXPECT_TRUE(std::isnan(area_centre({0, {INT_MIN, 0, INT_MIN + 1, 1}}).x)) << "an unset rectangle has no centre";
}

TEST(UnitSaves, SaveAndReadBack)
{
    auto data = record(0x11000001, 2);
    auto u = make_unit(&data, 0x20000010, 3, 4);
    u->dir = 6;
    // The high and low halves differ, so a swap of the two seed words would show: 7 must come back
    // as the low word and 5 as the high one.
    u->seeds.set_state(0x0000000500000007ull);
    u->type = 0x0200;
    u->general = -77;
    encoder_t out = encoder_create_object(true);
    u->save(out);
    packed_value_t saved = decode(encoder_finish(out));
    EXPECT_EQ(read_saved_serial(saved, 0), 0x20000010);
    EXPECT_EQ(read_saved_race(saved, 0), 0x11000001);
    // Optional parts are left out of the save altogether, so a reader has to accept that these
    // keys are absent.
    EXPECT_EQ(saved.find("pc"), nullptr);
    EXPECT_EQ(saved.find("ai"), nullptr);
    EXPECT_EQ(saved.find("hug2"), nullptr);
    // A restored unit gets a fresh serial from the counter, 0x20000040, in place of the saved
    // 0x20000010. References to saved serials must therefore be translated after loading.
    uint32_t counter = 0x40;
    unit_init_t init = read_unit_init(nullptr, counter, &data, saved, 0x0200);
    EXPECT_EQ(init.serial, 0x20000040);
    EXPECT_EQ(init.x, 3);
    EXPECT_EQ(init.z, 4);
    EXPECT_EQ(init.dir, 6);
    EXPECT_EQ(init.seed_lo, 7u);
    EXPECT_EQ(init.seed_hi, 5u);
    EXPECT_EQ(init.general, -77);
    EXPECT_FALSE(init.hug);

    // An object without members shows the defaults: direction 4 and a seed pair whose high word is
    // not zero, so the generator still runs.
    encoder_t empty = encoder_create_object(true);
    packed_value_t bare = decode(encoder_finish(empty));
    init = read_unit_init(nullptr, counter, &data, bare, 0);
    EXPECT_EQ(init.dir, 4);
    EXPECT_EQ(init.seed_lo, 0u);
    EXPECT_EQ(init.seed_hi, 0x139408Du);
}

TEST(UnitSaves, HugLinksSurviveARestore)
{
    floor_size_scope size(20, 20);
    auto data = record(1);
    auto first = make_unit(&data, 0x20000001, 2, 2);
    auto second = make_unit(&data, 0x20000002, 4, 2);
    // The second end is passed before the first, and the checks below rely on that order.
    auto [link, facing] = make_hug_facing(*second, *first);
    EXPECT_EQ(link->dir, 2);
    EXPECT_EQ(facing, 6);
    EXPECT_EQ(lock_link(*second), link);
    EXPECT_EQ(lock_link_first(*second), first);
    EXPECT_EQ(lock_first_end(first->hug), first);
    EXPECT_EQ(lock_second_end(first->hug), second);
    // The link hangs on the first unit's hug alone. The second unit's own hug is empty, and it
    // reaches the link through lock_link.
    EXPECT_EQ(lock_second_end(second->hug), nullptr);
    EXPECT_EQ(hug_anchor(*link), (tovel::stratum::grid_point_t{4, 2}));
    // The first end steps from x 2 to 3 and the link is told so as well. The anchor and the area
    // stay on the second unit's cell at (4, 2).
    first->move_to(3, 2);
    link->x = 3;
    EXPECT_EQ(hug_anchor(*link), (tovel::stratum::grid_point_t{4, 2}));
    EXPECT_EQ(hug_area(*link), (grid_rect_t{4, 2, 5, 3}));

    encoder_t out = encoder_create_object(true);
    first->save(out);
    packed_value_t saved = decode(encoder_finish(out));
    uint32_t counter = 0x100;
    auto restored_first = std::make_shared<test_unit_t>(read_unit_init(nullptr, counter, &data, saved, 0));
    auto restored_second = make_unit(&data, 0x20000200, 4, 2);
    // The link is read back as owned by the first unit, but its second end is known only by the
    // saved serial until relink runs.
    ASSERT_TRUE(restored_first->hug.owned);
    // Static because the member function of the local struct below cannot use automatic variables
    // of the test. For the same reason the map has to be emptied by hand at the end.
    static std::map<int32_t, std::shared_ptr<object_t>> objects;
    objects = {{restored_second->serial, restored_second}};
    struct finder_t : unit_host_t {
        std::shared_ptr<object_t> find_object(tovel::battle::system_t*, int32_t serial) override
        {
            auto it = objects.find(serial);
            return it == objects.end() ? nullptr : it->second;
        }
    } finder;
    set_unit_host(&finder);
    // Maps saved serials to the new ones. relink turns the link's 0x20000002 into 0x20000200 and
    // then asks the host for the object with that serial.
    serial_map_t serials{{0x20000001, restored_first->serial}, {0x20000002, restored_second->serial}};
    EXPECT_TRUE(restored_first->relink(serials));
    auto relinked = restored_first->hug.owned;
    EXPECT_EQ(relinked->second_serial, restored_second->serial);
    // Both the current x of 3 and the earlier x of 2 survive the save.
    EXPECT_EQ(relinked->x, 3);
    EXPECT_EQ(relinked->prev_x, 2);
    EXPECT_EQ(lock_link(*restored_second), relinked);

    // A link whose second end is missing is dropped.
    auto lonely = std::make_shared<test_unit_t>(read_unit_init(nullptr, counter, &data, saved, 0));
    // With an empty map the second end's saved serial has no counterpart, so relink fails.
    EXPECT_FALSE(lonely->relink({}));
    EXPECT_FALSE(lonely->hug.owned);
    // The host was set to the address of a local object and must be cleared before that object
    // goes out of scope.
    set_unit_host(nullptr);
    objects.clear();

    auto ended = end_hug(first->hug);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->second, second);
    // The local variable link still holds the link object, so the empty answer shows that end_hug
    // detaches the second unit itself and does not wait for the link to expire.
    EXPECT_FALSE(lock_link(*second));
}

TEST(UnitSaves, EffectiveRectFollowsTheLastLiveHolder)
{
    auto data = record(1, 2);
    auto u = make_unit(&data, 1, 5, 5);
    auto holder = std::make_shared<cell_pos_t>(cell_pos_t{9, 1});
    {
        // Pushed last but gone at the end of this block, so the final entry of refs is expired
        // when effective_rect runs.
        auto gone = std::make_shared<cell_pos_t>(cell_pos_t{0, 0});
        u->refs.push_back(holder);
        u->refs.push_back(gone);
    }
    // The expired entry is skipped and removed, which leaves one ref. The live holder at (9, 1)
    // then places the unit's 2 by 2 area at 9, 1 to 11, 3.
    EXPECT_EQ(effective_rect(*u), (grid_rect_t{9, 1, 11, 3}));
    EXPECT_EQ(u->refs.size(), 1u);
    // With no live holder left, the unit's own position (5, 5) counts again.
    holder.reset();
    EXPECT_EQ(effective_rect(*u), (grid_rect_t{5, 5, 7, 7}));
}

TEST(LowerObjects, TrapNamesAndSaves)
{
    auto data = record(0x01000001);
    lower_init_t init;
    init.serial = 0x20000003;
    init.data = &data;
    init.x = 4;
    init.z = 7;
    auto trap = std::make_shared<ltrap_t>(init);
    set_name_lookup([](int32_t) { return std::wstring(L"Pit"); });
    EXPECT_EQ(trap->short_name(), L"Pit");
    // A limited count is appended to the name in brackets.
    trap->rem = 3;
    EXPECT_EQ(trap->short_name(), L"Pit(3)");
    set_name_lookup(nullptr);
    // Back to unlimited, so that the first save holds no count and shows which members are left
    // out at their defaults.
    trap->rem = ltrap_t::unlimited;

    encoder_t out = encoder_create_object(true);
    trap->save(out);
    packed_value_t saved = decode(encoder_finish(out));
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved.object()->size(), 4u); // unit, race, x, z
    trap->no = 9;
    trap->ext = 1;
    trap->rem = 2;
    encoder_t again = encoder_create_object(true);
    trap->save(again);
    saved = decode(encoder_finish(again));
    // As with units, the serial comes from the counter, 0x20000005, and not from the saved
    // 0x20000003.
    uint32_t counter = 5;
    lower_init_t back = restore_trap_record(nullptr, counter, &data, saved);
    EXPECT_EQ(back.serial, 0x20000005);
    EXPECT_EQ(back.x, 4);
    EXPECT_EQ(back.z, 7);
    EXPECT_EQ(back.no, 9);
    EXPECT_EQ(back.ext, 1);
    EXPECT_EQ(back.rem, 2);
}

namespace {

// Traps of one record entered into a cell index of a 10 x 10 floor as they are made.
class CellIndex : public ::testing::Test {
protected:
    void add(int32_t serial, int32_t x, int32_t z)
    {
        lower_init_t init;
        init.serial = serial;
        init.data = &data;
        init.x = x;
        init.z = z;
        traps.push_back(std::make_shared<ltrap_t>(init));
        index.add(traps.back());
    }
    // Members are destroyed in reverse order, so the floor size and the record outlast the index
    // and the traps that depend on them.
    floor_size_scope size{10, 10};
    tovel::info::unitinf_t data = record(0x01000001);
    cell_index_t index;
    std::vector<std::shared_ptr<ltrap_t>> traps;
};

} // namespace

TEST_F(CellIndex, QueriesFollowTheVersion)
{
    add(1, 2, 2);
    add(2, 5, 5);
    add(3, -1, 0); // off the floor
    EXPECT_TRUE(index.any_at(uint32_t(grid_cell_index(2u, 2u))));
    // The trap at (-1, 0) has no cell on the floor and is found under the index 0xFFFFFFFF.
    EXPECT_TRUE(index.any_at(0xFFFFFFFFu));
    // A rectangle of zero width covers no cell.
    EXPECT_FALSE(index.any_in_rect({0, 0, 0, 5}));
    EXPECT_TRUE(index.any_in_rect({4, 4, 6, 6}));
    EXPECT_EQ(index.objects_in_area({0, 0, 10, 10}).size(), 2u);

    // Moved without a bump: still found where it was.
    traps[0]->x = 3;
    EXPECT_TRUE(index.any_at(uint32_t(grid_cell_index(2u, 2u))));
    // Writing x directly does not tell the index, which goes on answering from the cells it worked
    // out before. Code that moves an object must bump the version, or the object is missed at (3,
    // 2) and still reported at (2, 2).
    index.bump_version();
    EXPECT_FALSE(index.any_at(uint32_t(grid_cell_index(2u, 2u))));
    EXPECT_TRUE(index.any_at(uint32_t(grid_cell_index(3u, 2u))));

    // An object entered twice: listed twice on its cell, once in a larger area.
    index.add(traps[1]);
    EXPECT_EQ(index.objects_in_area({5, 5, 6, 6}).size(), 2u);
    EXPECT_EQ(index.objects_in_area({4, 4, 7, 7}).size(), 1u);
    EXPECT_TRUE(index.any_in_area_if({4, 4, 7, 7}, [](const auto& o) { return o->serial == 2; }));
    EXPECT_FALSE(index.any_at_cells_if({uint32_t(grid_cell_index(3u, 2u))}, [](const auto& o) { return o->serial == 2; }));
    // All entries of the serial go at once and their number is returned. Of four entries, trap 2
    // held two, which leaves trap 1 and the one off the floor.
    EXPECT_EQ(index.erase_serial(2), 2);
    EXPECT_EQ(index.erase_serial(42), 0);
    EXPECT_EQ(index.entries().size(), 2u);
}

TEST_F(CellIndex, CellListsAndAreasFindWhatLiesThere)
{
    add(1, 2, 2);
    add(2, 5, 5);
    add(3, 5, 5);
    index.add(traps[0]); // the first trap entered twice
    const uint32_t at_2_2 = uint32_t(grid_cell_index(2u, 2u));
    const uint32_t at_5_5 = uint32_t(grid_cell_index(5u, 5u));
    const uint32_t empty = uint32_t(grid_cell_index(7u, 7u));
    // Sorted because the order of objects within a cell is left open; the checks compare which
    // objects came back, not their order.
    const auto serials = [](const cell_index_t::objects_t& objects) {
        std::vector<int32_t> out;
        for (const auto& o : objects)
            out.push_back(o->serial);
        std::sort(out.begin(), out.end());
        return out;
    };

    // Areas of one cell look at that cell alone; larger ones scan their rows.
    EXPECT_TRUE(index.any_in_area({2, 2, 3, 3}));
    EXPECT_FALSE(index.any_in_area({3, 3, 4, 4}));
    EXPECT_TRUE(index.any_in_area({4, 4, 6, 6}));
    EXPECT_FALSE(index.any_in_area({6, 6, 10, 10}));

    // The entry walk offers an object once per entry: twice for the trap entered twice.
    int offered = 0;
    // The predicate refuses each time, so the walk cannot stop early and offers both entries of
    // trap 1.
    EXPECT_FALSE(index.any_entry_in_area_if({0, 0, 4, 4}, [&](const auto& o) { offered += o->serial == 1; return false; }));
    EXPECT_EQ(offered, 2);
    offered = 0;
    EXPECT_TRUE(index.any_entry_in_area_if({5, 5, 6, 6}, [&](const auto& o) { ++offered; return o->serial == 3; }));
    // The walk stops at the first accepted object. Trap 3 may come before or after trap 2 on their
    // cell, so one or two offers are both right.
    EXPECT_LE(offered, 2);
    EXPECT_FALSE(index.any_entry_in_area_if({7, 7, 8, 8}, [](const auto&) { return true; }));

    // Cell lists: collected in list order with repeats, or each object once.
    cell_index_t::objects_t collected;
    // The cell (5, 5) gives traps 2 and 3, the empty cell nothing, and (2, 2) gives trap 1 twice:
    // four in all.
    index.collect_at_cells({at_5_5, empty, at_2_2}, collected);
    ASSERT_EQ(collected.size(), 4u);
    EXPECT_TRUE(collected[0]->serial == 2 || collected[0]->serial == 3) << "the first listed cell comes first";
    EXPECT_EQ(collected[3]->serial, 1);
    // Here (5, 5) is listed twice and trap 1 was entered twice, yet each object comes back once.
    EXPECT_EQ(serials(index.objects_at_cells({at_5_5, empty, at_2_2, at_5_5})), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(index.objects_at_cells({empty}).empty());
    EXPECT_TRUE(index.any_at_cells_if({empty, at_5_5}, [](const auto& o) { return o->serial == 3; }));
    EXPECT_FALSE(index.any_at_cells_if({empty, at_2_2}, [](const auto& o) { return o->serial == 3; }));
    EXPECT_FALSE(index.any_at_cells_if({}, [](const auto&) { return true; }));

    // The filtered area keeps the accepted objects only.
    EXPECT_EQ(serials(index.objects_in_area_if({0, 0, 10, 10}, [](const auto& o) { return o->serial != 2; })),
              (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(serials(index.objects_in_area_if({5, 5, 6, 6}, [](const auto& o) { return o->serial == 2; })),
              (std::vector<int32_t>{2}));
    EXPECT_TRUE(index.objects_in_area_if({0, 0, 10, 10}, [](const auto&) { return false; }).empty());
}
