// Catalogue rows of the battle's most common effects: the rising pillars, and the pop-ups, hit
// flashes, petals, knife slashes and skill hits beside them.
#include "tools/fxview/catalogue_rows.h"

#include <cmath>

#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/healing_column.h"
#include "effect/visual2/hit_flash.h"
#include "effect/visual2/ice_row.h"
#include "effect/visual2/knife.h"
#include "effect/visual2/machine_gun.h"
#include "effect/visual2/ring_column.h"
#include "effect/visual2/rotate_attack.h"
#include "effect/visual2/rotate_blow.h"
#include "effect/visual2/shear_hit.h"
#include "effect/visual2/skill_hit.h"
#include "effect/visual2/petal.h"
#include "effect/visual2/popup.h"
#include "effect/visual2/sword_skill.h"
#include "effect/visual2/thrust.h"
#include "effect/visual2/upper.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

// These lists are vectors filled at start-up, in the order they stand here, before any function of
// this file may read them. An initialiser of a global in another source file could run earlier and
// find them still empty, so the rows should be gathered from ordinary code. A name shared by
// several rows belongs here; a row with one texture more, such as SpawnUpperPentagram with
// magic_00, spells out its own list.
const T kUpperTextures = {L"effect09", L"ball_02"};
// Goes with the CUpper rows that pass true as the fifth argument. CUpper/black passes false there
// and lists no sounds, so flag and list have to change together.
const T kUpperSounds = {L"ef064", L"ef109", L"ef802"};
// Shared by the four thrust rows, whether they call the constructor or a spawner. Their sounds
// differ: the two bare constructor rows list none, and the two spawner rows each name their own.
const T kThrustTextures = {L"ball_02", L"explo_00", L"circle_11", L"circle_04", L"effect06", L"effect09", L"effect01",
                           L"spark_ball"};
// The blue, orange and spear rows all use this list. Each of its names is also in kKnifeTextures,
// which adds circle_02, circle_04 and spark_ball.
const T kFlashTextures = {L"ball_03", L"ball_02", L"hit1", L"hit2", L"shine_00", L"circle_11", L"circle_30"};
// Unit vector along x, the direction given to the thrusts and to CIceNeedle2. It stands at
// namespace scope so that the rows' lambdas can use it without a capture.
const float kAlong[3] = {1.0f, 0.0f, 0.0f};
// Complete for CAreaHealing and SpawnHealingColumnBlue. The rain and leaf rows need these three
// and one more each (ball_02, leaf00), so they write their lists out, and a change here has to be
// repeated there.
const T kHealTextures = {L"cross_00", L"cross_01", L"circle_01"};
// Used on both sides of the file: by the slash rows, by two billboard bursts beside them, and by
// the flurry rows that are built by id in add_popup_rows.
const T kKnifeTextures = {L"ball_03", L"ball_02", L"circle_11", L"circle_30", L"circle_02", L"circle_04", L"hit1",
                          L"hit2", L"shine_00", L"spark_ball"};
// For the rows that sound the whole set. The flurries by id name just ef908, and
// SpawnRingScatterBurst has a list of its own that shares four of these names.
const T kKnifeSounds = {L"ef908", L"sb020", L"ef909", L"ef933", L"ef044", L"ef703", L"sb006"};

// The class frame's "every P seconds" on its own: a billboard every 0.25 s, so that a long step
// shows how many times one step acts (0.7 to 1.4 s crosses three quarters).
class CEveryQuarter : public efEffect::CFrameEffect {
public:
    // The row that makes this object drops the pointer it gets from new, so nothing in this file
    // deletes it or calls its Update. The group handed to the base class is the one thing that
    // says where it belongs.
    explicit CEveryQuarter(const float* position) : CFrameEffect(kEffectUpdateOnlyGroup)
    {
        // Copies the three numbers instead of keeping the pointer, because Update needs them in
        // later frames, when the request they came from may be gone.
        for (int i = 0; i < 3; ++i)
            m_position[i] = position[i];
    }
    // Does not advance the clock itself: m_elapsed and the count of crossings both come from the
    // base class.
    bool Update(double dt) override
    {
        // Every gives a count, not a yes or no, so one long step makes several billboards at once,
        // all at the same point. A step from 0.3 to 0.45 s crosses no quarter and the loop body is
        // skipped; one from 0.9 to 1.3 s crosses 1.0 and 1.25 and makes two. The counter is
        // unsigned, which is why the test is for more than zero before each decrement.
        for (std::uint64_t n = Every(0.25, dt); n > 0; --n)
            efEffect::SpawnChildBillboard(5, efEffect::ChildParams(m_position, 0.5f, 0.5f, 0xFFFFFFFFu), 0.2,
                                          L"ball_02");
        // Turns false as soon as m_elapsed reaches 3.0, that value included. The billboards of the
        // step come first, so the last step still makes its own.
        return m_elapsed < 3.0;
    }
    // Has no initial value: it is undefined until the constructor's loop has filled it, which is
    // after the base constructor has run.
    float m_position[3];
};

