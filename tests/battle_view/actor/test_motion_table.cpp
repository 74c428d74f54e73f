// The motion records: reading record arrays (options, name, markers, header, parts and their
// maps), hostile keys, lookups with the generic fallback, anchor times, the header rule, the
// part passes, the target reactions' value displays and the voice situations of a unit.
#include "actor_test_support.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "battle/act/motion_parts.h"
#include "battle/act/motion_table.h"
#include "battle_view/act/action_sequence.h"
#include "battle_view/hud/view_services.h"
#include "battle_view/hud/waits.h"
#include "foundation/platform/random.h"
#include "foundation/tlib/value_encoder.h"

using namespace actor_test;
namespace act = tovel::battle::act;

namespace {

// A document built with the encoder: root -> action key -> kind key -> record array.
struct document_t {
    // Filled before root is decoded from it, and kept for as long as root.
    std::vector<uint8_t> bytes;
    packed_value_t root;

    // fill gets the still open top-level object and may write several keys; the object is finished
    // only after it returns.
    explicit document_t(const std::function<void(encoder_t&)>& fill)
    {
        encoder_t top = encoder_create_object(true);
        fill(top);
        bytes = encoder_finish(top);
        const uint8_t* cursor = bytes.data();
        root = decode_value(cursor, bytes.data() + bytes.size(), false);
    }
};

// One action key with one kind key whose record array `fill` writes.
std::function<void(encoder_t&)> one_record(const char* action, const char* kind,
                                           const std::function<void(encoder_t&)>& fill)
{
    // Captures by value because the returned function runs after this call has ended. The two keys
    // are copied as pointers only, so pass literals or strings that live as long.
    return [=](encoder_t& top) {
        encoder_put_key(top, action);
        encoder_t kinds = pack_begin_object(top);
        encoder_put_key(kinds, kind);
        encoder_t record = pack_begin_array(kinds);
        fill(record);
        pack_end_array(record);
        pack_end_object(kinds);
    };
}

// A marker is a [group, time] pair. It sets where the parts after it are placed, until the next
// marker.
void marker(encoder_t& record, int32_t group, double time)
{
    encoder_t m = pack_begin_array(record);
    pack_int(m, group);
    pack_double_value(m, time);
    pack_end_array(m);
}

// The first element of a part is its flags word: the low bits give its kind, and higher bits
// choose the maps or conditions. Without a sound the array ends there, and the reader fills in
// defaults.
void part(encoder_t& record, int32_t flags, const char* sound = nullptr)
{
    encoder_t p = pack_begin_array(record);
    pack_int(p, flags);
    if (sound)
        encoder_put_string(p, sound);
    pack_end_array(p);
}

// Counts over all groups and times, so a part filed under an unexpected moment still shows up.
std::size_t count_parts(const act::part_map& map)
{
    std::size_t n = 0;
    for (const auto& [g, times] : map)
        for (const auto& [t, parts] : times)
            n += parts.size();
    return n;
}

// Null when the group or the time is missing, when the list is empty, or when the first part is of
// another class. The time is compared as an exact double, so pass the same literal that the marker
// was written with.
template <class P> const P* first_part(const act::part_map& map, int32_t group, double time)
{
    const auto g = map.find(group);
    if (g == map.end())
        return nullptr;
    const auto t = g->second.find(time);
    if (t == g->second.end() || t->second.empty())
        return nullptr;
    return dynamic_cast<const P*>(t->second.front().get());
}

std::string text_of(const tovel::shared_u8string& s)
{
    // An empty text is answered without touching its characters.
    return s.empty() ? std::string() : std::string(reinterpret_cast<const char*>(s.c_str()));
}

TEST(MotionTable, LeadingNumberNameMarkerAndPart)
{
    document_t doc(one_record("100", "0", [](encoder_t& r) {
        // A number in front of the name is read as the options word.
        pack_int(r, 7);
        encoder_put_string(r, "SWING");
        marker(r, 0x200, 0.1);
        part(r, 3, "se010");
    }));
    const auto table = act::build_motion_table(doc.root);
    ASSERT_EQ(table.size(), 1u);
    const act::motion_t& m = table.at(act::motion_key(100, 0));
    EXPECT_EQ(m.options, 7);
    EXPECT_EQ(text_of(m.name), "SWING");
    // The record says nothing about a motion kind, and -1 stands for that.
    EXPECT_EQ(m.motion_kind, -1);
    const auto* se = first_part<act::se_t>(m.parts_always, 0x200, 0.1);
    ASSERT_NE(se, nullptr);
    EXPECT_EQ(text_of(se->sound), "se010");
    EXPECT_FLOAT_EQ(se->volume, 1.0f);
    EXPECT_FALSE(se->heavy_check);
    EXPECT_EQ(count_parts(m.parts_always), 1u);
}

TEST(MotionTable, AnArrayInTheNamePlaceIsTheName)
{
    // Runs with and without the leading options number, since that number shifts the place where
    // the name is expected.
    for (const bool leading : {false, true}) {
        SCOPED_TRACE(leading);
        document_t doc(one_record("100", "0", [&](encoder_t& r) {
            if (leading)
                pack_int(r, 5);
            part(r, 3, "se001"); // the name, as text
            part(r, 3, "se002");
        }));
        const auto table = act::build_motion_table(doc.root);
        const act::motion_t& m = table.at(act::motion_key(100, 0));
        EXPECT_FALSE(m.name.empty());
        EXPECT_NE(text_of(m.name).find("se001"), std::string::npos);
        // Two part arrays were written, but the first was used up as the name, so only one part is
        // left to play.
        EXPECT_EQ(count_parts(m.parts_always), 1u);
    }
}

TEST(MotionTable, MarkersHeaderAndMapsOfTheFlagsWord)
{
    document_t doc(one_record("100", "0", [](encoder_t& r) {
        encoder_put_string(r, "A");
        {
            // With the time left out, the marker stands at 0.0, which is where the lookups below
            // search.
            encoder_t m = pack_begin_array(r); // a marker with its group only
            pack_int(m, 0x400);
            pack_end_array(m);
        }
        // None of the map bits is set, so this part goes to parts_always, and its kind also sets
        // has_damage.
        part(r, 2);                           // damage with its defaults
        part(r, (1 << 16) | (1 << 17) | 3, "x"); // built twice
        part(r, (1 << 26) | 3, "y");
        part(r, (1 << 19) | 3, "z");
        part(r, (1 << 20) | 3, "w");
        part(r, (1 << 16) | (1 << 19) | 3, "v"); // a list bit wins over moved
        // An unknown kind is dropped without ending the read: the header after it is still found,
        // and parts_always holds nothing but the damage part.
        part(r, 99);                           // unknown kind
        part(r, 6);                            // no class
        marker(r, 0x800, 0.5);
        // 0x10080 is 0x80, which makes it the header, plus 0x10000, which stays as its condition.
        // It adds no part, but takes the group and time of the marker in front of it, 0x800 and
        // 0.5.
        part(r, 0x10080);                      // header
    }));
    const auto table = act::build_motion_table(doc.root);
    const act::motion_t& m = table.at(act::motion_key(100, 0));
    const auto* damage = first_part<act::damage_t>(m.parts_always, 0x400, 0.0);
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->reactions, 3);
    EXPECT_EQ(damage->motion_offset, 0);
    EXPECT_TRUE(m.has_damage);
    EXPECT_FALSE(m.has_prepare);
    EXPECT_EQ(count_parts(m.parts_always), 1u);
    // Two parts carry bit 16, "x" and "v". The second also has bit 19 but does not reach
    // parts_moved, which holds only "z".
    EXPECT_EQ(count_parts(m.parts_multi), 2u);
    EXPECT_EQ(count_parts(m.parts_unlisted), 1u);
    EXPECT_EQ(count_parts(m.parts_listed), 1u);
    EXPECT_EQ(count_parts(m.parts_moved), 1u);
    EXPECT_EQ(count_parts(m.parts_unmoved), 1u);
    EXPECT_NE(first_part<act::se_t>(m.parts_multi, 0x400, 0.0), first_part<act::se_t>(m.parts_unlisted, 0x400, 0.0));
    EXPECT_EQ(m.header_flags, 0x10000u);
    EXPECT_EQ(m.header_group, 0x800);
    EXPECT_DOUBLE_EQ(m.header_time, 0.5);
}

