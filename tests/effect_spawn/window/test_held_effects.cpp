// Effects their callers hold: laid traps and ground fires, the ground sigils and the trap
// markers; and the owner's round of every id that hands an effect back.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/draw_state_check.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/held_field.h"
#include "effect/visual2/sigils.h"
#include "effect/visual2/trap_marker.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {

using namespace effect_test;

// Puts held effects through the calls their owners make and checks what is left in the slot table,
// the group counts and the lists of live billboards. Effects come either from SpawnEffectById or
// straight from a constructor; UpdateEffects then advances them by chosen amounts of time,
// starting with a zero-length update. The helpers read the engine's global tables, so a result
// depends on what the engine held before, and tests that loop over several effects reset it on
// each pass. Billboards are told apart by kind, lifetime and position in the list, which makes
// creation order matter to several checks.
class HeldEffectTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

EffectSpawnRequest request(int id, float scale = 1.0f)
{
    EffectSpawnRequest r;
    r.id = id;
    r.scale = scale;
    return r;
}

// Compares addresses and never reads through the pointer, so it also gives an answer for an effect
// that has left the table. A result of 2 would mean that a repeated Register took another slot.
int slots_holding(const CEffect* e)
{
    int n = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        n += g_effectSlots.entries[i] == e;
    return n;
}

// Adds up the per-group counters, to be held against LiveEffectCount: the two tallies must still
// agree after an owner has deleted its effect.
int live_in_groups()
{
    int n = 0;
    for (int g = 0; g < kEffectGroupCount; ++g)
        n += g_effectGroupCount[g];
    return n;
}

// The live billboards of a kind with that lifetime (textures are not loaded in these tests), the
// plain billboards or the flat pieces only when asked.
enum class shape_t { any, billboard, primitive };
// Lifetime serves as the key to which part of an effect made a piece, and it is compared exactly,
// so callers pass the very literal the effect uses, such as 0.5 or 2.4. The order of the live list
// is kept, and callers index into the result.
std::vector<CBillboard*> of_kind(int kind, double lifetime, shape_t shape = shape_t::any)
{
    std::vector<CBillboard*> out;
    for (CBillboard* b : live_billboard_list(kind)) {
        const bool flat = dynamic_cast<CPrimitive*>(b) != nullptr;
        // With any, flatness is ignored. With billboard the right-hand comparison is false, so a
        // piece passes when it is not a CPrimitive; with primitive it is the other way round.
        if (b->m_lifetime == lifetime && (shape == shape_t::any || flat == (shape == shape_t::primitive)))
            out.push_back(b);
    }
    return out;
}

// An owner's round, as the puppets keep effects: register what came back unregistered (a
// second registration takes no second slot), keep it, step it, move, rescale, recolour and fade
// it, step it again, then take it out and delete it.
TEST_F(HeldEffectTest, EveryHandedBackEffectSurvivesAnOwnersRound)
{
    for (int id :
         {282, 286, 287, 406, 473, 474, 475, 476, 477, 478, 479, 480, 481, 482, 483, 484, 603, 604, 691, 693, 727}) {
        // Both counts at the end of the pass cover the whole engine, so each id has to start from
        // a fresh one.
        ResetEffectEngine();
        CEffect* made = SpawnEffectById(request(id, 2.0f));
        ASSERT_NE(made, nullptr) << id;
        // Read before the Register calls below, which would hide whether the effect arrived
        // registered.
        const bool came_registered = (made->m_flags & EFFECT_REGISTERED) != 0;
        EXPECT_EQ(came_registered, id != 286 && id != 287 && id != 691 && id != 693) << id;
        made->Register(1);
        made->Register(1);
        EXPECT_EQ(slots_holding(made), 1) << id;
        // The test deletes the object itself at the end of the pass, so the pointer has to outlive
        // whatever the updates do once the alpha is zero. The flag is therefore set before the
        // first update.
        made->m_flags |= EFFECT_KEEP;
        for (int step = 0; step < 5; ++step)
            UpdateEffects(step == 0 ? 0.0 : 0.1);
        const float moved[3] = {3.0f, 0.0f, -2.0f};
        made->SetPosition(moved);
        made->SetScale(0.5f);
        made->SetColor(0x80FF0000u);
        // Comes after SetColor, whose top byte 0x80 is a non-zero alpha; in the other order the
        // colour would bring an alpha back after the fade was asked for.
        made->SetAlpha(0);
        for (int step = 0; step < 12; ++step)
            UpdateEffects(0.1);
        // Twelve steps of 0.1 give 1.2 s at alpha zero, in which some effects end and leave the
        // table by themselves. Unregister is called just for those still in it.
        if (made->m_flags & EFFECT_REGISTERED)
            made->Unregister();
        EXPECT_EQ(slots_holding(made), 0) << id;
        delete made;
        // Pieces the effect made may still be alive here, so the total is compared with the group
        // sum and not with zero. Zero is expected after the release below.
        EXPECT_EQ(static_cast<int>(LiveEffectCount()), live_in_groups()) << id;
        ReleaseAllEffects();
        EXPECT_EQ(LiveEffectCount(), 0u) << id;
    }
}