// The id is a template argument because FxEntry::build is a plain function pointer and cannot
// carry a number along. Each id therefore gets a function of its own. The table repeats the id in
// its own column, and the two must agree, or the entry would name one effect and build another.
template <int Id> void spawn_id(const FxRequest& r) { SpawnEffectById(SpawnRequestOf(r, Id)); }
// The same for an id that hands its effect back: the row registers it.
template <int Id> void spawn_id_taken(const FxRequest& r) { TakeEffect(SpawnEffectById(SpawnRequestOf(r, Id))); }

// Sets the two parameters and leaves the rest at the defaults: the origin, scale 1 and variant 0.
// The flurry rows and id:213 use it too, so param1 is not a pop-up's number in every row.
FxRequest popup_request(float number, float big)
{
    FxRequest r;
    r.param1 = number;
    r.param2 = big;
    return r;
}

// The pop-ups by id, each with a number that shows its row, and the flurries whose counts come
// from a request.
void add_popup_rows(std::vector<FxEntry>& rows)
{
    const T digits = {L"bt_number"};
    // Unlike the family tables this one has a column for the id and none for builder or class, as
    // all its rows go through SpawnEffectById. Sounds come last with a default, so silent rows can
    // leave them out. The numbers cover zero, both signs and a ten-digit value: 1e9 is exact in a
    // float and still fits a signed 32-bit integer. NaN fails every ordered comparison, so a range
    // check may not stop it. The CPopup rows repeat ids 712 and 709 under a second name for
    // FindEntry.
    const struct {
        const char* name;
        void (*build)(const FxRequest&);
        int id;
        FxRequest request;
        T textures;
        T sounds = {};
    } table[] = {
        {"id:708", spawn_id<708>, 708, {}, {L"bt_miss"}},
        {"id:709", spawn_id<709>, 709, {}, {L"B_lvup"}},
        {"id:710", spawn_id<710>, 710, popup_request(0.0f, 0.0f), digits},
        {"id:711", spawn_id<711>, 711, popup_request(1234.0f, 1.0f), digits},
        {"id:712", spawn_id<712>, 712, popup_request(1234.0f, 0.0f), digits},
        {"id:713", spawn_id<713>, 713, popup_request(-56.0f, 1.0f), digits},
        {"id:714", spawn_id<714>, 714, popup_request(-7.0f, 0.0f), digits},
        {"id:715", spawn_id<715>, 715, popup_request(1e9f, 0.0f), digits},
        {"id:716", spawn_id<716>, 716, popup_request(42.0f, 0.0f), digits},
        {"SpawnKnifeFlurryShort/zero", spawn_id<233>, 233, popup_request(0.0f, 0.0f), kKnifeTextures, {L"ef908"}},
        {"SpawnKnifeFlurryShort/nan", spawn_id<233>, 233, popup_request(std::nanf(""), std::nanf("")), kKnifeTextures,
         {L"ef908"}},
        {"SpawnKnifeFlurryLong/huge", spawn_id<234>, 234, popup_request(1e9f, 0.0f), kKnifeTextures, {L"ef908"}},
        {"id:213", spawn_id_taken<213>, 213, popup_request(6.0f, 0.0f),
         {L"hit1", L"shine_00", L"ball_02", L"ball_03", L"ball_05"}, {L"ef044"}},
        {"CPopup/1234", spawn_id<712>, 712, popup_request(1234.0f, 0.0f), digits},
        {"CPopup/level-up", spawn_id<709>, 709, {}, {L"B_lvup"}},
    };
    // The braces fill FxEntry in the order its fields are declared: name, builder, an empty class,
    // id, function, request, textures, sounds, and an empty list of models. Name, builder and
    // class are all strings, so swapping them would still compile. Reach and the scene flags keep
    // their defaults.
    for (const auto& row : table) {
        FxEntry entry{row.name, "SpawnEffectById", "", row.id, row.build, row.request, row.textures, row.sounds, {}};
        // The pop-ups' billboards come with their one update and show from the frame after; the
        // flurries' cuts start on a timer.
        entry.draws_at_once = false;
        // Stores a copy with its own strings and lists, since the table is gone when the function
        // returns.
        rows.push_back(entry);
    }
}

