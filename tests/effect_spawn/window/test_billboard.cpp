// Billboards, tweens, sprite sheets, after-images, primitives and their batching on the
// recording device.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/billboard.h"
#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "graphics/texture.h"

#include <cmath>
#include <cstring>

using effect_test::EffectTest;

namespace {

using Billboards = EffectTest;

// Builds billboards and primitives from simple parameters and checks them at two levels. Most are
// handed to register_effect, which puts them into the manager of their kind, then stepped with
// UpdateEffects and drawn with DrawEffects, whose calls the recording device keeps in draws and
// journal. Others are locals that never enter a manager, and BuildVertices is called on them
// directly. A billboard's first update is zero-length, so tests that measure time spend one step
// before they count. Sizes are half extents: a size of 1 makes a quad 2 units wide.
BillboardParams params_at(float x, float y, float z, std::uint32_t colour = 0xFF808080u)
{
    BillboardParams p{};
    const float position[3] = {x, y, z};
    const float size[2] = {1, 1};
    const float uv[4] = {0, 0, 1, 1};
    MakeBillboardParams(&p, position, size, colour, uv, 0.0f);
    return p;
}

// The lifetime of 10 s outlasts the tests that use the default, so nothing expires in them by
// accident. The result is what register_effect returns, which is null for a refused kind.
CBillboard* add(float x, int kind = 2, double lifetime = 10.0, D3DTexture* texture = nullptr)
{
    const BillboardParams p = params_at(x, 0, 0);
    auto* b = new CBillboard(&p, kind, lifetime);
    if (texture) {
        // The billboard takes a reference of its own, next to the one that fake_texture_t gives
        // back.
        texture->AddRef();
        b->m_texture = texture;
    }
    return register_effect(b);
}

// A texture object without a device texture: enough to tell batches apart.
struct fake_texture_t {
    D3DTexture* t = new D3DTexture();
    fake_texture_t()
    {
        t->tex_width = t->image_width = 64;
        t->tex_height = t->image_height = 64;
    }
    // Gives back only this object's own reference: the test's locals go before the engine is reset
    // in TearDown, so billboards may still hold theirs.
    ~fake_texture_t() { t->Release(); }
};

TEST_F(Billboards, TweensAtTheStartTheMiddleAndTheEnd)
{
    const BillboardParams p = params_at(0, 0, 0, 0xFF000000u);
    auto* b = new CBillboard(&p, 2, 1.0);
    const float target[3] = {4, 2, 0};
    b->m_tweens[kTweenPosition].Set(TweenLerpVec3, EaseLinear, target, 3);
    const EffectColor white{1, 1, 1, 1};
    b->m_tweens[kTweenColor].Set(TweenLerpColor, EaseLinear, &white.r, 4);
    ASSERT_EQ(register_effect(b), b);
    UpdateEffects(1.0 / 60);  // the manager's and the billboard's first updates are zero-length
    EXPECT_EQ(b->m_current.position[0], 0.0f);
    EXPECT_EQ(b->m_current.color, 0xFF000000u);
    // Half of the 1 s lifetime gives half of each way: 0 to 4 stands at 2 and 0 to 2 at 1. Each
    // colour byte is 0.5 x 255 = 127.5, cut to 0x7F, while alpha goes from full to full and stays
    // 0xFF.
    UpdateEffects(0.5);
    EXPECT_FLOAT_EQ(b->m_current.position[0], 2.0f);
    EXPECT_FLOAT_EQ(b->m_current.position[1], 1.0f);
    EXPECT_EQ(b->m_current.color, 0xFF7F7F7Fu);
    // From here the billboard is deleted, so only the manager table and the effect count may be
    // looked at.
    UpdateEffects(0.5);  // the lifetime is reached: dropped, and its manager with it
    EXPECT_EQ(g_vertexMgrs[2], nullptr);
    EXPECT_EQ(LiveEffectCount(), 0u);
}

TEST_F(Billboards, EnvelopeHoldsThenFalls)
{
    const BillboardParams p = params_at(0, 0, 0, 0xFF102030u);
    auto* b = new CBillboard(&p, 2, 1.0);
    // A rise of 0 must give full alpha at time 0 already, without a division by the rise.
    const float rise = 0, fall = 0.7f;
    b->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    register_effect(b);
    struct step_t {
        double dt;
        std::uint32_t alpha;
    };
    // The times are 0, 0.5, 0.85 and 0.95 s. Alpha holds until 0.7 and then falls to 0 over the
    // last 0.3: at 0.85 it is 0.15 / 0.3 x 255 = 127.5, cut to 127, and at 0.95 it is 0.05 / 0.3 x
    // 255 = 42.5, cut to 42.
    const step_t steps[] = {{0.0, 255}, {0.5, 255}, {0.35, 127}, {0.1, 42}};
    for (const step_t& s : steps) {
        UpdateEffects(s.dt);
        EXPECT_EQ(b->m_current.color >> 24, s.alpha) << b->m_elapsed;
        EXPECT_EQ(b->m_current.color & 0xFFFFFF, 0x102030u) << "the colour bytes stay";
    }
}

bool fall_to_ground(float* out, const float* start, double elapsed, double, const TweenSlot&)
{
    // Writes y alone and leaves x and z as they are. The result tells whether the slot is still
    // running: true above the ground, false once y reaches 0.
    out[1] = start[1] - static_cast<float>(elapsed);
    return out[1] > 0;
}

TEST_F(Billboards, RunningSlotOutlivesTheLifetimeUntilItFinishes)
{
    BillboardParams p = params_at(0, 3, 0);
    auto* b = new CBillboard(&p, 2, 1.0);
    b->m_tweens[kTweenPosition].Set(fall_to_ground, nullptr);
    // Without this bit the lifetime of 1 s would end the billboard in mid-fall; with it the end
    // waits until the tween returns false.
    b->m_tweensRunning = BillboardTweenBit(kTweenPosition);
    register_effect(b);
    UpdateEffects(0.0);
    for (int i = 0; i < 5; ++i)
        UpdateEffects(0.5);  // elapsed 2.5: still above the ground
    ASSERT_NE(g_vertexMgrs[2], nullptr);
    EXPECT_EQ(g_vertexMgrs[2]->LiveCount(), 1u);
    // At 3.0 s the fall from height 3 reaches y = 0, the tween returns false, and the billboard
    // goes with its manager.
    UpdateEffects(0.5);
    EXPECT_EQ(g_vertexMgrs[2], nullptr);
}

TEST_F(Billboards, SpriteSheetFrames)
{
    SpriteSheetAnim anim;
    anim.duration = 1.0;
    anim.columns = 4;
    anim.rows = 4;
    anim.frameCount = 16;
    anim.cellWidth = anim.cellHeight = 0.25f;
    anim.ease = EaseLinear;
    EXPECT_EQ(anim.FrameAt(0.0), 0u);
    // Time is cut into frameCount + 1 = 17 shares and the frame is held at 15, so the last frame
    // shows for two shares: 15.5 / 17 and 1.0 both give frame 15.
    EXPECT_EQ(anim.FrameAt(14.5 / 17), 14u);
    EXPECT_EQ(anim.FrameAt(15.5 / 17), 15u);
    EXPECT_EQ(anim.FrameAt(1.0), 15u);
    anim.mode = 2;
    // Mode 2 stays on the last frame after the end. Had the time wrapped, 0.7 x 17 = 11.9 would
    // give frame 11.
    EXPECT_EQ(anim.FrameAt(3.7), 15u);
    anim.mode = 1;
    // Mode 1 starts over: 1.5 leaves 0.5, and 0.5 x 15.5 = 7.75 is cut to frame 7. This mode
    // scales by 15.5, not by 17.
    EXPECT_EQ(anim.FrameAt(1.5), static_cast<std::uint32_t>(0.5 * 15.5));
    anim.mode = 0;
    // Mode 0 falls back to the first frame once the duration is over.
    EXPECT_EQ(anim.FrameAt(1.5), 0u);
    anim.duration = 0;
    EXPECT_EQ(anim.FrameAt(0.0), 0u) << "a zero duration shows the first frame, nothing undefined";
    anim.duration = 1.0;
    float rect[4];
    // The added 1e-9 keeps rounding from landing just under 6 and giving frame 5.
    anim.FrameRect(6.0 / 17 + 1e-9, rect);  // frame 6: column 2, row 1
    EXPECT_FLOAT_EQ(rect[0], 0.5f);
    EXPECT_FLOAT_EQ(rect[1], 0.25f);
    EXPECT_FLOAT_EQ(rect[2], 0.75f);
    EXPECT_FLOAT_EQ(rect[3], 0.5f);

    const BillboardParams p = params_at(0, 0, 0);
    auto* sprite = new CBBSprite(&p, 2, 1.0);
    sprite->m_anim = anim;
    // The cell is scaled into the billboard's own uv rectangle: with the sheet on 0 to 0.5, frame
    // 6's left edge 0.5 becomes 0.25, its top 0.25 becomes 0.125 and its right edge 0.75 becomes
    // 0.375.
    sprite->m_params.uv[2] = sprite->m_params.uv[3] = 0.5f;  // the sheet fills a quarter
    register_effect(sprite);
    UpdateEffects(0.0);
    UpdateEffects(6.0 / 17 + 1e-6);
    EXPECT_FLOAT_EQ(sprite->m_current.uv[0], 0.25f);
    EXPECT_FLOAT_EQ(sprite->m_current.uv[1], 0.125f);
    EXPECT_FLOAT_EQ(sprite->m_current.uv[2], 0.375f);
}

TEST_F(Billboards, AfterImagesStayWhereTheirEmitterWas)
{
    const BillboardParams p = params_at(0, 0, 0);
    auto* b = new CBBAfter(&p, 2, 1.0);
    const float velocity[3] = {10, 0, 0};
    b->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseLinear, velocity, 3);
    register_effect(b);
    UpdateEffects(0.0);
    EXPECT_EQ(g_vertexMgrs[2]->LiveCount(), 1u) << "no copy on the first, zero-length update";
    std::vector<float> emitted_at;
    for (int i = 0; i < 4; ++i) {
        UpdateEffects(0.15);
        // Noted after each step, as this is where the copy made in that step must stay.
        emitted_at.push_back(b->m_current.position[0]);
    }
    CVertexMgr* manager = g_vertexMgrs[2];
    ASSERT_EQ(manager->LiveCount(), 5u);
    // One more step gives a copy that still had its position tween the chance to drift away. The
    // loop below looks only at entries 1 to 4, the copies made before this step; entry 0 is the
    // emitter.
    UpdateEffects(0.15);
    for (std::size_t i = 1; i <= 4; ++i) {
        const CBillboard* copy = manager->m_billboards[i];
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->m_tweens[kTweenPosition].active());
        EXPECT_FLOAT_EQ(copy->m_current.position[0], emitted_at[i - 1]);
        EXPECT_DOUBLE_EQ(copy->m_lifetime, 1.0);
    }
}

