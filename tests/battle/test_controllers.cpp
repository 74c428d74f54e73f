// Unit controllers: construction from a unit, the per-turn reset, the cell memories, the random
// kind-84 pick and the saved form ("pc" and "ai" arrays) with its damaged and short variants.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "battle/logic/controllers.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rules_state.h"
#include "battle/unit/unit_host.h"
#include "battle/unit/unit_save.h"
#include "data/battle_record.h"
#include "data/values.h"
#include "tests/battle/battle_test_support.h"
#include "tests/battle/plain_unit.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle::logic;
using battle_test::plain_unit_t;
using tovel::battle::unit::unit_init_t;

namespace {

// A clock held at zero turns the load-time stir into nothing: the stirred generators advance by
// the clock's tenths modulo a small number, and 0 modulo 13 is 0 steps. Tests that compare a saved
// state with the restored one depend on this.
double clock_zero()
{
    return 0.0;
}

// The 64-bit seed travels as two halves: 0x1234567890ABCDEF gives seed_lo 0x90ABCDEF and seed_hi
// 0x12345678. Swapped halves would show in the tests that compare a generator with one built from
// the whole seed. Without a third argument the unit has no data record.
std::shared_ptr<plain_unit_t> make_unit(uint64_t seed, uint32_t type = 0, const tovel::info::unitinf_t* data = nullptr)
{
    unit_init_t init;
    init.serial = 1;
    init.data = data;
    init.type = type;
    init.seed_lo = uint32_t(seed);
    init.seed_hi = uint32_t(seed >> 32);
    return std::make_shared<plain_unit_t>(init);
}

// The bytes of a saved map {key: [controller elements]}.
template <typename C>
std::vector<uint8_t> save_under(const char* key, const C& controller)
{
    // The key goes in before its array is opened, and the controller's save receives the array
    // already open, so the begin and end calls belong here and not to the controller.
    encoder_t root = encoder_create_object(true);
    encoder_put_key(root, key);
    encoder_t array = pack_begin_array(root);
    controller.save(array);
    pack_end_array(array);
    return encoder_finish(root);
}

packed_value_t decode(const std::vector<uint8_t>& bytes)
{
    // Nothing looks at the cursor after the call, so a test that decodes through here does not
    // show whether the whole buffer was consumed.
    const uint8_t* cursor = bytes.data();
    return decode_value(cursor, bytes.data() + bytes.size(), false);
}

// The saved map with the "ai" array replaced by JSON text.
std::vector<uint8_t> saved_from_json(const std::string& text)
{
    // The text is the whole map, key included, which lets a case leave out "ai" or give it a value
    // that is not an array.
    return battle_test::encode_json_text(text);
}

// The rules state and the controller clock are shared by the whole process, so both are put back
// before and after each test; otherwise a result could depend on which test ran earlier.
class Controllers : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"controllers"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        reset_rules_state();
        set_controller_clock(clock_zero);
    }
    void TearDown() override
    {
        // A test may install its own clock and leave it in place, as the stir test does with 3.14
        // s. Removing it here keeps it from reaching later tests.
        set_controller_clock(nullptr);
        reset_rules_state();
        GameStateTest::TearDown();
    }
};

TEST_F(Controllers, AiGeneratorsStartZeroToThreeStepsApartOnTheUnitsSequence)
{
    auto u = make_unit(0x1234567890ABCDEFull);
    ai_t ai(*u);
    xorshift64_t g(0x1234567890ABCDEFull);
    // The comparison comes before the step, so rng[0] must equal the bare seed, rng[1] the state
    // after one step, and rng[3] the state after three. Stepping first would expect each one a
    // step too far.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ai.rng[size_t(k)].state(), g.state()) << "rng[" << k << "]";
        g();
    }
    EXPECT_FALSE(ai.invalid);
    EXPECT_EQ(ai.roam_goal, -1);
    EXPECT_EQ(ai.session_stamp_a, 0);
    EXPECT_EQ(ai.side_step.rng_key, 1);
    EXPECT_EQ(ai.side_step.passive_kind, tovel::info::passive::side_step);
    EXPECT_EQ(ai.back_step.rng_key, 0);
    EXPECT_EQ(ai.back_step.passive_kind, tovel::info::passive::back_step);
    EXPECT_FALSE(ai.last_hit.is_set());
    // An unset hit still carries turn -2. The restore tests expect the same value in an aim that
    // was not read.
    EXPECT_EQ(ai.last_hit.turn, -2);
}