TEST(MotionTable, HostileKeysAndMergedRecords)
{
    document_t doc([](encoder_t& top) {
        // Calling each returned function with the same top writes several action keys into one
        // document.
        one_record("12abc", "0", [](encoder_t& r) { encoder_put_string(r, "TWELVE"); })(top);
        // A key without leading digits counts as 0, while "12abc" above counts as 12.
        one_record("letters", "0", [](encoder_t& r) { encoder_put_string(r, "ZERO"); })(top);
        // Far beyond any integer type; the count of 3 below shows that this record gets no entry
        // of its own.
        one_record("1234567890123456789012345678901234567890", "0",
                   [](encoder_t& r) { encoder_put_string(r, "HUGE"); })(top);
        encoder_put_key(top, "300");
        encoder_t kinds = pack_begin_object(top);
        // Both keys read as 7, so their records fall into one entry. They are written with "7"
        // first, to show that the order of the file does not decide.
        for (const char* key : {"7", "07"}) {
            encoder_put_key(kinds, key);
            encoder_t r = pack_begin_array(kinds);
            // The options tell the two records apart: 1 from "07" and 2 from "7".
            pack_int(r, key[0] == '0' ? 1 : 2);
            encoder_put_string(r, key);
            part(r, 3, key);
            pack_end_array(r);
        }
        encoder_put_key(kinds, "9");
        pack_int(kinds, 5); // not an array: skipped
        encoder_put_key(kinds, "10");
        // An empty record array must not create an entry.
        encoder_t empty = pack_begin_array(kinds);
        pack_end_array(empty);
        pack_end_object(kinds);
        encoder_put_key(top, "400");
        pack_int(top, 1); // not an object: skipped
    });
    const auto table = act::build_motion_table(doc.root);
    EXPECT_EQ(text_of(table.at(act::motion_key(12, 0)).name), "TWELVE");
    EXPECT_EQ(text_of(table.at(act::motion_key(0, 0)).name), "ZERO");
    EXPECT_EQ(table.size(), 3u); // 12, 0 and the merged 300/7
    const act::motion_t& merged = table.at(act::motion_key(300, 7));
    // Merging adds the parts of both records, whereas options and name are overwritten by the
    // record read last.
    EXPECT_EQ(count_parts(merged.parts_always), 2u);
    // The members are read in ascending key text: "07" first, then "7" overwrites.
    EXPECT_EQ(merged.options, 2);
    EXPECT_EQ(text_of(merged.name), "7");
}

TEST(MotionTable, ARootThatIsNotAnObjectGivesNoRecords)
{
    // Well-formed data of the wrong shape: an array where an object is expected.
    encoder_t top = encoder_create_array(true);
    pack_int(top, 1);
    const auto bytes = encoder_finish(top);
    const uint8_t* cursor = bytes.data();
    const packed_value_t root = decode_value(cursor, bytes.data() + bytes.size(), false);
    EXPECT_TRUE(act::build_motion_table(root).empty());
}