TEST_F(Billboards, TwoHundredFiftySevenQuadsDrawInTwoCallsUnderGuardsUndoneInReverse)
{
    for (int i = 0; i < 257; ++i)
        add(static_cast<float>(i % 10) - 5.0f);
    UpdateEffects(1.0 / 60);
    // Both states start at 1 so that a guard which switches them off and forgets to restore them
    // is noticed.
    device.render[D3DRS_ZENABLE] = 1;
    device.render[D3DRS_LIGHTING] = 1;
    device.journal.clear();
    DrawEffects(2, -1);
    ASSERT_EQ(device.draws.size(), 2u);
    // A full buffer holds 256 quads, which is 1024 vertices and 512 triangles; quad 257 goes out
    // alone with 4 vertices.
    EXPECT_EQ(device.draws[0].vertices, 1024u);
    EXPECT_EQ(device.draws[0].primitives, 512u);
    EXPECT_EQ(device.draws[1].vertices, 4u);
    EXPECT_EQ(device.draws[1].fvf, kBillboardFVF);
    EXPECT_EQ(device.draws[0].z_enable, 1u) << "the batch switches the depth test by the billboards";
    EXPECT_EQ(device.draws[1].z_enable, 1u);
    EXPECT_EQ(device.render[D3DRS_ZENABLE], 1u);
    EXPECT_EQ(device.render[D3DRS_LIGHTING], 1u);
    std::vector<std::string> guarded;
    for (const auto& call : device.journal) {
        if (call.what == "ss" || (call.what == "rs" && (call.key == D3DRS_ZENABLE || call.key == D3DRS_LIGHTING)))
            guarded.push_back(call.what + std::to_string(call.key));
    }
    // The second batch, split only by the full buffer, finds the depth test as the first set it.
    const std::vector<std::string> expected = {"ss1", "ss2", "rs7", "rs137", "rs7", "rs137", "rs7", "ss2", "ss1"};
    // Key 7 is the depth test and 137 the lighting. The first four entries are the guards going
    // on, the fifth is the first batch turning the depth test on for its billboards, and the last
    // four undo the guards from the last to the first.
    EXPECT_EQ(guarded, expected);
    // Every vertex is finite and on the screen's side of the camera.
    for (const auto& draw : device.draws) {
        const auto* v = reinterpret_cast<const BillboardVertex*>(draw.data.data());
        for (UINT i = 0; i < draw.vertices; ++i) {
            EXPECT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y));
            EXPECT_GT(v[i].rhw, 0.0f);
        }
    }
}

