// The slot table, the update and draw passes and the release at scene end.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/effect.h"
#include "effect_engine/effect_host_link.h"
#include "graphics/effect_host.h"

#include <algorithm>

using effect_test::EffectTest;
using effect_test::probe_effect_t;

namespace {

using EffectTable = EffectTest;

// A negative start value on the effect's clock is its delay. From -0.5, two steps of 0.2 bring it
// to -0.3 and then -0.1, and the effect's own update is not called while the clock is below zero.
TEST_F(EffectTable, DelayedEffectWaitsThenStartsWithAZeroStep)
{
    auto* e = new probe_effect_t(0, kEffectMaskAll, 1, -0.5);
    UpdateEffects(0.2);
    UpdateEffects(0.2);
    EXPECT_TRUE(e->steps.empty());
    EXPECT_LT(e->m_elapsed, 0);
    UpdateEffects(0.2);  // the delay runs out with 0.1 left, dropped for the first update
    ASSERT_EQ(e->steps.size(), 1u);
    // Exact comparison works here because the first step is a plain zero, not a remainder such as
    // 0.6 - 0.5 that would carry rounding error.
    EXPECT_EQ(e->steps[0], 0.0);
    EXPECT_EQ(e->m_elapsed, 0.0);
    EXPECT_TRUE(e->m_flags & EFFECT_UPDATED);
    UpdateEffects(0.2);
    EXPECT_EQ(e->steps.back(), 0.2);
    // The second argument is a draw mask, and -1 has every bit set, so the mask cannot be what
    // decides the count.
    DrawEffects(0, -1);
    EXPECT_EQ(e->draws, 1);
}

// The two effects cover both sides of the start: one still in its delay, one already running. The
// running effect must be called in the masked pass too, with its time frozen, hence two zero
// steps: one from its first update and one from the pass of 0.5.
TEST_F(EffectTable, EffectOutsideTheUpdateMaskIsCalledWithAZeroStep)
{
    auto* waiting = new probe_effect_t(0, kEffectMaskActor, 1, -0.1);
    auto* running = new probe_effect_t(0, kEffectMaskActor, 1);
    UpdateEffects(0.0);
    g_effectUpdateMask = kEffectMaskScript;
    UpdateEffects(0.5);
    // The mask is a global that UpdateEffects reads, so it is put back by hand once the masked
    // pass is over.
    g_effectUpdateMask = kEffectMaskAll;
    EXPECT_EQ(running->steps, (std::vector<double>{0.0, 0.0}));
    EXPECT_DOUBLE_EQ(waiting->m_elapsed, -0.1);  // its delay does not run down either
}

// Kind 1 takes a freed slot before the table grows, and the freed slots act as a stack. Slots 3
// and 5 are freed in that order, so 5 is handed out first and 3 second.
TEST_F(EffectTable, FreedSlotsAreReusedLastInFirstOut)
{
    std::vector<probe_effect_t*> e;
    for (int i = 0; i < 6; ++i)
        e.push_back(new probe_effect_t(0, kEffectMaskAll, 1));
    delete e[3];
    delete e[5];
    auto* first = new probe_effect_t(0, kEffectMaskAll, 1);
    auto* second = new probe_effect_t(0, kEffectMaskAll, 1);
    EXPECT_EQ(first->m_slot, 5);
    EXPECT_EQ(second->m_slot, 3);
    // Two effects left and two came into their holes, so the table is as long as before and the
    // group count is back at 6 - 2 + 2 = 6.
    EXPECT_EQ(g_effectSlots.count, 6u);
    EXPECT_EQ(g_effectGroupCount[0], 6);
}

// Each case starts from a live slot 0, a free slot 1 and a live slot 2. Kind 1 reuses the hole, 2
// inserts at the front, 3 appends. Kinds 4 and 5 depend on the group: group 0 takes the hole with
// both, while group 2 goes to the front with 4 and to the end with 5. An unknown kind such as 9
// gets no slot.
TEST_F(EffectTable, RegisterKindsPlaceByGroup)
{
    struct case_t {
        int group, kind;
        int expected_slot;  // with one free slot (1) in a table of three
    };
    const case_t cases[] = {{2, 5, 3}, {0, 5, 1}, {2, 4, 0}, {0, 4, 1}, {0, 3, 3}, {0, 1, 1}, {0, 2, 0}, {0, 9, -1}};
    for (const case_t& c : cases) {
        ResetEffectEngine();
        new probe_effect_t(0, kEffectMaskAll, 1);
        // Creating and deleting at once leaves slot 1 free. The next effect must be kind 3, since
        // kind 1 would fill that hole again and spoil the starting layout.
        delete new probe_effect_t(0, kEffectMaskAll, 1);
        new probe_effect_t(0, kEffectMaskAll, 3);
        auto* e = new probe_effect_t(c.group, kEffectMaskAll, c.kind);
        EXPECT_EQ(e->m_slot, c.expected_slot) << "group " << c.group << " kind " << c.kind;
        if (c.expected_slot < 0) {
            // A refused effect sits in no slot, so nothing that walks the table can reach it, and
            // the test has to delete it.
            delete e;
            continue;
        }
        // A second placement must not take another entry, or the same effect would be in the table
        // twice.
        const int again = e->AllocSlot();
        EXPECT_EQ(again, c.expected_slot) << "placing a registered effect again keeps its slot";
    }
}

// The table goes from a, hole, b to e, a, hole, b. An effect remembers its own index, so the
// indices stored in a and b must move along with the entries.
TEST_F(EffectTable, InsertAtTheFrontRenumbersTheMovedEffects)
{
    auto* a = new probe_effect_t(0, kEffectMaskAll, 1);
    auto* gap = new probe_effect_t(0, kEffectMaskAll, 1);
    auto* b = new probe_effect_t(0, kEffectMaskAll, 1);
    delete gap;
    auto* e = new probe_effect_t(0, kEffectMaskAll, 2);
    ASSERT_EQ(g_effectSlots.count, 4u);
    EXPECT_EQ(g_effectSlots.entries[0], e);
    EXPECT_EQ(g_effectSlots.entries[1], a);
    EXPECT_EQ(g_effectSlots.entries[2], nullptr);
    EXPECT_EQ(g_effectSlots.entries[3], b);
    // The free list stores indices too, so its 1 has to become 2. Left at 1, it would hand out the
    // slot a now occupies.
    EXPECT_EQ(g_freeEffectSlots, std::vector<int>{2});
    EXPECT_EQ(a->m_slot, 1);
    EXPECT_EQ(b->m_slot, 3);
    delete b;  // frees its new entry, not the old one
    EXPECT_EQ(g_effectSlots.entries[3], nullptr);
    EXPECT_EQ(g_effectSlots.entries[1], a);
}

// The insert happens while the walk stands on a, and pushes a from 0 to 1 and b from 1 to 2. A
// walk that simply went on to index 1 would meet a again, so its position has to move with the
// entries.
TEST_F(EffectTable, InsertAtTheFrontDuringAPassUpdatesNothingTwice)
{
    auto* a = new probe_effect_t(0, kEffectMaskAll, 1);
    auto* b = new probe_effect_t(0, kEffectMaskAll, 1);
    probe_effect_t* made = nullptr;
    a->on_update = [&](probe_effect_t&, double) {
        // The callback runs in both passes, and this guard keeps it from making a second front
        // effect in the later one.
        if (!made)
            made = new probe_effect_t(0, kEffectMaskAll, 2);
        return true;
    };
    UpdateEffects(0.1);
    EXPECT_EQ(a->steps.size(), 1u);
    EXPECT_EQ(b->steps.size(), 1u);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->steps.empty()) << "the new front effect waits for the next pass";
    UpdateEffects(0.1);
    EXPECT_EQ(a->steps.size(), 2u);
    EXPECT_EQ(made->steps.size(), 1u);
}