// A pillar makes its first streaks in its second update; they show from the frame after.
const FxRequest wide = [] {
    // Half size, for SpawnUpperPentagram alone. Its lambda hands r.scale on unchanged, so the
    // spawner gets 0.5.
    FxRequest r;
    r.scale = 0.5f;
    return r;
}();
// The pillar of light stands far off so that all of it is in view.
const FxRequest tall = [] {
    // Both CNadrelSkill7 rows take this request together with a reach of 100. Reach is measured
    // from the row's own point, so the 120 units of distance do not use any of it up.
    FxRequest r;
    r.position[2] = 120.0f;
    return r;
}();

// The frame counter, the upper strikes and the thrusts.
void AddUpperAndThrustRows(std::vector<FxEntry>& rows)
{
    // After the sounds come the flag for drawing at once, then the request and the reach, which
    // most rows leave out. The lambdas capture nothing, and that is what lets them turn into plain
    // function pointers; anything beyond the request has to be a constant or stand at namespace
    // scope.
    const FamilyRow table[] = {
        {"frame/every-quarter", "CEveryQuarter", "CEveryQuarter", [](const FxRequest& r) { new CEveryQuarter(r.position); },
         {L"ball_02"}, {}, false},
        {"CUpper", "CUpper", "efEffect::CUpper",
         [](const FxRequest& r) { new efEffect::CUpper(r.position, r.scale, 0xC8C85032u, 1.0f, true, 5); },
         kUpperTextures, kUpperSounds, false},
        {"CUpper/black", "CUpper", "efEffect::CUpper",
         [](const FxRequest& r) { new efEffect::CUpper(r.position, r.scale, 0xC8000000u, 1.0f, false, 5); },
         kUpperTextures, {}, false},
        {"CUpper/pair", "CUpper", "efEffect::CUpper",
         [](const FxRequest& r) {
             // Two strikes at one point, made in the same call so that they start together. Their
             // colours differ in a single byte, 0x32 against 0x50.
             new efEffect::CUpper(r.position, r.scale, 0xC8C83232u, 1.0f, true, 5);
             // The same arguments as the plain CUpper row, so the pair can be compared with that
             // row to see what the first strike adds.
             new efEffect::CUpper(r.position, r.scale, 0xC8C85032u, 1.0f, true, 5);
         },
         kUpperTextures, kUpperSounds, false},
        {"SpawnUpperTriple", "SpawnUpperTriple", "efEffect::CUpper",
         [](const FxRequest& r) { SpawnUpperTriple(r.position, r.scale); }, kUpperTextures, {L"ef026", L"ef098"},
         false},
        {"SpawnUpperTripleLow", "SpawnUpperTripleLow", "efEffect::CUpper",
         [](const FxRequest& r) { SpawnUpperTripleLow(r.position, r.scale); }, kUpperTextures,
         {L"ef026", L"ef098", L"sb022", L"sb023"}, false},
        {"SpawnUpperPentagram", "SpawnUpperPentagram", "efEffect::CUpper",
         [](const FxRequest& r) { SpawnUpperPentagram(r.position, r.scale); }, {L"magic_00", L"effect09", L"ball_02"},
         {L"ef064", L"ef109", L"ef802", L"ef104"}, true, wide},
        {"CHitThrust3", "CHitThrust3", "efEffect::CHitThrust3",
         [](const FxRequest& r) { new efEffect::CHitThrust3(r.position, kAlong, false, r.scale); }, kThrustTextures, {},
         false},
        {"CHitThrust3/blue", "CHitThrust3", "efEffect::CHitThrust3",
         [](const FxRequest& r) { new efEffect::CHitThrust3(r.position, kAlong, true, r.scale); }, kThrustTextures, {},
         false},
        {"SpawnHitThrust3Blue", "SpawnHitThrust3Blue", "efEffect::CHitThrust3",
         [](const FxRequest& r) { SpawnHitThrust3Blue(r.position, kAlong, r.scale); }, kThrustTextures,
         {L"ef704", L"ef933", L"ef061", L"ef806"}, true},
        {"SpawnHitThrust3/delayed", "SpawnHitThrust3", "efEffect::CHitThrust3",
         [](const FxRequest& r) { SpawnHitThrust3(r.position, kAlong, r.scale, 0.3); }, kThrustTextures,
         {L"ef704", L"ef044"}, false},
    };
    AppendFamilyRows(rows, table);
}