TEST_F(HeldEffectTest, ReleasingEveryEffectLeavesAnUnregisteredFireToItsOwner)
{
    // Id 286 comes back unregistered, so it sits in no slot and the release passes it by. The
    // reads of m_slot after the release, and the later Register, Unregister and delete, all rely
    // on the object still existing.
    CEffect* fire = SpawnEffectById(request(286));
    ASSERT_NE(fire, nullptr);
    UpdateEffects(0.0);
    ReleaseAllEffects();
    EXPECT_EQ(fire->m_slot, -1);
    EXPECT_EQ(slots_holding(fire), 0);
    fire->Register(1);
    EXPECT_EQ(slots_holding(fire), 1);
    fire->Unregister();
    delete fire;
}

TEST_F(HeldEffectTest, ASecondDismissalOfAFadingTrapGoesOnFromWhereTheFadeWas)
{
    auto* trap = new efEffect::CSetTrap(kAt, 2.0f);
    ASSERT_EQ(trap->m_parts.size(), 3u);
    EXPECT_EQ(trap->m_parts[0]->m_kind, 6);
    EXPECT_TRUE(played(L"ef109b") && played(L"ef075"));
    // Copied while the trap is certainly alive: the last check asks about a trap that the update
    // may already have destroyed, when m_slot could no longer be read.
    const std::int32_t slot = trap->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(0.1);
    // An alpha other than zero starts no fade, so the fade time stays at 0.
    trap->SetAlpha(5);
    EXPECT_EQ(trap->m_fadeTime, 0.0);
    trap->SetAlpha(0);
    // The fade lasts 0.5 s, so after 0.2 s the factor is 1 - 0.2 / 0.5 = 0.6. Alpha 200 becomes
    // 120 (0x78) and alpha 100 becomes 60 (0x3C), while the other three colour bytes stay as they
    // were.
    UpdateEffects(0.2);
    EXPECT_DOUBLE_EQ(trap->m_fadeElapsed, 0.2);
    EXPECT_EQ(trap->m_parts[1]->m_current.color, 0x786464C8u);  // 200 x 0.6
    EXPECT_EQ(trap->m_parts[0]->m_current.color, 0x3CFFFFFFu);  // 100 x 0.6
    // A repeated zero must not restart the clock. An owner that sends alpha zero on each frame
    // would otherwise hold the fade near its start and the trap would never end.
    trap->SetAlpha(0);
    EXPECT_DOUBLE_EQ(trap->m_fadeElapsed, 0.2);
    UpdateEffects(0.2);
    EXPECT_TRUE(still_registered(trap, slot));
    // 200 x (1 - 0.4 / 0.5) truncated: just below 40 in doubles.
    EXPECT_EQ(trap->m_parts[1]->m_current.color >> 24, 39u);
    // Brings the fade to 0.2 + 0.2 + 0.1 = 0.5 s, its full length, and the trap leaves its slot in
    // that same update.
    UpdateEffects(0.1);
    EXPECT_FALSE(still_registered(trap, slot));
}