TEST(MotionTable, ParametersInFileOrderWithDefaultsForMissingAndWrongTypes)
{
    document_t doc(one_record("100", "0", [](encoder_t& r) {
        encoder_put_string(r, "A");
        encoder_t step = pack_begin_array(r);
        // Kind 1 with condition bit 23. The kind is taken out again, so conditions below is bit 23
        // alone.
        pack_int(step, 1 | (1 << 23));
        pack_float(step, 2.0f);
        // The container sits in the place of distance2. It gives the default but still uses up the
        // place, which is why the 0.3 after it lands in time_a and not one field earlier.
        encoder_t bad = pack_begin_array(step); // a container: the default
        pack_end_array(bad);
        pack_double_value(step, 0.3);
        pack_end_array(step);
        encoder_t effect = pack_begin_array(r);
        pack_int(effect, 5);
        // Only the effect id is given, so shape and sets_timing come from the defaults.
        pack_int(effect, 12);
        pack_end_array(effect);
    }));
    const auto table = act::build_motion_table(doc.root);
    const act::motion_t& m = table.at(act::motion_key(100, 0));
    // No marker was written, so the parts stand at the starting position: group 0x100, time 0.0.
    const auto& parts = m.parts_always.at(0x100).at(0.0);
    ASSERT_EQ(parts.size(), 2u);
    // Parts at the same moment keep the order of the file: the step first, then the effect.
    const auto* step = dynamic_cast<const act::step_t*>(parts[0].get());
    ASSERT_NE(step, nullptr);
    EXPECT_FLOAT_EQ(step->distance, 2.0f);
    // NaN means that the value was not given. It never equals anything, itself included, so it has
    // to be tested with isnan.
    EXPECT_TRUE(std::isnan(step->distance2));
    EXPECT_DOUBLE_EQ(step->time_a, 0.3);
    EXPECT_TRUE(std::isnan(step->time_b));
    EXPECT_DOUBLE_EQ(step->end_offset, 0.25);
    EXPECT_EQ(step->end_anchor, 1);
    EXPECT_FLOAT_EQ(step->spread, 0.45f);
    EXPECT_EQ(step->conditions, 1u << 23);
    const auto* effect = dynamic_cast<const act::effect_t*>(parts[1].get());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->effect_id, 12);
    EXPECT_EQ(effect->shape, 0x220000f1);
    EXPECT_TRUE(effect->sets_timing);
    // Set because the record holds an effect part; the record with only damage and sounds above
    // leaves it false.
    EXPECT_TRUE(m.has_prepare);
}

// ---- lookups and anchors (the table read from the data folder)

class MotionLookup : public ActorTest {
protected:
    // Action 500 gets a generic record and one for kind 7, and action 600 only one for kind 7, so
    // each step of the fallback can be seen alone.
    void SetUp() override
    {
        ActorTest::SetUp();
        document_t doc([](encoder_t& top) {
            encoder_put_key(top, "500");
            encoder_t kinds = pack_begin_object(top);
            for (const char* key : {"0", "7"}) {
                encoder_put_key(kinds, key);
                encoder_t r = pack_begin_array(kinds);
                encoder_put_string(r, key[0] == '0' ? "GENERIC" : "OWN");
                pack_end_array(r);
            }
            pack_end_object(kinds);
            one_record("600", "7", [](encoder_t& r) { encoder_put_string(r, "ONLY_OWN"); })(top);
        });
        // Needs folder_ from the base SetUp, so it has to come after it.
        data_test::write_file(folder_ + L"\\btMotion.dat", doc.bytes);
        // The table is kept once it has been read. Without the reset, a lookup could answer from a
        // table that an earlier test loaded.
        act::reset_motion_table();
    }
    void TearDown() override
    {
        // Forgets this test's records, so that the next lookup elsewhere reads its own file.
        act::reset_motion_table();
        ActorTest::TearDown();
    }
};

TEST_F(MotionLookup, KindRecordOverridesTheGenericOne)
{
    // The record for the exact kind is tried first and kind 0 second: kind 7 finds its own, and
    // kind 8 falls back to the generic one.
    EXPECT_EQ(text_of(act::find_motion(500, 7)->name), "OWN");
    EXPECT_EQ(text_of(act::find_motion(500, 8)->name), "GENERIC");
    EXPECT_EQ(text_of(act::find_motion(500, 0)->name), "GENERIC");
    EXPECT_EQ(act::find_motion(600, 0), nullptr); // kind 0 never looks at kind records
    // Action 600 has no generic record to fall back to, and the record of kind 7 must not be lent
    // to kind 8.
    EXPECT_EQ(act::find_motion(600, 8), nullptr);
    EXPECT_NE(act::find_motion(600, 7), nullptr);
    EXPECT_EQ(act::find_motion(700, 7), nullptr);
}

TEST_F(MotionLookup, AMissingFileGivesAnEmptyTableThatIsNotRetried)
{
    act::reset_motion_table();
    // A folder without the motion file: the first lookup tries to load it and keeps an empty
    // table.
    tovel::data::set_data_folder(marovel::test::scratch_folder(L"motion_none"));
    EXPECT_EQ(act::find_motion(500, 0), nullptr);
    // The file is in this folder, yet the lookup still finds nothing, because the failed read
    // counts as loaded until reset_motion_table is called.
    tovel::data::set_data_folder(folder_);
    EXPECT_EQ(act::find_motion(500, 0), nullptr);
}

// Common timing for the tests below. t2 and t6 are both 0.6, so an expected 0.6 does not tell
// which of the two was used.
act::timing_t anchors()
{
    act::timing_t t;
    t.t0 = 0.1;
    t.t1 = 0.3;
    t.t2 = 0.6;
    t.t3 = 1.0;
    t.t6 = 0.6;
    t.t8 = 1.2;
    return t;
}