// A rain of tubes appends thousands of effects, some of them while the pass walks the table: each
// keeps the index it was given, the table keeps its order, and the ones appended during a pass
// wait for the next, though the array moves with every append.
TEST_F(EffectTable, ManyAppendsDuringAPassKeepTheirPlacesAndWaitForTheNextPass)
{
    constexpr int kMade = 3000;
    std::vector<probe_effect_t*> made;
    // This effect does the appending from index 0, with b behind it, so the pass still has an
    // entry to reach after the table has grown.
    auto* a = new probe_effect_t(2, kEffectMaskAll, 3);
    auto* b = new probe_effect_t(0, kEffectMaskAll, 1);
    a->on_update = [&](probe_effect_t&, double) {
        if (made.empty())
            for (int i = 0; i < kMade; ++i)
                made.push_back(new probe_effect_t(2, kEffectMaskAll, 3));
        return true;
    };
    UpdateEffects(0.1);
    ASSERT_EQ(made.size(), std::size_t(kMade));
    EXPECT_EQ(b->steps.size(), 1u) << "the effect after the one that appended is still walked";
    // The two first effects hold indices 0 and 1, so the 3000 new ones take 2 to 3001 and the
    // count ends at 3002.
    ASSERT_EQ(g_effectSlots.count, std::uint32_t(kMade + 2));
    EXPECT_EQ(g_effectSlots.entries[0], a);
    EXPECT_EQ(g_effectSlots.entries[1], b);
    for (int i = 0; i < kMade; ++i) {
        ASSERT_EQ(made[i]->m_slot, i + 2);
        ASSERT_EQ(g_effectSlots.entries[i + 2], made[i]);
        ASSERT_TRUE(made[i]->steps.empty()) << i;
    }
    // The extra one is a, which is in group 2 as well; b belongs to group 0 and is not counted
    // here.
    EXPECT_EQ(g_effectGroupCount[2], kMade + 1);
    UpdateEffects(0.1);
    for (probe_effect_t* e : made)
        ASSERT_EQ(e->steps, std::vector<double>{0.0});
    // Appending never takes a freed index.
    delete made[10];
    // The deleted effect was made[10], at index 12. With kind 3 the new one goes to 3002, the old
    // end of the table, and the hole at 12 stays empty.
    auto* late = new probe_effect_t(2, kEffectMaskAll, 3);
    EXPECT_EQ(late->m_slot, kMade + 2);
    EXPECT_EQ(g_effectSlots.entries[12], nullptr);
}