TEST_F(HeldEffectTest, AnUndismissedTrapKeepsItsGrownPictureAfterItsParts_Lifetime)
{
    auto* trap = new efEffect::CSetTrap(kAt, 2.0f);
    const std::int32_t slot = trap->m_slot;
    UpdateEffects(0.0);
    // Three seconds pass without a SetAlpha(0). The trap must stay registered, with its parts at
    // their grown size: 2.0 for the first and 1.2 x 2.0 = 2.4 for the third.
    for (int step = 0; step < 30; ++step)
        UpdateEffects(0.1);
    EXPECT_TRUE(still_registered(trap, slot));
    EXPECT_FLOAT_EQ(trap->m_parts[0]->m_current.size[0], 2.0f);
    EXPECT_FLOAT_EQ(trap->m_parts[2]->m_current.size[0], 2.4f);
}

TEST_F(HeldEffectTest, TheTrapDrawsItsDarkRingWithItsOwnBlendAndLeavesEveryStateAsFound)
{
    auto* trap = new efEffect::CSetTrap(kAt, 2.0f);
    UpdateEffects(0.0);
    UpdateEffects(0.5);
    EXPECT_EQ(ExpectDrawLeavesStatesAsFound(device, *trap), 3u);
    // The first draw (the ring of kind 6) happens under zero / inverse source colour.
    DWORD source = 0, destination = 0;
    // The journal is in call order, so the values kept at the break are those in force at the
    // first draw. Reading on would overwrite them with the states of later draws or the restored
    // ones.
    for (const auto& call : device.journal) {
        if (call.what == std::string("rs") && call.key == D3DRS_SRCBLEND)
            source = call.value;
        if (call.what == std::string("rs") && call.key == D3DRS_DESTBLEND)
            destination = call.value;
        if (call.what == std::string("draw"))
            break;
    }
    // In Direct3D this pair gives destination x (1 - source): a white source blackens what is
    // behind it and a black source leaves it unchanged.
    EXPECT_EQ(source, DWORD(D3DBLEND_ZERO));
    EXPECT_EQ(destination, DWORD(D3DBLEND_INVSRCCOLOR));
}

TEST_F(HeldEffectTest, TheTrapSpringOpensSixWebsOneAfterAnother)
{
    SpawnTrapSpring(kAt, 2.0f);
    const auto webs = live_billboard_list(5);
    ASSERT_EQ(webs.size(), 8u);
    // The webs follow two other billboards of kind 5, hence the offset of 2. A negative elapsed
    // time is a delay: the first web starts at 0 and the sixth waits 0.5 s.
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(webs[2 + k]->m_elapsed, -0.1 * k);
    EXPECT_TRUE(played(L"ef107") && played(L"ef075b") && played(L"ef098") && played(L"ef103"));
}

TEST_F(HeldEffectTest, ALongPrerunFireHasAboutFiftyPuffsTheOldestThreeSecondsIn)
{
    CEffect* made = SpawnEffectById(request(287));
    auto* fire = dynamic_cast<efEffect::CGroundFire*>(made);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->m_slot, -1);
    EXPECT_EQ(fire->PrewarmOffset(), 0.0f);
    const auto puffs = live_billboard_list(2);
    // Fifty puffs spread over 3 s lie about 0.06 s apart, so one more or less depends on where the
    // last one falls. The tolerance of 0.07 on the oldest puff is about one such gap.
    EXPECT_GE(puffs.size(), 49u);
    EXPECT_LE(puffs.size(), 50u);
    double oldest = 0.0;
    for (CBillboard* b : puffs)
        oldest = std::max(oldest, b->m_elapsed);
    EXPECT_NEAR(oldest, 3.0, 0.07);
    EXPECT_EQ(live_billboards(5), 0u);
    // The fire is in no slot, so the engine will not dispose of it and the test has to.
    delete fire;
}

TEST_F(HeldEffectTest, OnlyAnAlphaOfZeroStopsAFire)
{
    // Alpha is the top byte. White with alpha 0 stops the fire although its other bytes are full;
    // black with alpha 1 or 255 does not.
    const struct {
        std::uint32_t colour;
        bool stops;
    } cases[] = {{0x00FFFFFFu, true}, {0x00000000u, true}, {0x01000000u, false}, {0xFF000000u, false}};
    for (const auto& c : cases) {
        efEffect::CGroundFire fire(kAt, 0xA0C85032u, true, 1.0f, 4.0f);
        fire.SetColor(c.colour);
        EXPECT_EQ(fire.m_stopped, c.stops) << std::hex << c.colour;
    }
    efEffect::CGroundFire fire(kAt, 0xA0C85032u, true, 1.0f, 4.0f);
    fire.SetAlpha(1);
    EXPECT_FALSE(fire.m_stopped);
    fire.SetAlpha(0);
    EXPECT_TRUE(fire.m_stopped);
    // This fire lives on the stack and is not stepped by UpdateEffects here, so its elapsed time
    // is set by hand. Update returning false is how a stopped fire reports its end.
    fire.m_elapsed = 0.1;
    EXPECT_FALSE(fire.Update(0.1));
}