TEST_F(Billboards, BatchesSplitOnTextureButNotOnBillboardsBehindTheCamera)
{
    fake_texture_t one, two;
    add(0, 2, 10, one.t);
    auto* behind = add(0, 2, 10, one.t);
    // Both places are set: drawing reads m_current, and an update works it out again from
    // m_params.
    behind->m_params.position[2] = behind->m_current.position[2] = -40.0f;  // behind the eye at z = -20
    add(1, 2, 10, one.t);
    UpdateEffects(0.0);
    DrawEffects(2, -1);
    ASSERT_EQ(device.draws.size(), 1u);
    // Two visible quads share one draw. The hidden one adds no vertices and does not break the
    // batch, though it stands between them.
    EXPECT_EQ(device.draws[0].vertices, 8u);

    ResetEffectEngine();
    device.draws.clear();
    add(0, 2, 10, one.t);
    add(1, 2, 10, two.t);
    add(2, 2, 10, one.t);
    add(3, 2, 10, two.t);
    UpdateEffects(0.0);
    DrawEffects(2, -1);
    // Textures that alternate are not sorted together: the order of the entries is kept, at the
    // price of a draw for each quad.
    EXPECT_EQ(device.draws.size(), 4u);
}

TEST_F(Billboards, EachBatchSetsOnlyTheStatesThatDifferFromTheBatchBefore)
{
    // In the manager's order: a quad with the depth test, one without, a primitive (the other
    // vertex format) and a quad again; no texture anywhere.
    add(0)->m_zEnable = true;
    add(1)->m_zEnable = false;
    const BillboardParams p = params_at(2, 0, 0);
    register_effect(new CPrimitive(&p, 2, false, nullptr, 0, 10.0))->m_zEnable = false;
    add(3)->m_zEnable = false;
    UpdateEffects(0.0);
    // The last batch leaves the depth test off, so starting from 1 makes the guard's restore show
    // up as a call of its own.
    device.render[D3DRS_ZENABLE] = 1;
    struct draw_state_t {
        DWORD fvf, z_enable;
        bool operator==(const draw_state_t& o) const { return fvf == o.fvf && z_enable == o.z_enable; }
    };
    const std::vector<draw_state_t> drawn_with = {
        {kBillboardFVF, 1}, {kBillboardFVF, 0}, {kPrimitiveFVF, 0}, {kBillboardFVF, 0}};
    // The guard's depth test off, the first batch's three states, then each change alone, and
    // the guard's restore; a second draw finds nothing it set and sets all three again.
    using call_t = effect_test::effect_device_t::call_t;
    // The eight calls are one for the guard, three for the first quad, one for each of the three
    // batches after it and one for the restore.
    const std::vector<call_t> set = {
        {"rs", D3DRS_ZENABLE, 0},  {"fvf", 0, kBillboardFVF}, {"tex", 0, 0}, {"rs", D3DRS_ZENABLE, 1},
        {"rs", D3DRS_ZENABLE, 0},  {"fvf", 0, kPrimitiveFVF}, {"fvf", 0, kBillboardFVF},
        {"rs", D3DRS_ZENABLE, 1}};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        device.draws.clear();
        device.journal.clear();
        DrawEffects(2, -1);
        std::vector<draw_state_t> drawn;
        for (const auto& draw : device.draws)
            drawn.push_back({draw.fvf, draw.z_enable});
        EXPECT_EQ(drawn, drawn_with);
        std::vector<call_t> calls;
        for (const auto& call : device.journal)
            if (call.what == "fvf" || call.what == "tex" || (call.what == "rs" && call.key == D3DRS_ZENABLE))
                calls.push_back(call);
        EXPECT_EQ(calls, set);
    }
}

