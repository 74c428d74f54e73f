// Catalogue rows of the arrows and bolt volleys, the rotating hits and the directed impacts.
#include "tools/fxview/catalogue_rows.h"

#include "effect_spawn/spawn_effect.h"
#include "effect/visual/arrow.h"
#include "effect/visual/combo.h"
#include "effect/visual/crush.h"
#include "effect/visual/cut_in.h"
#include "effect/visual/heal.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/slash.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

// Every row of AddArrowRows lists these textures, and SpawnShingaryusen in the impact table
// borrows them, so a change here reaches both tables. The lists in this block are filled during
// static initialization, so AddArrowAndHitRows must run after it: a static initializer in another
// source file could find them not yet built.
const T kArrowTextures = {L"beam_00",  L"beam_02", L"shine_00",  L"ball_02",   L"ball_03",  L"cross_00",
                          L"hit1",     L"circle_11", L"circle_04", L"effect06", L"effect09", L"effect01",
                          L"wind_00",  L"smoke"};
// Sounds for the volley rows and for the single() rows whose shotLevel is 1, 2 or 3. A new
// single() row should pick its list by that same argument.
const T kVolleySounds = {L"ef933", L"ef037", L"ef044", L"ef048", L"ef082", L"ef703", L"ef931"};
// Sounds for the SpawnArrowA to SpawnArrowD rows and for single() at shotLevel 0. ef044 and ef037
// are in kVolleySounds too, but sb023, ef060 and ef803 are not, so one list cannot replace the
// other.
const T kShotSounds = {L"ef044", L"ef037", L"sb023", L"ef060", L"ef803"};
// Rows whose bolt argument is 1 leave this out, as do SpawnArrowShot1/bolt and SpawnArrowD, so
// their model list stays empty.
const T kArrowModel = {L"arrow01"};
const T kHitTextures = {L"effect01", L"effect06", L"wind_00", L"circle_11", L"circle_30", L"ball_02",
                        L"ball_03",  L"hit1",     L"smoke",   L"effect09",  L"shine_00",  L"cross_00"};
// The CRotateHit row, which calls the constructor directly, lists no sounds, while SpawnRotateHit
// and SpawnRotateHitRing, with the same effect class, list these.
const T kHitSounds = {L"ef073", L"ef810", L"ef703", L"ef044", L"ef060", L"ef061", L"ef803", L"ef078b",
                      L"sb006", L"sb023"};

const T kHealTextures = {L"cross_00", L"cross_01", L"circle_01", L"ball_05", L"ball_02", L"shine_00",
                         L"ring00",   L"circle_04", L"ball_03"};

const T kSlashTextures = {L"hit1",     L"ball_02",   L"ball_03", L"circle_11", L"circle_04", L"circle_30",
                          L"shine_00", L"spark_ball", L"ice_01", L"effect06",  L"explo_00",  L"effect09"};
const T kSlashSounds = {L"ef061", L"sb006", L"sb002", L"sb000", L"ef704", L"ef933",
                        L"ef909", L"ef060", L"ef063", L"ef064", L"ef082", L"ef703"};

const T kCutInTextures = {L"cutin", L"effect06", L"cut010", L"cut020", L"cutin10a"};
const T kCutInSounds = {L"ef720", L"ef70z2", L"ef906", L"ef907"};

// A flight across the view: from 12 units left of the row's point to 12 units right of it.
void ends_of(const FxRequest& r, float start[3], float target[3])
{
    // Only x differs between the two ends. For a point at (5, 2, 0) the flight runs from (-7, 2,
    // 0) to (17, 2, 0). It is 24 units long at any r.scale, because the 12 is not multiplied by
    // it.
    start[0] = r.position[0] - 12.0f;
    target[0] = r.position[0] + 12.0f;
    start[1] = target[1] = r.position[1];
    start[2] = target[2] = r.position[2];
}

