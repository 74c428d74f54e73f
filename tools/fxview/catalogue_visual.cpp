// Catalogue rows of the status clouds, magic squares, skill auras, wind and travelling fire.
#include "tools/fxview/catalogue_rows.h"

#include "effect_engine/billboard.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/fire.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/healing.h"
#include "effect/visual/markers.h"
#include "effect/visual/status.h"
#include "effect/visual/wind.h"
#include "effect/visual2/ball_stream.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

// Holds a streak head (the caller's to own) and advances it until it ends.
class StreakHolder : public efEffect::CFrameEffect {
public:
    // A null head is accepted here: the holder is still built and its first Update returns false.
    // The group passed to the base is fixed, so a caller chooses only the head.
    explicit StreakHolder(CBillboard* head) : CFrameEffect(kEffectUpdateOnlyGroup), m_head(head) {}
    // The head is freed here and nowhere else in the class, so one head must go to one holder and
    // nobody else may delete it. Deleting a null head does nothing, which keeps the null case of
    // the constructor valid.
    ~StreakHolder() override { delete m_head; }
    // The null test has to come first, because StepBody takes the head by reference and the short
    // circuit is what keeps a null pointer from being dereferenced. With a head present, the
    // answer of StepBody is passed on unchanged, so the streak itself decides how long the holder
    // goes on. The head is not freed when the answer turns false; that waits for the destructor.
    bool Update(double dt) override { return m_head && efEffect::kit::StepBody(*m_head, dt); }

    // Set once by the constructor and never reassigned, so it still points at the head after
    // Update has returned false and until the holder is destroyed.
    CBillboard* m_head;
};

// Shared by the seven status cloud rows, from the plain cloud to the rainbow one. A texture added
// or removed here changes the list of all seven, so a cloud that needs a different set should get
// a list of its own.
const T kSmokeStatus = {L"smoke", L"smoke_00", L"bubble_00", L"ball_02"};
// Goes with kSmokeStatus in the same seven rows, and no other row uses it.
const T kStatusSounds = {L"ef072", L"ef098"};
// Shared by nine fire shot rows. The two SpawnFireBurst rows don't use it: they spell out the same
// two names followed by ef060 and ef061, so a change here has to be repeated there by hand.
const T kFireSounds = {L"ef064", L"ef063"};

// Rows raised 3 units, one of them bursting at a quarter.
const FxRequest raised = [] {
    // Starts from the default request, so each field other than the height keeps the value that a
    // row with empty braces gets.
    FxRequest r;
    // This assigns and does not add, so the second coordinate is 3.0 whatever the default is. The
    // three CFireBall rows and the CFireBreath2 row use this request as it stands.
    r.position[1] = 3.0f;
    return r;
}();
// Works on a copy of raised, so it follows any change of the height there while its own param1
// never reaches the rows that use raised directly. The result has a height of 3.0 and a param1 of
// 0.25.
const FxRequest burst = [] {
    FxRequest r = raised;
    // The spawn code of the two SpawnFireBurst rows is identical and passes no such number itself.
    // This field of the request is the one thing that sets them apart.
    r.param1 = 0.25f;
    return r;
}();
// Equal to raised in every field, so param1 keeps its default. The separate name marks it as the
// counterpart of burst: same height, same spawn code, no quarter.
const FxRequest level_burst = raised;