// Kind 1 differs from an append here: the freed slot 1 lies ahead of the walk and inside the range
// it already covers, so the child is met in the pass that made it. Its first step is still zero,
// not 0.1.
TEST_F(EffectTable, ReusedSlotAboveTheWalkIsUpdatedInTheSamePass)
{
    auto* a = new probe_effect_t(0, kEffectMaskAll, 1);
    // Deleting this effect leaves the table two entries long with a hole at 1, which is where the
    // child will land.
    delete new probe_effect_t(0, kEffectMaskAll, 1);
    probe_effect_t* child = nullptr;
    a->on_update = [&](probe_effect_t&, double) {
        if (!child)
            child = new probe_effect_t(0, kEffectMaskAll, 1);
        return true;
    };
    UpdateEffects(0.1);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_slot, 1);
    EXPECT_EQ(child->steps, std::vector<double>{0.0});
}

// An update that returns false ends its effect. Without EFFECT_KEEP the pass deletes the object;
// with it the pass merely takes the object out of the table, and whoever holds the pointer must
// delete it.
TEST_F(EffectTable, EndedEffectsAreDeletedOrKeptForTheirOwner)
{
    bool deleted = false;
    auto* plain = new probe_effect_t(0, kEffectMaskAll, 1);
    plain->on_update = [](probe_effect_t&, double) { return false; };
    plain->on_destroy = [&] { deleted = true; };
    auto* kept = new probe_effect_t(0, kEffectMaskAll, 1);
    kept->m_flags |= EFFECT_KEEP;
    kept->on_update = [](probe_effect_t&, double) { return false; };
    UpdateEffects(0.0);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(kept->m_flags & EFFECT_REGISTERED);
    EXPECT_TRUE(kept->m_flags & EFFECT_UPDATED);
    EXPECT_EQ(LiveEffectCount(), 0u);
    // Both slots are free although one of the two objects still exists.
    EXPECT_EQ(g_freeEffectSlots.size(), 2u);
    delete kept;
    // The destructor of an effect that is no longer registered must not free its slot again. An
    // index listed twice would be given to two effects.
    EXPECT_EQ(g_freeEffectSlots.size(), 2u);
}