// A single shot of the arrow class itself, raised 4 units at its middle.
void single(const FxRequest& r, float beam, float trail, int shotLevel, int hitLevel, std::uint8_t bolt,
            double duration)
{
    float start[3], target[3];
    ends_of(r, start, target);
    // The middle sits over the halfway point, since the ends lie 12 units either side of
    // position[0]. A row at the origin passes (0, 4, 0), and the 4 does not grow with r.scale.
    const float middle[3] = {r.position[0], r.position[1] + 4.0f, r.position[2]};
    // Beam and trail are multiplied by the scale here, so the rows give them for scale 1: 0.3f at
    // scale 2 arrives as 0.6. The levels, bolt and duration go through unchanged. The four shot
    // rows step shotLevel from 0 to 3 at hitLevel 3, while no-beam uses hitLevel 1 and long-step
    // 0. The pointer is dropped, so nothing here registers or deletes the arrow.
    new efEffect::CArrow(start, middle, target, r.scale, beam * r.scale, trail * r.scale, shotLevel, hitLevel, bolt,
                         duration);
}

// The spawner and the bolt flag are template arguments so that each pair becomes its own plain
// function, which is what FamilyRow::build can point to; a lambda capturing them would not
// convert. Shot must have exactly this signature.
template <CPrimitive* (*Shot)(bool, double, const float*, const float*, float), bool Bolt>
void volley(const FxRequest& r)
{
    float start[3], target[3];
    ends_of(r, start, target);
    Shot(Bolt, 0.5, start, target, r.scale);
}

// Serves the spawners that take two points, two floats and a double and return nothing:
// SpawnArrowA, SpawnArrowB and SpawnArrowD. SpawnArrowC has a further bool, so it does not match
// the template argument and its rows repeat these steps in lambdas.
template <void (*Shot)(const float*, const float*, float, float, double)> void shot(const FxRequest& r)
{
    float start[3], target[3];
    ends_of(r, start, target);
    // Just the fourth argument follows r.scale. The SpawnArrowC rows repeat 4.0f and 0.3 by hand,
    // so change them together to keep the shots comparable.
    Shot(start, target, 4.0f, r.scale, 0.3);
}

