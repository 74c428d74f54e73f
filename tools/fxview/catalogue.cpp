// The catalogue's rows and the small builders behind the engine's own rows.
#include "tools/fxview/catalogue.h"

#include "tools/fxview/catalogue_rows.h"

#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/primitive.h"
#include "effect_engine/scene_mgr.h"
#include "effect_engine/tween.h"
#include "effect_engine/vertex_mgr.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/effect_frame.h"
#include "effect/visual2/smoke_test.h"
#include "foundation/files/files_local.h"

#include <cmath>
#include <cstring>

namespace fxview {

namespace {

// Builds the viewer's table of effects: each row ties a name to a function that starts one effect
// from an FxRequest, along with the picture and sound names that go with it. The builders either
// spawn engine objects directly, with tweens for size, angle, position or alpha, or hand an id to
// SpawnEffectById through SpawnRequestOf. Catalogue() assembles the rows on its first call, first
// those listed here, then those of the Add functions, and FindEntry searches the result by name.
// Many builders give up their pointer once the effect is spawned or adopted, so an effect's
// settings have to be made before that or on the pointer the spawner returns.
CBillboard* glow_billboard(const FxRequest& r, int kind, std::uint32_t colour)
{
    const float size = r.scale;
    BillboardParams p = efEffect::ChildParams(r.position, size, size, colour);
    CBillboard* b = efEffect::SpawnChildBillboard(kind, p, 1.0, L"glow");
    // The spawner can return null; the tweens are then skipped and the caller gets the null.
    if (b) {
        // Goal of the size tween, twice the starting size: a scale of 1.5 starts at 1.5 and grows
        // to 3.
        const float grown[2] = {size * 2.0f, size * 2.0f};
        b->m_tweens[kTweenSize].Set(TweenLerpVec2, EaseSqrt, grown, 2);
        const float rise = 0.2f, fall = 0.6f;
        b->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    }
    return b;
}

// A row's builder takes the request alone, so the kind and colour are baked in as template
// arguments, one function for each pair.
template <int Kind, unsigned Colour> void build_kind(const FxRequest& r) { glow_billboard(r, Kind, Colour); }

void build_many(const FxRequest& r)
{
    // More quads than one batch holds: the manager draws them in two calls.
    for (int i = 0; i < 300; ++i) {
        // Steps of 1.2 degrees round a circle of radius 3: i = 75 is a quarter turn, which puts
        // the quad at x + 0, z + 3. The scale changes the quads' size, not the radius.
        const double a = i * (6.283185307179586 / 300.0);
        // A fresh copy each time, so the offsets do not add up from quad to quad.
        FxRequest at = r;
        at.position[0] += static_cast<float>(3.0 * std::cos(a));
        at.position[2] += static_cast<float>(3.0 * std::sin(a));
        at.scale = 0.3f * r.scale;
        glow_billboard(at, 2, 0xFF60C0FFu);
    }
}

void build_sprite(const FxRequest& r)
{
    BillboardParams p = efEffect::ChildParams(r.position, 2.0f * r.scale, 2.0f * r.scale, 0xFFFFFFFFu);
    auto* sprite = new CBBSprite(&p, 2, 2.0);
    sprite->m_anim.mode = 1;
    sprite->m_anim.duration = 1.0;
    // Columns, rows, frame count and cell size describe one sheet and must agree: 4 by 4 cells
    // give 16 frames, each 1/4 = 0.25 of the picture wide and high.
    sprite->m_anim.columns = sprite->m_anim.rows = 4;
    sprite->m_anim.frameCount = 16;
    sprite->m_anim.cellWidth = sprite->m_anim.cellHeight = 0.25f;
    sprite->m_anim.ease = EaseLinear;
    // Adopted last, once the animation is fully set; nothing here keeps or deletes the pointer
    // afterwards.
    efEffect::AdoptChild(sprite, L"sheet");
}

void build_after(const FxRequest& r)
{
    BillboardParams p = efEffect::ChildParams(r.position, 0.6f * r.scale, 0.6f * r.scale, 0xFFFFC040u);
    // Starts 3 to the left so that the path is centred on the request: at 6 units a second it is
    // back at the request's x after 0.5 s, 0.75 higher, and 3 to the right after 1 s. The scale
    // does not alter this path.
    p.position[0] -= 3.0f;
    auto* b = new CBBAfter(&p, 5, 1.0);
    const float velocity[3] = {6.0f, 1.5f, 0};
    b->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseLinear, velocity, 3);
    b->m_afterLifetime = 0.4;
    efEffect::AdoptChild(b, L"glow");
}

void build_primitive(const FxRequest& r)
{
    BillboardParams p = efEffect::ChildParams(r.position, r.scale, r.scale, 0xFF80FF80u);
    const float up[3] = {0, 1, 0};
    auto* ring = new CPrimitive(&p, 5, false, up, 0, 1.0);
    // Goal of the size tween: a scale of 2 starts the ring at 2 and widens it to 6.
    const float wide[2] = {3.0f * r.scale, 3.0f * r.scale};
    ring->m_tweens[kTweenSize].Set(TweenLerpVec2, EaseSqrt, wide, 2);
    // Half a turn in radians.
    const float turn = 3.1415927f;
    ring->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
    efEffect::AdoptChild(ring, L"ring");
}

void build_plane(const FxRequest& r)
{
    // This effect lies on the screen, so the request's position is ignored and the middle of the
    // viewport is used, (640, 360) for 1280 by 720. It is read once, here; a later change of the
    // viewport does not move the plane.
    const EffectViewCamera camera = CurrentEffectCamera();
    const float centre[3] = {static_cast<float>(camera.viewport.Width) * 0.5f,
                             static_cast<float>(camera.viewport.Height) * 0.5f, 0.0f};
    BillboardParams p = efEffect::ChildParams(centre, 40.0f * r.scale, 12.0f * r.scale, 0xFFFFFFFFu);
    auto* plane = new C2DPlane(&p, 8, 1.0);
    const float spin = 1.5707964f;
    plane->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseSinQuarter, &spin, 1);
    efEffect::AdoptChild(plane, L"streak");
}