TEST_F(Billboards, KindsGoToTheirOwnManagersAndGroups)
{
    add(0, 0);
    add(0, 5);
    UpdateEffects(0.0);
    ASSERT_NE(g_vertexMgrs[0], nullptr);
    ASSERT_NE(g_vertexMgrs[5], nullptr);
    EXPECT_EQ(g_vertexMgrs[5]->m_group, 5);
    DrawEffects(0, -1);
    EXPECT_EQ(device.draws.size(), 1u);
    DrawEffects(5, -1);
    // The recorded draws add up over both calls, so 2 means that group 5 drew its one quad and did
    // not repeat group 0's.
    EXPECT_EQ(device.draws.size(), 2u);
}

TEST_F(Billboards, DelayedBillboardIsNeitherUpdatedNorDrawn)
{
    CBillboard* b = add(0);
    // A negative elapsed time is a delay: it stands at -0.1 s after the step of 0.2, still
    // waiting, and at 0.1 s after the next.
    b->m_elapsed = -0.3;
    UpdateEffects(0.0);
    UpdateEffects(0.2);
    DrawEffects(2, -1);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_FALSE(b->m_flags & EFFECT_UPDATED);
    UpdateEffects(0.2);
    DrawEffects(2, -1);
    EXPECT_EQ(device.draws.size(), 1u);
}