TEST_F(HeldEffectTest, SigilsMakeNothingInTheirFirstUpdate)
{
    new efEffect::CYinyang(kAt, 1.0f);
    new efEffect::CSquareTrap(kAt, 0xC832C832u, 1.0f);
    new efEffect::CFlowerLight(kAt, 1.0f);
    UpdateEffects(0.0);
    for (int kind = 0; kind < kBillboardKindCount; ++kind)
        EXPECT_EQ(live_billboards(kind), 0u) << kind;
}

TEST_F(HeldEffectTest, AQuarterSecondOfYinyangMakesEightOrNineDiscsTurningBySteps)
{
    new efEffect::CYinyang(kAt, 2.0f);
    UpdateEffects(0.0);
    UpdateEffects(0.25);
    const auto discs = of_kind(2, 0.5);
    ASSERT_GE(discs.size(), 8u);
    ASSERT_LE(discs.size(), 9u);
    // Each disc is compared with the one made before it, so the list must be in creation order.
    // Eight discs span 7 x 0.015 = 0.105 in angle.
    for (std::size_t i = 1; i < discs.size(); ++i)
        EXPECT_NEAR(discs[i]->m_params.angle - discs[i - 1]->m_params.angle, 0.015f, 1e-6f);
}

TEST_F(HeldEffectTest, YinyangRingsAlternateBetweenDarkeningAndPlain)
{
    new efEffect::CYinyang(kAt, 1.0f);
    UpdateEffects(0.0);
    UpdateEffects(0.75);
    const auto first = of_kind(6, 2.4);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->m_params.color, 0xE0808080u);
    // The clock is now at 1.45 s. The second ring goes to kind 5 instead of kind 6, with alpha
    // 0x70 = 112, half of the first ring's 0xE0 = 224.
    UpdateEffects(0.7);
    const auto second = of_kind(5, 2.4);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->m_params.color, 0x70808080u);
}

TEST_F(HeldEffectTest, TheGreenSquareTrapScalesItsAlphasByItsColour)
{
    new efEffect::CSquareTrap(kAt, 0xC832C832u, 1.0f);
    UpdateEffects(0.0);
    // The trap's own alpha is 0xC8 = 200, of which 60 is 0.3 and 140 is 0.7. The kind 2 discs are
    // black and take nothing but an alpha from the colour, while the kind 5 pieces keep its green.
    UpdateEffects(0.95);
    EXPECT_EQ(of_kind(2, 0.5).front()->m_params.color, 0x5E000000u);  // 94
    EXPECT_EQ(of_kind(5, 0.5).front()->m_params.color, 0x3C32C832u);  // 60
    EXPECT_EQ(of_kind(5, 2.4).front()->m_params.color, 0x8C32C832u);  // 140
}

