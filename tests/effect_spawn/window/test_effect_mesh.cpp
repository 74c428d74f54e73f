// Effect meshes and model effects on memory buffers: tube and sphere-band geometry, gradients,
// drawing under guards, shattering, and the model effect's tweens and end.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/effect_mesh.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using effect_test::EffectTest;
using effect_test::memory_index_buffer_t;
using effect_test::memory_vertex_buffer_t;

class EffectMeshTest : public EffectTest {
protected:
    static memory_vertex_buffer_t* vertex_buffer(const C3DModel& model)
    {
        return static_cast<memory_vertex_buffer_t*>(model.m_mesh->m_vertices.m_buffer);
    }
    // The vertices as the device draws them: the mesh is drawn first, which writes what changed.
    static const EffectMeshVertex* vertices(const C3DModel& model)
    {
        EXPECT_TRUE(model.m_mesh->Draw());
        auto* buffer = vertex_buffer(model);
        return reinterpret_cast<const EffectMeshVertex*>(buffer->bytes.data());
    }
    static const std::uint16_t* indices(const C3DModel& model)
    {
        auto* buffer = static_cast<memory_index_buffer_t*>(model.m_mesh->m_indices.m_buffer);
        return reinterpret_cast<const std::uint16_t*>(buffer->bytes.data());
    }
    static void expect_near3(const EffectMeshVertex& v, float x, float y, float z)
    {
        EXPECT_NEAR(v.x, x, 1e-5f);
        EXPECT_NEAR(v.y, y, 1e-5f);
        EXPECT_NEAR(v.z, z, 1e-5f);
    }
};

TEST_F(EffectMeshTest, TubeOfThirtyTwoSegments)
{
    C3DModel tube;
    ASSERT_TRUE(tube.CreateTube(32, 1.0f, 2.0f));
    EXPECT_EQ(tube.VertexCount(), 66u);
    EXPECT_EQ(tube.IndexCount(), 192u);
    const EffectMeshVertex* v = vertices(tube);
    expect_near3(v[0], 0, 1, -1);
    expect_near3(v[33], 0, 0, -2);
    expect_near3(v[8], 1, 1, 0);  // a quarter of the way round
    EXPECT_FLOAT_EQ(v[32].u, 1.0f);
    EXPECT_FLOAT_EQ(v[33].v, 1.0f);
    const std::uint16_t* i = indices(tube);
    const std::uint16_t first_quad[6] = {0, 1, 33, 1, 34, 33};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(i[k], first_quad[k]);
    EXPECT_EQ(i[191], 64);
}

TEST_F(EffectMeshTest, SphereBandFromTopToBottom)
{
    C3DModel sphere;
    ASSERT_TRUE(sphere.CreateSphereBand(8, 4, 0.0f, 3.1415927f));
    const EffectMeshVertex* v = vertices(sphere);
    for (int i = 0; i <= 8; ++i) {
        expect_near3(v[i], 0, 1, 0);
        expect_near3(v[4 * 9 + i], 0, -1, 0);
    }
    // The middle row lies on the equator.
    EXPECT_NEAR(v[2 * 9].y, 0.0f, 1e-6f);
    EXPECT_NEAR(std::hypot(v[2 * 9].x, v[2 * 9].z), 1.0f, 1e-6f);
}