TEST_F(Controllers, ACompanionStartsOnePlanBehind)
{
    // The counters must be in the battle record before the controller is built, because the
    // constructor takes its stamps from them: 7 - 1 = 6 and 3 - 1 = 2.
    tovel::data::battle_record().step_counter = 7;
    tovel::data::battle_record().action_counter = 3;
    auto companion = make_unit(5, 0x02);
    ai_t ai(*companion);
    EXPECT_EQ(ai.session_stamp_a, 6);
    EXPECT_EQ(ai.session_stamp_b, 2);
    // The counters still stand at 7 and 3 here, so a stamp of 0 shows that the unit's type, not an
    // empty record, decides whether the stamps are taken.
    auto enemy = make_unit(5, 0x0100);
    EXPECT_EQ(ai_t(*enemy).session_stamp_a, 0);
}

TEST_F(Controllers, ResetTurnClearsThePerTurnFlagsOnly)
{
    auto u = make_unit(5);
    ai_t ai(*u);
    ai.moved = ai.acted = ai.stepped = ai.moved_this_turn = ai.turn_over = ai.extra_pass_blocked = true;
    // These two are set along with the six per-turn flags so that a reset which simply cleared
    // everything would fail.
    ai.alerted = ai.spawned = true;
    ai.reset_turn();
    EXPECT_FALSE(ai.moved || ai.acted || ai.stepped || ai.moved_this_turn || ai.turn_over || ai.extra_pass_blocked);
    EXPECT_TRUE(ai.alerted && ai.spawned);
    log_t plain;
    plain.moved = true;
    plain.reset_turn();
    EXPECT_FALSE(plain.moved);
}

TEST_F(Controllers, RecordCellKeepsMostRecentFirstEachOnceWithinTheLimit)
{
    struct case_t {
        const char* name;
        std::deque<int32_t> before;
        int32_t cell;
        size_t limit;
        std::deque<int32_t> after;
    };
    // Two rules meet in this table. The none marker -1 enters only an empty memory and gives way
    // to the first real cell. A cell already at the front returns before the limit is applied,
    // which is why the nine-cell list stays at nine under a limit of 8.
    const case_t cases[] = {
        {"empty takes -1", {}, -1, 8, {-1}},
        {"a real cell replaces a leading -1", {-1}, 5, 8, {5}},
        {"the front cell changes nothing", {5, 1, 2, 3, 4, 6, 7, 8, 9}, 5, 8, {5, 1, 2, 3, 4, 6, 7, 8, 9}},
        {"-1 changes nothing", {5, 1}, -1, 8, {5, 1}},
        {"a ninth cell drops the oldest", {8, 7, 6, 5, 4, 3, 2, 1}, 9, 8, {9, 8, 7, 6, 5, 4, 3, 2}},
        {"a cell in the middle moves to the front", {8, 7, 6, 5}, 6, 8, {6, 8, 7, 5}},
        {"exit memory limit 5", {1, 2, 3, 4, 5}, 6, 5, {6, 1, 2, 3, 4}},
    };
    for (const case_t& c : cases) {
        // record_cell edits the list in place, so each case works on a copy and the table stays
        // constant.
        std::deque<int32_t> m = c.before;
        record_cell(m, c.cell, c.limit);
        EXPECT_EQ(m, c.after) << c.name;
    }
}

