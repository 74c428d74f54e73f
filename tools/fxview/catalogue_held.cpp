// Catalogue rows of the effects their callers hold and of the second family's traps, bombs,
// spears and talismans, with the edge cases the goldens trace. A row whose case needs its
// owner to act later (a second dismissal) plants a small director effect that does it on time.
#include "tools/fxview/catalogue_rows.h"

#include "effect_engine/draw_context.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/byako.h"
#include "effect/visual2/dark_magic.h"
#include "effect/visual2/fire_spear.h"
#include "effect/visual2/galaxy.h"
#include "effect/visual2/held_field.h"
#include "effect/visual2/ring_bombs.h"
#include "effect/visual2/talismans.h"
#include "effect/visual2/sigils.h"
#include "effect/visual2/trap_marker.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

// These lists are vectors with dynamic initialisation, so AddHeldBombRows may run only after this
// translation unit's statics are built; a call from another unit's static initialiser could find
// them still empty. Both CSetTrap rows share this list, while SpawnTrapSpring spells out its own
// two textures.
const T kTrapTextures = {L"circle_02", L"s_spiderweb", L"circle_17"};
const T kTrapSounds = {L"ef109b", L"ef075", L"ef107"};
// Shared by CYinyang, both CSquareTrap rows and CFlowerLight, none of which names a sound. Before
// removing an entry from a shared list, check each row that uses it: a name one row can spare may
// be there for another.
const T kSigilTextures = {L"yinyang", L"circle_04", L"ball_03", L"ball_02", L"square01", L"square02",
                          L"square03", L"circle_02", L"circle_11"};
const T kMarkerTextures = {L"ball_03", L"ball_02", L"circle_02", L"circle_04", L"s_ring0", L"effect06", L"cross_00"};

// Tells its target SetAlpha(0) at each of its times (seconds after its own start), then ends.
class CDismissDirector : public CEffect {
public:
    // Needs first <= second, because the director ends once second_ is reached. A later first
    // would be sent only if the same step crossed both times.
    CDismissDirector(CEffect* target, double first, double second)
        : CEffect(kEffectUpdateOnlyGroup, kEffectMaskPlain, 1, 0.0, 1), target_(target), first_(first), second_(second)
    {
    }
    // Expects m_elapsed to include dt already when it is called: the step just taken runs from
    // m_elapsed - dt to m_elapsed.
    bool Update(double dt) override
    {
        // The window is open at its start and closed at its end, so neighbouring steps don't both
        // claim a time on their border. With times 0.3 and 0.5 and steps of 0.125 s, the step from
        // 0.25 to 0.375 sends the first dismissal and the one from 0.375 to 0.5 sends the second.
        const double before = m_elapsed - dt;
        // Each time is tested on its own, so a long step loses neither: one step from 0 to 0.5
        // calls SetAlpha(0) twice in the same update.
        for (double t : {first_, second_})
            if (t <= m_elapsed && t > before)
                target_->SetAlpha(0);
        // Tested after the calls, so the update that reaches second_ still sends its dismissal
        // before the director reports that it is done.
        return m_elapsed < second_;
    }

private:
    // Borrowed and never checked, so the target has to stay alive until the second dismissal has
    // been sent.
    CEffect* target_;
    double first_, second_;
};

// Looks down on the row's point while it lives (off the vertical by far less than the camera
// turn can tell apart), then gives the camera back.
class CTopDownCamera : public CEffect {
public:
    // The current camera is saved in the initialiser list, before the body replaces it; the
    // destructor depends on that order. Two of these alive at once would have to be destroyed in
    // reverse order to get the first camera back.
    explicit CTopDownCamera(const float* point)
        : CEffect(kEffectUpdateOnlyGroup, kEffectMaskPlain, 1, 0.0, 1), saved_(CurrentEffectCamera())
    {
        // The viewport size is taken over from the saved camera, so the top-down picture keeps the
        // same width and height.
        const D3DVIEWPORT9& v = saved_.viewport;
        // The eye sits 30 units above the point, and 0.7853982 is pi / 4. The small z offset keeps
        // the line of sight from being exactly vertical, where a look-at with Y as its up vector
        // has no sideways axis to compute. As a float the offset survives only near the origin:
        // past about 256 units in z it is below half a rounding step and vanishes.
        SetEffectFallbackCamera(MakeEffectCamera({point[0], point[1] + 30.0f, point[2] - 0.00001f},
                                                 {point[0], point[1], point[2]}, 0.7853982f, v.Width, v.Height, 0.5f,
                                                 500.0f));
        // Has to follow the camera change, since matrices computed earlier would still belong to
        // the previous view.
        EffectDrawContext().UpdateMatrices();
    }
    // Giving the view back here rather than in Update covers every way the effect can be
    // destroyed, so the rows shown next don't inherit the top-down view.
    ~CTopDownCamera() override
    {
        SetEffectFallbackCamera(saved_);
        EffectDrawContext().UpdateMatrices();
    }
    // Never reports an end, so the view stays turned until something else destroys this effect;
    // the time step plays no part.
    bool Update(double) override { return true; }

private:
    EffectViewCamera saved_;
};