void build_triangle(const FxRequest& r)
{
    BillboardParams p = efEffect::ChildParams(r.position, r.scale, r.scale, 0xFFFFFFFFu);
    auto* t = new CTriangle(&p, 2, 1.0);
    // The corners average to (0, 0, 0), so the turn below spins the triangle about its own middle.
    // They are fixed numbers that the scale does not multiply here.
    const float points[3][3] = {{0, 1.5f, 0}, {1.3f, -0.75f, 0}, {-1.3f, -0.75f, 0}};
    std::memcpy(t->m_points, points, sizeof points);
    t->m_colors[0] = 0xFFFF4040u;
    t->m_colors[1] = 0xFF40FF40u;
    t->m_colors[2] = 0xFF4040FFu;
    // A full turn about the z axis set below, ending in the pose it began with.
    const float turn = 6.2831855f;
    t->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
    t->m_axis[0] = 0;
    t->m_axis[1] = 0;
    t->m_axis[2] = 1;
    // Registered directly instead of through AdoptChild, which takes a picture name; the triangle
    // shows its three corner colours.
    register_effect(t);
}

// A small effect class on the class frame: sparks every 0.05 s in random directions, a sound at
// the start and one at 0.3 s; it ends at 0.6 s.
class CSparkBurst : public efEffect::CFrameEffect {
public:
    // The effect joins the update-only group and draws nothing itself; what is seen are the
    // billboards that spark() spawns. The position is copied because the request need not outlive
    // this call.
    explicit CSparkBurst(const FxRequest& r) : CFrameEffect(kEffectUpdateOnlyGroup)
    {
        std::memcpy(m_position, r.position, sizeof m_position);
        // A scale of exactly 0 asks for the default.
        m_scale = r.scale == 0.0f ? 1.0f : r.scale;
        // A param1 of 0 asks for 3 sparks. NaN is not equal to 0, so it reaches RequestCount just
        // as a huge value does; a plain cast to int would be undefined for both.
        m_perStep = RequestCount(r.param1 == 0.0f ? 3.0f : r.param1, 3, 16);
        PlayEffectSound(L"ef060", 100, 0.0);
    }
    bool Update(double dt) override
    {
        // Every gives a count, not a yes or no, so a long step can owe several bursts: 3 bursts of
        // 3 sparks make 9 in one update.
        const std::uint64_t bursts = Every(0.05, dt);
        for (std::uint64_t b = 0; b < bursts; ++b)
            for (int i = 0; i < m_perStep; ++i)
                spark();
        if (OnceAt(0.3, dt))
            PlayEffectSound(L"ef064", 80, 0.0);
        // This class does not advance m_elapsed; the base class keeps it. Sparks are effects of
        // their own, so late ones can still be flying when the burst ends.
        return m_elapsed < 0.6;
    }

private:
    // Launches one spark. The random draws come in a fixed order, direction, speed, then spin, and
    // a failed spawn skips the last, so reordering them changes what a given random sequence
    // produces.
    void spark()
    {
        float direction[3];
        RandomDirection(direction);
        // Between 2 and 5 times the scale for a draw from 0 to 1; a draw of 0.5 gives 3.5.
        const float speed = (2.0f + 3.0f * efEffect::DrawUnit()) * m_scale;
        BillboardParams p = efEffect::ChildParams(m_position, 0.25f * m_scale, 0.25f * m_scale, 0xFFFFE080u);
        CBillboard* b = efEffect::SpawnChildBillboard(5, p, 0.5, L"cross");
        if (!b)
            return;
        const float velocity[3] = {direction[0] * speed, direction[1] * speed, direction[2] * speed};
        // Gravity grows with the scale as the speed does, so a larger burst keeps the same arc,
        // merely enlarged.
        const float gravity[3] = {0, -6.0f * m_scale, 0};
        b->m_tweens[kTweenPosition].Set(TweenBallistic, EaseLinear, velocity, 3, gravity, 3);
        const float spin = 6.2831855f * efEffect::DrawTurn();
        b->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &spin, 1);
        const float rise = 0.0f, fall = 0.5f;
        b->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    }

    float m_position[3];
    float m_scale;
    int m_perStep;
};

