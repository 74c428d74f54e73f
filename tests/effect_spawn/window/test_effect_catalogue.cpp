// Every row of the effect viewer's catalogue: built, stepped at 0 and 1/60 s, drawn in every
// group on the recording device, with its data present in the demo set and nothing left alive
// after the release.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/billboard.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/vertex_mgr.h"
#include "foundation/files/files_local.h"
#include "graphics/texture.h"
#include "tests/support/test_paths.h"
#include "tools/fxview/catalogue.h"

#include <cmath>

using effect_test::EffectTest;
using effect_test::played_sounds;

namespace {

// Points the program folder at the built demo folder while a test runs, so names resolve to the
// demo data. The override is set after the base set-up and replaced before the base tear-down; the
// folder needs its closing backslash, which is added by hand.
class EffectCatalogue : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
    }
    void TearDown() override
    {
        files_local::set_program_folder_override(L"");
        EffectTest::TearDown();
    }
};

// Cuts each wide character down to one char, so plain ASCII names come through unchanged and
// others do not. Its results go into failure messages, never into a comparison.
std::string utf8(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST_F(EffectCatalogue, EveryRowBuildsStepsAndDrawsWithinBounds)
{
    // An empty catalogue would let the loop below pass without checking anything.
    ASSERT_FALSE(fxview::Catalogue().empty());
    for (const fxview::FxEntry& row : fxview::Catalogue()) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh engine and empty recordings, so that draws, sounds and live
        // objects found later belong to this row.
        ResetEffectEngine();
        device.draws.clear();
        device.indexed_draws.clear();
        played_sounds().clear();
        row.build(row.request);
        UpdateEffects(0.0);
        UpdateEffects(1.0 / 60);
        for (int group = 0; group < kEffectGroupCount; ++group)
            DrawEffects(group, -1);
        const bool behind = row.request.position[2] < -20.0f;  // rows placed behind the camera draw nothing
        EffectScreenPoint anchor{};
        // Where the request's position lands on the screen, as the reference point for the
        // billboard check below. It may not project, and then there is nothing to measure from.
        const bool anchor_seen = EffectDrawContext().Project(row.request.position, anchor);
        for (const auto& draw : device.draws) {
            EXPECT_LE(draw.vertices, kBatchVertexCapacity);
            EXPECT_GT(draw.vertices, 0u);
            for (UINT i = 0; i < draw.vertices; ++i) {
                // The recorded draw holds raw bytes. The stride steps from vertex to vertex, and
                // the vertex format tells which of the two structs the bytes are read as.
                const unsigned char* at = draw.data.data() + size_t(i) * draw.stride;
                if (draw.fvf == kPrimitiveFVF) {
                    const auto* v = reinterpret_cast<const PrimitiveVertex*>(at);
                    // A failed ASSERT leaves the whole test, so one broken vertex does not bury
                    // the log under a failure for each vertex after it.
                    ASSERT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
                    const float dx = v->x - row.request.position[0], dy = v->y - row.request.position[1],
                                dz = v->z - row.request.position[2];
                    // Primitive vertices are in world space, so the row's reach is a straight
                    // distance from the requested position.
                    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), row.reach);
                } else {
                    const auto* v = reinterpret_cast<const BillboardVertex*>(at);
                    ASSERT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z) &&
                                std::isfinite(v->rhw));
                    // Billboard vertices are already in screen space, so their distance is in
                    // pixels from the projected anchor. The wide limit catches corners that run
                    // away, not small shifts.
                    if (anchor_seen && v->rhw != 1.0f && !row.own_camera) {
                        EXPECT_LT(std::fabs(v->x - anchor.x), 2000.0f);
                        EXPECT_LT(std::fabs(v->y - anchor.y), 2000.0f);
                    }
                }
            }
        }
        if (behind) {
            EXPECT_TRUE(device.draws.empty());
        } else if (row.draws_at_once) {
            // Billboards, ribbons and primitives draw from memory; meshes from their buffers.
            EXPECT_FALSE(device.draws.empty() && device.indexed_draws.empty())
                << "a picture row draws in its first frame";
        }
        for (const auto& sound : played_sounds()) {
            // The backslash ties the name to the start of a path part, while its end stays open:
            // "boom" matches "\boom.ogg" and also "\boom2.ogg". A row that lists no sounds must
            // therefore play none.
            bool listed = false;
            for (const std::wstring& name : row.sounds)
                listed = listed || sound.path.find(L"\\" + name) != std::wstring::npos;
            EXPECT_TRUE(listed) << utf8(sound.path) << " is not among the row's sounds";
        }
        // Releasing inside the loop pins a leaked effect, vertex manager or texture to the row
        // that made it.
        ReleaseAllEffects();
        EXPECT_EQ(LiveEffectCount(), 0u);
        for (CVertexMgr* manager : g_vertexMgrs)
            EXPECT_EQ(manager, nullptr);
        EXPECT_EQ(D3D_LiveTextureCount(), 0u);
    }
}