TEST_F(EffectMeshTest, GradientsRoundAndClampEachChannelPerRow)
{
    C3DModel band;
    ASSERT_TRUE(band.CreateSphereBand(4, 2, 0.0f, 1.0f));
    const float same[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    ASSERT_TRUE(band.SetColorGradient(same, same, EaseLinear));
    for (std::uint32_t i = 0; i < band.VertexCount(); ++i)
        EXPECT_EQ(vertices(band)[i].diffuse, 0xFFFF8000u);
    EXPECT_EQ(band.m_color, 0xFFFF8000u);

    const float from[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    const float to[4] = {2.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(band.SetColorGradient(from, to, EaseLinear));
    EXPECT_EQ(vertices(band)[0].diffuse, 0x00000000u);
    EXPECT_EQ(vertices(band)[5].diffuse, 0x80808080u);   // k 0.5: every channel 0.5 -> 128
    EXPECT_EQ(vertices(band)[10].diffuse, 0xFFFFFFFFu);  // red 2.0 held to 255

    ASSERT_TRUE(band.SetAlphaGradient(0, 300, EaseLinear));
    EXPECT_EQ(vertices(band)[0].diffuse >> 24, 0u);
    EXPECT_EQ(vertices(band)[5].diffuse >> 24, 150u);
    EXPECT_EQ(vertices(band)[10].diffuse >> 24, 255u);
}

TEST_F(EffectMeshTest, BuildsThatCannotBeMadeLeaveNothingBehind)
{
    C3DModel model;
    EXPECT_FALSE(model.CreateGrid(0, 1));
    EXPECT_FALSE(model.CreateGrid(70000, 1));  // beyond 16-bit indices
    device.fail_buffers = true;
    EXPECT_FALSE(model.CreateTube(8, 1, 1));
    EXPECT_EQ(model.VertexCount(), 0u);
    EXPECT_FALSE(model.Draw());
    const float c[4] = {1, 1, 1, 1};
    EXPECT_FALSE(model.SetColorGradient(c, c, EaseLinear));
}

TEST_F(EffectMeshTest, ResizeKeepsWhatFitsAndModelsGiveTheirBuffersBack)
{
    const int before = memory_vertex_buffer_t::live();
    {
        C3DModel tube;
        ASSERT_TRUE(tube.CreateTube(4, 1, 1));
        const EffectMeshVertex kept = vertices(tube)[3];
        ASSERT_TRUE(tube.Resize(20, 30));
        EXPECT_EQ(tube.VertexCount(), 20u);
        EXPECT_FLOAT_EQ(vertices(tube)[3].x, kept.x);
        EXPECT_EQ(memory_vertex_buffer_t::live(), before + 1);
    }
    EXPECT_EQ(memory_vertex_buffer_t::live(), before);
}

TEST_F(EffectMeshTest, DrawIsOneIndexedListWithLightingOffAndRestored)
{
    C3DModel tube;
    ASSERT_TRUE(tube.CreateTube(32, 1, 2));
    device.render[D3DRS_LIGHTING] = TRUE;
    ASSERT_TRUE(tube.Draw());
    ASSERT_EQ(device.indexed_draws.size(), 1u);
    EXPECT_EQ(device.indexed_draws[0].vertices, 66u);
    EXPECT_EQ(device.indexed_draws[0].primitives, 64u);
    EXPECT_EQ(device.indexed_draws[0].lighting, DWORD(FALSE));
    EXPECT_EQ(device.render[D3DRS_LIGHTING], DWORD(TRUE));
    EXPECT_EQ(device.fvf, kEffectMeshFVF);
}

// A tube draws with lighting off: where the device already holds it off (the tube before put it
// back so) the draw neither sets nor puts back the state; else it sets it off and puts it back.
TEST_F(EffectMeshTest, DrawSetsLightingOnlyWhereTheDeviceDoesNotHoldItOff)
{
    const struct {
        DWORD held;
        std::vector<DWORD> sets;
    } cases[] = {{FALSE, {}}, {TRUE, {FALSE, TRUE}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        C3DModel tube;
        ASSERT_TRUE(tube.CreateTube(8, 1, 1));
        device.render[D3DRS_LIGHTING] = c.held;
        device.journal.clear();
        device.indexed_draws.clear();
        ASSERT_TRUE(tube.Draw());
        std::vector<DWORD> sets;
        for (const auto& call : device.journal)
            if (call.what == "rs" && call.key == D3DRS_LIGHTING)
                sets.push_back(call.value);
        EXPECT_EQ(sets, c.sets);
        ASSERT_EQ(device.indexed_draws.size(), 1u);
        EXPECT_EQ(device.indexed_draws[0].lighting, DWORD(FALSE));
        EXPECT_EQ(device.render[D3DRS_LIGHTING], c.held);
    }
}

TEST_F(EffectMeshTest, ShatteredTubeFliesApartInFourTriangles)
{
    C3DModel tube;
    ASSERT_TRUE(tube.CreateTube(2, 1, 1));
    ASSERT_EQ(tube.IndexCount(), 12u);
    ASSERT_TRUE(tube.Shatter(L"effect06", 5, nullptr, nullptr, 1.0, 4.0f));
    ASSERT_NE(g_vertexMgrs[5], nullptr);
    ASSERT_EQ(g_vertexMgrs[5]->LiveCount(), 4u);
    for (CBillboard* b : g_vertexMgrs[5]->m_billboards) {
        auto* t = dynamic_cast<CTriangle*>(b);
        ASSERT_NE(t, nullptr);
        const float* v = t->m_tweens[kTweenPosition].p1;
        const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        EXPECT_GE(speed, 0.7f * 4.0f - 1e-4f);
        EXPECT_LE(speed, 1.3f * 4.0f + 1e-4f);
        EXPECT_GE(t->m_lifetime, 0.7 - 1e-6);
        EXPECT_LE(t->m_lifetime, 1.3 + 1e-6);
        // The corners are the triangle's own points about its centre.
        float sum[3] = {0, 0, 0};
        for (const auto& p : t->m_points)
            for (int k = 0; k < 3; ++k)
                sum[k] += p[k];
        for (float s : sum)
            EXPECT_NEAR(s, 0.0f, 1e-5f);
    }
}

class ModelEffectTest : public EffectMeshTest {
protected:
    CEffectModel* make(double lifetime, std::uint32_t first = 0xC8FF0000u, std::uint32_t last = 0xC80000FFu)
    {
        EffectModelParams params{};
        params.scale[0] = params.scale[1] = params.scale[2] = 1;
        params.firstColor = first;
        params.lastColor = last;
        params.uv[2] = params.uv[3] = 1;
        auto* model = new CEffectModel(&params, 5, lifetime);
        EXPECT_TRUE(model->m_model.CreateTube(8, 0.5f, 1.0f));
        const EffectColor a = EffectColor::FromARGB(first), b = EffectColor::FromARGB(last);
        model->m_model.SetColorGradient(&a.r, &b.r, EaseLinear);
        UpdateEffects(0);
        return model;
    }
};

TEST_F(ModelEffectTest, EnvelopeHoldsTheAlphaForSeventyPercentThenFades)
{
    CEffectModel* model = make(1.0);
    const float rise = 0.0f, fall = 0.7f;
    model->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    const std::int32_t slot = model->m_slot;
    UpdateEffects(0.5);
    EXPECT_EQ(vertices(model->m_model)[0].diffuse >> 24, 0xC8u);
    UpdateEffects(0.35);  // 0.85: half-way through the fall
    EXPECT_NEAR(double(vertices(model->m_model)[0].diffuse >> 24), 0xC8 * 0.5, 1.0);
    EXPECT_EQ(g_effectSlots.entries[slot], model);
    UpdateEffects(0.15);  // reaches the lifetime: no end hook, so it ends
    EXPECT_NE(g_effectSlots.entries[slot], model);
}

TEST_F(ModelEffectTest, EndHookDecidesAtTheLifetime)
{
    CEffectModel* model = make(0.5);
    model->m_endHook = [](CEffectModel& m) { return ++m.m_hookValue < 3; };
    for (int i = 0; i < 4; ++i)
        UpdateEffects(0.5);
    EXPECT_EQ(model->m_hookValue, 3);
    EXPECT_EQ(LiveEffectCount(), 0u);
}

TEST_F(ModelEffectTest, ColourTweenRewritesRowsOnlyWhenTheColoursChange)
{
    CEffectModel* model = make(1.0, 0xFF000000u, 0xFF000000u);
    const float white[4] = {1, 1, 1, 1};
    model->m_tweens[kModelTweenFirstColor].Set(TweenLerpColor, EaseLinear, white, 4);
    UpdateEffects(0.5);
    // The last row has no tween and keeps its start colour.
    EXPECT_EQ(model->m_lastColor, 0xFF000000u);
    EXPECT_EQ(model->m_firstColor, 0xFF7F7F7Fu);
    EXPECT_EQ(vertices(model->m_model)[0].diffuse, 0xFF808080u);
    EXPECT_EQ(vertices(model->m_model)[9].diffuse, 0xFF000000u);
}

TEST_F(ModelEffectTest, DrawSetsWorldTextureRectangleAndStatesAndUndoesThem)
{
    CEffectModel* model = make(1.0);
    model->m_position[0] = 3;
    model->m_scale[0] = 2;
    model->m_uv[0] = 0.25f;
    model->m_uv[2] = 8.25f;
    model->m_cull = true;
    model->m_zEnable = false;
    device.render[D3DRS_CULLMODE] = D3DCULL_CW;
    device.render[D3DRS_ZENABLE] = TRUE;
    device.journal.clear();
    ASSERT_TRUE(model->Draw());
    ASSERT_EQ(device.indexed_draws.size(), 1u);
    EXPECT_EQ(device.indexed_draws[0].cull, DWORD(D3DCULL_CCW));
    EXPECT_EQ(device.indexed_draws[0].z_enable, DWORD(FALSE));
    EXPECT_EQ(device.render[D3DRS_CULLMODE], DWORD(D3DCULL_CW));
    EXPECT_EQ(device.render[D3DRS_ZENABLE], DWORD(TRUE));
    EXPECT_FLOAT_EQ(device.transforms[0]._41, 3.0f);
    EXPECT_FLOAT_EQ(device.transforms[0]._11, 2.0f);
    EXPECT_FLOAT_EQ(device.texture_transform._11, 8.0f);
    EXPECT_FLOAT_EQ(device.texture_transform._31, 0.25f);
    EXPECT_EQ(device.stage[D3DTSS_TEXTURETRANSFORMFLAGS], 0u);
}

// An effect of the tubes' group that is no tube: it keeps the states its draw found.
class StateWitness : public CEffect {
public:
    StateWitness(effect_test::effect_device_t& device) : CEffect(5, kEffectMaskAll, -1, 0.0, 1), device_(device) {}
    bool Update(double) override { return true; }
    bool Draw() override
    {
        seen.push_back({device_.stage[D3DTSS_TEXTURETRANSFORMFLAGS], device_.render[D3DRS_CULLMODE],
                        device_.render[D3DRS_ZENABLE], device_.render[D3DRS_LIGHTING]});
        return true;
    }
    struct seen_t {
        DWORD flags, cull, z_enable, lighting;
        bool operator==(const seen_t&) const = default;
    };
    std::vector<seen_t> seen;

private:
    effect_test::effect_device_t& device_;
};

// The frame's tubes draw one after another in the slot walk: a run of them sets the coordinates'
// flags, cull, depth and lighting once and puts them back once at its end, and a draw between two
// tubes sees the device as it was, so every draw sees what it saw when each tube put its states
// back. A tube whose vertices carry normals holds no lighting, so the tube after it holds its
// states in another order than the one before it held them.
TEST_F(ModelEffectTest, TubesInARowSetTheirStatesOnceAndADrawBetweenThemSeesTheDeviceAsItWas)
{
    const struct {
        const char* name;
        std::string order;  // t a tube, n a tube with normals, w another effect's draw
        int sets;           // of each state, there and back
    } cases[] = {{"three tubes in a row", "ttt", 2}, {"a draw between two tubes", "twt", 4},
                 {"the draw first", "wtt", 2}, {"a tube with normals between two tubes", "tnt", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEffectEngine();
        StateWitness* witness = nullptr;
        std::vector<CEffectModel*> tubes;
        for (char what : c.order) {
            if (what == 'w') {
                witness = new StateWitness(device);
                continue;
            }
            CEffectModel* tube = make(1.0);
            tube->m_cull = true;
            tube->m_zEnable = false;
            if (what == 'n')
                tube->m_model.m_mesh->m_vertices.m_fvf |= D3DFVF_NORMAL;
            tubes.push_back(tube);
        }
        UpdateEffects(0);
        device.stage[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        device.render[D3DRS_CULLMODE] = D3DCULL_CW;
        device.render[D3DRS_ZENABLE] = TRUE;
        device.render[D3DRS_LIGHTING] = TRUE;
        device.journal.clear();
        device.indexed_draws.clear();
        DrawEffects(5, -1);
        ASSERT_EQ(device.indexed_draws.size(), tubes.size());
        for (const auto& draw : device.indexed_draws) {
            EXPECT_EQ(draw.cull, DWORD(D3DCULL_CCW));
            EXPECT_EQ(draw.z_enable, DWORD(FALSE));
            EXPECT_EQ(draw.lighting, DWORD(FALSE));
        }
        if (witness) {
            const StateWitness::seen_t as_it_was{D3DTTFF_DISABLE, D3DCULL_CW, TRUE, TRUE};
            EXPECT_EQ(witness->seen, std::vector<StateWitness::seen_t>(1, as_it_was));
        }
        int flag_sets = 0, cull_sets = 0, depth_sets = 0, lighting_sets = 0;
        for (const auto& call : device.journal) {
            flag_sets += call.what == "tss" && call.key == D3DTSS_TEXTURETRANSFORMFLAGS;
            cull_sets += call.what == "rs" && call.key == D3DRS_CULLMODE;
            depth_sets += call.what == "rs" && call.key == D3DRS_ZENABLE;
            lighting_sets += call.what == "rs" && call.key == D3DRS_LIGHTING;
        }
        EXPECT_EQ(flag_sets, c.sets);
        EXPECT_EQ(cull_sets, c.sets);
        EXPECT_EQ(depth_sets, c.sets);
        EXPECT_EQ(lighting_sets, c.sets);
        EXPECT_EQ(device.stage[D3DTSS_TEXTURETRANSFORMFLAGS], DWORD(D3DTTFF_DISABLE));
        EXPECT_EQ(device.render[D3DRS_CULLMODE], DWORD(D3DCULL_CW));
        EXPECT_EQ(device.render[D3DRS_ZENABLE], DWORD(TRUE));
        EXPECT_EQ(device.render[D3DRS_LIGHTING], DWORD(TRUE));
    }
}

// A tube's colour and alpha tweens change its vertices in memory at each update; its buffer is
// written at its draw, once for all the changes since the last one, and not in frames stepped
// without a draw.
TEST_F(ModelEffectTest, ATubeIsWrittenOnceAtItsDrawForEveryChangeBeforeIt)
{
    CEffectModel* model = make(1.0);
    const float white[4] = {1, 1, 1, 1};
    model->m_tweens[kModelTweenFirstColor].Set(TweenLerpColor, EaseLinear, white, 4);
    const float rise = 0.0f, fall = 0.5f;
    model->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    memory_vertex_buffer_t* buffer = vertex_buffer(model->m_model);
    const auto drawn_as_held = [&] {
        const auto& held = model->m_model.m_mesh->m_vertexBytes;
        return buffer->bytes == std::vector<unsigned char>(held.begin(), held.end());
    };
    const struct {
        const char* name;
        double step;  // 0: no update
        bool draw;
        int locks;    // the buffer's locks so far
    } frames[] = {{"made, its gradient set and its first update", 0, false, 0},
                  {"two frames stepped without a draw", 0.3, false, 0},
                  {"the second of them", 0.3, false, 0},
                  {"drawn after them", 0, true, 1},
                  {"drawn again unchanged", 0, true, 1},
                  {"colour and alpha both moved, then drawn", 0.3, true, 2}};
    std::uint32_t colour_before = model->m_firstColor;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        if (f.step > 0)
            UpdateEffects(f.step);
        if (f.draw) {
            device.indexed_draws.clear();
            DrawEffects(5, -1);
            EXPECT_EQ(device.indexed_draws.size(), 1u);
            EXPECT_TRUE(drawn_as_held());
        }
        EXPECT_EQ(buffer->locks, f.locks);
    }
    // What was drawn last holds the alpha tween's latest value.
    EXPECT_NE(model->m_firstColor, colour_before);
    EXPECT_EQ(reinterpret_cast<const EffectMeshVertex*>(buffer->bytes.data())[0].diffuse >> 24,
              model->m_firstColor >> 24);
}

TEST_F(ModelEffectTest, FacingTheCameraTurnsTheRingNormalToTheViewer)
{
    CEffectModel* model = make(1.0);
    model->m_faceCamera = true;
    const D3DMATRIX m = model->BuildWorldMatrix();
    const D3DVECTOR& view = EffectDrawContext().viewDir;
    // The model's y axis (the second row) points back along the view.
    EXPECT_NEAR(m._21, -view.x, 1e-5f);
    EXPECT_NEAR(m._22, -view.y, 1e-5f);
    EXPECT_NEAR(m._23, -view.z, 1e-5f);
}

} // namespace