// The pointer is dropped at once, so the effect depends on its base class to be kept, updated and
// ended.
void build_burst(const FxRequest& r) { new CSparkBurst(r); }

// The request plays no part; the sound is asked for with a delay of 0.1.
void build_delayed_sound(const FxRequest&) { PlayEffectSound(L"sb005", 100, 0.1); }

// The id comes from the template argument, the remaining values from the request, so a row can try
// one id with different parameters.
template <int Id> void build_id(const FxRequest& r) { SpawnEffectById(SpawnRequestOf(r, Id)); }

void build_smoke_test(const FxRequest& r) { SpawnSmokeTest(r.position, r.scale); }
// The smoke builders fix the colour themselves, with the alpha in the top byte; just the position
// and scale come from the request.
void build_smoke_column(const FxRequest& r) { SpawnSmokeColumn(r.position, 0xC0F0F0F0u, r.scale); }
void build_smoke_burst(const FxRequest& r) { SpawnSmokeBurst(r.position, 0xA0F0F0F0u, r.scale, nullptr, 0.0); }
void build_smoke_triple(const FxRequest& r)
{
    const float drift[3] = {0, 1.0f, 0};
    SpawnSmokeTriple(r.position, 0xA0B4B4B4u, r.scale, drift, 0, 0.0, 1.0);
}
void build_smoke_cloud(const FxRequest& r) { SpawnSmokeCloud(r.position, r.scale); }

// Fireflies at the request's size, pre-run as a script starts them, under the scene's own camera.
void build_firefly_scene(const FxRequest& r)
{
    // The scene's values have to be set before SceneExec starts it. The request's position is not
    // used.
    SceneSetInfo(1, 2.0f, r.scale, 1.0, "");
    SceneExec(true);
}

