// Catalogue rows of the shared builders and the emitting classes of the first visual family.
#include "tools/fxview/catalogue_rows.h"

#include "effect_engine/spawn_request.h"
#include "effect/visual/builders.h"
#include "effect/visual/flame.h"
#include "effect/visual/smoke.h"

#include <cmath>

namespace fxview {

namespace {

// Id 0 goes in because the rows using this helper call their builder directly and look nothing up
// by effect id. It serves the builders that take a whole request instead of loose arguments, such
// as SpawnTypedSparkle and SpawnAngledHitFlash. Those read their settings from the request, so the
// edge rows in AddBuilderRows can steer them by changing only the fields of a copied FxRequest.
EffectSpawnRequest request_of(const FxRequest& r) { return SpawnRequestOf(r, 0); }

// A ground flame of `steps` steps along +x (against it for negative steps), registered.
void ground_flame(const FxRequest& r, float steps, bool strong)
{
    // The request is a local copy, so setting the step count and direction leaves the caller's
    // FxRequest as it was and the same row can be built again.
    EffectSpawnRequest q = request_of(r);
    // The sign carries the direction and the magnitude the count: 4.0f gives four steps along +x,
    // while the strong row's -3.0f gives three steps the other way with the direction vector below
    // unchanged.
    q.param1 = steps;
    q.rotation[0] = 1.0f;
    SpawnGroundFlame(q, 0xC8C85032u, strong)->Register(1);
}

// Both directions live at namespace scope because the row lambdas capture nothing. A local array
// in the function that builds the table would be out of reach of the lambdas, or gone by the time
// a row is run.
const float kUp[3] = {0, 1, 0};
const float kSide[3] = {1, 0.3f, 0};

using T = std::vector<std::wstring>;
// Stands in the sound column of rows that list no sounds. It is a global built at program start,
// so the Add functions must not be called from the initialiser of a global in another source file,
// where this may not exist yet.
const T none;

// The billboards, primitives, tubes, smoke, wind puffs and sparkles.
void AddBillboardAndSparkleRows(std::vector<FxEntry>& rows)
{
    // Each row gives a unique name, the function shown, the class expected, the lambda that spawns
    // it, its textures, its sounds and whether something is drawn in the first frame. Filling the
    // table spawns nothing; a lambda acts only when its row is run. Sizes follow the request while
    // times stay fixed: SpawnBillboard gets 2.0f * r.scale, so scale 1 gives 2 and scale 2 gives
    // 4, both with the same 0.6.
    const FamilyRow table[] = {
        {"SpawnBillboard", "SpawnBillboard", "CBillboard",
         [](const FxRequest& r) { SpawnBillboard(L"circle_11", r.position, 0.6, 2.0f * r.scale, 0xC8C86432u, 5); },
         {L"circle_11"}, none, true},
        {"SpawnBillboardQuickGrow", "SpawnBillboardQuickGrow", "CBillboard",
         [](const FxRequest& r) { SpawnBillboardQuickGrow(L"circle_04", r.position, 0.6, 2.0f * r.scale, 0x64FFFFFFu, 5); },
         {L"circle_04"}, none, true},
        {"SpawnPrimitive", "SpawnPrimitive", "CPrimitive",
         [](const FxRequest& r) { SpawnPrimitive(L"circle_11", r.position, 0.6, 2.0f * r.scale, 0xC86464C8u, kUp); },
         {L"circle_11"}, none, true},
        {"SpawnPrimitiveQuickGrow", "SpawnPrimitiveQuickGrow", "CPrimitive",
         [](const FxRequest& r) { SpawnPrimitiveQuickGrow(L"circle_30", r.position, 0.6, 2.0f * r.scale, 0xC8969632u, 5); },
         {L"circle_30"}, none, true},
        {"SpawnTubeEffect", "SpawnTubeEffect", "CEffectModel",
         [](const FxRequest& r) { SpawnTubeEffect(r.position, 0xC8C86432u, 3.0f * r.scale, 0x00C83232u, 0, 1.0f, 0.6); },
         {L"effect06"}, none, true},
        {"SpawnTubeEffectEx", "SpawnTubeEffectEx", "CEffectModel",
         [](const FxRequest& r) { SpawnTubeEffectEx(r.position, 0x506464C8u, 3.0f * r.scale, 0x64C85032u, 0, 1.0f, 0.6); },
         {L"effect06"}, none, true},
        {"SpawnBallStreak", "SpawnBallStreak", "CPrimitive",
         [](const FxRequest& r) { SpawnBallStreak(r.position, 0xC8C86432u, 1.0f, 0.2f, kSide, 3.0f * r.scale, 0.5); },
         {L"ball_03"}, none, true},
        {"SpawnSparkRay", "SpawnSparkRay", "CBillboard",
         [](const FxRequest& r) { SpawnSparkRay(r.position, 0xC8FFFFFFu, 0.5, 2.0f * r.scale, 0.4f, 0.5f, 3.0f); },
         {L"spark_ball"}, none, true},
        {"SpawnSmokePuff", "SpawnSmokePuff", "CBillboard",
         [](const FxRequest& r) { SpawnSmokePuff(r.position, 0xA0F0F0F0u, r.scale, kUp); }, {L"smoke"}, none, true},
        {"SpawnSmokeSpark", "SpawnSmokeSpark", "CBillboard",
         [](const FxRequest& r) { SpawnSmokeSpark(r.position, nullptr, 0.8, 0xA0F0F0F0u, r.scale); }, {L"smoke"}, none,
         true},
        {"SpawnWindSmoke", "SpawnWindSmoke", "CPrimitive",
         [](const FxRequest& r) { SpawnWindSmoke(r.position, 0x80FFFFFFu, 0.8, 0.5f * r.scale, 2.0f * r.scale, 5); },
         {L"wind_00"}, none, true},
        {"SpawnOrbitWind", "SpawnOrbitWind", "CPrimitive",
         [](const FxRequest& r) { SpawnOrbitWind(r.position, 0x80FFFFFFu, 0.5f, 1.5f, 2.0f * r.scale, 0.0f, 5, 1.0); },
         {L"wind_00"}, none, true},
        {"SpawnWindPuff", "SpawnWindPuff", "CBillboard",
         [](const FxRequest& r) { SpawnWindPuff(r.position, 0x80FFFFFFu, 5, 0.8, 0.5f * r.scale, 2.0f * r.scale); },
         {L"wind_03"}, none, true},
        {"SpawnCrossCircle", "SpawnCrossCircle", "CBillboard",
         [](const FxRequest& r) { SpawnCrossCircle(r.position, 0xC8C86432u, 0.8, 2.0f * r.scale, 0.3f, 0, 0.0); },
         {L"cross_01", L"circle_01"}, none, true},
        {"SpawnExplosionSprite", "SpawnExplosionSprite", "CBBSprite",
         [](const FxRequest& r) { SpawnExplosionSprite(r.position, false, 0.8, 2.5f * r.scale, 0.0); }, {L"explo_16"},
         none, true},
        {"SpawnBallParticles", "SpawnBallParticles", "CBillboard",
         [](const FxRequest& r) { SpawnBallParticles(r.position, 1.5f * r.scale, 0.3f * r.scale); }, {L"ball_02"}, none,
         true},
        {"SpawnShineFlash", "SpawnShineFlash", "CBillboard",
         [](const FxRequest& r) { SpawnShineFlash(r.position, 0xC86432u, 2.0f * r.scale, 0x00C83232u, 0.4, 0.0); },
         {L"shine_00", L"ball_03"}, none, true},
        {"SpawnBallSparkle", "SpawnBallSparkle", "CBillboard",
         [](const FxRequest& r) { SpawnBallSparkle(r.position, 0xC8C86432u, r.scale, 0, 0.0); },
         {L"ball_03", L"shine_00"}, none, true},
        {"SpawnColorSparkle", "SpawnColorSparkle", "CBillboard",
         [](const FxRequest& r) { SpawnColorSparkle(r.position, 0xC86464C8u, r.scale, 0x6464C8u, 0x3232C8u); },
         {L"ball_03", L"shine_00"}, {L"sb002", L"sb000"}, true},
        {"SpawnTypedSparkle", "SpawnTypedSparkle", "CBillboard",
         [](const FxRequest& r) { SpawnTypedSparkle(request_of(r)); }, {L"ball_03", L"shine_00"}, {L"sb002", L"sb000"},
         true},
    };
    // The table is a local that dies when this function returns, so nothing kept in rows may point
    // into it. Table order matters too, since later code finds rows by first match and by
    // position.
    AppendFamilyRows(rows, table);
}

// The hit billboards, bursts, rings, hit presets, blood and slashes.
void AddHitFlashRows(std::vector<FxEntry>& rows)
{
    // A name with a slash marks a second case of the same function. SpawnRingFlash runs once with
    // 2 rings and once with 0, and the second row drops circle_11 and circle_30 from its textures,
    // because those belong to the rings. When an argument changes which parts are spawned, the
    // texture list has to change with it. SpawnHitBurst and SpawnBallBurst are the two rows here
    // marked as drawing nothing in the first frame.
    const FamilyRow table[] = {
        {"SpawnHitBillboards", "SpawnHitBillboards", "CPrimitive",
         [](const FxRequest& r) { SpawnHitBillboards(r.position, 0xF0C83232u, 1.2f * r.scale, 12, 1.0f, 0.8, 0.0); },
         {L"hit2"}, none, true},
        {"SpawnHitStreaks", "SpawnHitStreaks", "CPrimitive",
         [](const FxRequest& r) { SpawnHitStreaks(r.position, 0xF0C83232u, 1.2f * r.scale, 12, 1.0f, 0.8, 0.0); },
         {L"hit2"}, none, true},
        {"SpawnBallScatter", "SpawnBallScatter", "CBillboard",
         [](const FxRequest& r) { SpawnBallScatter(r.position, 0xC8C86432u, r.scale); }, {L"ball_03"}, none, true},
        {"SpawnHitBurst", "SpawnHitBurst", "CPrimitive",
         [](const FxRequest& r) { SpawnHitBurst(r.position, 0xC8C86432u, 0.1f, r.scale, 0, 1.0, 0.0); }, {L"hit2"}, none,
         false},
        {"SpawnBallBurst", "SpawnBallBurst", "CPrimitive",
         [](const FxRequest& r) { SpawnBallBurst(r.position, 0x8CC86432u, 0.15f, r.scale, 8, 0.6, 0.0); }, {L"ball_03"},
         none, false},
        {"SpawnRingFlash", "SpawnRingFlash", "CBillboard",
         [](const FxRequest& r) { SpawnRingFlash(r.position, 0xF0C83232u, r.scale, 2, 1.4f, 0.0); },
         {L"shine_00", L"ball_03", L"circle_11", L"circle_30"}, none, true},
        {"SpawnRingFlash/no-rings", "SpawnRingFlash", "CBillboard",
         [](const FxRequest& r) { SpawnRingFlash(r.position, 0xF0C83232u, r.scale, 0, 1.4f, 0.0); },
         {L"shine_00", L"ball_03"}, none, true},
        {"SpawnDoubleRing", "SpawnDoubleRing", "CBillboard",
         [](const FxRequest& r) { SpawnDoubleRing(r.position, 0xC8C86432u, r.scale, 0.0); }, {L"circle_11"}, none, true},
        {"SpawnScatterHit", "SpawnScatterHit", "CBillboard", [](const FxRequest& r) { SpawnScatterHit(r.position, r.scale); },
         {L"ball_03", L"shine_00", L"circle_11", L"circle_30", L"hit2"}, none, true},
        {"SpawnScatterRing", "SpawnScatterRing", "CBillboard",
         [](const FxRequest& r) { SpawnScatterRing(r.position, r.scale); },
         {L"ball_03", L"shine_00", L"circle_11", L"circle_30"}, none, true},
        {"SpawnBurstHit", "SpawnBurstHit", "CPrimitive", [](const FxRequest& r) { SpawnBurstHit(r.position, r.scale); },
         {L"hit2", L"shine_00", L"ball_03"}, none, true},
        {"SpawnShineHitBurst", "SpawnShineHitBurst", "CPrimitive",
         [](const FxRequest& r) { SpawnShineHitBurst(r.position, r.scale); }, {L"hit2", L"shine_00", L"ball_03"}, none,
         true},
        {"SpawnHitFlashSet", "SpawnHitFlashSet", "CBillboard",
         [](const FxRequest& r) {
             // Both colours share the low 24 bits 0xC85032 and differ only in the top byte, 0xA0
             // against 0xDC, so a change of hue has to be made in both. Only the 2.0f argument
             // follows the request's scale; at scale 2 it becomes 4.0 while 0.4f and 1.2f stay
             // put.
             SpawnHitFlashSet(r.position, 0xA0C85032u, 2.0f * r.scale, 0.4f, 0xDCC85032u, 1.2f, true, 0.0);
         },
         {L"ball_03", L"ball_02", L"hit1", L"hit2"}, none, true},
        {"SpawnHitPresetOrange", "SpawnHitPresetOrange", "CBillboard",
         [](const FxRequest& r) { SpawnHitPresetOrange(r.position, r.scale, 0.3f); },
         {L"ball_03", L"ball_02", L"hit1", L"hit2"}, none, true},
        {"SpawnHitPresetOrangeStreaks", "SpawnHitPresetOrangeStreaks", "CBillboard",
         [](const FxRequest& r) { SpawnHitPresetOrangeStreaks(r.position, r.scale, 0.3f, 0.0); },
         {L"ball_03", L"ball_02", L"hit1", L"hit2"}, none, true},
        {"SpawnHitPresetPink", "SpawnHitPresetPink", "CBillboard",
         [](const FxRequest& r) { SpawnHitPresetPink(r.position, r.scale, 0.3f); },
         {L"ball_03", L"ball_02", L"hit1", L"hit2"}, none, true},
        {"SpawnHitPresetBlueSmall", "SpawnHitPresetBlueSmall", "CBillboard",
         [](const FxRequest& r) { SpawnHitPresetBlueSmall(r.position, r.scale, 0.3f); },
         {L"ball_03", L"ball_02", L"hit1", L"hit2"}, none, true},
        {"SpawnHitPresetBlue", "SpawnHitPresetBlue", "CBillboard",
         [](const FxRequest& r) { SpawnHitPresetBlue(r.position, r.scale, 0.3f); },
         {L"ball_03", L"ball_02", L"hit1", L"hit2"}, none, true},
        {"SpawnBallHitFlash", "SpawnBallHitFlash", "CBillboard",
         [](const FxRequest& r) { SpawnBallHitFlash(r.position, 0xC8C86432u, r.scale, 0.0); }, {L"ball_02", L"hit1"},
         none, true},
        {"SpawnBloodSpray", "SpawnBloodSpray", "CBBSprite", [](const FxRequest& r) { SpawnBloodSpray(r.position, r.scale); },
         {L"blood_00"}, none, true},
        {"SpawnBloodSplash", "SpawnBloodSplash", "CBBSprite",
         [](const FxRequest& r) { SpawnBloodSplash(r.position, r.scale); }, {L"blood_00"}, none, true},
        {"SpawnSlashLines", "SpawnSlashLines", "CBillboard",
         [](const FxRequest& r) { SpawnSlashLines(r.position, r.scale, 0.6f, 1.2f, 0.3); }, {L"hit2"}, none, true},
        {"SpawnCrossSlash", "SpawnCrossSlash", "CBillboard",
         [](const FxRequest& r) { SpawnCrossSlash(r.position, r.scale, 0.6f); },
         {L"hit2", L"ball_03", L"shine_00", L"circle_11", L"circle_30"}, none, true},
        {"SpawnAngledHitFlash", "SpawnAngledHitFlash", "CBillboard",
         [](const FxRequest& r) { SpawnAngledHitFlash(request_of(r), 0.0); }, {L"ball_03", L"ball_02", L"hit1", L"hit2"},
         none, true},
        {"SpawnAngledHit", "SpawnAngledHit", "CBillboard", [](const FxRequest& r) { SpawnAngledHit(request_of(r)); },
         {L"ball_03", L"ball_02", L"hit1", L"hit2"}, {L"sb024"}, true},
        {"SpawnCrossShrink", "SpawnCrossShrink", "CBillboard",
         [](const FxRequest& r) { SpawnCrossShrink(r.position, r.scale); }, {L"cross_01"},
         {L"ef014", L"ef044", L"ef109b"}, true},
    };
    // SpawnAngledHitFlash and SpawnBallScatter from this table are looked up again by name in
    // AddBuilderRows to derive edge cases, so renaming either here means changing the lookup as
    // well.
    AppendFamilyRows(rows, table);
}

// The emitting classes: concentration, smoke, explosions, flames and aura particles.
void AddFlameAndAuraRows(std::vector<FxEntry>& rows)
{
    // Several rows construct a class with new and drop the pointer, so they count on the
    // constructor to hand the object to the effect engine; SpawnGroundFlame's result is instead
    // registered explicitly in ground_flame. SpawnCrossTrail has to stay the last row, because
    // AddBuilderRows copies whatever row ends the list. The two CGroundFlame rows share a helper,
    // and the strong one lists the extra sound ef063.
    const FamilyRow table[] = {
        {"CConcentrate", "efEffect::CConcentrate", "efEffect::CConcentrate",
         [](const FxRequest& r) {
             // The long literals are the float values 0.15f and 0.005f written out as doubles.
             // Shortening them to 0.15 and 0.005 would pass slightly different numbers, which can
             // matter where output is compared exactly.
             new efEffect::CConcentrate(r.position, 0x786464C8u, 0, 5, 0.15000000596046448, 0.004999999888241291,
                                        4.0f * r.scale, 0.2f * r.scale);
         },
         {L"ball_03", L"ball_05"}, none, false},
        {"CSmokeBall", "efEffect::CSmokeBall", "efEffect::CSmokeBall",
         [](const FxRequest& r) { new efEffect::CSmokeBall(r.position, 0, 0, 0, 1.5); }, {L"smoke_00"}, {L"ef072"}, false},
        {"CExplode/ring", "efEffect::CExplode", "efEffect::CExplode",
         [](const FxRequest& r) {
             // The fourth argument is a scaled length here, 3.0f at scale 1, and the third is
             // zero. The volume row below uses the same two places differently, so the pair of
             // rows covers both forms of the constructor's input.
             new efEffect::CExplode(r.position, 1.5f * r.scale, 0.0f, 3.0f * r.scale, false, 0xC8C85032u, -1, false, 0.5);
         },
         {L"explo_00"}, none, false},
        {"CExplode/volume", "efEffect::CExplode", "efEffect::CExplode",
         [](const FxRequest& r) {
             // kExplodeVolume takes the place of the ring row's scaled length and selects the
             // other form, so it must be passed exactly as it is. Multiplying it by r.scale, as is
             // done with the lengths beside it, would turn it into an ordinary number.
             new efEffect::CExplode(r.position, 1.5f * r.scale, 2.0f * r.scale, efEffect::kExplodeVolume, true,
                                    0xC8C85032u, -1, true, 0.5);
         },
         {L"explo_00"}, none, false},
        {"SpawnExplosion", "SpawnExplosion", "efEffect::CExplode",
         [](const FxRequest& r) { SpawnExplosion(r.position, 0xC8C85032u, r.scale); },
         {L"effect06", L"smoke", L"explo_00"}, {L"ef060", L"ef061"}, true},
        {"SpawnSmokeCloud2", "SpawnSmokeCloud2", "efEffect::CSmoke",
         [](const FxRequest& r) { SpawnSmokeCloud2(r.position, 0xA0F0F0F0u, r.scale, nullptr, 0.0); }, {L"smoke"}, none,
         false},
        {"CGroundFlame", "SpawnGroundFlame", "efEffect::CGroundFlame",
         [](const FxRequest& r) { ground_flame(r, 4.0f, false); },
         {L"smoke_00", L"wind_00"}, {L"ef064"}, false},
        {"CGroundFlame/strong-backwards", "SpawnGroundFlame", "efEffect::CGroundFlame",
         [](const FxRequest& r) { ground_flame(r, -3.0f, true); },
         {L"smoke_00", L"wind_00"}, {L"ef064", L"ef063"}, false},
        {"CFlame", "efEffect::CFlame", "efEffect::CFlame",
         [](const FxRequest& r) {
             // The three doubles come before the position in this constructor, unlike in the
             // neighbouring rows, so an argument list copied from one of those does not fit. The
             // two lengths follow the scale and keep their ratio of 1 to 2 at whatever scale is
             // asked for.
             new efEffect::CFlame(0.4, 0.4, 0.03, r.position, 1.5f * r.scale, 3.0f * r.scale, 0xC8C85032u);
         },
         {L"smoke_00"}, none, false},
        {"SpawnFlameParticle", "SpawnFlameParticle", "CBillboard",
         [](const FxRequest& r) { SpawnFlameParticle(r.position, 0xC8C85032u, r.scale, 3.0f * r.scale, 0.4); },
         {L"smoke_00"}, none, true},
        {"SpawnGlowParticle", "SpawnGlowParticle", "CBillboard",
         [](const FxRequest& r) { SpawnGlowParticle(r.position, 0.5f * r.scale, 0x646464C8u, 0x32000000u, 5, 1.0); },
         {L"ball_02"}, none, true},
        {"SpawnRedAuraParticles", "SpawnRedAuraParticles", "CBillboard",
         [](const FxRequest& r) { SpawnRedAuraParticles(r.position, r.scale, 0.5f); }, {L"ball_02"}, none, true},
        {"SpawnWateryAuraParticles", "SpawnWateryAuraParticles", "CBillboard",
         [](const FxRequest& r) { SpawnWateryAuraParticles(r.position, r.scale, 0.5f); }, {L"ball_02"}, none, true},
        {"SpawnBlueAuraParticles", "SpawnBlueAuraParticles", "CBillboard",
         [](const FxRequest& r) { SpawnBlueAuraParticles(r.position, r.scale, 0.5f); }, {L"ball_02"}, none, true},
        {"SpawnPulseAuraParticles", "SpawnPulseAuraParticles", "CBillboard",
         [](const FxRequest& r) { SpawnPulseAuraParticles(r.position, r.variant, r.scale, 0.5f); }, {L"ball_02"}, none,
         true},
        {"SpawnElementAuraParticles", "SpawnElementAuraParticles", "CBillboard",
         [](const FxRequest& r) { SpawnElementAuraParticles(r.position, r.variant, r.scale, 0.5f); }, {L"ball_02"},
         none, true},
        {"SpawnFlickerBall", "SpawnFlickerBall", "CBillboard",
         [](const FxRequest& r) { SpawnFlickerBall(r.position, r.target, 0xC86464C8u, 0.5f * r.scale, 1.0); },
         {L"ball_02"}, none, true},
        {"SpawnCrossTrail", "SpawnCrossTrail", "CBBAfter",
         [](const FxRequest& r) { SpawnCrossTrail(r.position, r.target, 0xC86464C8u, 0.5f * r.scale, 1.0); },
         {L"cross_00"}, none, true},
    };
    // After this call the last element of rows is SpawnCrossTrail, and the first edge case in
    // AddBuilderRows depends on that.
    AppendFamilyRows(rows, table);
}

} // namespace

// Three tables are appended first, then edge cases are made by copying finished rows and changing
// their name and request. A copy keeps the original's builder, class, textures, sounds and
// first-frame flag, so a variant made this way suits only a case where those still hold. A case
// that needs other textures gets a table row of its own, as SpawnRingFlash/no-rings does.
void AddBuilderRows(std::vector<FxEntry>& rows)
{
    // All three calls have to come before the edge cases, which search the finished list by name.
    // The flame table goes last because the row right after it is copied from the end of the list.
    AddBillboardAndSparkleRows(rows);
    AddHitFlashRows(rows);
    AddFlameAndAuraRows(rows);
    // Edge cases.
    for (FxEntry e : {rows[rows.size() - 1]}) {
        // The loop variable is a copy taken before the push, so growing the vector cannot disturb
        // it. The new name keeps the two rows apart for a search that stops at the first match.
        e.name = "SpawnCrossTrail/no-target";
        rows.push_back(e);
    }
    // Rows are returned by value on purpose. The caller edits the result and pushes it back, and a
    // reference into the vector could dangle once push_back reallocates; editing through it would
    // also change the original row. The search is linear and the first match wins, including rows
    // that were in the list before this function ran.
    auto find = [&](const char* name) {
        for (const FxEntry& e : rows)
            if (e.name == name)
                return e;
        // A name that matches nothing yields the first row of the list, so the names passed below
        // must match the tables letter for letter. The list cannot be empty here, since the three
        // tables have already been appended.
        return rows.front();
    };
    FxEntry angled = find("SpawnAngledHitFlash");
    angled.name = "SpawnAngledHitFlash/negative";
    // The builder takes its whole input from the request, so these two fields are enough to change
    // the case: an angle of -90 in param1 and 9 in param2.
    angled.request.param1 = -90.0f;
    angled.request.param2 = 9.0f;
    rows.push_back(angled);
    // The same object is reused after its first push, so param2 is still 9 and this row differs
    // from the previous one only in its name and param1. The row already in the list is a separate
    // copy and keeps -90.
    angled.name = "SpawnAngledHitFlash/nan-angle";
    // A NaN compares false with every number, itself included, so a range test or clamp written
    // with plain comparisons may let it through. The row exercises that path.
    angled.request.param1 = std::nanf("");
    rows.push_back(angled);
    FxEntry typed = find("SpawnTypedSparkle");
    typed.name = "SpawnTypedSparkle/type-7";
    // The type number travels as a float in param1, because SpawnTypedSparkle receives nothing but
    // the request.
    typed.request.param1 = 7.0f;
    rows.push_back(typed);
    FxEntry pulse = find("SpawnPulseAuraParticles");
    pulse.name = "SpawnPulseAuraParticles/index-5";
    // The row's lambda hands r.variant straight to SpawnPulseAuraParticles, so the builder
    // receives index 5 while scale and position stay as in the base row.
    pulse.request.variant = 5;
    rows.push_back(pulse);
    FxEntry scatter = find("SpawnBallScatter");
    scatter.name = "SpawnBallScatter/size-6";
    // SpawnBallScatter gets r.scale with no factor in front, so a scale of 6 is exactly the size 6
    // in the row's name. For a row that passes 2.0f * r.scale the same setting would mean 12.
    scatter.request.scale = 6.0f;
    rows.push_back(scatter);
}

} // namespace fxview
