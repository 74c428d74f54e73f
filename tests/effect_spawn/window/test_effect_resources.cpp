// Effect textures and models on a real device: shared by path or registry name with counted
// references, loaded at the texture-quality divisor, and all given back at scene end.
#include "tests/effect_spawn/window/effect_device_test.h"
#include "tests/graphics/window/graphics_fixture.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect.h"
#include "effect_engine/resources.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual2/upper.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/image_cache.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"
#include "tests/effect_spawn/visual_counts.h"
#include "tests/support/test_paths.h"

#include <algorithm>

namespace {

class EffectResourcesOnDevice : public effect_test::EffectDeviceTest {};

TEST_F(EffectResourcesOnDevice, TexturesAreSharedByPathAndGivenBackAtSceneEnd)
{
    ASSERT_TRUE(device_ok);
    const size_t before = D3D_LiveTextureCount();
    D3DTexture* a = g_effectResources.AddTexture(L"glow");
    ASSERT_NE(a, nullptr);
    D3DTexture* b = nullptr;
    ASSERT_TRUE(LoadEffectTexture(b, L"glow"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refcount, 2);
    EXPECT_EQ(a->image_width, 64u);
    ReleaseEffectTexture(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(a->refcount, 1);
    // A billboard of the scene holds its own reference.
    BillboardParams p{};
    p.size[0] = p.size[1] = 1;
    p.uv[2] = p.uv[3] = 1;
    p.color = 0xFFFFFFFFu;
    ASSERT_NE(register_effect_with_texture(L"glow", new CBillboard(&p, 2, 1.0)), nullptr);
    EXPECT_EQ(a->refcount, 2);
    ReleaseAllEffects();
    EXPECT_EQ(D3D_LiveTextureCount(), before);
    EXPECT_EQ(LiveEffectCount(), 0u);
}

// A pillar gives its one picture to streak after streak: each holds a reference of its own,
// the battle's keeper keeps it once, and once the pillar and its streaks are gone only the
// references held before are left.
TEST_F(EffectResourcesOnDevice, APillarsStreaksEachHoldTheBallPicture)
{
    ASSERT_TRUE(device_ok);
    EffectResources keeper;
    SetEffectResourceKeeper(&keeper);
    D3DTexture* ball = nullptr;
    ASSERT_TRUE(LoadEffectTexture(ball, L"ball_02"));
    const int held = ball->refcount;  // this test's and the keeper's
    const float at[3] = {0.0f, 0.0f, 0.0f};
    new efEffect::CUpper(at, 1.0f, 0xC8FFFFFFu, 1.0f, false, 5);
    UpdateEffects(0.0);
    UpdateEffects(0.1);
    const std::vector<CBillboard*> streaks = effect_test::live_billboard_list(5);
    ASSERT_EQ(streaks.size(), 20u);
    for (CBillboard* streak : streaks)
        EXPECT_EQ(streak->m_texture, ball);
    EXPECT_GE(ball->refcount, held + 20);
    EXPECT_EQ(std::count(keeper.textures().begin(), keeper.textures().end(), ball), 1);
    for (int i = 0; i < 60 && LiveEffectCount() > 0; ++i)
        UpdateEffects(0.05);
    EXPECT_EQ(LiveEffectCount(), 0u);
    EXPECT_EQ(effect_test::live_billboards(5), 0u);
    EXPECT_EQ(ball->refcount, held);
    SetEffectResourceKeeper(nullptr);
    ReleaseEffectTexture(ball);
}

// The star's 157 pillars are given their two pictures as the star is cast, looked up by name once
// for all of them, so none looks its own up as it starts in the frames that follow; each holds its
// own references, which go with it.
TEST_F(EffectResourcesOnDevice, TheStarsPillarsAreGivenTheirPicturesAtTheCast)
{
    ASSERT_TRUE(device_ok);
    D3DTexture* tube = nullptr;
    D3DTexture* ball = nullptr;
    ASSERT_TRUE(LoadEffectTexture(tube, L"effect09"));
    ASSERT_TRUE(LoadEffectTexture(ball, L"ball_02"));
    const int tube_held = tube->refcount, ball_held = ball->refcount;
    const float at[3] = {0.0f, 0.0f, 0.0f};
    SpawnUpperPentagram(at, 1.0f);
    std::vector<efEffect::CUpper*> pillars;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* pillar = dynamic_cast<efEffect::CUpper*>(g_effectSlots.entries[i]))
            pillars.push_back(pillar);
    ASSERT_EQ(pillars.size(), 157u);
    for (const efEffect::CUpper* pillar : pillars) {
        EXPECT_EQ(pillar->m_tubeTexture, tube);
        EXPECT_EQ(pillar->m_streakTexture, ball);
    }
    EXPECT_EQ(tube->refcount, tube_held + 157);
    EXPECT_EQ(ball->refcount, ball_held + 157);
    UpdateEffects(0.0);
    for (int frame = 0; frame < 600 && LiveEffectCount() > 0; ++frame)
        UpdateEffects(1.0 / 60);
    EXPECT_EQ(LiveEffectCount(), 0u);
    EXPECT_EQ(tube->refcount, tube_held);
    EXPECT_EQ(ball->refcount, ball_held);
    ReleaseEffectTexture(tube);
    ReleaseEffectTexture(ball);
}

TEST_F(EffectResourcesOnDevice, TextureQualityDividesTheLoadedSize)
{
    ASSERT_TRUE(device_ok);
    SetEffectTextureQuality(1);
    D3DTexture* t = nullptr;
    ASSERT_TRUE(LoadEffectTexture(t, L"ring"));
    EXPECT_EQ(t->tex_width, 32u);
    EXPECT_EQ(D3D_TextureDivisor, 1u) << "the divisor is put back after the load";
    ReleaseEffectTexture(t);
    D3DTexture* missing = nullptr;
    EXPECT_FALSE(LoadEffectTexture(missing, L"no_such_picture"));
    EXPECT_EQ(missing, nullptr);
}

TEST_F(EffectResourcesOnDevice, AMissingTextureIsSoughtOncePerScene)
{
    ASSERT_TRUE(device_ok);
    const std::wstring root = marovel::test::scratch_folder(L"effect_missing_texture");
    files_local::set_program_folder_override(root + L"\\");
    D3DTexture* t = nullptr;
    EXPECT_FALSE(LoadEffectTexture(t, L"late"));
    // The picture arrives during the scene: the scene keeps its answer until it ends.
    ASSERT_TRUE(CreateDirectoryW((root + L"\\bmp").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((root + L"\\bmp\\effect").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((marovel::test::build_path(L"demo") + L"\\bmp\\effect\\ring.png").c_str(),
                          (root + L"\\bmp\\effect\\late.png").c_str(), FALSE));
    EXPECT_FALSE(LoadEffectTexture(t, L"late"));
    EXPECT_FALSE(LoadEffectTexture(t, L"LATE"));
    ReleaseAllEffects();
    ASSERT_TRUE(LoadEffectTexture(t, L"late"));
    ReleaseEffectTexture(t);
}

// A picture that is there but could not be read (held open by another program) is no missing
// picture: the next request reads it.
TEST_F(EffectResourcesOnDevice, APictureThatCouldNotBeReadIsTriedAgain)
{
    ASSERT_TRUE(device_ok);
    const std::wstring root = marovel::test::scratch_folder(L"effect_busy_texture");
    files_local::set_program_folder_override(root + L"\\");
    CreateDirectoryW((root + L"\\bmp").c_str(), nullptr);
    CreateDirectoryW((root + L"\\bmp\\effect").c_str(), nullptr);
    const std::wstring file = root + L"\\bmp\\effect\\busy.png";
    const std::wstring ring = marovel::test::build_path(L"demo") + L"\\bmp\\effect\\ring.png";
    ASSERT_TRUE(CopyFileW(ring.c_str(), file.c_str(), FALSE));
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    D3DTexture* t = nullptr;
    EXPECT_FALSE(LoadEffectTexture(t, L"busy"));
    CloseHandle(held);
    ASSERT_TRUE(LoadEffectTexture(t, L"busy"));
    ReleaseEffectTexture(t);
}

TEST_F(EffectResourcesOnDevice, ModelsAreSharedOnlyByRegistryName)
{
    ASSERT_TRUE(device_ok);
    const size_t before = D3D_LiveObjectCount();
    D3DObject* first = nullptr;
    D3DObject* second = nullptr;
    ASSERT_TRUE(LoadEffectObject(first, L"efplate", L"EFFECT_PLATE"));
    ASSERT_TRUE(LoadEffectObject(second, L"efplate", L"EFFECT_PLATE"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refcount, 2);
    D3DObject* unnamed = nullptr;
    ASSERT_TRUE(LoadEffectObject(unnamed, L"efplate"));
    EXPECT_NE(unnamed, first) << "without a registry name the model is loaded anew";
    ReleaseEffectObject(unnamed);
    ReleaseEffectObject(second);
    g_effectResources.AdoptObject(first);
    ReleaseAllEffects();
    EXPECT_EQ(D3D_LiveObjectCount(), before);
}

} // namespace