// The arrows and bolt volleys: the spawners, then single shots of the arrow class.
void AddArrowRows(std::vector<FxEntry>& rows)
{
    // Fields are given by position in FamilyRow's order, so a row that names models must first
    // spell out the request as {} and the reach as 50.0f, their defaults. The bool after the
    // sounds is at_once, true for the volleys and false for SpawnArrowA to SpawnArrowD. A slash in
    // a name tells apart rows that share a builder.
    const FamilyRow table[] = {
        {"SpawnArrowShot1", "SpawnArrowShot1", "efEffect::CArrow", volley<SpawnArrowShot1, false>, kArrowTextures,
         kVolleySounds, true, {}, 50.0f, kArrowModel},
        {"SpawnArrowShot1/bolt", "SpawnArrowShot1", "efEffect::CArrow", volley<SpawnArrowShot1, true>,
         kArrowTextures, kVolleySounds, true, {}},
        {"SpawnArrowShot2", "SpawnArrowShot2", "efEffect::CArrow", volley<SpawnArrowShot2, false>, kArrowTextures,
         kVolleySounds, true, {}, 50.0f, kArrowModel},
        {"SpawnArrowShot3", "SpawnArrowShot3", "efEffect::CArrow", volley<SpawnArrowShot3, false>, kArrowTextures,
         kVolleySounds, true, {}, 50.0f, kArrowModel},
        {"SpawnArrowA", "SpawnArrowA", "efEffect::CArrow", shot<SpawnArrowA>, kArrowTextures, kShotSounds, false, {}, 50.0f,
         kArrowModel},
        {"SpawnArrowB", "SpawnArrowB", "efEffect::CArrow", shot<SpawnArrowB>, kArrowTextures, kShotSounds, false, {}, 50.0f,
         kArrowModel},
        {"SpawnArrowC", "SpawnArrowC", "efEffect::CArrow",
         [](const FxRequest& r) {
             float start[3], target[3];
             ends_of(r, start, target);
             SpawnArrowC(start, target, 4.0f, r.scale, 0.3, false);
         },
         kArrowTextures, kShotSounds, false, {}, 50.0f, kArrowModel},
        {"SpawnArrowC/spark-impact", "SpawnArrowC", "efEffect::CArrow",
         [](const FxRequest& r) {
             float start[3], target[3];
             ends_of(r, start, target);
             SpawnArrowC(start, target, 4.0f, r.scale, 0.3, true);
         },
         kArrowTextures, kShotSounds, false, {}, 50.0f, kArrowModel},
        {"SpawnArrowD", "SpawnArrowD", "efEffect::CArrow", shot<SpawnArrowD>, kArrowTextures, kShotSounds, false, {}},
        // A single shot of each hit level, then volleys of each level that make no impact.
        {"CArrow/shot0", "CArrow", "efEffect::CArrow", [](const FxRequest& r) { single(r, 0.3f, 0.0f, 0, 3, 0, 0.1); },
         kArrowTextures, kShotSounds, false, {}, 50.0f, kArrowModel},
        {"CArrow/shot1", "CArrow", "efEffect::CArrow", [](const FxRequest& r) { single(r, 0.3f, 0.0f, 1, 3, 0, 0.1); },
         kArrowTextures, kVolleySounds, true, {}, 50.0f, kArrowModel},
        {"CArrow/shot2", "CArrow", "efEffect::CArrow", [](const FxRequest& r) { single(r, 0.3f, 0.0f, 2, 3, 1, 0.1); },
         kArrowTextures, kVolleySounds, false, {}},
        {"CArrow/shot3", "CArrow", "efEffect::CArrow", [](const FxRequest& r) { single(r, 0.3f, 2.0f, 3, 3, 1, 0.1); },
         kArrowTextures, kVolleySounds, false, {}},
        {"CArrow/no-beam", "CArrow", "efEffect::CArrow",
         [](const FxRequest& r) { single(r, 0.0f, 2.0f, 0, 1, 0, 0.1); }, kArrowTextures, kShotSounds, false, {}, 50.0f,
         kArrowModel},
        {"CArrow/zero-duration", "CArrow", "efEffect::CArrow",
         [](const FxRequest& r) { single(r, 0.3f, 2.0f, 0, 3, 1, 0.0); }, kArrowTextures, kShotSounds, true, {}},
        {"CArrow/long-step", "CArrow", "efEffect::CArrow",
         [](const FxRequest& r) { single(r, 0.3f, 1.0f, 3, 0, 1, 0.5); }, kArrowTextures, kVolleySounds, false, {}},
    };
    // AppendFamilyRows deduces the row count from the array type, so the table has to stay a
    // built-in array and a new row needs no count. Each row's lists are copied into an FxEntry,
    // which lets the table end with this function.
    AppendFamilyRows(rows, table);
}