TEST(MotionTime, GroupsResolveAgainstTheirAnchors)
{
    const act::timing_t t = anchors();
    struct row_t {
        int32_t group;
        double time;
        double expected;
    };
    // With one group bit, the time is added to an anchor: 0x200 gives 0.1 + 0.1 = 0.2, and group 0
    // counts from t3, 1.0 + 0.5. With two bits it is a fraction of the way between their anchors:
    // 0x300 at 0.5 lies halfway from 0 to 0.1, and 0x600 halfway from 0.1 to 0.3.
    const row_t rows[] = {
        {0x100, 0.25, 0.25}, {0x200, 0.1, 0.2}, {0x400, 0.0, 0.3},   {0x800, 0.1, 0.7},
        {0x1000, -0.1, 0.5}, {0, 0.5, 1.5},     {0x300, 0.5, 0.05},  {0x600, 0.5, 0.2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.group);
        EXPECT_DOUBLE_EQ(act::resolve_time(t, r.group, r.time), r.expected);
    }
}

TEST(MotionTime, NextGroupSkipsTheCurrentOne)
{
    // The first argument is a mask of groups and the second the group being left; the result is a
    // group bit from the mask other than that one.
    EXPECT_EQ(act::next_group(0x300, 0x100), 0x200);
    EXPECT_EQ(act::next_group(0x300, 0x200), 0x100);
    EXPECT_EQ(act::next_group(0x1000, 0), 0x1000);
    // Nothing is left once the current group is taken out, which gives 0.
    EXPECT_EQ(act::next_group(0x400, 0x400), 0);
    // Bits above the groups, such as the header condition 0x10000, are not groups and give 0 as
    // well.
    EXPECT_EQ(act::next_group(0x10000, 0), 0);
}

TEST(MotionTime, TimingPointsOutsideTheTableActAtTheOrigin)
{
    const act::timing_t t = anchors();
    // Indexed by timing point. Points 0 and 2 are both the origin, and the last one lies a
    // thirtieth of a second after t8.
    const double expected[] = {0.0, 0.1, 0.0, 0.3, 0.6, 0.6, 1.0, 1.2, 1.2 + 1.0 / 30.0};
    for (int p = 0; p < 9; ++p)
        EXPECT_DOUBLE_EQ(act::timing_point_time(t, p), expected[p]) << p;
    // One past the last point and one below the first: an index from data must not read outside
    // the table.
    EXPECT_EQ(act::timing_point_time(t, 9), 0.0);
    EXPECT_EQ(act::timing_point_time(t, -1), 0.0);
}

TEST(MotionTime, HeaderRaisesTheEndAndOnlyWhenItsConditionHolds)
{
    act::motion_t m;
    m.header_group = 0x100;
    // Later than t3 at 1.0, which is what makes the header take effect at all.
    m.header_time = 1.5;
    act::action_t a;
    struct row_t {
        uint32_t flags;
        int32_t hits;
        bool others;
        bool raised;
    };
    // No flag always raises. Bit 16 needs more than one hit: 1 fails and 2 passes. Bit 17 needs
    // other hit targets, and two hits alone are not enough.
    const row_t rows[] = {
        {0, 1, false, true},           {1u << 16, 1, false, false}, {1u << 16, 2, false, true},
        {1u << 17, 2, false, false},   {1u << 17, 2, true, true},   {1u << 26, 2, true, true},
    };
    act::unit_t other;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.flags);
        m.header_flags = r.flags;
        a.hit_count = r.hits;
        // The action is reused for each row, so the targets of the row before have to go.
        a.other_hit_targets.clear();
        if (r.others)
            a.other_hit_targets.push_back(&other);
        // Fresh anchors for each row, because the header changes them in place.
        act::timing_t t = anchors();
        act::apply_motion_header(m, a, t);
        // t3 is raised whether or not the condition holds; the condition decides only about t2 and
        // t8.
        EXPECT_DOUBLE_EQ(t.t3, 1.5);
        EXPECT_DOUBLE_EQ(t.t2, r.raised ? 1.5 : 0.6);
        EXPECT_DOUBLE_EQ(t.t8, r.raised ? 1.5 : 1.2);
    }
    // Not later than t3: nothing changes.
    m.header_flags = 0;
    m.header_time = 0.9;
    act::timing_t t = anchors();
    act::apply_motion_header(m, a, t);
    EXPECT_DOUBLE_EQ(t.t3, 1.0);
    EXPECT_DOUBLE_EQ(t.t8, 1.2);
}

TEST(MotionTime, ChosenMapsFollowHitsListsAndTheUsersMove)
{
    act::motion_t m;
    act::action_t a;
    // Equal rectangles mean that the user did not move, which chooses parts_unmoved.
    a.user.rect_before = a.user.rect_after = {1, 1, 2, 2};
    a.hit_count = 1;
    // The result has three maps in a fixed order: the common one, the one chosen by hits, and the
    // one chosen by movement.
    auto maps = act::chosen_part_maps(m, a);
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0], &m.parts_always);
    EXPECT_EQ(maps[1], &m.parts_unlisted);
    EXPECT_EQ(maps[2], &m.parts_unmoved);
    act::unit_t other;
    // The action keeps a plain pointer, so other has to live as long as a is used.
    a.other_hit_targets.push_back(&other);
    EXPECT_EQ(act::chosen_part_maps(m, a)[1], &m.parts_listed);
    // The other target is still listed, but a second hit takes precedence over it.
    a.hit_count = 2;
    EXPECT_EQ(act::chosen_part_maps(m, a)[1], &m.parts_multi);
    // Moved one cell in x with its size unchanged.
    a.user.rect_after = {2, 1, 3, 2};
    EXPECT_EQ(act::chosen_part_maps(m, a)[2], &m.parts_moved);
}