TEST_F(Controllers, ReverseMemoryTakesTheComplementsAndForgetsTheGoal)
{
    grid_floor_t floor(10, 10);
    // Two exits, the first made of two cells. The complement is taken cell by cell and flattened:
    // with 12 remembered, its neighbour 11 from the same exit is still listed, followed by 55.
    floor.exits = {{11, 12}, {55}};
    auto u = make_unit(5);
    ai_t ai(*u);
    // The trail holds five of the eight neighbours of (5, 5).
    ai.trail = {44, 45, 46, 54, 56};
    ai.recent_exits = {12};
    // A real goal is planted so that the return to -1 is visible; a fresh controller already holds
    // -1.
    ai.roam_goal = 33;
    // On this floor of width 10, position (5, 5) is cell 55. The neighbours missing from the trail
    // are 66, 65 and 64, and their order matters because the lists are compared element by
    // element: they follow the offsets +11, +10, +9.
    ai.reverse_memory(floor, {5, 5});
    EXPECT_EQ(ai.trail, (std::deque<int32_t>{66, 65, 64}));
    EXPECT_EQ(ai.recent_exits, (std::deque<int32_t>{11, 55}));
    EXPECT_EQ(ai.roam_goal, -1);

    // Every neighbour in the trail leaves it empty; at the corner the outside neighbours are -1.
    ai.trail = {44, 45, 46, 54, 56, 64, 65, 66};
    ai.reverse_memory(floor, {5, 5});
    EXPECT_TRUE(ai.trail.empty());
    // The call before left the trail empty, so nothing is excluded and all eight neighbours are
    // listed. Around cell 0 only 1, 11 and 10 lie on the floor; the other five keep their places
    // as -1 instead of being dropped.
    ai.reverse_memory(floor, {0, 0});
    EXPECT_EQ(ai.trail, (std::deque<int32_t>{-1, -1, 1, 11, 10, -1, -1, -1}));
}

TEST_F(Controllers, PlayerArrayHasElevenTypedElements)
{
    pc_t pc;
    pc.moved = true;
    pc.rest_phase = -1;
    pc.trail = {200, -1, 0};
    pc.exit_cell = -1;
    pc.area_presence = 1;
    const std::vector<uint8_t> bytes = save_under("pc", pc);
    const packed_value_t saved = decode(bytes);
    const packed_value_t::array_t* a = tovel::data::find_array_member(saved, "pc");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), 11u);
    // Reads the first byte of an element. Its low four bits are the type and the bits above them
    // the size class, so a check masked with 0x0F ignores the size, while one masked with 0x7F
    // includes it.
    auto type = [](const packed_value_t& v) { return *v.element(); };
    EXPECT_EQ(type((*a)[0]) & 0x0F, 4) << "version is an int";
    EXPECT_EQ(type((*a)[1]), 0x03) << "moved is true";
    EXPECT_EQ(type((*a)[7]), 0x01) << "no range generator is null";
    EXPECT_EQ(type((*a)[6]) & 0x0F, 5) << "the exit cell is a uint";
    // Cell lists: type 5 in the signed size class, low bytes of the value.
    const packed_value_t::array_t* trail = (*a)[4].array();
    ASSERT_TRUE(trail);
    ASSERT_EQ(trail->size(), 3u);
    // 200 does not fit a signed byte, whose maximum is 127, so it takes two bytes, low byte first:
    // C8 00. By the same rule -1 fits in the single byte FF, and 0 needs no value bytes at all,
    // leaving type byte 0x05.
    EXPECT_EQ(type((*trail)[0]) & 0x7F, 0x25);
    EXPECT_EQ((*trail)[0].element()[1], 0xC8);
    EXPECT_EQ((*trail)[0].element()[2], 0x00);
    EXPECT_EQ(type((*trail)[1]) & 0x7F, 0x15);
    EXPECT_EQ((*trail)[1].element()[1], 0xFF);
    EXPECT_EQ(type((*trail)[2]) & 0x7F, 0x05);

    const controllers_t back = load_controllers(saved);
    ASSERT_TRUE(back.pc);
    EXPECT_FALSE(back.ai);
    EXPECT_FALSE(back.log);
    EXPECT_TRUE(back.pc->moved);
    EXPECT_EQ(back.pc->rest_phase, -1);
    EXPECT_EQ(back.pc->trail, (std::deque<int32_t>{200, -1, 0}));
    // The exit cell was written as an unsigned integer, so -1 has to survive the trip through its
    // unsigned form and come back negative.
    EXPECT_EQ(back.pc->exit_cell, -1);
    EXPECT_EQ(back.pc->area_presence, 0) << "a restored player has no area presence";
}