// The rotating hits, directed impacts, crushes and hit sparks.
void AddImpactRows(std::vector<FxEntry>& rows)
{
    // CDownHitEx/2.49 and CDownHitEx/2.5 pass their size without r.scale, so they stay just below
    // and exactly at 2.5 for any request; scaled by 2 they would be 4.98 and 5, both above it.
    // CCrush/breaking sets m_elapsed to 0.9 on the object SpawnCrush returns, so the crush already
    // carries that time when the build returns.
    const FamilyRow table[] = {
        {"SpawnShingaryusen", "SpawnShingaryusen", "efEffect::CShingaryusen",
         [](const FxRequest& r) { SpawnShingaryusen(r.position, 1.5707964f); }, kArrowTextures,
         {L"ef044", L"ef048", L"ef082", L"ef703", L"ef704", L"ef931", L"ef933", L"ef037", L"ef073", L"ef060",
          L"ef061", L"ef064"},
         true, {}},
        {"SpawnBallFountain", "SpawnBallFountain", "CBillboard",
         [](const FxRequest& r) { SpawnBallFountain(r.position, 0xC8C86432u, 4.0f * r.scale); }, {L"ball_03"}, {},
         true, {}},
        {"CRotateHit", "CRotateHit", "efEffect::CRotateHit",
         [](const FxRequest& r) { new efEffect::CRotateHit(r.position, 7.0f * r.scale, 0xC8FF6446u, 0.3); },
         kHitTextures, {}, true, {}},
        {"CWaveImpact", "SpawnWaveImpact", "efEffect::CWaveImpact",
         [](const FxRequest& r) { SpawnWaveImpact(r.position, 6.0f * r.scale); }, kHitTextures, kHitSounds, true, {}},
        {"CDownHitEx", "CDownHitEx", "efEffect::CDownHitEx",
         [](const FxRequest& r) { new efEffect::CDownHitEx(r.position, 3.0f * r.scale); }, kHitTextures, kHitSounds,
         true, {}},
        {"CDownHitEx/2.49", "CDownHitEx", "efEffect::CDownHitEx",
         [](const FxRequest& r) { new efEffect::CDownHitEx(r.position, 2.49f); }, kHitTextures, kHitSounds, true, {}},
        {"CDownHitEx/2.5", "CDownHitEx", "efEffect::CDownHitEx",
         [](const FxRequest& r) { new efEffect::CDownHitEx(r.position, 2.5f); }, kHitTextures, kHitSounds, true, {}},
        {"CDirImpact", "CDirImpact", "efEffect::CDirImpact",
         [](const FxRequest& r) {
             // A unit vector along +x. The array lives only until the lambda returns, so the
             // effect must not hold on to the pointer it is given.
             const float d[3] = {1.0f, 0.0f, 0.0f};
             new efEffect::CDirImpact(r.position, d, 6.0f * r.scale);
         },
         kHitTextures, kHitSounds, true, {}},
        {"SpawnRotateHit", "SpawnRotateHit", "efEffect::CRotateHit",
         [](const FxRequest& r) { SpawnRotateHit(r.position); }, kHitTextures, kHitSounds, true, {}},
        {"SpawnThrustCones", "SpawnThrustCones", "CEffectModel",
         [](const FxRequest& r) {
             const float d[3] = {1.0f, 0.0f, 0.0f};
             // No size is passed, so r.scale has no effect on this row. The same holds for
             // SpawnRotateHit, SpawnRotateHitRing, SpawnFanThrust and SpawnShingaryusen.
             SpawnThrustCones(r.position, d, 0.0);
         },
         kHitTextures, kHitSounds, true, {}},
        {"SpawnRotateHitRing", "SpawnRotateHitRing", "efEffect::CRotateHit",
         [](const FxRequest& r) { SpawnRotateHitRing(r.position, true); }, kHitTextures, kHitSounds, true, {}},
        {"SpawnFanThrust", "SpawnFanThrust", "efEffect::CRotateHit",
         [](const FxRequest& r) { SpawnFanThrust(r.position, 1.5707964f); }, kHitTextures, kHitSounds, true, {}},
        {"SpawnDownHitRings", "SpawnDownHitRings", "efEffect::CDownHitEx",
         [](const FxRequest& r) { SpawnDownHitRings(r.position, 2.0f * r.scale); }, kHitTextures, kHitSounds, true,
         {}},
        {"SpawnHitSpark", "SpawnHitSpark", "CBillboard", [](const FxRequest& r) { SpawnHitSpark(r.position, r.scale); },
         kHitTextures, kHitSounds, true, {}},
        {"CCrush", "SpawnCrush", "efEffect::CCrush", [](const FxRequest& r) { SpawnCrush(r.position, 12.0f * r.scale); },
         {L"circle_18", L"circle_11", L"effect09", L"ball_02"}, {L"ef073", L"ef060", L"ef061"}, true, {}, 50.0f,
         {L"crush_break"}},
        {"CCrush/breaking", "SpawnCrush", "efEffect::CCrush",
         [](const FxRequest& r) { SpawnCrush(r.position, 12.0f * r.scale)->m_elapsed = 0.9; },
         {L"circle_18", L"circle_11", L"effect09", L"ball_02"}, {L"ef073", L"ef060", L"ef061"}, true, {}, 50.0f,
         {L"crush_break"}},
        {"CCrush/no-model", "CCrush", "efEffect::CCrush",
         [](const FxRequest& r) {
             // Three sizes, where SpawnCrush takes one: at scale 1.5 they are 3, 6 and 3. The row
             // calls the constructor itself and lists no model, unlike the two rows above, which
             // name crush_break.
             const float size[3] = {2.0f * r.scale, 4.0f * r.scale, 2.0f * r.scale};
             new efEffect::CCrush(r.position, size);
         },
         {L"circle_18", L"effect09"}, {L"ef073", L"ef060"}, true, {}},
        {"CCriticalHit", "CCriticalHit", "efEffect::CCriticalHit",
         [](const FxRequest& r) { new efEffect::CCriticalHit(r.position, 0xC8C85032u, 0xC8C86432u, 0.3f * r.scale); },
         {L"recite_0", L"circle_01", L"ball_03", L"ball_02"}, {}, false, {}},
        {"SpawnBallSpray", "SpawnBallSpray", "CBillboard",
         [](const FxRequest& r) { SpawnBallSpray(r.position, 0xFFC86432u, 4.0f * r.scale); }, {L"ball_03"}, {}, true,
         {}},
    };
    AppendFamilyRows(rows, table);
}