// ---- values, voices and the emit pass on the view

class ActionPresentation : public ActorTest {
protected:
    // Sends the trace lines of the view services into trace_, for the tests that present actions
    // on the view.
    void SetUp() override
    {
        ActorTest::SetUp();
        view_services().trace = [this](const std::string& line) { trace_.push_back(line); };
    }
    void TearDown() override
    {
        // The trace function holds a pointer to this fixture and the services outlive it, so it
        // must be removed before the fixture goes away.
        reset_view_services();
        ActorTest::TearDown();
    }
    // A timeline on the fixture's view whose two tracks start with a node each.
    timeline_t started_line()
    {
        timeline_t line;
        line.facade = facade_.get();
        // Empty callbacks serve as the start nodes: they do nothing, but later nodes can be queued
        // after them.
        line.first_start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
        line.second_start = view_->get_unit_sequences()->push(view_->callback(std::function<void()>{}));
        return line;
    }
    std::vector<std::string> trace_;
};

// A part that notes the cursors it was given.
struct noting_part_t : act::silent_part_t {
    // Not owned. emit is const, so the notes go through this pointer to a list that must outlive
    // the parts.
    std::vector<std::pair<double, act::track_cursors>>* seen = nullptr;
    void emit(act::track_cursors& cursors, act::execute_context_t&, const act::action_t&, double time, act::timing_t&,
              const act::motion_t&, bool) const override
    {
        seen->push_back({time, cursors});
    }
};

TEST_F(ActionPresentation, EmitTakesOneNodePerDistinctTimeAndTheStartsAtOrBelowZero)
{
    std::vector<std::pair<double, act::track_cursors>> seen;
    act::motion_t m;
    auto add = [&](int32_t group, double time) {
        auto p = std::make_shared<noting_part_t>();
        p->seen = &seen;
        m.parts_always[group][time].push_back(p);
    };
    // A time below zero cannot have a node of its own, so this part and the next one share the
    // start nodes.
    add(0x100, -0.1);
    add(0x100, 0.0);
    add(0x100, 0.25);
    add(0x200, 0.125); // t0 0.125 + 0.125 = 0.25: the same node
    // Group 0x400 counts from t1, which gives 0.3 + 0.5 = 0.8.
    add(0x400, 0.5);
    timeline_t line = started_line();
    act::action_t a;
    act::timing_t t = anchors();
    // Chosen because 0.125 + 0.125 is exactly 0.25 in binary. The nodes are looked up by exact
    // time, so a rounding error would create a second node.
    t.t0 = 0.125;
    act::execute_context_t context(facade_.get());
    act::emit_motion(m, line, context, a, t, false);
    ASSERT_EQ(seen.size(), 5u);
    // Cursor a belongs to the line's second track and cursor b to its first.
    EXPECT_EQ(seen[0].second.a, line.second_start);
    EXPECT_EQ(seen[0].second.b, line.first_start);
    EXPECT_EQ(seen[1].second.b, line.first_start);
    EXPECT_NE(seen[2].second.b, line.first_start);
    EXPECT_EQ(seen[2].second.b, seen[3].second.b);
    EXPECT_EQ(seen[2].second.a, seen[3].second.a);
    // Asking for a time that already has a node gives back that node, so this compares with the
    // one that emit made.
    EXPECT_EQ(seen[2].second.b, line.node_at(0.25));
    EXPECT_EQ(seen[2].second.a, act::node_at_a(line, 0.25));
    EXPECT_DOUBLE_EQ(seen[4].first, 0.8);
    // Five parts but only two nodes: the two at or below zero use the start, and the two at 0.25
    // share one.
    EXPECT_EQ(line.first.size(), 2u); // 0.25 and 0.8
    EXPECT_EQ(line.second.size(), 2u);
}

TEST_F(ActionPresentation, ValueDisplayWithASecondAmount)
{
    auto start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
    // The first four values are the HP before, the HP after, the maximum and the change.
    const act::hp_ex values(30, 10, 50, -20, false, 0);
    const act::grid_rect_t rect{1, 1, 2, 2};
    // A change of -20 with a second amount of 5 pops -25, then 5 after 0.4 s.
    auto last = act::queue_value_display(*facade_, start, 10, 1, rect, rect, &values, true, 5.0);
    // The return value is the last node queued, so a result equal to start means that nothing was
    // shown.
    EXPECT_NE(last, start);
    // A change that the second amount cancels pops only the second amount.
    const act::hp_ex small(30, 30, 50, 0.2, false, 0);
    auto start2 = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
    auto last2 = act::queue_value_display(*facade_, start2, 10, 0, rect, rect, &small, true, 0.3);
    EXPECT_NE(last2, start2);
    // No record and no second amount: nothing.
    auto start3 = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
    // Gets start back unchanged, so a caller can go on queueing from the result in either case.
    EXPECT_EQ(act::queue_value_display(*facade_, start3, 10, 0, rect, rect, nullptr, true, 0.0), start3);
}

TEST(ActionValues, ShownChangeTable)
{
    struct row_t {
        act::hp_ex values;
        int32_t expected;
    };
    // A loss shows the full change, even -50 from 30 HP. In the rows that end at the maximum of
    // 50, the larger of the change and the rise from 30 counts: 35 against 20 gives 35, and 10
    // against 20 gives 20. The last row ends at 40, but with the flag set it shows 20, the whole
    // way from 30 to 50.
    const row_t rows[] = {
        {act::hp_ex(30, 0, 50, -50, false, 0), -50}, {act::hp_ex(30, 10, 50, -20, false, 0), -20},
        {act::hp_ex(30, 50, 50, 35, false, 0), 35},  {act::hp_ex(30, 50, 50, 10, false, 0), 20},
        {act::hp_ex(30, 40, 50, 10, true, 0), 20},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.values.shown_change(), r.expected);
}