// The status clouds, magic squares, healing, traps, twinkles and barriers.
void AddStatusAndHealingRows(std::vector<FxEntry>& rows)
{
    // Each row gives its own name, the spawner, the class, the spawn code, the textures, the
    // sounds, a flag and the request. Variants repeat the spawner and add a suffix to the name, so
    // the first string stays unique while the second does not. The spawn code captures nothing and
    // works from the request alone. Variants push one case to its edge: zero-rise passes 0 where
    // the plain cloud passes the scale, and no-twinkles passes 0 and 0.0 where CHealing passes 3
    // and 3.0, with a shorter sound list to match.
    const FamilyRow table[] = {
        {"SpawnBallStream", "SpawnBallStream", "CBillboard",
         [](const FxRequest& r) { SpawnBallStream(r.position, 0xC86464C8u, r.scale, 5, 0.0); }, {L"ball_02"}, {}, true,
         {}},
        {"SpawnStatusCloud", "SpawnStatusCloud", "efEffect::CBatStatus",
         [](const FxRequest& r) { SpawnStatusCloud(r.position, 0xA032C832u, r.scale, 3.0f * r.scale, 0x7832C832u, 5); },
         kSmokeStatus, kStatusSounds, false, {}},
        {"SpawnStatusCloud/zero-rise", "SpawnStatusCloud", "efEffect::CBatStatus",
         [](const FxRequest& r) { SpawnStatusCloud(r.position, 0xA032C832u, 0.0f, 3.0f * r.scale, 0x7832C832u, 5); },
         kSmokeStatus, kStatusSounds, false, {}},
        {"SpawnStatusCloudStream", "SpawnStatusCloudStream", "efEffect::CBatStatus",
         [](const FxRequest& r) {
             // Both sizes follow the request, so a scale of 2 gives 2 and 6. The zero-size row
             // makes the same call with 0 for both and is otherwise the same.
             SpawnStatusCloudStream(r.position, 0xA0C86496u, r.scale, 3.0f * r.scale, 0x78C86496u, 5);
         },
         kSmokeStatus, kStatusSounds, true, {}},
        {"SpawnStatusCloudStream/zero-size", "SpawnStatusCloudStream", "efEffect::CBatStatus",
         [](const FxRequest& r) { SpawnStatusCloudStream(r.position, 0xA0C86496u, 0.0f, 0.0f, 0x78C86496u, 5); },
         kSmokeStatus, kStatusSounds, true, {}},
        {"SpawnStatusCloudBlack", "SpawnStatusCloudBlack", "efEffect::CBatStatus",
         [](const FxRequest& r) { SpawnStatusCloudBlack(r.position, 3.0f * r.scale); }, kSmokeStatus, kStatusSounds,
         true, {}},
        {"SpawnStatusCloudOlive", "SpawnStatusCloudOlive", "efEffect::CBatStatus",
         [](const FxRequest& r) { SpawnStatusCloudOlive(r.position, 3.0f * r.scale); }, kSmokeStatus, kStatusSounds,
         true, {}},
        {"SpawnStatusCloudRainbow", "SpawnStatusCloudRainbow", "efEffect::CBatStatus",
         [](const FxRequest& r) { SpawnStatusCloudRainbow(r.position, 3.0f * r.scale); }, kSmokeStatus, kStatusSounds,
         true, {}},
        {"CMagicSquare", "CMagicSquare", "efEffect::CMagicSquare",
         [](const FxRequest& r) { new efEffect::CMagicSquare(r.position, 1.3f * r.scale, 0x506464C8u, 1.0f, 0, 1.0); },
         {L"s_ring0"}, {}, false, {}},
        {"CSkill", "CSkill", "efEffect::CSkill",
         [](const FxRequest& r) { new efEffect::CSkill(r.position, 3.0f * r.scale, 12.0f * r.scale, 0x6464C8u, 0, 1.0); },
         {L"effect06", L"circle_18", L"effect09"}, {}, false, {}},
        {"CHealing", "CHealing", "efEffect::CHealing",
         [](const FxRequest& r) { new efEffect::CHealing(r.position, r.scale, 0xC86464C8u, 3, 3.0f, 2.0f, 4.0f); },
         {L"cross_00", L"cross_01", L"circle_01"}, {L"ef071", L"ef112", L"ef108"}, false, {}},
        {"CHealing/no-twinkles", "CHealing", "efEffect::CHealing",
         [](const FxRequest& r) { new efEffect::CHealing(r.position, r.scale, 0xC86464C8u, 0, 0.0f, 2.0f, 4.0f); },
         {L"cross_00", L"cross_01", L"circle_01"}, {L"ef071"}, false, {}},
        {"SpawnHealingSpiral", "SpawnHealingSpiral", "efEffect::CHealing",
         [](const FxRequest& r) { SpawnHealingSpiral(r.position, 2.0f * r.scale); },
         {L"cross_00", L"cross_01", L"circle_01"}, {L"ef071", L"ef112"}, false, {}},
        {"CPointCure", "CPointCure", "efEffect::CPointCure",
         [](const FxRequest& r) { new efEffect::CPointCure(r.position, 0xC86464C8u, false, 1.0f, 2.0f * r.scale); },
         {L"wind_00", L"ball_03", L"cross_01"}, {L"ef70z", L"ef228"}, false, {}},
        {"CPointCure/full", "CPointCure", "efEffect::CPointCure",
         [](const FxRequest& r) { new efEffect::CPointCure(r.position, 0xC86464C8u, true, 1.0f, 2.0f * r.scale); },
         {L"wind_00", L"ball_03", L"cross_01", L"circle_30"}, {L"ef70z", L"ef014"}, false, {}},
        {"CCircleTrap", "CCircleTrap", "efEffect::CCircleTrap",
         [](const FxRequest& r) { TakeEffect(new efEffect::CCircleTrap(r.position, 2.0f * r.scale)); },
         {L"ball_03", L"ball_02", L"circle_02", L"circle_04", L"s_ring0"}, {}, true, {}},
        {"CTwinkle", "CreateTwinkle", "efEffect::CTwinkle",
         [](const FxRequest& r) { TakeEffect(CreateTwinkle(r.position, 2.0f * r.scale)); }, {L"cross_00"}, {}, false,
         {}},
        {"CMagicBarrier", "CMagicBarrier", "efEffect::CMagicBarrier",
         [](const FxRequest& r) {
             // The pointer is kept in a local because the sparks below need the finished barrier.
             // After the loop it is dropped: the row neither deletes the barrier nor hands it to
             // TakeEffect, unlike the trap and twinkle rows above.
             auto* barrier = new efEffect::CMagicBarrier(r.position, 2.0f * r.scale, 0xC8C85032u, 255, 5, 1);
             // Six sparks are tied to the one barrier, their second argument stepping evenly
             // through 0, 0.3, 0.6, 0.9, 1.2 and 1.5. The barrier has to be built before the first
             // pass, since each call takes it by reference.
             for (int i = 0; i < 6; ++i)
                 SpawnBarrierSpark(*barrier, 0.3 * i);
         },
         {L"mag_deff"}, {}, true, {}},
    };
    // The table is a local and is destroyed when this function returns, so whatever the catalogue
    // keeps must be copied out of it during this call and must not point back into it.
    AppendFamilyRows(rows, table);
}