// The child is made inside its parent's update, which is when it inherits. A parent mask with the
// bit of value 2 turns a child's mask of 1 into 2, but leaves a child that asked for
// kEffectMaskAll as it is.
TEST_F(EffectTable, ChildrenOfActorEffectsTakeMaskTwoAndTheParentsVolume)
{
    struct case_t {
        std::uint32_t parent_mask, child_mask, expected;
    };
    const case_t cases[] = {{kEffectMaskActor, 1, 2}, {kEffectMaskActor, kEffectMaskAll, kEffectMaskAll},
                            {kEffectMaskAll, 1, 2},  // a -1 parent has the bit of value 2
                            {kEffectMaskPlain, 1, 1}};
    for (const case_t& c : cases) {
        ResetEffectEngine();
        g_effectVolume = 50;
        auto* parent = new probe_effect_t(16, c.parent_mask, 1);
        // The global volume is changed after the parent is made, so a child volume of 50 can come
        // from the parent alone.
        g_effectVolume = 100;
        probe_effect_t* child = nullptr;
        parent->on_update = [&](probe_effect_t&, double) {
            if (!child)
                child = new probe_effect_t(16, c.child_mask, 1);
            return true;
        };
        UpdateEffects(0.0);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->m_updateMask, c.expected) << std::hex << c.parent_mask << " " << c.child_mask;
        EXPECT_EQ(child->m_volume, 50);
        // The inherited mask and volume are in force just while the parent updates. Afterwards the
        // flag is down and the global volume is 100 again, so effects made outside a pass inherit
        // nothing.
        EXPECT_FALSE(g_effectMask2Spawn);
        EXPECT_EQ(g_effectVolume, 100);
    }
}

// Group 3 is drawn once within the pass of group 2 and once within that of group 5, which gives
// the two entries.
TEST_F(EffectTable, DrawPassesDrawTheirGroupsAndGroupThreeInsideTwoAndFive)
{
    auto* g3 = new probe_effect_t(3, kEffectMaskAll, 1);
    auto* g1 = new probe_effect_t(1, kEffectMaskAll, 1);
    auto* g4 = new probe_effect_t(4, kEffectMaskAll, 1);
    UpdateEffects(0.0);
    DrawEffects(2, -1);
    DrawEffects(5, -1);
    EXPECT_EQ(g3->drawn_groups, (std::vector<int>{3, 3}));
    DrawEffects(1, -1);
    DrawEffects(4, -1);
    EXPECT_EQ(g1->drawn_groups, (std::vector<int>{1, 1})) << "group 1 is drawn twice";
    EXPECT_EQ(g4->drawn_groups, (std::vector<int>{4, 4})) << "group 4 is drawn twice";
    // The current group is left at the last pass asked for and is not cleared afterwards.
    EXPECT_EQ(g_effectDrawGroup, 4);
}

TEST_F(EffectTable, EmptyGroupTouchesNoDevice)
{
    // The table is not empty, but its one effect is in group 5, so the pass of group 0 has nothing
    // to draw and must leave before setting any state.
    new probe_effect_t(5, kEffectMaskAll, 1);
    UpdateEffects(0.0);
    device.journal.clear();
    DrawEffects(0, -1);
    EXPECT_TRUE(device.journal.empty());
}

TEST_F(EffectTable, DrawPassSetsItsStatesAndUndoesThemInReverse)
{
    new probe_effect_t(0, kEffectMaskAll, 1);
    UpdateEffects(0.0);
    // An unusual value, so that finding 77 again after the pass shows the old state was saved and
    // not replaced by a fixed default.
    device.render[D3DRS_ALPHAREF] = 77;
    device.journal.clear();
    DrawEffects(0, -1);
    std::vector<DWORD> order;
    for (const auto& call : device.journal)
        if (call.what == "rs")
            order.push_back(call.key);
    // The list reads the same from both ends: six states set, then the same six put back from last
    // to first.
    const std::vector<DWORD> expected = {D3DRS_ALPHAREF,       D3DRS_ALPHAFUNC,       D3DRS_ALPHATESTENABLE,
                                         D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,       D3DRS_DESTBLEND,
                                         D3DRS_DESTBLEND,       D3DRS_SRCBLEND,        D3DRS_ALPHABLENDENABLE,
                                         D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC,       D3DRS_ALPHAREF};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(device.render[D3DRS_ALPHAREF], 77u);
    EXPECT_EQ(device.journal.back().what, "transform") << "the world transform is put back last";
}