// An ai_t with every saved field away from its initial value.
std::shared_ptr<ai_t> busy_ai()
{
    // The seed has a bit set in both halves, so losing either half of a generator's state would
    // change the restored value.
    auto u = make_unit(0x0000000100000001ull, 0x0100);
    auto ai = std::make_shared<ai_t>(*u);
    ai->moved = ai->acted = ai->turn_over = ai->had_turn = ai->alerted = ai->hidden = true;
    ai->rest_phase = 1;
    ai->roam_goal = 77;
    ai->recent_exits = {3, 4};
    ai->trail = {9, 8, -1};
    ai->aux_rng = std::make_unique<xorshift64_t>(42);
    // All 64 bits set: a state that passed through a signed, 32-bit or floating-point value on its
    // way would not come back equal.
    ai->range_rng = std::make_shared<xorshift64_t>(0xFFFFFFFFFFFFFFFFull);
    ai->last_skill_id = 0x22000010;
    ai->hits_taken = INT_MAX;
    ai->fear = 3;
    // A negative presence comes back unchanged. A positive one such as 1 is restored as 2, which
    // would make the second save differ from the first in the round-trip test.
    ai->area_presence = -2;
    ai->passive_pick = std::make_unique<passive_pick_t>();
    ai->passive_pick->rng.set_state(99);
    ai->passive_pick->id = 0x11000005;
    ai->combine_count = -1;
    ai->combine_turn = 12;
    ai->session_stamp_a = -1;
    ai->scope_cells = {14, 15};
    ai->trail_reset_mark = 4;
    ai->trail_reset_epoch = 5;
    ai->leader_cell = 40;
    ai->summon_index = 2;
    ai->used_skills_tracked = true;
    ai->used_skills = {0x22000001, -3};
    ai->hit_by_sides = 0x0102;
    ai->last_back_step_turn = 6;
    ai->last_hit.set(10, 3, 8);
    ai->self_action_turn = 9;
    ai->passive_draws = {{0x22000005, true}, {-7, false}};
    return ai;
}

TEST_F(Controllers, AiRoundTripsExactlyAtClockZero)
{
    auto ai = busy_ai();
    const std::vector<uint8_t> first = save_under("ai", *ai);
    const controllers_t back = load_controllers(decode(first));
    ASSERT_TRUE(back.ai);
    // Saving the restored controller again compares whatever the save writes in one step,
    // including fields not named here. Equal bytes cannot show a value already lost in the first
    // save, so the checks below also pin single values to what busy_ai set.
    EXPECT_EQ(save_under("ai", *back.ai), first);
    EXPECT_EQ(back.ai->hits_taken, INT_MAX);
    EXPECT_EQ(back.ai->summon_index, 2) << "a caller goes on with its next list after a restore";
    EXPECT_EQ(back.ai->range_rng->state(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(back.ai->pending_aim.direction, -1);
    EXPECT_EQ(back.ai->pending_aim.turn, -2);
    EXPECT_EQ(back.ai->used_skills, (std::set<int32_t>{-3, 0x22000001}));
    // A chance ban's decision outlives the save: the restored controller does not draw it again.
    EXPECT_EQ(back.ai->passive_draws, (std::map<int32_t, bool>{{-7, false}, {0x22000005, true}}));
}

TEST_F(Controllers, ChanceBanDecisionsReadBackWhatIsSound)
{
    // The array is left open so that one string serves both saves: version 1 and 48 nulls make 49
    // elements, and the decisions would be element 49, the fiftieth.
    std::string json = R"({"ai": [1)";
    for (int k = 1; k < 49; ++k)
        json += ", null";
    // A save from before the decisions were kept ends one element early: nothing was drawn.
    const controllers_t old = load_controllers(decode(saved_from_json(json + "]}")));
    ASSERT_TRUE(old.ai);
    EXPECT_TRUE(old.ai->passive_draws.empty());
    // Damaged pairs are left out; the sound ones are kept.
    json += R"(, [5, true, [4], false, 6, [7], 8, false, 9]]})";
    // The list is read two elements at a time: (5, true) is kept, ([4], false) has no usable key,
    // (6, [7]) has no usable decision, (8, false) is kept, and the final 9 has no partner. A bad
    // pair does not shift the ones after it.
    const controllers_t back = load_controllers(decode(saved_from_json(json)));
    ASSERT_TRUE(back.ai);
    EXPECT_EQ(back.ai->passive_draws, (std::map<int32_t, bool>{{5, true}, {8, false}}));
}

TEST_F(Controllers, LoadStirsTheGeneratorsByTheClock)
{
    auto ai = busy_ai();
    const std::vector<uint8_t> bytes = save_under("ai", *ai);
    // 3.14 s: t = 31 tenths.
    set_controller_clock([] { return 3.14; });
    const controllers_t back = load_controllers(decode(bytes));
    ASSERT_TRUE(back.ai);
    // The moduli differ so that the generators move by different amounts: 31 tenths give 5, 12, 8
    // and 2 steps, and the auxiliary generator below takes 31 % 11 = 9.
    const int steps[4] = {31 % 13, 31 % 19, 31 % 23, 31 % 29};
    for (size_t k = 0; k < 4; ++k) {
        // The expectation is stepped on a copy; the controller keeps the states that were saved.
        xorshift64_t expected = ai->rng[k];
        expected.discard(uint64_t(steps[k]));
        EXPECT_EQ(back.ai->rng[k].state(), expected.state()) << "rng[" << k << "]";
    }
    xorshift64_t aux = *ai->aux_rng;
    aux.discard(31 % 11);
    EXPECT_EQ(back.ai->aux_rng->state(), aux.state());
    EXPECT_EQ(back.ai->range_rng->state(), ai->range_rng->state()) << "the range generator is not stirred";
    EXPECT_EQ(back.ai->passive_pick->rng.state(), 99u) << "nor the pick's";
}

TEST_F(Controllers, AFreshControllerRemembersNoLeaderCell)
{
    // Cell 0 is a cell: a fresh companion has seen no leader anywhere, and a save keeps it so.
    auto u = make_unit(5);
    ai_t ai(*u);
    EXPECT_EQ(ai.leader_cell, -1);
    const controllers_t back = load_controllers(decode(save_under("ai", ai)));
    ASSERT_TRUE(back.ai);
    EXPECT_EQ(back.ai->leader_cell, -1);
    ai.leader_cell = 0;
    EXPECT_EQ(load_controllers(decode(save_under("ai", ai))).ai->leader_cell, 0);
}

TEST_F(Controllers, EmptyTrackedSkillSetIsNullAndLoadsTracked)
{
    auto u = make_unit(5);
    ai_t ai(*u);
    // An empty set is written as null, so the list alone cannot tell "tracked, none used" from
    // "not tracked". The flag has to be saved apart from it, and this test has it set while the
    // set is empty.
    ai.used_skills_tracked = true;
    ai.area_presence = 1;
    const std::vector<uint8_t> bytes = save_under("ai", ai);
    const packed_value_t saved = decode(bytes);
    const packed_value_t::array_t* a = tovel::data::find_array_member(saved, "ai");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), 50u);
    EXPECT_EQ(*(*a)[49].element() & 0x0F, 1) << "no chance-ban decisions is null";
    EXPECT_EQ(*(*a)[44].element() & 0x0F, 1);
    EXPECT_EQ(*(*a)[36].element() & 0x0F, 1) << "empty scope cells are null";
    EXPECT_EQ(*(*a)[47].element() & 0x0F, 1) << "no aim is null";
    const controllers_t back = load_controllers(saved);
    ASSERT_TRUE(back.ai);
    EXPECT_TRUE(back.ai->used_skills_tracked);
    EXPECT_TRUE(back.ai->used_skills.empty());
    EXPECT_EQ(back.ai->area_presence, 2) << "a positive presence comes back as 2, so the next check sees a change";
}