// The encounter, molotovs, fires, ground rings, tornadoes and sonic winds.
void AddFireAndWindRows(std::vector<FxEntry>& rows)
{
    // No row of this table goes through TakeEffect; the effects are built or spawned and the
    // result is dropped. Several variants replace a scaled argument by a constant: CTornado passes
    // 9 times the scale last, while its low row passes 0.1 whatever the scale is. The alpha-0 row
    // changes just the 255 to 0, and the drift row just the 0.0 after the position to 1.0.
    const FamilyRow table[] = {
        {"CEncount", "CEncount", "efEffect::CEncount",
         [](const FxRequest& r) { new efEffect::CEncount(r.position, r.scale, 255, 1); }, {L"ball_02"}, {}, false, {}},
        {"CEncount/alpha-0", "CEncount", "efEffect::CEncount",
         [](const FxRequest& r) { new efEffect::CEncount(r.position, r.scale, 0, 1); }, {L"ball_02"}, {}, false, {}},
        {"CMolotov", "CMolotov", "efEffect::CMolotov",
         [](const FxRequest& r) {
             // Three of the arguments grow with the request and the others are fixed. At a scale
             // of 2 the third is 6.0 and the last two are 2.0 and 1.8, while 0.35, 12, 0.04 and
             // 1.2 stay as they are.
             new efEffect::CMolotov(r.position, 0.35f, 3.0f * r.scale, 12, 0xA0C85032u, 0xC8F0321Fu, 0.04, 1.2, r.scale,
                                    0.9f * r.scale);
         },
         {L"smoke_00", L"ball_03", L"circle_18", L"effect09"}, {}, false, {}},
        {"CFire", "CFire", "efEffect::CFire",
         [](const FxRequest& r) {
             // Nearly the CMolotov call, with two differences that are easy to miss: an extra
             // integer stands between the colours and 0.04, and the last argument is the full
             // scale instead of nine tenths of it. Arguments copied from one class to the other
             // would land in the wrong places.
             new efEffect::CFire(r.position, 0.35f, 3.0f * r.scale, 12, 0xA0C85032u, 0xC8F0321Fu, 0, 0.04, 1.2, r.scale,
                                 r.scale);
         },
         {L"smoke_00", L"ball_03", L"circle_18", L"effect09"}, {}, false, {}},
        {"CFire/alternate-group", "CFire", "efEffect::CFire",
         [](const FxRequest& r) {
             // Only the integer after the two colours differs from the plain CFire row, 1 in place
             // of 0. Keep the other arguments equal, or the two rows no longer show the effect of
             // that choice alone.
             new efEffect::CFire(r.position, 0.35f, 3.0f * r.scale, 12, 0xA0C85032u, 0xC8F0321Fu, 1, 0.04, 1.2, r.scale,
                                 r.scale);
         },
         {L"smoke_00", L"ball_03", L"circle_18", L"effect09"}, {}, false, {}},
        {"CMolotov/still-embers", "CMolotov", "efEffect::CMolotov",
         [](const FxRequest& r) {
             // The third argument and the last are zero here, where the plain row scales both. The
             // zeros are literal, so no request scale can bring them back, and the texture list
             // drops circle_18 and effect09 accordingly.
             new efEffect::CMolotov(r.position, 0.35f, 0.0f, 12, 0xA0C85032u, 0xC8F0321Fu, 0.04, 1.2, r.scale, 0.0f);
         },
         {L"smoke_00", L"ball_03"}, {}, false, {}},
        {"CMoveFire", "CMoveFire", "efEffect::CMoveFire",
         [](const FxRequest& r) {
             // The end point lies 6 units along x per unit of scale, but the rise of 2 is fixed.
             // From the origin, a scale of 0.5 gives (3, 2, 0) and a scale of 2 gives (12, 2, 0),
             // so a small request travels a steeper path.
             const float end[3] = {r.position[0] + 6.0f * r.scale, r.position[1] + 2.0f, r.position[2]};
             // The end array lives on the stack of this call and is gone when it returns, so it is
             // good only while the constructor runs.
             new efEffect::CMoveFire(r.position, end, 0xC8C85032u, 0.6, r.scale);
         },
         {L"smoke_00", L"smoke"}, {L"ef044", L"ef064"}, false, {}},
        {"SpawnFireBurstSmall", "SpawnFireBurstSmall", "efEffect::CMolotov",
         [](const FxRequest& r) { SpawnFireBurstSmall(r.position, r.scale); },
         {L"smoke_00", L"ball_03", L"circle_18", L"effect09"}, {L"ef063", L"ef064"}, false, {}},
        {"SpawnFireBurstMedium", "SpawnFireBurstMedium", "efEffect::CMolotov",
         [](const FxRequest& r) { SpawnFireBurstMedium(r.position, r.scale); },
         {L"smoke_00", L"ball_03", L"circle_18", L"effect09"}, {L"ef063", L"ef064", L"ef704"}, false, {}},
        {"SpawnFireBurstLarge", "SpawnFireBurstLarge", "efEffect::CMolotov",
         [](const FxRequest& r) { SpawnFireBurstLarge(r.position, r.scale); },
         {L"smoke_00", L"ball_03", L"circle_18", L"effect09", L"circle_11", L"circle_04"},
         {L"ef063", L"ef064", L"ef704", L"ef703"}, true, {}},
        {"SpawnGroundRing", "SpawnGroundRing", "CPrimitive",
         [](const FxRequest& r) { SpawnGroundRing(r.position, r.scale, 3.0f * r.scale, 0xA0C85032u, 5, 0.7, true); },
         {L"circle_18"}, {}, true, {}},
        {"CTornado", "CTornado", "efEffect::CTornado",
         [](const FxRequest& r) { new efEffect::CTornado(r.position, 2.7f * r.scale, 9.0f * r.scale); },
         {L"wind_00", L"wind_03"}, {L"ef077", L"ef121"}, false, {}},
        {"CTornado/low", "CTornado", "efEffect::CTornado",
         [](const FxRequest& r) { new efEffect::CTornado(r.position, 2.7f * r.scale, 0.1f); },
         {L"wind_00", L"wind_03"}, {L"ef077", L"ef121"}, false, {}},
        {"CMoveTornado", "CMoveTornado", "efEffect::CMoveTornado",
         [](const FxRequest& r) { new efEffect::CMoveTornado(r.position, 0.0f, 2.25f * r.scale, 0, 5.0f, 0.0); },
         {L"wind_00"}, {L"ef940", L"ef077b", L"ef048", L"ef064"}, true, {}},
        {"CMoveTornado/drift", "CMoveTornado", "efEffect::CMoveTornado",
         [](const FxRequest& r) { new efEffect::CMoveTornado(r.position, 1.0f, 2.25f * r.scale, 0, 5.0f, 0.0); },
         {L"wind_00"}, {L"ef940", L"ef077b", L"ef048", L"ef064"}, true, {}},
        {"SpawnDriftWind", "SpawnDriftWind", "CPrimitive",
         [](const FxRequest& r) { SpawnDriftWind(r.position, r.scale, 0.5f * r.scale, 0.5f * r.scale, 0.0f, 3.0f, 1.0); },
         {L"wind_00"}, {}, true, {}},
        {"SpawnWindSonic", "SpawnWindSonic", "efEffect::CWindSonic",
         [](const FxRequest& r) { SpawnWindSonic(r.position, r.scale); },
         {L"wind_03", L"circle_11", L"effect06", L"ball_02", L"ball_03", L"hit1"}, {L"ef075b", L"ef810", L"ef061"}, false,
         {}},
        {"SpawnWindSonicTrail", "SpawnWindSonicTrail", "efEffect::CWindSonic",
         [](const FxRequest& r) { SpawnWindSonicTrail(r.position, r.scale); },
         {L"wind_00", L"wind_03", L"circle_11", L"effect06", L"ball_02", L"ball_03", L"hit1"},
         {L"ef075b", L"ef810", L"ef061", L"ef044", L"ef933"}, false, {}},
    };
    // Runs once, after the whole table has been built, so the rows are handed over together and in
    // the order written above.
    AppendFamilyRows(rows, table);
}