// Rows of the smoke family and the wired ids.
void add_smoke_rows(std::vector<FxEntry>& rows)
{
    const std::vector<std::wstring> smoke = {L"smoke"}, smoke00 = {L"smoke_00"};
    // Takes a row by value and hands it back marked as not drawing at once, for effects whose
    // first frame may still be empty, such as emitters.
    auto quiet = [](FxEntry e) {
        e.draws_at_once = false;
        return e;
    };
    rows.push_back(quiet({"smoke/test", "SpawnSmokeTest", "efEffect::CSmokeTest", 0, build_smoke_test, {}, smoke00, {}, {}}));
    rows.push_back(quiet({"smoke/column", "SpawnSmokeColumn", "efEffect::CSmoke", 0, build_smoke_column, {}, smoke, {}, {}}));
    rows.push_back({"smoke/burst", "SpawnSmokeBurst", "CBillboard", 0, build_smoke_burst, {}, smoke, {}, {}});
    rows.push_back({"smoke/triple", "SpawnSmokeTriple", "CBillboard", 0, build_smoke_triple, {}, smoke00, {}, {}});
    rows.push_back(quiet({"smoke/cloud", "SpawnSmokeCloud", "efEffect::CSmoke", 0, build_smoke_cloud, {}, smoke, {}, {}}));
    FxRequest wide;  // id 1's ring reaches out to the scale
    wide.scale = 8.0f;
    rows.push_back(quiet({"id:1", "CExplode", "efEffect::CExplode", 1, build_id<1>, wide, {L"explo_00"}, {}, {}}));
    rows.push_back({"id:6", "SpawnBillboard", "CBillboard", 6, build_id<6>, {},
                    {L"circle_11", L"circle_04", L"ball_03", L"ball_05"}, {}, {}});
    // The irregular rows: id 158's flashes repeated param1 times with jittered points, id 459's
    // scattered flash sets and id 685's storm of volts struck at random moments.
    FxRequest thrice;
    thrice.param1 = 3.0f;
    const std::vector<std::wstring> flashes = {L"ball_03", L"ball_02", L"hit1", L"hit2", L"shine_00", L"circle_11",
                                               L"circle_30"};
    rows.push_back({"id:158", "SpawnAngledHitFlash", "CBillboard", 158, build_id<158>, thrice, flashes, {L"sb024"}, {}});
    rows.push_back({"id:459", "SpawnHitFlashSet", "CBillboard", 459, build_id<459>, {}, flashes, {L"sb020"}, {}});
    FxRequest charged;
    charged.param1 = 0.2f;
    rows.push_back(quiet({"id:685", "CThunderVolt", "efEffect::CThunderVolt", 685, build_id<685>, charged,
                          {L"thunder_04", L"circle_11", L"ball_02"}, {L"ef153", L"ef931", L"ef933", L"ef930"}, {}}));
    rows.push_back({"id:2", "SpawnSmokeBurstDefault", "CBillboard", 2, build_id<2>, {}, smoke, {}, {}});
    rows.push_back(quiet({"id:3", "SpawnSmokeCloud", "efEffect::CSmoke", 3, build_id<3>, {}, smoke, {}, {}}));
    rows.push_back(quiet({"id:110", "SpawnSmokeTest", "efEffect::CSmokeTest", 110, build_id<110>, {}, smoke00, {}, {}}));
    rows.push_back(quiet({"id:112", "SpawnSmokeTest", "efEffect::CSmokeTest", 112, build_id<112>, {}, smoke00, {}, {}}));
    rows.push_back(quiet({"id:113", "SpawnSmokeTest", "efEffect::CSmokeTest", 113, build_id<113>, {}, smoke00, {}, {}}));
    // Ids 0, 738 and -1 take the same path through SpawnEffectById, and these rows list the smoke
    // test of id 110 as the outcome. Their id column stays 0 because they stand for no id of their
    // own.
    rows.push_back(quiet({"id:110/unknown-0", "SpawnSmokeTest", "efEffect::CSmokeTest", 0, build_id<0>, {}, smoke00, {}, {}}));
    rows.push_back(quiet({"id:110/unknown-738", "SpawnSmokeTest", "efEffect::CSmokeTest", 0, build_id<738>, {}, smoke00, {}, {}}));
    rows.push_back(quiet({"id:110/negative", "SpawnSmokeTest", "efEffect::CSmokeTest", 0, build_id<-1>, {}, smoke00, {}, {}}));
}