// Used by all the Corrin, Velisse and CCrushIce rows, so one list serves three families of
// effects.
const T kBombTextures = {L"s_ring0", L"ball_02", L"ball_03", L"ball_05", L"beam_00", L"circle_11", L"stone_01",
                         L"effect06", L"explo_00", L"ice_00", L"cross_00", L"wind_00", L"circle_01", L"circle_18",
                         L"effect09", L"smoke_00", L"recite_0"};
const T kBombSounds = {L"ef805", L"ef063", L"ef064", L"ef077", L"ef933", L"ef060", L"ef061", L"ef929b", L"ef078b",
                       L"ef079", L"ef376", L"ef051", L"ef095", L"ef806", L"ef803"};
const T kDarkTextures = {L"ball_05", L"ball_03", L"ball_02", L"circle_11", L"circle_04", L"circle_02", L"circle_19",
                         L"circle_30", L"hit2", L"thunder_00"};
const T kDarkSounds = {L"ef075", L"ef109", L"ef104", L"ef098", L"ef153", L"ef073", L"ef931", L"ef077b",
                       L"ef044", L"ef082", L"ef147"};
// Covers the web, the dark spiral, the double poison and the three ring spawners, six rows in all.
const T kWebTextures = {L"s_spiderweb", L"circle_11", L"circle_17", L"circle_04", L"smoke_00", L"bubble_00",
                        L"smoke", L"ball_02", L"effect06"};
const T kWebSounds = {L"ef044", L"ef048", L"ef077c", L"ef807z", L"ef063", L"ef064", L"ef098", L"ef103", L"sb022",
                      L"sb023", L"ef075", L"ef075b", L"se027", L"ef072", L"ef077b"};
const T kImpactTextures = {L"frypan", L"heart_01", L"circle_11", L"circle_04", L"circle_30", L"ball_02", L"ball_03",
                           L"hit1", L"hit2", L"shine_00", L"effect01", L"wind_00", L"cross_00"};
const T kImpactSounds = {L"sb005", L"sb001", L"sb000", L"sb006", L"ef909", L"ef044", L"ef703", L"ef014", L"ef810",
                         L"ef061", L"sb022", L"ef109", L"ef933"};
// The two CEnergyBall rows take these textures but pass an empty sound list, unlike the other rows
// that use them.
const T kGalaxyTextures = {L"ball_05", L"ball_02", L"circle_02", L"galaxy01", L"effect06", L"circle_11",
                           L"thunder_04", L"magic_01", L"magic_02", L"effect01", L"wind_00", L"streak"};
const T kGalaxySounds = {L"ef075", L"ef104", L"ef077", L"ef940", L"ef146b", L"ef930", L"ef931", L"ef933",
                         L"ef096b", L"ef098", L"ef044", L"ef061", L"ef703", L"ef908"};
const T kByakoTextures = {L"ball_05", L"ball_02", L"beam_00", L"par01", L"circle_11", L"circle_04", L"effect06",
                          L"effect09", L"circle_18", L"wind_00", L"smoke_00", L"hit2", L"shine_00", L"ball_03"};
const T kByakoSounds = {L"ef044", L"ef082", L"ef933", L"ef077", L"ef147", L"ef148", L"ef104", L"ef929b",
                        L"ef078b", L"ef079"};

// The pan drops from 40 units up: seen from four times as far.
FxRequest far_away()
{
    FxRequest r;
    // The distance comes from moving the effect along z; the other request fields keep their
    // defaults.
    r.position[2] = 60.0f;
    return r;
}