// The fire shots, fireballs, fire breath and fire bursts.
void AddFireShotRows(std::vector<FxEntry>& rows)
{
    // Rows that build an effect or get one back pass it to TakeEffect, except three: the fire
    // breath and the breath particle are spawned without using a result, and the fire streak goes
    // into a StreakHolder because it is a bare CBillboard that needs something to advance and free
    // it. The three CFireBall rows vary the number after the colour through -1, 0 and 1, and the
    // upward one also passes 0 in place of 1 before the scale.
    const FamilyRow table[] = {
        {"CFireShoot", "SpawnFireShoot", "efEffect::CFireShoot",
         [](const FxRequest& r) {
             // The row's request is const and of another type, so its values are first turned into
             // a spawn request of this call's own, which can then be adjusted freely.
             EffectSpawnRequest q = RowRequest(r);
             q.rotation[0] = 1.0f;  // along +x
             // Both switches are off here and both are on in the lob row, so the pair of rows
             // shows them together and does not tell which one causes a difference.
             TakeEffect(SpawnFireShoot(q, 0xC8C85032u, false, false));
         },
         {L"smoke"},
         kFireSounds, true, {}},
        {"CFireShoot/lob", "SpawnFireShoot", "efEffect::CFireShoot",
         [](const FxRequest& r) {
             // The conversion has to come before the assignments below, since it fills the whole
             // request and would wipe them out if it came later.
             EffectSpawnRequest q = RowRequest(r);
             // These two numbers are set outright and not multiplied by the scale, so the lob
             // keeps 10 and 4 at any request size and ignores a param1 given by the row.
             q.param1 = 10.0f;
             q.param2 = 4.0f;
             // The same heading as in the plain shot, so direction is not among the things that
             // differ between the two rows.
             q.rotation[0] = 1.0f;
             TakeEffect(SpawnFireShoot(q, 0xC8C85032u, true, true));
         },
         {L"smoke", L"smoke_00", L"wind_00"}, kFireSounds, true, {}},
        {"SpawnFireShootFlash", "SpawnFireShootFlash", "efEffect::CFireShoot",
         [](const FxRequest& r) { TakeEffect(SpawnFireShootFlash(RowRequest(r))); }, {L"smoke", L"shine_00", L"ball_03"},
         kFireSounds, true, {}},
        {"CFireBall", "CFireBall", "efEffect::CFireBall",
         [](const FxRequest& r) { TakeEffect(new efEffect::CFireBall(r.position, 0xC8C85032u, -1.0f, 0.0, 1.0f, r.scale)); },
         {L"smoke"}, kFireSounds, true, raised},
        {"CFireBall/level", "CFireBall", "efEffect::CFireBall",
         [](const FxRequest& r) { TakeEffect(new efEffect::CFireBall(r.position, 0xC86464C8u, 0.0f, 0.0, 1.0f, r.scale)); },
         {L"smoke"}, kFireSounds, true, raised},
        {"CFireBall/upward", "CFireBall", "efEffect::CFireBall",
         [](const FxRequest& r) { TakeEffect(new efEffect::CFireBall(r.position, 0xC8969632u, 1.0f, 0.0, 0.0f, r.scale)); },
         {L"smoke"}, kFireSounds, true, raised},
        {"CRotateFireBall", "CRotateFireBall", "efEffect::CRotateFireBall",
         [](const FxRequest& r) { TakeEffect(new efEffect::CRotateFireBall(r.position, 0.25f, 0.0, r.scale)); }, {L"smoke"},
         kFireSounds, true, {}},
        {"SpawnFireBreath", "SpawnFireBreath", "efEffect::CFireBreath",
         [](const FxRequest& r) {
             // The target is level with the start and its distance follows the scale: 10 units
             // along x at a scale of 1, and 3 units at 0.3. The start and the target coincide only
             // at a scale of 0.
             const float target[3] = {r.position[0] + 10.0f * r.scale, r.position[1], r.position[2]};
             SpawnFireBreath(r.position, target, r.scale, 1, 0.4);
         },
         {L"smoke"}, kFireSounds, false, {}},
        {"SpawnBreathParticle", "SpawnBreathParticle", "CBillboard",
         [](const FxRequest& r) { SpawnBreathParticle(3, 0.4, r.position, 0xC8C85032u, r.scale); }, {L"smoke"}, {},
         true, {}},
        {"CFireBreath2", "CFireBreath2", "efEffect::CFireBreath2",
         [](const FxRequest& r) { TakeEffect(new efEffect::CFireBreath2(r.position, 0xC8C86432u, 0.25f, 0.0, 1.0f, r.scale)); },
         {L"smoke"}, kFireSounds, true, raised},
        {"SpawnFireBurst", "SpawnFireBurst", "efEffect::CFireBurst",
         [](const FxRequest& r) { TakeEffect(SpawnFireBurst(RowRequest(r), 0xC8C85032u)); }, {L"smoke", L"effect06"},
         {L"ef064", L"ef063", L"ef060", L"ef061"}, true, burst},
        {"SpawnFireBurst/level", "SpawnFireBurst", "efEffect::CFireBurst",
         [](const FxRequest& r) { TakeEffect(SpawnFireBurst(RowRequest(r), 0xC8C85032u)); }, {L"smoke", L"effect06"},
         {L"ef064", L"ef063", L"ef060", L"ef061"}, true, level_burst},
        {"SpawnFireStreak", "SpawnFireStreak", "CBillboard",
         [](const FxRequest& r) { new StreakHolder(SpawnFireStreak(r.position, 0xC8C85032u, 0.5f, 6.0f, 1.0, r.scale)); },
         {L"smoke"}, {}, true, {}},
    };
    // StreakHolder is created inside the spawn code of the last row, so nothing is built by this
    // call beyond the rows themselves; an effect appears when a row is run.
    AppendFamilyRows(rows, table);
}

} // namespace

// The single way into this file's rows, as the three helpers are private to it. A new helper has
// to be called from here or its rows never reach the catalogue.
void AddStatusWindFireRows(std::vector<FxEntry>& rows)
{
    // The three helpers fill the same vector and don't depend on each other. Their order decides
    // only the order in which the families are handed on, which matters to anyone who relies on
    // row positions.
    AddStatusAndHealingRows(rows);
    AddFireAndWindRows(rows);
    AddFireShotRows(rows);
}

} // namespace fxview