TEST(ActionValues, MissMarkHeightByDirection)
{
    // Highest at direction 0, falling by one per step to 1 at direction 4, then rising again.
    const float expected[] = {5, 4, 3, 2, 1, 2, 3, 4};
    for (int d = 0; d < 8; ++d)
        EXPECT_FLOAT_EQ(act::miss_mark_height(d), expected[d]) << d;
    // Directions outside 0 to 7 get 3 and are not wrapped: 9 taken as 1 would give 4.
    EXPECT_FLOAT_EQ(act::miss_mark_height(-1), 3.0f);
    EXPECT_FLOAT_EQ(act::miss_mark_height(9), 3.0f);
}

TEST(ActionVoices, ExclusionsAndTheRandomPick)
{
    struct row_t {
        std::vector<int32_t> list;
        std::vector<int32_t> expected;
    };
    // Some situations push out others: 33 removes 34, 15 removes 16 and 17, and 16 removes 17.
    // Repeats count once, and what remains comes out ascending, so {17, 2} becomes 2, 17.
    const row_t rows[] = {
        {{34, 33, 33}, {33}},
        {{17, 16, 15}, {15}},
        {{17, 16}, {16}},
        {{17, 2}, {2, 17}},
    };
    for (const auto& r : rows) {
        act::unit_t u;
        u.voice_situations = r.list;
        EXPECT_EQ(act::unit_voice_situations(u), r.expected);
    }
    // Only the leading 0 as candidate: no pick and no draw.
    act::unit_t u;
    // The 0 entries are not real candidates, so nothing is left to choose from.
    u.voice_candidates = {0, 0};
    // A copy of the shared random state, to tell whether a number was drawn. An extra draw here
    // would shift all random results that follow.
    const xorshift128_t before = xorshift128_state;
    EXPECT_TRUE(act::unit_voice_situations(u).empty());
    EXPECT_EQ(xorshift128_state.w, before.w);
    EXPECT_EQ(xorshift128_state.x, before.x);
    // One candidate left: it is picked with one draw.
    u.voice_candidates = {0, 12, 12};
    // The repeated 12 counts as one candidate. Even without a real choice a number is drawn, which
    // the state check below confirms.
    EXPECT_EQ(act::unit_voice_situations(u), std::vector<int32_t>{12});
    EXPECT_NE(xorshift128_state.w, before.w);
}

} // namespace

namespace {

TEST_F(ActionPresentation, ATargetReactsWhenItHasSomethingToShow)
{
    add(10, 1, 2, 3);
    // Stands at (4, 3), the same cell as the rectangles given to the targets below.
    add(20, 1, 4, 3);
    timeline_t line = started_line();
    act::action_t a;
    a.user.unit = 10;
    a.user.flags = 1;
    const act::timing_t t = anchors();
    // A plain target without a hit record or second amount shows nothing.
    act::unit_t plain;
    plain.unit = 20;
    EXPECT_FALSE(act::present_hit(plain, *facade_, line, t, a));
    // A second amount alone, without an HP record, is enough to show something.
    plain.second_amount = 3.0;
    EXPECT_TRUE(act::present_hit(plain, *facade_, line, t, a));
    // A subject that missed: the mark and the miss voice, and false.
    act::subject_t missed;
    missed.unit = 20;
    // Equal rectangles, so that no movement counts as a reaction and the subject remains a miss.
    missed.rect_before = missed.rect_after = {4, 3, 5, 4};
    missed.facing = 2;
    EXPECT_FALSE(act::present_hit(missed, *facade_, line, t, a));
    // The node shows that something was queued on the second track at t1, even though present_hit
    // returned false.
    EXPECT_EQ(line.second.count(t.t1), 1u); // the voice waits for the first hit on track A
    // A set MP entry of its panel record clears the miss.
    missed.panel = std::make_unique<std::array<act::panel_entry_t, 3>>();
    (*missed.panel)[0] = {1, 3, 10, 0};
    EXPECT_TRUE(act::present_hit(missed, *facade_, line, t, a));
    // A hit subject pushed another one that was blocked: both show their values.
    act::subject_t pushed;
    pushed.unit = 20;
    // From 30 down to 20, a loss of 10, so the subject has a value of its own to show.
    pushed.hp = std::make_shared<act::hp_ex>(30, 20, 30, -10, false, 0);
    pushed.pileup = std::make_shared<act::pileup_t>();
    // No actor was added for unit 30, so the presentation also has to get through a chained unit
    // that the view does not know.
    pushed.pileup->unit = 30;
    pushed.pileup->displacement = std::make_unique<act::displacement_t>();
    pushed.pileup->displacement->unit = 30;
    // Equal rectangles stand for a push that was blocked: there is a displacement, but no
    // distance.
    pushed.pileup->displacement->rect_before = pushed.pileup->displacement->rect_after = {5, 3, 6, 4};
    pushed.pileup->displacement->direction = 2;
    pushed.pileup->displacement->start_offset = -1.0; // never before the subject's own moment
    EXPECT_TRUE(act::present_hit(pushed, *facade_, line, t, a));
    // The lead flags move the reaction before t6.
    a.block_flags = act::lead_half;
    EXPECT_TRUE(act::present_hit(plain, *facade_, line, t, a));
    // Half the way from t6 back to t0: 0.6 - 0.5 * 0.5 = 0.35. The key is built with the full
    // expression because the map needs an exact match.
    EXPECT_EQ(line.first.count(t.t6 - (t.t6 - t.t0) * 0.5), 1u);
}

// Every command queued after a node, depth first, by what it was asked to do.
void queued_args(const std::shared_ptr<tovel::driver::node_t>& node, std::vector<std::string>& out)
{
    // Follows the links without remembering visited nodes: a node reached along two paths is
    // listed twice, and a cycle would never end.
    for (const auto& f : node->follow_ups) {
        const auto c = std::dynamic_pointer_cast<tovel::Interface::command_t>(f);
        // A node that is not a command adds an empty string, so the size of the list counts every
        // queued node and not just commands.
        out.push_back(c ? c->args : std::string());
        queued_args(f, out);
    }
}

size_t count_made_by(const std::vector<std::string>& args, const std::string& maker)
{
    size_t n = 0;
    for (const auto& a : args)
        n += a.find(" " + maker) != std::string::npos ? 1 : 0;
    return n;
}

// A target whose only change is its satiety has no miss: no mark; the TP panel follows only the
// player's unit.
TEST_F(ActionPresentation, ASatietyOnlyChangeIsNoMissAndOnlyThePlayerShowsIt)
{
    add(10, 1, 2, 3);
    add(20, 1, 4, 3);
    struct row_t {
        const char* name;
        // The target's flags word: 1 for the player's unit, 2 for a valet, 0 for an enemy.
        std::uint32_t flags;
        size_t tp_commands;
    } rows[] = {{"the player's unit", 1, 1}, {"an enemy", 0, 0}, {"a valet", 2, 0}};
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        // A new line for each row; otherwise the nodes of earlier rows would be counted again.
        timeline_t line = started_line();
        act::action_t a;
        a.user.unit = 10;
        const act::timing_t t = anchors();
        act::subject_t s;
        s.unit = 20;
        s.flags = r.flags;
        s.rect_before = s.rect_after = {4, 3, 5, 4};
        // The new array starts zeroed, so only the entry set next counts as a change. Entry 1 is
        // satiety, with the new value 60 of 100.
        s.panel = std::make_unique<std::array<act::panel_entry_t, 3>>();
        (*s.panel)[1] = {1, 60, 100, 0};
        EXPECT_TRUE(act::present_hit(s, *facade_, line, t, a));
        std::vector<std::string> args;
        // at() throws when nothing was queued at t6, so a reaction that never came cannot pass as
        // an empty list.
        queued_args(line.first.at(t.t6), args);
        EXPECT_EQ(count_made_by(args, "effect_popup"), 0u);
        // Counts all queued nodes: the TP command is the only one for the player's unit, and there
        // is none for the others.
        EXPECT_EQ(args.size(), r.tp_commands);
    }
}