const T kSpearTextures = {L"spear_p", L"spear_n", L"spear_f", L"sword_n", L"circle_04", L"wind_00", L"smoke_00",
                          L"circle_11", L"ball_03", L"circle_18", L"effect09", L"hit1", L"hit2", L"ball_02"};
const T kSpearSounds = {L"ef075", L"ef075b", L"ef109b", L"ef063", L"ef064", L"ef044", L"ef037", L"ef704",
                        L"ef703", L"sb020", L"ef060", L"ef061", L"ef803", L"sb022"};
const T kTalismanTextures = {L"fuda", L"ball_02", L"ball_05", L"circle_11", L"circle_02", L"thunder_00",
                             L"heart_01", L"shine_00", L"ball_03", L"smoke_00", L"smoke"};
const T kTalismanSounds = {L"ef933", L"ef104", L"ef153", L"ef146b", L"ef931", L"ef930b", L"ef037", L"ef044",
                           L"ef075", L"ef064", L"ef098", L"ef071", L"ef108", L"ef112", L"ef70z2"};

// The ball hangs 12 units over its spawn point: the spawn point lies below the view.
FxRequest below_the_view()
{
    FxRequest r;
    // With the ball 12 units over its spawn point, -11 puts it at y = 1, close to the height of
    // the default view's centre line.
    r.position[1] = -11.0f;
    r.position[2] = 10.0f;
    return r;
}

// Spears hover far behind and above their caster: seen from further away.
FxRequest further_away()
{
    FxRequest r;
    r.position[2] = 20.0f;
    return r;
}

// To 8 units right of the row's point.
FxRequest from_the_east()
{
    FxRequest r;
    // Only x is set. For a target with no z difference, a heading measured from +z towards +x is
    // atan2(8, 0) = pi / 2, the angle noted at the id:451 row.
    r.target[0] = 8.0f;
    return r;
}

// A burning spear already in flight: it smokes every 0.025 s from its start.
void burning_spear(const FxRequest& r)
{
    // The start and hover offsets are fixed, while the size arguments follow r.scale: a larger
    // scale gives a bigger spear on the same path. From start to hover is one unit right and one
    // up; from hover to the row's point is 7 right and 3 down, about 7.6 units.
    const float from[3] = {r.position[0] - 8.0f, r.position[1] + 2.0f, r.position[2]};
    const float hover[3] = {r.position[0] - 7.0f, r.position[1] + 3.0f, r.position[2]};
    // The pointer is dropped here; the masked row finds the spear again through g_effectSlots, so
    // it relies on the effect being entered there during construction.
    new efEffect::CFireSpear(L"spear_f", from, hover, r.position, 3.0f * r.scale, r.scale, 1, 0.05, 0.05, 1.0, 0.0);
}

// The id is a template argument, so each instance is a plain function taking only the request and
// fits the same table column as the captureless lambdas.
template <int Id> void spawn_id(const FxRequest& r) { TakeEffect(SpawnEffectById(SpawnRequestOf(r, Id))); }

} // namespace