TEST_F(Controllers, ShortAndDamagedArraysTakeDefaults)
{
    struct case_t {
        const char* name;
        std::string json;
        bool kept;
    };
    // The version decides about the whole controller: anything but the integer 1 in first place,
    // or no array under the key, gives no controller at all. Once the version matches, missing or
    // unreadable later elements cost only their own field.
    const case_t cases[] = {
        {"version only", R"({"ai": [1]})", true},
        {"wrong version", R"({"ai": [2, true]})", false},
        {"version missing", R"({"ai": []})", false},
        {"version is text", R"({"ai": ["x"]})", false},
        {"not an array", R"({"ai": 1})", false},
        {"no key", R"({"x": 1})", false},
        {"elements of the wrong type", R"({"ai": [1, [1], "x", null, {}, "7", "gen", null, 5, 6, null, "bad"]})", true},
    };
    for (const case_t& c : cases) {
        const std::vector<uint8_t> bytes = saved_from_json(c.json);
        const controllers_t back = load_controllers(decode(bytes));
        EXPECT_EQ(back.ai != nullptr, c.kept) << c.name;
        if (!back.ai)
            continue;
        // Element 5 is the roam goal. In the damaged case it is the text "7", which is still read
        // as the number 7; with the version alone it keeps its initial -1.
        EXPECT_EQ(back.ai->roam_goal, c.name == std::string("version only") ? -1 : 7) << c.name;
        // A load has no unit to take a seed from, so generators without a readable element share
        // one default state, unlike the four states one step apart that a unit gives. The zero
        // clock leaves that state unstirred.
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(back.ai->rng[k].state(), 0x0139408D00000000ull) << c.name << " rng[" << k << "]";
        EXPECT_FALSE(back.ai->aux_rng) << c.name;
        EXPECT_FALSE(back.ai->passive_pick) << c.name;
        EXPECT_FALSE(back.ai->last_hit.is_set()) << c.name;
        EXPECT_EQ(back.ai->hits_taken, 0) << c.name;
        EXPECT_EQ(back.ai->area_presence, 0) << c.name;
    }
}