TEST_F(Billboards, RefusedKindsAreDeletedAndDeletedBillboardsLeaveTheirManager)
{
    // Counts its living objects through a counter outside of them, which can still be read after
    // they are deleted.
    struct counted_t : CBillboard {
        int* alive;
        counted_t(const BillboardParams* p, int kind, int* counter) : CBillboard(p, kind, 1.0), alive(counter)
        {
            ++*alive;
        }
        ~counted_t() override { --*alive; }
    };
    int alive = 0;
    const BillboardParams p = params_at(0, 0, 0);
    // register_effect takes ownership even when it refuses, so the caller must neither use nor
    // delete the object after a null result. The kind has to be checked before it serves as an
    // index, as -1 shows.
    EXPECT_EQ(register_effect(new counted_t(&p, 16, &alive)), nullptr);
    EXPECT_EQ(register_effect(new counted_t(&p, -1, &alive)), nullptr);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(register_effect(nullptr), nullptr);
    CBillboard* a = add(0);
    add(1);
    // Deleting a billboard directly must also clear its entry, or the manager would go on to
    // update a dead object.
    delete a;
    EXPECT_EQ(g_vertexMgrs[2]->LiveCount(), 1u);
    EXPECT_EQ(add(2)->m_slot, 0) << "the freed entry is used again";
}

TEST_F(Billboards, PremultipliedKindAndRotatedCorners)
{
    BillboardParams p = params_at(0, 0, 0, 0x80FF8040u);
    CBillboard six(&p, 6, 1.0);
    BillboardVertex v[4];
    ASSERT_EQ(six.BuildVertices(v), 4);
    // Kind 6 multiplies the colour by alpha and keeps alpha itself: with 0x80 / 0xFF, about one
    // half, FF becomes 80, 80 becomes 40 and 40 becomes 20.
    EXPECT_EQ(v[0].diffuse, 0x80804020u);
    p.angle = 1.5707964f;
    CBillboard turned(&p, 2, 1.0);
    BillboardVertex r[4];
    ASSERT_EQ(turned.BuildVertices(r), 4);
    // A quarter turn of a square puts the top-left corner where the top-right one was.
    EXPECT_NEAR(r[0].x, v[1].x, 1e-3f);
    EXPECT_NEAR(r[0].y, v[1].y, 1e-3f);
    EXPECT_NE(r[0].x, v[0].x);
}