// The heals, enchantments, arias, poison bubbles, blood and slash hits.
void AddHealAndSlashRows(std::vector<FxEntry>& rows)
{
    // The first three CHeal rows differ in their third and fourth arguments: 0 with false, 6 with
    // true, 0 with true; the two with true also list ef108. CEffectEnchant and CFlareBurst go
    // through TakeEffect, which calls Register(1) on them, while the other constructor calls in
    // this table make no such call.
    const FamilyRow table[] = {
        {"CHeal", "CHeal", "efEffect::CHeal",
         [](const FxRequest& r) { new efEffect::CHeal(r.position, 0xC85050F0u, 0, false, 1.0f, r.scale); },
         kHealTextures, {L"ef071"}, false, {}},
        {"CHeal/cross", "CHeal", "efEffect::CHeal",
         [](const FxRequest& r) { new efEffect::CHeal(r.position, 0xC85050F0u, 6, true, 1.0f, r.scale); },
         kHealTextures, {L"ef071", L"ef108"}, false, {}},
        {"CHeal/no-flashes", "CHeal", "efEffect::CHeal",
         [](const FxRequest& r) { new efEffect::CHeal(r.position, 0xC85050F0u, 0, true, 1.0f, r.scale); },
         kHealTextures, {L"ef071", L"ef108"}, false, {}},
        {"CSimpleHeal", "CSimpleHeal", "efEffect::CSimpleHeal",
         [](const FxRequest& r) { new efEffect::CSimpleHeal(r.position, r.scale, 0x005050F0u, 200, 2, 5); },
         kHealTextures, {}, false, {}},
        {"CEffectEnchant", "CEffectEnchant", "efEffect::CEffectEnchant",
         [](const FxRequest& r) { TakeEffect(new efEffect::CEffectEnchant(r.position, 0x64000000u, 2.0f * r.scale)); },
         kHealTextures, {}, false, {}},
        {"SpawnBallPrimitives", "SpawnBallPrimitives", "CPrimitive",
         [](const FxRequest& r) { SpawnBallPrimitives(r.position, 0x64C86432u, 2.0f * r.scale, 2.0f * r.scale); },
         {L"ball_02"}, {}, true, {}},
        {"SpawnCrossShine", "SpawnCrossShine", "CBillboard",
         [](const FxRequest& r) { SpawnCrossShine(r.position, 0xC86464C8u, 6.0f * r.scale); }, kHealTextures,
         {L"ef906"}, true, {}},
        {"SpawnConcentrateRing", "SpawnConcentrateRing", "efEffect::CConcentrate",
         [](const FxRequest& r) { SpawnConcentrateRing(r.position, 2); }, kHealTextures, {L"ef906", L"ef802"}, true,
         {}},
        {"SpawnConcentrateRing/white", "SpawnConcentrateRing", "efEffect::CConcentrate",
         [](const FxRequest& r) { SpawnConcentrateRing(r.position, 7); }, kHealTextures, {L"ef906", L"ef802"}, true,
         {}},
        {"CCombo", "CCombo", "efEffect::CCombo",
         [](const FxRequest& r) { new efEffect::CCombo(r.position, 2.0f * r.scale, 0xC8C86432u, 0xC86464C8u, true, 5); },
         {L"circle_02", L"circle_18", L"effect06", L"effect09"}, {L"ef802"}, true, {}},
        {"CAria", "CreateAria", "efEffect::CAria",
         [](const FxRequest& r) { CreateAria(r.position, 2, 4.0f * r.scale, 1.2); },
         {L"circle_17", L"spark_ball"}, {L"ef805"}, false, {}},
        {"CAria/white", "CreateAriaFromRequest", "efEffect::CAria",
         [](const FxRequest& r) {
             // RowRequest returns a fresh request with id 0, so the edits stay in q and r is
             // untouched. Both fields must be set before the call, because q is all that
             // CreateAriaFromRequest gets. At a row scale of 1.5 the scale becomes 6, while param1
             // stays 8.
             EffectSpawnRequest q = RowRequest(r);
             q.param1 = 8.0f;
             q.scale = 4.0f * r.scale;
             CreateAriaFromRequest(q);
         },
         {L"circle_17", L"spark_ball"}, {L"ef805"}, false, {}},
        {"SpawnComboRing", "SpawnComboRing", "CPrimitive",
         [](const FxRequest& r) { SpawnComboRing(r.position, 0.5, r.scale, 6.0f * r.scale, 0xC86464C8u, 5); },
         {L"circle_18"}, {}, true, {}},
        {"SpawnAriaStreak", "SpawnAriaStreak", "CBillboard",
         [](const FxRequest& r) { SpawnAriaStreak(r.position, 0xC86464C8u, 0.3f, 3.0f * r.scale, 0.5f, 2.0f, 0.6); },
         {L"spark_ball"}, {}, true, {}},
        {"CBubblePoison", "CBubblePoison", "efEffect::CBubblePoison",
         [](const FxRequest& r) {
             // Already of length 1, since 0.36 + 0.64 = 1, pointing up and to the right. Keep it
             // so when changing the slant: nothing here normalizes it.
             const float d[3] = {0.6f, 0.8f, 0.0f};
             new efEffect::CBubblePoison(r.position, d, 0xC832C832u, 6.0f * r.scale);
         },
         {L"bubble_00"}, {L"ef807z", L"ef703", L"ef061"}, false, {}},
        {"CFlareBurst", "CFlareBurst", "efEffect::CFlareBurst",
         [](const FxRequest& r) { TakeEffect(new efEffect::CFlareBurst(r.position, 1.0f, r.scale, 0.6, 0.0)); }, {}, {},
         false, {}},
        {"CTessalySkill1", "CTessalySkill1", "efEffect::CTessalySkill1",
         [](const FxRequest& r) { new efEffect::CTessalySkill1(r.position, 20.0f * r.scale, 0x786464C8u, -0.1f); },
         {L"ball_03"}, {}, false, {}},
        {"SpawnRadialStreaks", "SpawnRadialStreaks", "CBillboard",
         [](const FxRequest& r) { SpawnRadialStreaks(RowRequest(r)); }, {L"spark_ball"}, {L"ef061", L"sb006"}, false,
         {}},
        {"SpawnIceChipThrust", "SpawnIceChipThrust", "efEffect::CHitThrust2",
         [](const FxRequest& r) {
             EffectSpawnRequest q = RowRequest(r);
             // Replaces whatever scale RowRequest carried over, so q.scale ends as 6 times the
             // row's scale and is not multiplied twice.
             q.scale = 6.0f * r.scale;
             q.rotation[0] = 1.0f;
             SpawnIceChipThrust(q);
         },
         kSlashTextures, {L"ef703", L"ef095", L"ef061", L"sb006", L"ef704", L"ef933"}, true, {}},
        {"SpawnFlareFan", "SpawnFlareFan", "CBillboard",
         [](const FxRequest& r) {
             EffectSpawnRequest q = RowRequest(r);
             q.scale = 2.0f * r.scale;
             SpawnFlareFan(q);
         },
         {L"ball_02", L"ball_03"}, {L"ef104"}, true, {}},
        {"SpawnBloodBurst", "SpawnBloodBurst", "CBBSprite",
         [](const FxRequest& r) { SpawnBloodBurst(r.position, 6.0f * r.scale); }, {L"blood_00"},
         {L"ef098", L"sb022", L"sb023"}, true, {}},
        {"SpawnBloodBlot", "SpawnBloodBlot", "CBBSprite",
         [](const FxRequest& r) { SpawnBloodBlot(r.position, 6.0f * r.scale); }, {L"blood_01"}, {L"se089"}, true, {}},
        {"SpawnSlashFlash", "SpawnSlashFlash", "efEffect::CTessalySkill1",
         [](const FxRequest& r) { SpawnSlashFlash(r.position, 1.4f); }, kSlashTextures, kSlashSounds, true, {}},
        {"SpawnSlashHitSmall", "SpawnSlashHitSmall", "efEffect::CTessalySkill1",
         [](const FxRequest& r) { SpawnSlashHitSmall(r.position, false, 0.0f); }, kSlashTextures, kSlashSounds, true,
         {}},
        {"SpawnSlashHitSmall/variant", "SpawnSlashHitSmall", "efEffect::CTessalySkill1",
         [](const FxRequest& r) { SpawnSlashHitSmall(r.position, true, 0.0f); }, kSlashTextures, kSlashSounds, true,
         {}},
        {"SpawnSlashHitLarge", "SpawnSlashHitLarge", "efEffect::CTessalySkill1",
         [](const FxRequest& r) { SpawnSlashHitLarge(r.position, false, 0.0f); }, kSlashTextures, kSlashSounds, true,
         {}},
        {"CHeal/alpha-0", "CHeal", "efEffect::CHeal",
         [](const FxRequest& r) {
             // The pointer is kept only to call SetAlpha. The constructor still gets a colour
             // whose top byte is 0xC8, so the zero has to follow construction. The arguments are
             // those of CHeal/no-flashes, which makes the two rows directly comparable.
             auto* heal = new efEffect::CHeal(r.position, 0xC85050F0u, 0, true, 1.0f, r.scale);
             heal->SetAlpha(0);
         },
         kHealTextures, {L"ef071"}, false, {}},
        {"CSimpleHeal/alpha-0", "CSimpleHeal", "efEffect::CSimpleHeal",
         [](const FxRequest& r) {
             auto* heal = new efEffect::CSimpleHeal(r.position, r.scale, 0x005050F0u, 200, 2, 5);
             heal->SetAlpha(0);
         },
         kHealTextures, {}, false, {}},
    };
    AppendFamilyRows(rows, table);
}