// An optional generator's element: a state is read into the generator already held (the same
// object), a null removes it, and an element that cannot be read loses nothing already held.
TEST_F(Controllers, OptionalGeneratorReadsInPlaceAndKeepsItOnAFailedRead)
{
    // "taken" means the element was understood, not that a generator exists afterwards: null is
    // taken and leaves none. Its state_after of 0 is not compared, since the checks run only while
    // a generator is held.
    struct case_t {
        const char* name;
        const char* json;
        bool taken;
        bool held_after;
        uint64_t state_after;
    };
    const case_t cases[] = {
        {"a state", R"([12345])", true, true, 12345},
        {"null", R"([null])", true, false, 0},
        {"text", R"(["gen"])", false, true, 777},
        {"array", R"([[1, 2]])", false, true, 777},
        {"object", R"([{}])", false, true, 777},
    };
    for (const case_t& c : cases) {
        const std::vector<uint8_t> bytes = battle_test::encode_json_text(c.json);
        const packed_value_t root = decode(bytes);
        ASSERT_TRUE(root.array() && root.array()->size() == 1) << c.name;
        const packed_value_t& element = root.array()->front();

        auto shared = std::make_shared<xorshift64_t>();
        // 777 differs from the 12345 in the table, so an untouched generator can be told from one
        // that was read.
        shared->set_state(777);
        // The address is kept because equal states alone would not reveal a replaced object, and
        // another holder of the shared pointer would go on using the old one.
        const xorshift64_t* before = shared.get();
        EXPECT_EQ(read_optional_rng(shared, element), c.taken) << c.name;
        EXPECT_EQ(shared != nullptr, c.held_after) << c.name;
        if (shared) {
            EXPECT_EQ(shared.get(), before) << c.name << ": read in place";
            EXPECT_EQ(shared->state(), c.state_after) << c.name;
        }

        auto owned = std::make_unique<xorshift64_t>();
        owned->set_state(777);
        EXPECT_EQ(read_optional_rng(owned, element), c.taken) << c.name;
        EXPECT_EQ(owned != nullptr, c.held_after) << c.name;
        if (owned) {
            EXPECT_EQ(owned->state(), c.state_after) << c.name;
        }

        // Starting from an empty pointer, a failed read must not leave a default generator behind,
        // because a held generator counts as a saved one.
        std::unique_ptr<xorshift64_t> none;
        read_optional_rng(none, element);
        EXPECT_EQ(none != nullptr, c.name == std::string("a state")) << c.name << ": only a state makes one";
    }
}

TEST_F(Controllers, SavedIndicesOutOfRangeAreReadAsTheyStand)
{
    // Cell lists keep what the save says (the users of a cell check it against the floor);
    // scope cells skip the none marker, used skills skip 0.
    const std::vector<uint8_t> bytes = saved_from_json(
        R"({"ai": [1, false, 0, false, false, 4294967295, 1, 2, [99999, -5, "x"], [], 3, null, false, false, false,
                   0, 0, 0, 0, 0, false, 0, 0, false, false, 0, [5], 0, false, 0, 0, null, 4, 0, false, 0,
                   [4294967295, 7], 0, 0, 0, 0, 0, 0, true, [0, 5, "y"], 0, 0, [2, 3], 0]})");
    // Element 5 holds 4294967295, which becomes -1 as a 32-bit signed value. The text in the
    // recent exits also becomes -1 and keeps its place, while in the skill list 0 and the text
    // leave nothing behind.
    const controllers_t back = load_controllers(decode(bytes));
    ASSERT_TRUE(back.ai);
    EXPECT_EQ(back.ai->roam_goal, -1);
    EXPECT_EQ(back.ai->recent_exits, (std::deque<int32_t>{99999, -5, -1}));
    EXPECT_EQ(back.ai->scope_cells, (std::deque<int32_t>{7}));
    EXPECT_EQ(back.ai->used_skills, (std::set<int32_t>{5}));
    ASSERT_TRUE(back.ai->passive_pick);
    // Element 26 is a one-element pick, [5]: the generator state is there and the id is missing,
    // so the pick exists with id 0.
    EXPECT_EQ(back.ai->passive_pick->rng.state(), 5u);
    EXPECT_EQ(back.ai->passive_pick->id, 0);
    EXPECT_EQ(back.ai->last_hit.direction, 2);
    EXPECT_EQ(back.ai->last_hit.turn, 3);
    // The saved hit [2, 3] stops before its cell, so direction and turn are taken and the cell
    // stays at -1.
    EXPECT_EQ(back.ai->last_hit.cell, -1);
    EXPECT_EQ(back.ai->pending_aim.direction, -1);
    EXPECT_EQ(back.ai->pending_aim.turn, -2);
}