// A change of 0 pops as a loss only when the action's own effect is offensive (an attack, a move
// that shoves); from a recovery or a satiety loss it pops as a gain.
TEST_F(ActionPresentation, AZeroChangePopsAsALossOnlyFromAnOffensiveAction)
{
    add(10, 1, 2, 3);
    add(20, 1, 4, 3);
    struct row_t {
        const char* name;
        // The action's effect kind and its three parameters. The parameters matter in the rows of
        // kind 8, where a single negative one turns the gain into a loss.
        std::int32_t kind, p0, p1, p2;
        const char* popped;
    } rows[] = {
        {"an attack", 2, 0, 0, 0, "value=0.000000 negative=1"},
        {"a recovery", 3, 0, 23, 2, "value=0.000000 negative=0"},
        {"a satiety loss", 26, 25, 0, 0, "value=0.000000 negative=0"},
        {"a move with a coordinate below 0", 8, 0, -1, 5, "value=0.000000 negative=1"},
        {"a move with every coordinate 0 or more", 8, 0, 0, 0, "value=0.000000 negative=0"},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        timeline_t line = started_line();
        act::action_t a;
        a.user.unit = 10;
        a.record.effect_kind = r.kind;
        a.record.effect_param = r.p0;
        a.record.effect_param2 = r.p1;
        a.record.effect_param3 = r.p2;
        const act::timing_t t = anchors();
        act::unit_t target;
        target.unit = 20;
        target.rect_before = target.rect_after = {4, 3, 5, 4};
        // 40 before and after with a change of 0: the record exists, so a number is popped
        // although nothing changed.
        target.hp = std::make_shared<act::hp_ex>(40, 40, 100, 0, false, 0);
        EXPECT_TRUE(act::present_hit(target, *facade_, line, t, a));
        std::vector<std::string> args;
        queued_args(line.first.at(t.t6), args);
        // Has to be an ASSERT: without a popup the loop below would check nothing and pass.
        ASSERT_EQ(count_made_by(args, "hp_popup"), 1u);
        for (const std::string& arg : args) {
            if (arg.find(" hp_popup") != std::string::npos) {
                EXPECT_NE(arg.find(r.popped), std::string::npos) << arg;
            }
        }
    }
}