TEST_F(Billboards, PrimitivesLieInTheirPlane)
{
    const BillboardParams p = params_at(1, 2, 3);
    const float up[3] = {0, 1, 0};
    for (bool align : {false, true}) {
        CPrimitive flat(&p, 2, align, up, 0, 1.0);
        PrimitiveVertex v[4];
        ASSERT_EQ(flat.BuildVertices(v), 4);
        for (const PrimitiveVertex& vertex : v)
            EXPECT_FLOAT_EQ(vertex.y, 2.0f) << align;
        // From the centre (1, 2, 3) with half extents of 1, the first corner is at x = 1 - 1 and z
        // = 3 + 1.
        EXPECT_FLOAT_EQ(v[0].x, 0.0f);
        EXPECT_FLOAT_EQ(v[0].z, 4.0f);
    }
    // Half a turn about y: the top-left corner goes to the opposite side.
    BillboardParams spun = p;
    spun.angle = 3.1415927f;
    CPrimitive turned(&spun, 2, false, up, 0, 1.0);
    PrimitiveVertex t[4];
    turned.BuildVertices(t);
    // The first corner's offset from the centre, -1 in x and +1 in z, changes both signs: 1 + 1 =
    // 2 and 3 - 1 = 2.
    EXPECT_NEAR(t[0].x, 2.0f, 1e-5f);
    EXPECT_NEAR(t[0].z, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(t[0].y, 2.0f);

    auto normal_y = [](const PrimitiveVertex* v) {
        const float ax = v[1].x - v[0].x, ay = v[1].y - v[0].y, az = v[1].z - v[0].z;
        const float bx = v[2].x - v[0].x, by = v[2].y - v[0].y, bz = v[2].z - v[0].z;
        (void)ay;
        (void)by;
        // The y part of the cross product of two edges needs only their x and z. Its sign tells
        // which way the quad faces.
        return az * bx - ax * bz;
    };
    const float down[3] = {0, -1, 0};
    CPrimitive facing_up(&p, 2, true, up, 0, 1.0), facing_down(&p, 2, true, down, 0, 1.0);
    PrimitiveVertex a[4], b[4];
    facing_up.BuildVertices(a);
    facing_down.BuildVertices(b);
    // Only opposite signs are asked for, so the check does not depend on which winding counts as
    // the front.
    EXPECT_LT(normal_y(a) * normal_y(b), 0.0f) << "an axis of -y turns the quad to face down";
    for (const PrimitiveVertex& vertex : b)
        EXPECT_NEAR(vertex.y, 2.0f, 1e-5f);
}

TEST_F(Billboards, PrimitiveFacingTheCameraStandsAlongItsAxis)
{
    const BillboardParams p = params_at(0, 0, 0);
    const float up[3] = {0, 1, 0};
    CPrimitive standing(&p, 2, false, up, 0, 1.0);
    standing.m_faceCamera = true;
    PrimitiveVertex v[4];
    ASSERT_EQ(standing.BuildVertices(v), 4);
    // The eye lies straight down -z from the quad: the quad stands in the x-y plane, its top-to-
    // bottom edge along the axis.
    for (const PrimitiveVertex& vertex : v)
        EXPECT_NEAR(vertex.z, 0.0f, 1e-5f);
    // Twice the half extent of 1 along both edges; the absolute values leave open which corner is
    // higher or further left.
    EXPECT_NEAR(std::fabs(v[0].y - v[2].y), 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(v[0].x - v[1].x), 2.0f, 1e-5f);
}

// A quad facing the camera keeps the half of its turn that its axis alone decides: a new axis or
// a new place after a first draw gives, to the bit, the quad a fresh one draws there.
TEST_F(Billboards, PrimitiveFacingTheCameraFollowsItsAxisAndPlaceAfterItsFirstDraw)
{
    struct change_t {
        const char* name;
        float axis[3];
        float later_axis[3];
        float later_position[3];
    };
    const change_t changes[] = {
        {"axis turned to x", {0, 1, 0}, {1, 0, 0}, {0, 0, 0}},
        {"axis turned aslant", {0, 1, 0}, {0.6f, 0.0f, 0.8f}, {0, 0, 0}},
        {"axis flipped", {0.3f, 0.9f, 0.1f}, {-0.3f, -0.9f, -0.1f}, {0, 0, 0}},
        {"moved with its axis held", {0.3f, 0.9f, 0.1f}, {0.3f, 0.9f, 0.1f}, {4, -2, 3}},
        {"moved and turned", {0, 1, 0}, {0, 0, 1}, {-3, 1, 2}},
    };
    for (const change_t& change : changes) {
        SCOPED_TRACE(change.name);
        const BillboardParams p = params_at(0, 0, 0);
        CPrimitive drawn(&p, 2, true, change.axis, 0, 1.0);
        drawn.m_faceCamera = true;
        PrimitiveVertex first[4], later[4], fresh[4];
        ASSERT_EQ(drawn.BuildVertices(first), 4);
        // Axis and place are written straight into the drawn quad, without an update in between,
        // so the next BuildVertices itself has to notice that the kept half no longer fits the
        // axis.
        std::memcpy(drawn.m_axis, change.later_axis, sizeof drawn.m_axis);
        std::memcpy(drawn.m_current.position, change.later_position, sizeof drawn.m_current.position);
        ASSERT_EQ(drawn.BuildVertices(later), 4);

        // The fresh quad gets its place through the parameters and has never been drawn, so it
        // cannot hold anything kept from another axis.
        const BillboardParams q = params_at(change.later_position[0], change.later_position[1], change.later_position[2]);
        CPrimitive new_one(&q, 2, true, change.later_axis, 0, 1.0);
        new_one.m_faceCamera = true;
        ASSERT_EQ(new_one.BuildVertices(fresh), 4);
        // Compared as bytes, since a tolerance could hide a small remainder of the old axis.
        EXPECT_EQ(std::memcmp(later, fresh, sizeof later), 0);
        EXPECT_NE(std::memcmp(later, first, sizeof later), 0) << "the change moves the quad";
    }
}

TEST_F(Billboards, PrimitiveSpriteStepsItsSheet)
{
    const BillboardParams p = params_at(0, 0, 0);
    const float up[3] = {0, 1, 0};
    auto* sprite = new CPRSprite(&p, 5, false, up, 1.0);
    sprite->m_anim.columns = 2;
    sprite->m_anim.rows = 2;
    sprite->m_anim.frameCount = 4;
    sprite->m_anim.cellWidth = sprite->m_anim.cellHeight = 0.5f;
    register_effect(sprite);
    UpdateEffects(0.0);
    UpdateEffects(0.7);  // frame trunc(5 x 0.7) = 3: column 1, row 1
    // In a sheet of two columns frame 3 has column 3 % 2 = 1 and row 3 / 2 = 1, so its cell covers
    // 0.5 to 1 both ways.
    EXPECT_FLOAT_EQ(sprite->m_current.uv[0], 0.5f);
    EXPECT_FLOAT_EQ(sprite->m_current.uv[1], 0.5f);
    EXPECT_FLOAT_EQ(sprite->m_current.uv[2], 1.0f);
    EXPECT_EQ(sprite->GetFVF(), kPrimitiveFVF);
}

TEST_F(Billboards, TriangleBehindTheNearPlaneVanishesAndScreenPlanesKeepTheirPixels)
{
    const BillboardParams p = params_at(0, 0, 0);
    CTriangle triangle(&p, 2, 1.0);
    const float points[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, -25}};  // the last lies behind the eye
    std::memcpy(triangle.m_points, points, sizeof points);
    BillboardVertex v[4];
    // A single corner behind the eye drops the whole triangle: it is not clipped, and 0 vertices
    // tell the batch to pass over it.
    EXPECT_EQ(triangle.BuildVertices(v), 0);
    triangle.m_points[2][2] = 0;
    ASSERT_EQ(triangle.BuildVertices(v), 4);
    // The fourth vertex repeats the third, so the triangle fits the four vertices of a quad and
    // the second half has no area.
    EXPECT_EQ(std::memcmp(&v[3], &v[2], sizeof v[2]), 0);

    BillboardParams screen{};
    const float position[3] = {100, 100, 0.5f};
    const float size[2] = {10, 20};
    const float uv[4] = {0, 0, 1, 1};
    MakeBillboardParams(&screen, position, size, 0xFFFFFFFFu, uv, 0.0f);
    C2DPlane plane(&screen, 8, 1.0);
    ASSERT_EQ(plane.BuildVertices(v), 4);
    // A screen plane is given in pixels and is not projected: 100 - 10 = 90 and 100 - 20 = 80 for
    // the first corner, 110 and 120 for the last, with the depth passed through and rhw at 1.
    EXPECT_EQ(v[0].x, 90.0f);
    EXPECT_EQ(v[0].y, 80.0f);
    EXPECT_EQ(v[3].x, 110.0f);
    EXPECT_EQ(v[3].y, 120.0f);
    EXPECT_EQ(v[0].z, 0.5f);
    EXPECT_EQ(v[0].rhw, 1.0f);
}

} // namespace