// The spark swirls, hit flashes and rings, the knife slashes and ring columns.
void AddHitFlashAndKnifeRows(std::vector<FxEntry>& rows)
{
    // Sizes follow the request while times and counts are fixed in the lambdas: CKnifeSkill gets
    // 7.5 at scale 1 and 3.75 at scale 0.5, but 0.3 either way. SpawnSakuraFlurry takes only the
    // position, so a changed scale does nothing to it. Its empty braces stand for a default
    // request, needed to get to the next column, where it raises the reach from 50 to 80.
    const FamilyRow table[] = {
        {"SpawnSparkSwirl", "SpawnSparkSwirl", "CBillboard",
         [](const FxRequest& r) { SpawnSparkSwirl(r.position, 0x00C83232u, r.scale); }, {L"spark_ball"}, {}, false},
        {"SpawnComboAura", "SpawnComboAura", "efEffect::CCombo",
         [](const FxRequest& r) { SpawnComboAura(r.position, 3, r.scale); },
         {L"circle_02", L"circle_18", L"effect06", L"effect09"}, {L"ef802"}, true},
        {"SpawnBlueHitFlash", "SpawnBlueHitFlash", "CBillboard",
         [](const FxRequest& r) { SpawnBlueHitFlash(r.position, r.scale, 0.3f); }, kFlashTextures, {}, true},
        {"SpawnBlueHitRings", "SpawnBlueHitRings", "CBillboard",
         [](const FxRequest& r) { SpawnBlueHitRings(r.position, r.scale, 0.3f); }, kFlashTextures, {}, true},
        {"SpawnOrangeHitFlash", "SpawnOrangeHitFlash", "CBillboard",
         [](const FxRequest& r) { SpawnOrangeHitFlash(r.position, r.scale, 0.3f); }, kFlashTextures, {}, true},
        {"SpawnOrangeHitRings", "SpawnOrangeHitRings", "CBillboard",
         [](const FxRequest& r) { SpawnOrangeHitRings(r.position, r.scale, 0.3f); }, kFlashTextures, {}, true},
        {"SpawnSpearHitFlash", "SpawnSpearHitFlash", "CBillboard",
         [](const FxRequest& r) { SpawnSpearHitFlash(r.position, r.scale); }, kFlashTextures, {}, true},
        {"CKnifeSkill", "CKnifeSkill", "efEffect::CKnifeSkill",
         [](const FxRequest& r) { new efEffect::CKnifeSkill(7.5f * r.scale, r.position, 0x786464C8u, 0.3f, 1.0f); },
         {L"ball_03"}, {}, false},
        {"SpawnKnifeSlashDefault", "SpawnKnifeSlashDefault", "efEffect::CKnifeSkill",
         [](const FxRequest& r) { SpawnKnifeSlashDefault(r.position, r.scale); }, kKnifeTextures, kKnifeSounds, true},
        {"SpawnKnifeCombo", "SpawnKnifeCombo", "efEffect::CKnifeSkill",
         [](const FxRequest& r) { SpawnKnifeCombo(r.position, 3, r.scale, 0.1); }, kKnifeTextures, kKnifeSounds, true},
        {"SpawnSakuraFlurry", "SpawnSakuraFlurry", "efEffect::CKnifeSkill",
         [](const FxRequest& r) { SpawnSakuraFlurry(r.position); },
         {L"ball_03", L"ball_02", L"hit1", L"hit2", L"shine_00", L"sakura"}, kKnifeSounds, true, {}, 80.0f},
        {"SpawnKnifeSlashBurst", "SpawnKnifeSlashBurst", "efEffect::CKnifeSkill",
         [](const FxRequest& r) { SpawnKnifeSlashBurst(r.position, 0xC8643296u, r.scale, 7.5f * r.scale, 0.4f); },
         kKnifeTextures, {}, true},
        {"SpawnKnifeRingSlash", "SpawnKnifeRingSlash", "efEffect::CKnifeSkill",
         [](const FxRequest& r) { SpawnKnifeRingSlash(r.position, 0xC86464C8u, r.scale, 0.4f); }, kKnifeTextures,
         kKnifeSounds, true},
        {"SpawnDoubleKnifeSlash", "SpawnDoubleKnifeSlash", "efEffect::CKnifeSkill",
         [](const FxRequest& r) { SpawnDoubleKnifeSlash(r.position, r.scale); }, kKnifeTextures, kKnifeSounds, true},
        {"SpawnRingScatterBurst", "SpawnRingScatterBurst", "CBillboard",
         [](const FxRequest& r) { SpawnRingScatterBurst(r.position, r.scale); }, kKnifeTextures,
         {L"sb005", L"sb001", L"sb006", L"ef933", L"ef044", L"ef703"}, true},
        {"SpawnKnifeSparkBurst", "SpawnKnifeSparkBurst", "CBillboard",
         [](const FxRequest& r) { SpawnKnifeSparkBurst(r.position, r.scale, 0.1); }, kKnifeTextures, {}, false},
        {"SpawnRingColumn", "SpawnRingColumn", "CPrimitive",
         [](const FxRequest& r) { SpawnRingColumn(r.position, 2.0f * r.scale); }, {L"s_ring0", L"ball_02"},
         {L"ef805", L"ef071", L"ef108"}, true},
        {"SpawnRingPentacle", "SpawnRingPentacle", "CPrimitive",
         [](const FxRequest& r) { SpawnRingPentacle(r.position, 2.0f * r.scale); },
         {L"s_ring0", L"circle_04", L"ball_02"}, {L"ef805", L"ef071", L"ef108", L"ef107"}, true},
    };
    AppendFamilyRows(rows, table);
}