TEST_F(Controllers, AUnitSavesAndRestoresItsControllers)
{
    auto u = make_unit(0x77);
    // Both saved controllers are attached at once, so this also covers the two arrays standing
    // side by side in one unit's map.
    u->ai = busy_ai();
    u->pc = std::make_shared<pc_t>();
    u->pc->trail = {1, 2};
    u->log = std::make_shared<log_t>();
    encoder_t root = encoder_create_object(true);
    u->save(root);
    const std::vector<uint8_t> bytes = encoder_finish(root);
    const packed_value_t saved = decode(bytes);
    uint32_t counter = 1;
    const unit_init_t init = tovel::battle::unit::read_unit_init(nullptr, counter, nullptr, saved, 0);
    ASSERT_TRUE(init.ai);
    ASSERT_TRUE(init.pc);
    EXPECT_FALSE(init.log) << "the plain controller is not saved";
    EXPECT_EQ(save_under("ai", *init.ai), save_under("ai", *u->ai));
    EXPECT_EQ(init.pc->trail, (std::deque<int32_t>{1, 2}));
}

TEST_F(Controllers, RandomPassivePickDrawsFromTheUnitRecordsInTheRanges)
{
    std::vector<tovel::info::unitinf_t> units;
    for (int32_t id : {0x11000003, 0x11000005, 0x11000009})
        units.push_back(data_test::unit_record(id, 2));
    write_table(L"btUnit", units);
    // The wide range runs from 0x11000000 to 0x11000006 and so covers the units ending in 3 and 5
    // but not 9. The second range starts at 0x11000010, above every unit in the table.
    tovel::info::passiveinf_t wide = data_test::passive(0x23000001, 84, 0.0f);
    wide.param = 0x11000000;
    wide.param2 = 0x11000006;
    tovel::info::passiveinf_t empty = data_test::passive(0x23000002, 84, 0.0f);
    empty.param = 0x11000010;
    empty.param2 = 0x7FFFFFFF;
    // The unit's passives point into this array, so it has to outlive them; it is declared before
    // the unit and is therefore destroyed after it.
    tovel::info::passiveinf_t passives[2] = {wide, empty};

    auto u = make_unit(0x1234);
    u->passives = std::make_shared<tovel::data::passive_map_t>();
    u->passives->emplace(84, std::make_pair(tovel::data::passive_t{passives[1].id, 1, &passives[1]}, 1u));
    auto none = pick_random_passive_id(*u);
    EXPECT_EQ(none->id, 0);
    EXPECT_EQ(none->rng.state(), 0x1234u) << "no candidate: the generator is not advanced";

    // A second entry under the same key 84 must be kept beside the first. If it were dropped, only
    // the empty range would remain and the pick would again be 0.
    u->passives->emplace(84, std::make_pair(tovel::data::passive_t{passives[0].id, 1, &passives[0]}, 1u));
    auto pick = pick_random_passive_id(*u);
    xorshift64_t g(0x1234);
    // One draw decides: the remainder by the two candidates picks the first id when the word is
    // even and the second when it is odd. The unit with the empty range adds no candidate, so the
    // divisor is 2 and not more.
    const uint32_t word = g();
    EXPECT_EQ(pick->rng.state(), g.state());
    EXPECT_EQ(pick->id, (word % 2 == 0) ? 0x11000003 : 0x11000005);
}

} // namespace