std::vector<FxEntry> make_catalogue()
{
    const std::vector<std::wstring> glow = {L"glow"};
    // Positions in this list matter: the code below addresses rows[1] (billboard/kind2), rows[11]
    // (burst) and rows[12] (sound/delayed). A row inserted before them would shift the flags and
    // the variants to the wrong effects, so new rows belong at the end.
    std::vector<FxEntry> rows = {
        {"billboard/kind0", "SpawnChildBillboard", "CBillboard", 0, build_kind<0, 0xFFFF8040u>, {}, glow, {}, {}},
        {"billboard/kind2", "SpawnChildBillboard", "CBillboard", 0, build_kind<2, 0xFF40C0FFu>, {}, glow, {}, {}},
        {"billboard/kind5", "SpawnChildBillboard", "CBillboard", 0, build_kind<5, 0xFF80FF40u>, {}, glow, {}, {}},
        {"billboard/kind6", "SpawnChildBillboard", "CBillboard", 0, build_kind<6, 0xC0FFFFFFu>, {}, glow, {}, {}},
        {"billboard/kind8", "SpawnChildBillboard", "CBillboard", 0, build_kind<8, 0xFFFFFFFFu>, {}, glow, {}, {}},
        {"billboard/many", "SpawnChildBillboard", "CBillboard", 0, build_many, {}, glow, {}, {}},
        {"sprite", "AdoptChild", "CBBSprite", 0, build_sprite, {}, {L"sheet"}, {}, {}},
        {"after", "AdoptChild", "CBBAfter", 0, build_after, {}, glow, {}, {}},
        {"primitive", "AdoptChild", "CPrimitive", 0, build_primitive, {}, {L"ring"}, {}, {}},
        {"plane", "AdoptChild", "C2DPlane", 0, build_plane, {}, {L"streak"}, {}, {}},
        {"triangle", "register_effect", "CTriangle", 0, build_triangle, {}, {}, {}, {}},
        {"burst", "CSparkBurst", "CSparkBurst", 0, build_burst, {}, {L"cross"}, {L"ef060", L"ef064"}, {}},
        {"sound/delayed", "PlayEffectSound", "CSoundEffect", 0, build_delayed_sound, {}, {}, {L"sb005"}, {}},
    };
    // The burst emits on a timer and the sound shows nothing.
    rows[11].draws_at_once = rows[12].draws_at_once = false;
    // Variants are copied after the flag above is cleared, so they inherit it. They are copies,
    // not references, because push_back may move the rows.
    FxEntry zero = rows[11];
    zero.name = "burst/zero-scale";
    // Reaches the constructor's test for exactly 0, which makes the scale 1.
    zero.request.scale = 0.0f;
    FxEntry huge = rows[11];
    huge.name = "burst/huge-count";
    // Far beyond the range of int, to exercise the limit on sparks per burst.
    huge.request.param1 = 1e30f;
    FxEntry nan = rows[11];
    nan.name = "burst/nan-count";
    nan.request.param1 = std::nanf("");
    FxEntry behind = rows[1];
    behind.name = "billboard/kind2/behind-camera";
    behind.request.position[2] = -40.0f;
    rows.push_back(zero);
    rows.push_back(huge);
    rows.push_back(nan);
    rows.push_back(behind);
    add_smoke_rows(rows);
    // Fireflies are placed by the scene itself, hence the row's own camera and a scale in place of
    // a position.
    FxEntry scene{"scene/firefly", "SceneExec", "CSceneMgr", 0, build_firefly_scene, {}, {L"firefly"}, {}, {}};
    scene.own_camera = true;
    scene.request.scale = 6.0f;  // flies large enough to fill a share of the small frame
    rows.push_back(scene);
    // Each function appends to the same vector, so the order of these calls is the order of the
    // catalogue.
    AddEngineRows(rows);
    AddBuilderRows(rows);
    AddStatusWindFireRows(rows);
    AddIceThunderStormRows(rows);
    AddArrowAndHitRows(rows);
    AddBattleRows(rows);
    AddStatusStrikeRows(rows);
    AddHeldBombRows(rows);
    AddFinalVisualRows(rows);
    return rows;
}

} // namespace

// Translates a viewer request into the engine's form, with the id given separately. The copies
// take their length from the destination, so both position arrays and both target arrays must
// match in size.
EffectSpawnRequest SpawnRequestOf(const FxRequest& r, int id)
{
    EffectSpawnRequest request;
    request.id = id;
    std::memcpy(request.position, r.position, sizeof request.position);
    std::memcpy(request.target, r.target, sizeof request.target);
    request.scale = r.scale;
    request.variant = r.variant;
    request.param1 = r.param1;
    request.param2 = r.param2;
    return request;
}

// Runs build while the program folder points at a subfolder named for having no models, then puts
// the former folder back. The setting is shared by the whole program, so only files opened before
// build returns are affected; anything loaded later uses the normal folder.
void BuildWithoutFieldModels(const std::function<void()>& build)
{
    const std::wstring data = files_local::program_folder();
    // The closing backslash matters because paths are formed by appending to this string.
    files_local::set_program_folder_override(data + L"no field models\\");
    build();
    files_local::set_program_folder_override(data);
}

// Built once, on the first call, and unchanged afterwards, so references and pointers to rows stay
// valid until the program ends.
const std::vector<FxEntry>& Catalogue()
{
    static const std::vector<FxEntry> rows = make_catalogue();
    return rows;
}

// Compares names exactly, case included, and returns the first match, so a later row with the same
// name would never be found. An unknown name gives null; the pointer belongs to the catalogue and
// must not be deleted.
const FxEntry* FindEntry(const std::string& name)
{
    for (const FxEntry& row : Catalogue())
        if (row.name == name)
            return &row;
    return nullptr;
}

} // namespace fxview