// The first string of a row is its key, with a slash suffix for a variant of the same effect. Rows
// may leave off the last two columns, the request and the number after it; a row that needs only
// the number writes {} for the request to reach it.
void AddHeldBombRows(std::vector<FxEntry>& rows)
{
    const FamilyRow table[] = {
        {"CSetTrap", "efEffect::CSetTrap", "efEffect::CSetTrap",
         [](const FxRequest& r) { new efEffect::CSetTrap(r.position, 4.0f * r.scale); }, kTrapTextures, kTrapSounds,
         false},
        // Dismissed after 0.3 s and again 0.2 s into its fade: the fade goes on to its end.
        {"CSetTrap/second-dismissal", "efEffect::CSetTrap", "efEffect::CSetTrap",
         [](const FxRequest& r) {
             auto* trap = new efEffect::CSetTrap(r.position, 4.0f * r.scale);
             // Both effects are made in the same call, so the director's clock starts with the
             // trap's. Its times 0.3 and 0.5 lie 0.2 s apart, which places the second dismissal
             // inside the fade begun by the first.
             new CDismissDirector(trap, 0.3, 0.5);
         },
         kTrapTextures, kTrapSounds, false},
        {"SpawnTrapSpring", "SpawnTrapSpring", "CPrimitive",
         [](const FxRequest& r) { SpawnTrapSpring(r.position, 4.0f * r.scale); }, {L"s_spiderweb", L"circle_17"},
         {L"ef107", L"ef075b", L"ef098", L"ef103"}, true},
        {"CGroundFire", "efEffect::CGroundFire", "efEffect::CGroundFire", spawn_id<286>, {L"smoke_00"}, {}, true},
        {"CGroundFire/smoke", "efEffect::CGroundFire", "efEffect::CGroundFire", spawn_id<287>, {L"smoke_00"}, {},
         true},
        {"CYinyang", "efEffect::CYinyang", "efEffect::CYinyang",
         [](const FxRequest& r) { new efEffect::CYinyang(r.position, 4.0f * r.scale); }, kSigilTextures, {}, false},
        {"CSquareTrap", "efEffect::CSquareTrap", "efEffect::CSquareTrap", spawn_id<603>, kSigilTextures, {}, false},
        {"CSquareTrap/blue", "efEffect::CSquareTrap", "efEffect::CSquareTrap", spawn_id<604>, kSigilTextures, {},
         false},
        {"CFlowerLight", "efEffect::CFlowerLight", "efEffect::CFlowerLight", spawn_id<406>, kSigilTextures, {},
         false},
        {"CTrap", "efEffect::CTrap", "efEffect::CTrap", spawn_id<477>, kMarkerTextures, {}, false},
        {"CTrap/black", "efEffect::CTrap", "efEffect::CTrap", spawn_id<476>, kMarkerTextures, {}, false},
        {"CTrap/glow", "efEffect::CTrap", "efEffect::CTrap", spawn_id<483>, kMarkerTextures, {}, false},
        {"CTrap/tall-motes", "efEffect::CTrap", "efEffect::CTrap", spawn_id<484>, kMarkerTextures, {}, false},
    };
    // Rows whose case is covered by an effect id go through spawn_id; those that need particular
    // constructor arguments, such as the one-step bombs, build the effect directly.
    const FamilyRow more[] = {
        {"CCorrinBomb", "efEffect::CCorrinBomb", "efEffect::CCorrinBomb", spawn_id<215>, kBombTextures, kBombSounds,
         true, {}, 130.0f},
        // One step crosses 0.2 D and 0.3 D: the second ring, then the 33 fires, and the bomb ends.
        {"CCorrinBomb/one-step", "efEffect::CCorrinBomb", "efEffect::CCorrinBomb",
         [](const FxRequest& r) { new efEffect::CCorrinBomb(4.0f * r.scale, 1.0, r.position); }, kBombTextures,
         kBombSounds, true},
        {"CCorrinBombMeteo/from-above", "efEffect::CCorrinBombMeteo", "efEffect::CCorrinBombMeteo",
         [](const FxRequest& r) { new efEffect::CCorrinBombMeteo(1.0, r.scale, r.position, 6.0f, true, true); },
         kBombTextures, kBombSounds, false},
        {"CVelisseBomb", "efEffect::CVelisseBomb", "efEffect::CVelisseBomb", spawn_id<216>, kBombTextures,
         kBombSounds, true, {}, 120.0f},
        {"CVelisseBomb/one-step", "efEffect::CVelisseBomb", "efEffect::CVelisseBomb",
         [](const FxRequest& r) { new efEffect::CVelisseBomb(4.0f * r.scale, 1.0, r.position); }, kBombTextures,
         kBombSounds, true},
        {"CCrushIce", "efEffect::CCrushIce", "efEffect::CCrushIce",
         [](const FxRequest& r) {
             // This array lives only until the lambda returns, so the effect can rely on the
             // pointer only during construction.
             const float up[3] = {0.0f, 1.0f, 0.0f};
             new efEffect::CCrushIce(1.0, r.position, up, r.scale, true);
         },
         kBombTextures, kBombSounds, false},
        {"CDarkMagic", "efEffect::CDarkMagic", "efEffect::CDarkMagic", spawn_id<350>, kDarkTextures, kDarkSounds, true},
        {"CDarkMagic/top-down", "efEffect::CDarkMagic", "efEffect::CDarkMagic",
         [](const FxRequest& r) {
             // Made before the magic, so the view is already turned when CDarkMagic is
             // constructed.
             new CTopDownCamera(r.position);
             new efEffect::CDarkMagic(2.5f * r.scale, r.position, true, 16, true, 0.2);
         },
         kDarkTextures, kDarkSounds, true},
        {"SpawnDarkBurst", "SpawnDarkBurst", "CBillboard", spawn_id<684>, kDarkTextures, kDarkSounds, true},
        {"SpawnSpiderWeb", "SpawnSpiderWeb", "CBillboard", spawn_id<400>, kWebTextures, kWebSounds, true},
        {"SpawnDarkSpiral", "SpawnDarkSpiral", "CBillboard", spawn_id<401>, kWebTextures, kWebSounds, true},
        {"SpawnDoublePoison", "SpawnDoublePoison", "efEffect::CBatPoison", spawn_id<732>, kWebTextures, kWebSounds,
         false},
        {"SpawnSpiralRings", "SpawnSpiralRings", "CPrimitive", spawn_id<392>, kWebTextures, kWebSounds, true},
        {"SpawnShrinkingRings", "SpawnShrinkingRings", "CPrimitive", spawn_id<659>, kWebTextures, kWebSounds, true},
        {"SpawnPulsingRings", "SpawnPulsingRings", "CPrimitive", spawn_id<669>, kWebTextures, kWebSounds, true},
        {"CMorningShot", "efEffect::CMorningShot", "efEffect::CMorningShot", spawn_id<99>, kImpactTextures,
         kImpactSounds, false, far_away()},
        {"SpawnHeartPop", "SpawnHeartPop", "CBillboard", spawn_id<84>, kImpactTextures, kImpactSounds, true},
        {"SpawnBlueSparkHit", "SpawnBlueSparkHit", "CBillboard", spawn_id<434>, kImpactTextures, kImpactSounds, true},
        {"SpawnBlueRotateHit", "SpawnBlueRotateHit", "efEffect::CRotateHit", spawn_id<572>, kImpactTextures,
         kImpactSounds, true},
        {"SpawnStarburstHits", "SpawnStarburstHits", "CBillboard", spawn_id<405>, kImpactTextures, kImpactSounds,
         true},
        {"SpawnGalaxyBall", "SpawnGalaxyBall", "efEffect::CGalaxyBall", spawn_id<428>, kGalaxyTextures,
         kGalaxySounds, false, below_the_view(), 60.0f},
        {"SpawnGalaxyBall/gold", "SpawnGalaxyBall", "efEffect::CGalaxyBall", spawn_id<673>, kGalaxyTextures,
         kGalaxySounds, false, {}, 60.0f},
        {"CEnergyBall", "efEffect::CEnergyBall", "efEffect::CEnergyBall",
         [](const FxRequest& r) { TakeEffect(new efEffect::CEnergyBall(r.position, 2.0f * r.scale, 7)); },
         kGalaxyTextures, {}, false},
        // Colour set 0 takes the default green set.
        {"CEnergyBall/set-0", "efEffect::CEnergyBall", "efEffect::CEnergyBall", spawn_id<691>, kGalaxyTextures, {},
         false},
        {"CMagma", "efEffect::CMagma", "efEffect::CMagma", spawn_id<693>, {L"circle_02", L"ball_02"}, {}, false},
        {"SpawnMagicCircle", "SpawnMagicCircle", "CBillboard", spawn_id<419>, kGalaxyTextures, kGalaxySounds, true},
        {"SpawnConcentrationRings", "SpawnConcentrationRings", "CPrimitive", spawn_id<448>, kGalaxyTextures,
         kGalaxySounds, true},
        {"CByako", "SpawnByako", "efEffect::CByako", spawn_id<433>, kByakoTextures, kByakoSounds, true, {}, 60.0f},
        // A flight of no time lands in the first update; a step above the flight time lands in the second.
        {"CByako/zero-flight", "efEffect::CByako", "efEffect::CByako",
         [](const FxRequest& r) {
             // The start is 2 units right and 8 up, about 8.2 units from the landing point
             // whatever r.scale is.
             const float top[3] = {r.position[0] + 2.0f, r.position[1] + 8.0f, r.position[2]};
             // With a flight time of 0.0, any progress worked out as elapsed time over flight time
             // would divide by zero, which makes this a case of its own.
             new efEffect::CByako(top, r.position, r.scale, 0.0, 1);
         },
         kByakoTextures, kByakoSounds, true},
        {"CByako/long-step", "efEffect::CByako", "efEffect::CByako",
         [](const FxRequest& r) {
             const float top[3] = {r.position[0] + 2.0f, r.position[1] + 8.0f, r.position[2]};
             // The row meets its case only with a step above 0.1 s; at 1/60 s the same flight
             // would take about six updates.
             new efEffect::CByako(top, r.position, r.scale, 0.1, 9);
         },
         kByakoTextures, kByakoSounds, true},
        {"SpawnByakoStrike", "SpawnByakoStrike", "efEffect::CByako", spawn_id<404>, kByakoTextures, kByakoSounds,
         true},
        {"SpawnBlastRings", "SpawnBlastRings", "CPrimitive", spawn_id<81>, kByakoTextures, kByakoSounds, true},
    };
    const FamilyRow spears[] = {
        {"CFireSpear", "SpawnThrownSpear", "efEffect::CFireSpear",
         [](const FxRequest& r) {
             // Level with the target and 6 units to its left. Neither this offset nor the call
             // below uses r.scale, so the row looks the same at any scale.
             const float from[3] = {r.position[0] - 6.0f, r.position[1], r.position[2]};
             SpawnThrownSpear(L"spear_n", from, r.position);
         },
         kSpearTextures, kSpearSounds, true, further_away()},
        {"CFireSpear/burning", "efEffect::CFireSpear", "efEffect::CFireSpear", burning_spear, kSpearTextures,
         kSpearSounds, true},
        // Masked out of every update: the spear and its sprite stand still.
        {"CFireSpear/masked", "efEffect::CFireSpear", "efEffect::CFireSpear",
         [](const FxRequest& r) {
             // The spear has to exist before the search below, and the mask is cleared within the
             // same call, before a later update can move it.
             burning_spear(r);
             // Walks all the occupied slots, so any other CFireSpear alive at that moment is
             // stopped too, not only the one just made.
             for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
                 if (auto* spear = dynamic_cast<efEffect::CFireSpear*>(g_effectSlots.entries[i]))
                     spear->m_updateMask = 0;
         },
         kSpearTextures, kSpearSounds, false},
        {"SpawnPlainSpear", "SpawnPlainSpear", "efEffect::CFireSpear", spawn_id<440>, kSpearTextures, kSpearSounds,
         true, from_the_east()},
        {"SpawnSpearRain", "SpawnSpearRain", "efEffect::CFireSpear", spawn_id<442>, kSpearTextures, kSpearSounds,
         true, {}, 60.0f},
        {"SpawnFireSpearFan", "SpawnFireSpearFan", "efEffect::CFireSpear", spawn_id<443>, kSpearTextures,
         kSpearSounds, true, from_the_east()},
        {"SpawnSpearBarrage", "SpawnSpearBarrage", "efEffect::CFireSpear", spawn_id<444>, kSpearTextures,
         kSpearSounds, true, from_the_east(), 60.0f},
        {"CDovraneGourai", "SpawnTalismanThunder", "efEffect::CDovraneGourai", spawn_id<451>, kTalismanTextures,
         kTalismanSounds, true, from_the_east()},
        // The target due east of the spawn point: the talismans face pi / 2.
        {"id:451", "SpawnTalismanThunder", "efEffect::CDovraneGourai", spawn_id<451>, kTalismanTextures,
         kTalismanSounds, true, from_the_east()},
        {"CDovraneAttack", "SpawnTalismanAttack", "efEffect::CDovraneAttack", spawn_id<454>, kTalismanTextures,
         kTalismanSounds, true, from_the_east()},
        {"CDovraneHold", "SpawnTalismanHold", "efEffect::CDovraneHold", spawn_id<449>, kTalismanTextures,
         kTalismanSounds, true, from_the_east()},
        {"CDovraneSexy", "SpawnDovraneCharm", "efEffect::CDovraneSexy", spawn_id<450>, kTalismanTextures,
         kTalismanSounds, true},
    };
    // The same vector goes through all three calls, so the rows end up in the order of the tables
    // here.
    AppendFamilyRows(rows, table);
    AppendFamilyRows(rows, more);
    AppendFamilyRows(rows, spears);
}

} // namespace fxview