TEST_F(HeldEffectTest, HeldSigilsEndAfterAlphaZeroUnlessAnAlphaComesBackFirstAndPauseWhenSwitchedOff)
{
    for (bool flower : {false, true}) {
        ResetEffectEngine();
        // The cast gives both branches of the conditional one common pointer type; the two classes
        // are unrelated beyond their base.
        efEffect::CHeldSigil* sigil = flower ? static_cast<efEffect::CHeldSigil*>(new efEffect::CFlowerLight(kAt, 1.0f))
                                             : new efEffect::CSquareTrap(kAt, 0xC832C832u, 1.0f);
        const std::int32_t slot = sigil->m_slot;
        UpdateEffects(0.0);
        // Switched off, the sigil makes no pieces for a whole second, but its clock runs on: the
        // 0.15 s step after switching on again goes from 1.0 to 1.15.
        sigil->SetFlag(0, 0);
        UpdateEffects(1.0);
        EXPECT_EQ(live_billboards(5), 0u) << flower;
        sigil->SetFlag(1, 0);
        const float moved[3] = {4.0f, 0.0f, 0.0f};
        sigil->SetPosition(moved);
        sigil->SetColor(0xFF000000u);
        EXPECT_FLOAT_EQ(sigil->m_position[0], 4.0f);
        UpdateEffects(0.15);  // crosses only 1.1
        EXPECT_GT(live_billboards(5), 0u) << flower;
        // The sigil's colour now has full alpha, and the pieces must carry a scaled alpha, not a
        // plain copy of the 255.
        for (CBillboard* b : live_billboard_list(5))
            EXPECT_NE(b->m_params.color >> 24, 0xFFu);
        // The end is decided in the update, not in the setter, so a zero followed by a 1 before
        // the next update leaves the sigil alive. The lone zero further down ends it.
        sigil->SetAlpha(0);
        sigil->SetAlpha(1);
        UpdateEffects(0.1);
        EXPECT_TRUE(still_registered(sigil, slot)) << flower;
        sigil->SetAlpha(0);
        UpdateEffects(0.1);
        EXPECT_FALSE(still_registered(sigil, slot)) << flower;
    }
}

TEST_F(HeldEffectTest, ABlackTrapMarkerDarkensAndShowsWhite)
{
    CEffect* made = SpawnEffectById(request(476));
    auto* trap = dynamic_cast<efEffect::CTrap*>(made);
    ASSERT_NE(trap, nullptr);
    EXPECT_TRUE(trap->m_flags & EFFECT_REGISTERED);
    EXPECT_EQ(trap->m_kind, 6);
    // The colour is white because kind 6 darkens by its source colour, and black would not show at
    // all. The alpha 0x78 is 120; the black discs below take half of it, 0x3C = 60.
    EXPECT_EQ(trap->m_colour, 0x78FFFFFFu);
    UpdateEffects(0.0);
    UpdateEffects(0.25);
    EXPECT_EQ(of_kind(2, 0.5).front()->m_params.color, 0x3C000000u);
    const auto motes = of_kind(6, 1.4, shape_t::billboard);
    ASSERT_EQ(motes.size(), 2u);
    EXPECT_EQ(motes[0]->m_params.color, 0x48FFFFFFu);  // 120 x 0.6
    EXPECT_TRUE(of_kind(5, 1.4).empty());
}

TEST_F(HeldEffectTest, AGlowingTrapPutsUpTwoDomesInItsSecondUpdate)
{
    CEffect* made = SpawnEffectById(request(483));
    ASSERT_NE(made, nullptr);
    UpdateEffects(0.0);
    EXPECT_EQ(count_effects<CEffectModel>(), 0);
    UpdateEffects(0.05);
    EXPECT_EQ(count_effects<CEffectModel>(), 2);
    UpdateEffects(0.05);
    EXPECT_EQ(count_effects<CEffectModel>(), 2);
    // The clock reaches 0.55 s. A second pair has been added while the first is still alive, which
    // makes four; at 0.1 s there were still two.
    UpdateEffects(0.45);
    EXPECT_EQ(count_effects<CEffectModel>(), 4);
}

TEST_F(HeldEffectTest, AnAlphaOfZeroPausesATrapMarkerWithoutEndingIt)
{
    CEffect* made = SpawnEffectById(request(484));
    auto* trap = dynamic_cast<efEffect::CTrap*>(made);
    ASSERT_NE(trap, nullptr);
    EXPECT_TRUE(trap->m_tallMotes);
    const std::int32_t slot = trap->m_slot;
    UpdateEffects(0.0);
    // For this marker alpha zero means a pause, unlike the held sigils, which end on it. It keeps
    // its slot through a full second without pieces and makes new ones within 0.1 s of the alpha
    // coming back.
    trap->SetAlpha(0);
    UpdateEffects(1.0);
    EXPECT_EQ(live_billboards(5), 0u);
    EXPECT_EQ(live_billboards(2), 0u);
    EXPECT_TRUE(still_registered(trap, slot));
    trap->SetAlpha(255);
    UpdateEffects(0.1);
    EXPECT_GT(live_billboards(5), 0u);
}

} // namespace