TEST_F(EffectTable, DrawMaskAndFirstUpdateDecideWhatIsDrawn)
{
    auto* early = new probe_effect_t(5, kEffectMaskAll, 1);
    DrawEffects(5, -1);
    EXPECT_EQ(early->draws, 0) << "not drawn before its first update";
    UpdateEffects(0.0);
    // The draw mask of 1 shares no bit with the script mask, so the first of the next two passes
    // skips the effect and the pass with -1 draws it.
    early->m_drawMask = 1;
    DrawEffects(5, static_cast<std::int32_t>(kEffectMaskScript));
    EXPECT_EQ(early->draws, 0);
    DrawEffects(5, -1);
    EXPECT_EQ(early->draws, 1) << "drawn in the pass of group 5, not in the group-3 pass after it";
}

TEST_F(EffectTable, ReleaseEmptiesTheTableAndDeletesEffectsMadeByDestructors)
{
    int made_alive = 0;
    struct fade_t : probe_effect_t {
        int* alive;
        // The counter is a local of the test. An instance that outlived the test would write to it
        // from its destructor after it is gone.
        explicit fade_t(int* counter) : probe_effect_t(16, kEffectMaskAll, 1), alive(counter) { ++*alive; }
        ~fade_t() override { --*alive; }
    };
    auto* a = new probe_effect_t(2, kEffectMaskAll, 1);
    // This effect is born while the table is being emptied, so a single sweep over the entries
    // present at the start could miss it.
    a->on_destroy = [&] { new fade_t(&made_alive); };
    new probe_effect_t(16, kEffectMaskAll, 3);
    g_effectVolume = 30;
    ReleaseAllEffects();
    EXPECT_EQ(g_effectSlots.count, 0u);
    EXPECT_TRUE(g_freeEffectSlots.empty());
    for (int count : g_effectGroupCount)
        EXPECT_EQ(count, 0);
    EXPECT_EQ(g_effectVolume, 100);
    EXPECT_EQ(made_alive, 0) << "the fade started by a destructor is not left behind";
    EXPECT_EQ(LiveEffectCount(), 0u);
}

TEST_F(EffectTable, GroupOutsideTheTableIsRefused)
{
    // Group 16 is accepted elsewhere in these tests and 17 is refused. The group indexes the
    // per-group counts, so it has to be checked before anything is counted.
    auto* e = new probe_effect_t(17, kEffectMaskAll, 1);
    EXPECT_EQ(e->m_slot, -1);
    EXPECT_FALSE(e->m_flags & EFFECT_REGISTERED);
    delete e;
    EXPECT_EQ(g_effectSlots.count, 0u);
}

// Here b sits behind a, so it is gone before the walk gets to its slot, and the pass must look at
// the entry as it is then, not at a copy taken earlier.
TEST_F(EffectTable, AnEffectMayDeleteAnotherDuringThePass)
{
    auto* a = new probe_effect_t(0, kEffectMaskAll, 1);
    auto* b = new probe_effect_t(0, kEffectMaskAll, 1);
    a->on_update = [&](probe_effect_t&, double) {
        delete b;
        b = nullptr;
        return true;
    };
    UpdateEffects(0.1);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(LiveEffectCount(), 1u);
}

TEST_F(EffectTable, HostsBelowTheEffectsUpdateThroughTheTableUnderTheirMask)
{
    InstallEffectHost();
    const EffectHostOps* ops = GetEffectHostOps();
    ASSERT_NE(ops, nullptr);
    auto* actor = new probe_effect_t(0, kEffectMaskActor, 1);
    auto* script = new probe_effect_t(0, kEffectMaskAll, 1);
    // This zero pass starts both effects. Without it the 0.5 below would be swallowed by their
    // first update, which gets a zero step, and the two masks could not be told apart.
    ops->update(0.0, kEffectMaskAll, false);
    ops->update(0.5, kEffectMaskScript, false);
    EXPECT_EQ(actor->steps.back(), 0.0);
    EXPECT_EQ(script->steps.back(), 0.5);
    EXPECT_EQ(g_effectUpdateMask, kEffectMaskAll) << "the mask is put back";
    // The operations are called before RemoveEffectHost, after which GetEffectHostOps gives null.
    ops->release_all();
    EXPECT_EQ(LiveEffectCount(), 0u);
    RemoveEffectHost();
    EXPECT_EQ(GetEffectHostOps(), nullptr);
}

} // namespace