// A subject's own displacement shows its values 0.05 s after its offset from the reaction, and
// never sooner than a sixtieth of a second after it; a unit pushed along waits its offset alone.
TEST_F(ActionPresentation, DisplacementValuesWaitAtLeastASixtieth)
{
    struct row_t {
        const char* name;
        // The unit named in the displacement. 20 is the subject itself, and any other number is a
        // unit pushed along.
        std::uint32_t moved;
        double offset;
        // For the subject's own displacement this is the larger of 1/60 and offset + 0.05: offset
        // 0.3 gives 0.35, and -1.0 gives 1/60. For another unit it is the offset itself, or no
        // wait when that is negative.
        double wait; // 0: no wait
    } rows[] = {
        {"its own, far before the reaction", 20, -1.0, 1.0 / 60.0},
        {"its own, at the reaction", 20, 0.0, 0.05},
        {"its own, later", 20, 0.3, 0.35},
        {"another unit's, before the reaction", 30, -1.0, 0.0},
        {"another unit's, later", 30, 0.3, 0.3},
    };
    add(10, 1, 2, 3);
    add(20, 1, 4, 3);
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        timeline_t line = started_line();
        act::action_t a;
        a.user.unit = 10;
        const act::timing_t t = anchors();
        act::subject_t s;
        s.unit = 20;
        s.rect_before = s.rect_after = {4, 3, 5, 4};
        s.displacement = std::make_unique<act::displacement_t>();
        s.displacement->unit = r.moved;
        s.displacement->rect_before = s.displacement->rect_after = {5, 3, 6, 4};
        s.displacement->start_offset = r.offset;
        // The result is left aside; only the nodes queued at t6 matter here.
        act::present_hit(s, *facade_, line, t, a);
        const auto node = line.first.at(t.t6);
        // Stays 0 when no wait node was queued, which is what the row without a wait expects.
        double waited = 0.0;
        for (const auto& f : node->follow_ups)
            if (auto w = std::dynamic_pointer_cast<wait_time_t>(f))
                waited = w->remaining;
        EXPECT_DOUBLE_EQ(waited, r.wait);
    }
}

} // namespace

namespace {

TEST(ActionDefeats, MovedUnitsWaitForTheFinishAndTheActorComesLast)
{
    act::action_t a;
    a.user.unit = 1;
    // The acting unit falls as well. It is entered first here, yet has to come out last.
    a.user.doa = 1;
    act::unit_t still;
    still.unit = 2;
    // Defeated without being moved, so its entry is not late.
    still.doa = 1;
    a.targets.push_back(still);
    act::unit_t alive; // neither defeated nor gone: no entry
    alive.unit = 3;
    a.targets.push_back(alive);
    act::unit_t seized;
    seized.unit = 4;
    // Not defeated by doa; this value alone makes an entry, and it comes back as the outcome.
    seized.defeat_value = 2;
    a.targets.push_back(seized);
    // Units hit as subjects are kept in a map by unit, apart from the plain targets. This one was
    // displaced, which makes its defeat late.
    auto pushed = std::make_shared<act::subject_t>();
    pushed->unit = 5;
    pushed->doa = 1;
    pushed->displacement = std::make_unique<act::displacement_t>();
    pushed->displacement->unit = 5;
    pushed->pileup = std::make_shared<act::pileup_t>();
    pushed->pileup->unit = 6;
    pushed->pileup->words[0] = 3; // its facing: says nothing of its fate
    pushed->pileup->displacement = std::make_unique<act::displacement_t>();
    // Unit 6 has a displacement but no values that bring it to 0, so it must give no entry.
    pushed->pileup->displacement->unit = 6;
    // The next one in the chain fell when it crashed.
    pushed->pileup->pileup = std::make_shared<act::pileup_t>();
    auto& crashed = *pushed->pileup->pileup;
    crashed.unit = 7;
    crashed.kind_id = 70;
    // The fall is recorded in the crash and not in a displacement, so both places have to be
    // searched along the chain.
    crashed.crash = std::make_unique<act::displacement_t>();
    crashed.crash->unit = 7;
    crashed.crash->rect_after = {8, 9, 9, 10};
    // HP from 5 to 0; these values are the only sign that unit 7 fell, since its doa is not set.
    crashed.crash->values = act::hp_ex(5.0, 0.0, 10.0, -5.0, false, 1);
    a.subjects[5] = pushed;
    // A target that only its push felled.
    auto knocked = std::make_shared<act::subject_t>();
    knocked->unit = 8;
    knocked->displacement = std::make_unique<act::displacement_t>();
    knocked->displacement->unit = 8;
    // HP from 2 to 0 through the push, while the subject itself carries no doa and no HP record.
    knocked->displacement->values = act::hp_ex(2.0, 0.0, 10.0, -2.0, false, 1);
    a.subjects[8] = knocked;
    const auto defeats = act::collect_defeats(a);
    // Units 2, 4, 5, 7, 8 and 1. The plain targets come first, then the subjects by unit number,
    // each followed by the fallen units of its chain, and the acting unit closes the list.
    ASSERT_EQ(defeats.size(), 6u);
    EXPECT_EQ(defeats[0].unit, 2u);
    EXPECT_FALSE(defeats[0].late);
    EXPECT_EQ(defeats[1].unit, 4u);
    EXPECT_EQ(defeats[1].outcome, 2);
    EXPECT_EQ(defeats[2].unit, 5u);
    EXPECT_TRUE(defeats[2].late);
    EXPECT_EQ(defeats[3].unit, 7u) << "the crash felled it; the unit before it only moved";
    EXPECT_TRUE(defeats[3].late);
    // A unit from the chain is neither a target nor a subject, so there is nothing to point to;
    // its kind and rectangle are taken from the chain record.
    EXPECT_EQ(defeats[3].target, nullptr);
    EXPECT_EQ(defeats[3].kind_id, 70u);
    EXPECT_EQ(defeats[3].mode, 1);
    // The rectangle after the crash, so the defeat is shown where the unit ended up.
    EXPECT_EQ(defeats[3].rect.x0, 8);
    EXPECT_EQ(defeats[4].unit, 8u) << "its push felled it";
    EXPECT_TRUE(defeats[4].late);
    EXPECT_EQ(defeats[5].unit, 1u);
    // Points into the action, so the action has to outlive the collected list.
    EXPECT_EQ(defeats[5].defeater, &a.user);
}

} // namespace