// The skill hits, the machine gun, rotating blows, sword skills, healing and petals.
void AddSkillHitAndHealingRows(std::vector<FxEntry>& rows)
{
    // Many rows multiply the scale by a factor of their own, from 0.3 for CSkillHit1 up to 10
    // inside CSakura, so scale 1 is not the same size from row to row. The two CNadrelSkill7 rows
    // cover both values of its flag: with true the lists hold beam_00, thunder_00 and sounds, with
    // false beam_02, thunder_04 and none. Flag and lists have to be changed together.
    const FamilyRow table[] = {
        {"CSkillHit10", "CSkillHit10", "efEffect::CSkillHit10",
         [](const FxRequest& r) {
             // Points along y, where the thrusts and the ice row point along x. It is declared
             // inside the lambda because a local of the enclosing function would need a capture.
             const float up[3] = {0.0f, 1.0f, 0.0f};
             new efEffect::CSkillHit10(r.position, up, true, 0.5f * r.scale);
         },
         {L"effect06", L"effect01", L"circle_11", L"Circle_11", L"wind_00", L"ball_03", L"ball_05"},
         {L"se910", L"se911", L"ef060", L"ef073", L"ef704"}, false},
        {"SpawnSkillHit10Ring", "SpawnSkillHit10Ring", "efEffect::CSkillHit10",
         [](const FxRequest& r) { SpawnSkillHit10Ring(r.position, r.scale); },
         {L"effect06", L"effect01", L"circle_11", L"circle_04", L"wind_00", L"ball_03", L"ball_05"},
         {L"se910", L"se911", L"ef060", L"ef073", L"ef704", L"ef933"}, true},
        {"SpawnSkillHitPillar", "SpawnSkillHitPillar", "CEffectModel",
         [](const FxRequest& r) { SpawnSkillHitPillar(r.position, 2.0f * r.scale); },
         {L"effect06", L"effect01", L"Circle_11", L"smoke"}, {L"se910", L"ef060", L"ef073"}, true},
        {"CSkillHit1", "CSkillHit1", "efEffect::CSkillHit1",
         [](const FxRequest& r) { new efEffect::CSkillHit1(r.position, 0.3f * r.scale); },
         {L"effect06", L"circle_18", L"ball_03", L"ball_05"}, {}, false},
        {"CIceNeedle2", "CIceNeedle2", "efEffect::CIceNeedle2",
         [](const FxRequest& r) { new efEffect::CIceNeedle2(r.position, kAlong, 3, 3.5f * r.scale); },
         {L"ice_00", L"ice_01", L"cross_00", L"wind_00", L"ball_02", L"circle_04"}, {L"ef051", L"ef095", L"ef376"},
         false},
        {"CMachineGun", "SpawnMachineGunShot", "efEffect::CMachineGun",
         [](const FxRequest& r) {
             // This spawner takes a whole request instead of separate arguments. RowRequest comes
             // first and the fields below are set over its result; in the other order they would
             // be lost.
             EffectSpawnRequest q = RowRequest(r);
             // Replaces whatever param1 the row's request had. At scale 1 this is 6, the same
             // value that the id:213 row passes.
             q.param1 = 6.0f * r.scale;
             // Only the first component is set; the other two stay as RowRequest left them.
             q.rotation[0] = 1.0f;
             // The spawner returns its effect, so the row has to hand it to TakeEffect, as
             // spawn_id_taken does for id 213.
             TakeEffect(SpawnMachineGunShot(q));
         },
         {L"hit1", L"shine_00", L"ball_02", L"ball_03", L"ball_05"}, {L"ef044"}, true},
        {"SpawnRotateBlow", "SpawnRotateBlow", "efEffect::CRotateBlow",
         [](const FxRequest& r) { SpawnRotateBlow(r.position, 3.0f * r.scale); },
         {L"effect01", L"effect06", L"circle_11", L"circle_04", L"wind_00", L"spark_ball", L"smoke"},
         {L"ef909", L"ef933", L"ef044", L"ef703", L"ef061", L"ef810"}, true},
        {"SpawnShearHit", "SpawnShearHit", "efEffect::CShearHit",
         [](const FxRequest& r) { SpawnShearHit(r.position, 2.0f * r.scale); },
         {L"recite_0", L"ball_03", L"effect06", L"explo_00", L"spark_ball"},
         {L"ef073", L"ef060", L"ef061", L"ef704", L"ef803"}, true},
        {"SpawnHeavyHitBurst", "SpawnHeavyHitBurst", "CBillboard",
         [](const FxRequest& r) { SpawnHeavyHitBurst(r.position, true, 2.0f * r.scale, 1.0f); },
         {L"hit2", L"shine_00", L"ball_03", L"explo_00", L"circle_11", L"circle_04", L"streak"},
         {L"ef073", L"ef060", L"ef061", L"ef704", L"ef803", L"ef703", L"ef078c"}, true},
        {"SpawnRotateAttack", "SpawnRotateAttack", "efEffect::CRotateAttack",
         [](const FxRequest& r) { SpawnRotateAttack(r.position, 3.0f * r.scale); },
         {L"effect09", L"circle_11", L"circle_04", L"hit2", L"ball_03"}, {L"ef060", L"ef073", L"ef704", L"ef810"},
         true},
        {"CSwordSkill", "CSwordSkill", "efEffect::CSwordSkill",
         [](const FxRequest& r) { new efEffect::CSwordSkill(r.position, 1.2f, true, 6.0f * r.scale, 9.0f * r.scale); },
         {L"effect09", L"ball_02", L"circle_11", L"effect06", L"thunder_00"},
         {L"ef908", L"ef933", L"ef060", L"ef153", L"ef931"}, false},
        {"CNadrelSkill7", "CNadrelSkill7", "efEffect::CNadrelSkill7",
         [](const FxRequest& r) { new efEffect::CNadrelSkill7(r.position, true, 0.0, 3.0f * r.scale); },
         {L"beam_00", L"ball_02", L"thunder_00", L"circle_11", L"circle_04", L"effect09"},
         {L"ef909", L"ef153", L"ef933", L"ef931", L"ef930b", L"ef803"}, true, tall, 100.0f},
        {"CNadrelSkill7/delayed", "CNadrelSkill7", "efEffect::CNadrelSkill7",
         [](const FxRequest& r) { new efEffect::CNadrelSkill7(r.position, false, 0.5, 3.0f * r.scale); },
         {L"beam_02", L"ball_02", L"thunder_04", L"circle_11", L"circle_04", L"effect09"}, {}, true, tall, 100.0f},
        {"CAreaHealing", "SpawnAreaHealing", "efEffect::CAreaHealing",
         [](const FxRequest& r) { SpawnAreaHealing(r.position, 2.0f * r.scale, 4.0f * r.scale); }, kHealTextures,
         {L"ef071", L"ef112", L"ef108"}, false},
        {"SpawnHealingColumnBlue", "SpawnHealingColumnBlue", "efEffect::CHealing",
         [](const FxRequest& r) { SpawnHealingColumnBlue(r.position, 2.0f * r.scale, 4.0f * r.scale); },
         kHealTextures, {L"ef071", L"ef108"}, false},
        {"SpawnHealingRain", "SpawnHealingRain", "efEffect::CHealing",
         [](const FxRequest& r) { SpawnHealingRain(r.position, 2.0f * r.scale, 4.0f * r.scale); },
         {L"cross_00", L"cross_01", L"circle_01", L"ball_02"}, {L"ef071", L"ef108"}, true},
        {"CSakura", "CSakura", "efEffect::CSakura",
         [](const FxRequest& r) {
             // Lifts the centre above the row's point by twice the scale and leaves x and z alone:
             // with the point at height 0 it is 2 at scale 1 and 1 at scale 0.5.
             const float centre[3] = {r.position[0], r.position[1] + 2.0f * r.scale, r.position[2]};
             // The sixth argument is the row's own height, not the lifted one, so the gap between
             // the two shrinks and grows with the scale.
             new efEffect::CSakura(L"sakura", centre, 0xD2FFFFFFu, 10.0f * r.scale, 120, r.position[1], 2, true, 2.0,
                                   0.0, 0.5f * r.scale);
         },
         {L"sakura"}, {}, false},
        {"SpawnPetalFall/zero", "SpawnPetalFall", "efEffect::CSakura",
         [](const FxRequest& r) {
             // The edge case is the fifth argument, a literal 0, so a request cannot change it.
             // The height passed next is 2 below the row's point at any scale, since that offset
             // is not multiplied.
             SpawnPetalFall(L"maple", r.position, 0xE1FFFFFFu, 4.0f * r.scale, 0, r.position[1] - 2.0f, 5, 1.0, 0.0,
                            r.scale);
         },
         {L"maple"}, {}, false},
        {"SpawnLeafHealing", "SpawnLeafHealing", "efEffect::CSakura",
         [](const FxRequest& r) { SpawnLeafHealing(r.position, 2.0f * r.scale, 4.0f * r.scale); },
         {L"leaf00", L"cross_00", L"cross_01", L"circle_01"}, {L"ef071", L"ef112"}, false},
    };
    AppendFamilyRows(rows, table);
}

} // namespace

// The one function here that other files can call; the rest is in the unnamed namespace. It adds
// to the vector and never clears it, so rows already there stay. Growing the vector can move its
// elements, so a pointer to a row, such as FindEntry gives, must not be held across this call.
void AddBattleRows(std::vector<FxEntry>& rows)
{
    // The order of the calls is the order of the rows in the list, with the pop-ups last. None of
    // the four reads what another has added, so changing the order alters only the listing.
    AddUpperAndThrustRows(rows);
    AddHitFlashAndKnifeRows(rows);
    AddSkillHitAndHealingRows(rows);
    add_popup_rows(rows);
}

} // namespace fxview