TEST_F(EffectCatalogue, EveryTextureAndSoundARowNamesIsInTheDemoData)
{
    for (const fxview::FxEntry& row : fxview::Catalogue()) {
        for (const std::wstring& texture : row.textures)
            EXPECT_TRUE(FileExistsResolved(EffectTexturePath(texture.c_str())))
                << row.name << ": texture " << utf8(texture) << " is missing from the demo data";
        // The model path falls back to the enemy folder, so a model passes when it is in either
        // folder.
        for (const std::wstring& model : row.models)
            EXPECT_TRUE(FileExistsResolved(EffectObjectPath(model.c_str())))
                << row.name << ": model " << utf8(model) << " is missing from the demo data";
        for (const std::wstring& sound : row.sounds) {
            // A sound may be stored under either of two read kinds; one existing file is enough.
            const std::wstring ogg = CreateFileName(ReadFolderTable, kReadSound, sound.c_str());
            const std::wstring wav = CreateFileName(ReadFolderTable, kReadSoundWave, sound.c_str());
            EXPECT_TRUE(FileExistsResolved(ogg.c_str()) || FileExistsResolved(wav.c_str()))
                << row.name << ": sound " << utf8(sound) << " is missing from the demo data";
        }
    }
}

TEST_F(EffectCatalogue, EffectPicturesKeepTheirAlpha)
{
    EXPECT_EQ(ChooseTextureFormat(EffectTexturePath(L"glow")), static_cast<std::uint32_t>(D3DFMT_A8R8G8B8));
    // A picture that cannot be found gives format 0 instead of a guess.
    EXPECT_EQ(ChooseTextureFormat(EffectTexturePath(L"no_such_picture")), 0u);
    struct case_t {
        std::uint32_t display, image, loaded;
    };
    // The loaded format depends on both inputs: image 21 stays 21 under display 22 but becomes 26
    // under display 23. With display 0 both images give 21, and the last image format passes
    // through unchanged.
    const case_t cases[] = {{22, 21, 21}, {22, 35, 21}, {23, 20, 23}, {23, 21, 26}, {23, 41, 25}, {0, 40, 21},
                            {0, 21, 21},  {22, 894720068, 894720068}};
    for (const case_t& c : cases)
        EXPECT_EQ(MapTextureFormat(c.display, c.image), c.loaded) << c.display << " " << c.image;
}

TEST_F(EffectCatalogue, NamesResolveInTheirFoldersAndFullPathsStayAsGiven)
{
    // Both a path from the root and one with a drive letter count as full and come back untouched;
    // a bare name is placed in the effect picture folder.
    EXPECT_STREQ(EffectTexturePath(L"\\share\\glow.png"), L"\\share\\glow.png");
    EXPECT_STREQ(EffectTexturePath(L"C:\\fx\\glow.png"), L"C:\\fx\\glow.png");
    const std::wstring resolved = EffectTexturePath(L"glow");
    EXPECT_NE(resolved.find(L"bmp\\effect\\glow"), std::wstring::npos) << utf8(resolved);
    // A model missing from the object folder is looked for in the enemy folder, missing or not.
    const std::wstring model = EffectObjectPath(L"no_such_model");
    EXPECT_NE(model.find(L"mesh\\enemy\\no_such_model"), std::wstring::npos) << utf8(model);
    D3DObject* object = nullptr;
    // A failed load must leave the slot null, since callers can then test the pointer.
    EXPECT_FALSE(LoadEffectObject(object, L"no_such_model"));
    EXPECT_EQ(object, nullptr);
    D3DTexture* texture = nullptr;
    EXPECT_FALSE(LoadEffectTexture(texture, L"glow")) << "no device: nothing loads, and the slot stays empty";
    EXPECT_EQ(texture, nullptr);
    struct case_t {
        int setting;
        unsigned divisor;
    };
    // The divisor is two to the power of the setting, with the setting held in range: -3 counts as
    // 0 and gives 1, 2 gives 4, and 40 stops at 65536, which is 2 to the 16th.
    for (const case_t& c : {case_t{-3, 1}, case_t{0, 1}, case_t{1, 2}, case_t{2, 4}, case_t{40, 65536}})
        EXPECT_EQ(EffectLoadDivisor(c.setting), c.divisor) << c.setting;
}

// Requests with a huge count, a NaN count or a zero scale must still leave between 1 and 64
// billboards alive in group 5 after eleven updates, the first of them with a zero step.
TEST_F(EffectCatalogue, EdgeRowsKeepTheirCountsInBounds)
{
    for (const char* name : {"burst/huge-count", "burst/nan-count", "burst/zero-scale"}) {
        SCOPED_TRACE(name);
        ResetEffectEngine();
        const fxview::FxEntry* row = fxview::FindEntry(name);
        ASSERT_NE(row, nullptr);
        row->build(row->request);
        UpdateEffects(0.0);
        for (int i = 0; i < 10; ++i)
            UpdateEffects(1.0 / 60);
        // Must stop the test here, because the next lines go through this pointer.
        ASSERT_NE(g_vertexMgrs[5], nullptr);
        EXPECT_LE(g_vertexMgrs[5]->LiveCount(), 16u * 4u);
        EXPECT_GT(g_vertexMgrs[5]->LiveCount(), 0u);
    }
}

} // namespace