// The cut-ins, and the wind primitive.
void AddCutInRows(std::vector<FxEntry>& rows)
{
    // The cut-in rows read nothing but r.scale from the request, and their places are literals, so
    // moving the row's point leaves their arguments as they are. The id:561 row is the exception,
    // as it passes the whole request on. TakeEffect skips a null result there, so the row then
    // registers nothing.
    const FamilyRow table[] = {
        // Cut-ins draw in screen space on the application's device.
        {"CCutIn", "CreateCutIn", "efEffect::CCutIn", [](const FxRequest& r) { CreateCutIn(10, -1, r.scale, 1, false); },
         kCutInTextures, kCutInSounds, false, {}},
        // Id 561 hands its still cut-in back; the row registers it.
        {"id:561", "SpawnEffectById", "efEffect::CCutIn",
         [](const FxRequest& r) { TakeEffect(SpawnEffectById(SpawnRequestOf(r, 561))); }, kCutInTextures,
         kCutInSounds, false, {}},
        {"CCutIn/still", "CCutIn", "efEffect::CCutIn",
         [](const FxRequest& r) {
             // The offset is not scaled, while the two factors below are: at r.scale 2 the cut-in
             // gets 1.6 twice and is still passed -300.
             const float at[3] = {-300.0f, 0.0f, 0.0f};
             const float scale[2] = {0.8f * r.scale, 0.8f * r.scale};
             new efEffect::CCutIn(20, -1, 10, 1.0f, at, scale, true, true);
         },
         kCutInTextures, kCutInSounds, false, {}},
        {"CCutIn/names", "CCutIn", "efEffect::CCutIn",
         [](const FxRequest& r) {
             const float at[3] = {0.0f, 0.0f, 0.0f};
             const float scale[2] = {r.scale, r.scale};
             // One build starts four cut-ins with the same place and scale. Their first arguments
             // have one, three, four and two digits, and between them the second argument takes 0,
             // 1 and -1. The last one alone has a nonzero third argument, 12.
             new efEffect::CCutIn(5, 0, 0, 1.0f, at, scale, false, false);
             new efEffect::CCutIn(120, 1, 0, 1.0f, at, scale, false, false);
             new efEffect::CCutIn(1200, -1, 0, 1.0f, at, scale, false, false);
             new efEffect::CCutIn(12, -1, 12, 1.0f, at, scale, false, false);
         },
         kCutInTextures, kCutInSounds, false, {}},
        {"CCutIn/hidden", "CCutIn", "efEffect::CCutIn",
         [](const FxRequest& r) {
             const float at[3] = {0.0f, 0.0f, 0.0f};
             const float scale[2] = {r.scale, r.scale};
             // The fourth argument is 0.0f here and 1.0f in the other direct CCutIn calls of this
             // table. Place, scale and both flags match CCutIn/names.
             new efEffect::CCutIn(10, 0, 0, 0.0f, at, scale, false, false);
         },
         kCutInTextures, kCutInSounds, false, {}},
        {"SpawnWindPrimitive", "SpawnWindPrimitive", "CPrimitive",
         [](const FxRequest& r) {
             // The one row of this table with at_once true. Its size is 4 times the scale, while
             // the 1.0f and 0.5f after it stay fixed.
             SpawnWindPrimitive(r.position, 4.0f * r.scale, 1.0f, 0.5f, 0xC8FFFFFFu, nullptr, 0.5);
         },
         {L"wind_00"}, {}, true, {}},
    };
    AppendFamilyRows(rows, table);
}

} // namespace

// Appends four tables to whatever rows already holds. Nothing is cleared and no name is compared,
// so a second call would add each row twice. The vector may move its storage as it grows, so a
// caller must not keep pointers or references to earlier entries across the call. No effect is
// built here: the entries carry function pointers, and an effect comes into being when one of them
// is called with a request.
void AddArrowAndHitRows(std::vector<FxEntry>& rows)
{
    // Each call appends at the end, so this order is the order of the families in rows.
    AddArrowRows(rows);
    AddImpactRows(rows);
    AddHealAndSlashRows(rows);
    AddCutInRows(rows);
}

} // namespace fxview
