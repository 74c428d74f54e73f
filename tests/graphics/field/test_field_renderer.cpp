// The field renderer's headless parts: target sizes, the light fit of the shadow map, animation
// frames and scroll matrices, the effect files' names, and the shared state's reset.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>

#include "graphics/field/field_map.h"
#include "graphics/field/field_material.h"
#include "graphics/field/field_state.h"
#include "graphics/field/material_extend.h"
#include "graphics/field/shadow_map.h"
#include "tests/support/test_paths.h"

// Each row gives a back buffer, the reflect and reduce options and the sizes expected from them.
// The base is a power of two, and the other square targets are fractions of it: with reflect 1 and
// reduce 0, a base of 1024 gives 1024/4 = 256 for the reflection, twice that for the under-water
// image and 1024/8 = 128 for the glare.
TEST(FieldTargets, SizesFollowTheBackBufferAndOptions)
{
    struct Case {
        UINT w, h;
        int reflect, reduce;
        UINT base, reflect_size, under, glare, shadow;
    };
    // The second row doubles reflection and under-water image through reflect 2. The third sets
    // reduce, which halves the four derived targets but leaves the base at 1024. In the fourth, a
    // width of 200 goes up to 256, although 1280 goes down to 1024. The last shows that reflect 0
    // gives size 0 to both reflection and under-water image, while glare and shadow stay.
    const Case cases[] = {
        {1280, 720, 1, 0, 1024, 256, 512, 128, 1024},
        {1280, 720, 2, 0, 1024, 512, 1024, 128, 1024},
        {1280, 720, 1, 1, 1024, 128, 256, 64, 512},
        {200, 100, 1, 0, 256, 64, 128, 32, 256},
        {1280, 720, 0, 0, 1024, 0, 0, 128, 1024},
    };
    for (const Case& c : cases) {
        const FieldTargetSizes s = ComputeFieldTargetSizes(c.w, c.h, c.reflect, c.reduce);
        EXPECT_EQ(s.base, c.base) << c.w << "x" << c.h;
        EXPECT_EQ(s.reflect, c.reflect_size) << c.reflect << "/" << c.reduce;
        EXPECT_EQ(s.under, c.under) << c.reflect << "/" << c.reduce;
        EXPECT_EQ(s.glare, c.glare);
        EXPECT_EQ(s.shadow, c.shadow);
        // The scene target keeps the exact back buffer size and is not rounded to a power of two.
        EXPECT_EQ(s.scene_width, c.w);
        EXPECT_EQ(s.scene_height, c.h);
    }
    // A hostile exponent cannot shift past the word.
    EXPECT_GE(ComputeFieldTargetSizes(1280, 720, 99, 99).divisor, 1u);
}

// Dirties the shared state through one map, lets that map die, then looks at the state through a
// second map. It counts on no other CFieldMap being alive in the process, or the registry would
// hold more than one entry.
TEST(FieldTargets, LastMapResetsTheSharedState)
{
    {
        // The inner block exists to end this map's life before the next one is built.
        CFieldMap map;
        FieldSharedState& s = field_state();
        s.features = 0x3B000020;
        s.water_normal = {0, 1, 0};
        // The context pointer is the map itself, which is gone after the block, so a callback that
        // stayed registered would be left with a dangling pointer.
        CFieldMap::SetPassCallback([](int, std::uint32_t, CFieldMap*) { return 1; }, &map);
    }
    CFieldMap fresh;
    const FieldSharedState& s = field_state();
    EXPECT_EQ(s.features, 0u);
    EXPECT_EQ(s.callback, nullptr);
    EXPECT_EQ(s.water_normal, D3DXVECTOR3(0, 0, 0));
    // This has to stop the test on failure, because the next line indexes the list.
    ASSERT_EQ(s.maps.size(), 1u);
    EXPECT_EQ(s.maps[0], &fresh);
    // The registered map has loaded no file, so a lookup by name has to come back null even though
    // the list is not empty.
    EXPECT_EQ(CFieldMap::Find(L"none.x"), nullptr);
}

// Runs the fit on an ordinary slanted view and checks what can be said without knowing the exact
// matrices: finite values, the look-at point inside the clip box, and repeatable output.
TEST(ShadowLight, FixedCameraGivesFiniteMatricesThatHoldTheScene)
{
    D3DXVECTOR3 eye(0, 50, -100), at(0, 0, 0), light(1, -1, 0.5f);
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.6f, 16.0f / 9.0f, 1.0f, 500.0f);
    // The corners are both input and output. The eye at (0, 50, -100) is already within x and z,
    // so of the top corner's values y has to rise, from 10 to 50.
    D3DXVECTOR3 lo(-100, -10, -100), hi(100, 10, 100);
    D3DXMATRIX light_view, light_projection;
    ASSERT_TRUE(FitShadowLight(eye, at, light, view * projection, lo, hi, &light_view, &light_projection));
    // The eye grows the box.
    EXPECT_FLOAT_EQ(hi.y, 50.0f);
    // Vectors are rows here, so the light's view comes first and its projection second.
    const D3DXMATRIX lvp = light_view * light_projection;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(lvp.m[i / 4][i % 4]));
    // The look-at point lands inside the light's clip box.
    D3DXVECTOR3 clip;
    // TransformCoord also divides by w, so x and y can be compared directly with the clip range of
    // -1 to 1. The extra 0.001 below leaves room for rounding.
    D3DXVec3TransformCoord(&clip, &at, &lvp);
    EXPECT_LE(std::fabs(clip.x), 1.001f);
    EXPECT_LE(std::fabs(clip.y), 1.001f);
    // The same inputs give the same matrices.
    D3DXVECTOR3 lo2(-100, -10, -100), hi2(100, 10, 100);
    // Fresh corners are needed because the first call has already enlarged lo and hi.
    D3DXMATRIX v2, p2;
    ASSERT_TRUE(FitShadowLight(eye, at, light, view * projection, lo2, hi2, &v2, &p2));
    // A bytewise comparison demands identical bits, so even a small drift carried over from the
    // first call would show.
    EXPECT_EQ(std::memcmp(&v2, &light_view, sizeof v2), 0);
    EXPECT_EQ(std::memcmp(&p2, &light_projection, sizeof p2), 0);
}

// The view direction (0, -100, 0) is parallel to the light (0, -1, 0). Two parallel vectors have a
// zero cross product and give no sideways axis to build a light space from, so the fit has to
// report false.
TEST(ShadowLight, ViewAlongTheLightSkipsTheRounds)
{
    D3DXVECTOR3 eye(0, 100, 0), at(0, 0, 0), light(0, -1, 0);
    D3DXMATRIX view, projection;
    // The view is vertical, so up must be another axis; (0, 1, 0) would leave D3DXMatrixLookAtLH
    // without a usable basis.
    const D3DXVECTOR3 up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.6f, 1.0f, 1.0f, 500.0f);
    D3DXVECTOR3 lo(-10, -10, -10), hi(10, 10, 10);
    D3DXMATRIX light_view, light_projection;
    // D3DXMATRIX does not initialise itself, so a known value is set first; finding identity again
    // afterwards shows that the failed fit left no half-built matrix.
    D3DXMatrixIdentity(&light_view);
    EXPECT_FALSE(FitShadowLight(eye, at, light, view * projection, lo, hi, &light_view, &light_projection));
    EXPECT_TRUE(D3DXMatrixIsIdentity(&light_view));
}

// With a third argument of 1.0 the four frames share one second, 0.25 s each: 0.3 s falls in frame
// 1, and 1.3 s wraps round to the same place.
TEST(FieldMaterial, AnimationFramesCycleAndBadTimesStayOnTheFirst)
{
    EXPECT_EQ(AnimeFrameIndex(4, 0.0, 1.0f), 0);
    EXPECT_EQ(AnimeFrameIndex(4, 0.3, 1.0f), 1);
    EXPECT_EQ(AnimeFrameIndex(4, 1.3, 1.0f), 1);
    EXPECT_EQ(AnimeFrameIndex(4, 0.5, 0.0f), 0);
    // Zero frames still yields index 0, so a caller must check the count before indexing an image
    // list with it.
    EXPECT_EQ(AnimeFrameIndex(0, 0.5, 1.0f), 0);
    // NaN needs its own handling, since converting it to an integer is undefined in C++.
    EXPECT_EQ(AnimeFrameIndex(4, std::nan(""), 1.0f), 0);
}

TEST(FieldMaterial, ScrollMatricesTranslateByTheFraction)
{
    D3DXMATRIX m;
    // At 3 seconds the offsets are 0.25 * 3 = 0.75 and 1.5 * 3 = 4.5, and the whole turns are
    // dropped, which leaves 0.75 and 0.5. They sit in the third row, where a 2D row-vector
    // transform keeps its translation.
    BuildScrollMatrix(D3DXVECTOR2(0.25f, 1.5f), false, 3.0f, &m, 0);
    EXPECT_FLOAT_EQ(m._31, 0.75f);
    EXPECT_FLOAT_EQ(m._32, 0.5f);
    EXPECT_FLOAT_EQ(m._11, 1.0f);
    // This variant adds a scale of 0.98 and a small rotation, yet the translation stays 0.75:
    // neither is applied to the offset.
    BuildScrollMatrix(D3DXVECTOR2(0.25f, 1.5f), true, 3.0f, &m, 1);
    EXPECT_NEAR(m._11, 0.98f * std::cos(0.0628f), 1e-6);
    EXPECT_FLOAT_EQ(m._31, 0.75f);
}

namespace {

// Returns an empty string when the file cannot be opened, so callers assert on emptiness first.
// Binary mode keeps the bytes as they are on disk.
std::string ReadSource(const wchar_t* relative)
{
    std::string text;
    FILE* file = _wfopen(marovel::test::source_path(relative).c_str(), L"rb");
    if (file == nullptr)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Looks for the name as a whole identifier: "World" is not found in "WorldView", because the
// character after the match continues the identifier. A rejected match does not end the search,
// which resumes one character further on.
bool Declares(const std::string& text, const std::string& name)
{
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        // The cast matters because isalnum is undefined for negative char values, which non-ASCII
        // bytes can produce. Testing for position 0 first avoids reading before the text.
        const bool start = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
        const std::size_t end = at + name.size();
        const bool stop = end >= text.size() ||
                          !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_');
        if (start && stop)
            return true;
    }
    return false;
}

} // namespace

// Ties the names held in C++ to the effect sources, so a rename on one side fails here without
// needing a device.
TEST(FieldEffects, EffectFilesDeclareEveryNameTheRendererSets)
{
    const std::string normal = ReadSource(L"graphics/shaders/NormalMap.fx");
    ASSERT_FALSE(normal.empty());
    int count = 0;
    const char* const* names = FieldEffectParameterNames(&count);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(Declares(normal, names[i])) << names[i];
    for (int t = 0; t < 8; ++t)
        EXPECT_TRUE(Declares(normal, std::string("technique ") + FieldTechniqueName(t))) << t;
    EXPECT_EQ(FieldTechniqueName(8), nullptr);

    const std::string shadow = ReadSource(L"graphics/shaders/ShadowMap.fx");
    ASSERT_FALSE(shadow.empty());
    // The call overwrites count, so the loop below runs over the shadow effect's own list.
    names = ShadowEffectParameterNames(&count);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(Declares(shadow, names[i])) << names[i];
    EXPECT_TRUE(Declares(shadow, "technique RenderShadowScene"));
}

TEST(FieldMaterial, TransWallsFadeWhileTheyHideTheView)
{
    const D3DXVECTOR3 a(-1, -1, 5), b(1, -1, 5), c(0, 1, 5);
    EXPECT_TRUE(RayHitsTriangle(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), a, b, c));
    EXPECT_TRUE(RayHitsTriangle(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), a, c, b)); // either face
    EXPECT_FALSE(RayHitsTriangle(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, -1), a, b, c)); // behind
    // This ray meets the plane z = 5 at x = 3, outside the triangle's span of -1 to 1.
    EXPECT_FALSE(RayHitsTriangle(D3DXVECTOR3(3, 0, 0), D3DXVECTOR3(0, 0, 1), a, b, c));
    // From opaque to the minimum 0.4 in (1 - 0.4) / 2 seconds, and back in the same time.
    float alpha = 1.0f;
    // Each step changes alpha by 2 / 60, so 18 steps cover the 0.6 between the ends.
    for (int i = 0; i < 18; ++i)
        alpha = StepTransFade(alpha, 0.4f, true, 1.0 / 60);
    EXPECT_NEAR(alpha, 0.4f, 1e-5);
    // One step more must stop exactly at the minimum instead of going below it.
    alpha = StepTransFade(alpha, 0.4f, true, 1.0 / 60);
    EXPECT_FLOAT_EQ(alpha, 0.4f);
    for (int i = 0; i < 18; ++i)
        alpha = StepTransFade(alpha, 0.4f, false, 1.0 / 60);
    EXPECT_NEAR(alpha, 1.0f, 1e-5);
}

TEST(FieldMaterial, NormalMappedDrawsChooseTheirTechniqueFromSwitchesAndImages)
{
    struct Case {
        // The flags say what the material asks for, while the three booleans say which images are
        // really there; the choice needs both.
        std::uint32_t flags;
        float height;
        bool reflect, cube, under;
        int technique;
    };
    // For water, a reflection without an under-water image changes nothing (5 either way); with
    // that image it moves the result from 6 to 7.
    const Case cases[] = {
        {MATERIAL_NORMALMAP, 0.0f, false, false, false, 2},
        {MATERIAL_NORMALMAP, 0.04f, false, false, false, 3},
        // A reflection (or a cube map) wins over the parallax height.
        {MATERIAL_NORMALMAP | MATERIAL_REFLECT, 0.04f, true, false, false, 4},
        {MATERIAL_NORMALMAP | MATERIAL_CUBEMAP, 0.0f, false, true, false, 4},
        // "@reflect" whose image is missing draws as a plain normal map.
        {MATERIAL_NORMALMAP | MATERIAL_REFLECT, 0.0f, false, false, false, 2},
        // Water: under-water image and reflection decide, the height never does.
        {MATERIAL_NORMALMAP | MATERIAL_WATER, 0.04f, false, false, false, 5},
        {MATERIAL_NORMALMAP | MATERIAL_WATER | MATERIAL_REFLECT, 0.0f, true, false, false, 5},
        {MATERIAL_NORMALMAP | MATERIAL_WATER, 0.0f, false, false, true, 6},
        {MATERIAL_NORMALMAP | MATERIAL_WATER | MATERIAL_REFLECT, 0.0f, true, false, true, 7},
        {MATERIAL_NORMALMAP | MATERIAL_WATER | MATERIAL_CUBEMAP, 0.0f, false, true, true, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseNormalMapTechnique(c.flags, c.height, c.reflect, c.cube, c.under), c.technique)
            << std::hex << c.flags << " " << c.height << c.reflect << c.cube << c.under;
}

TEST(FieldMaterial, TracedPanelsTurnTheirFrontToTheView)
{
    // A panel's front looks along +z; traced, it looks along the view from eye to look-at point.
    const D3DXVECTOR3 up(0, 1, 0), front(0, 0, 1);
    struct Case {
        std::uint32_t flags;
        D3DXVECTOR3 eye, at, front;
    };
    // Each component of a unit vector at 45 degrees, about 0.7071.
    const float h = std::sqrt(0.5f);
    // The expected front is at minus eye, reduced to the part the switches allow. In the second
    // row the eye's height of 3 is ignored, because heading alone leaves the panel upright.
    const Case cases[] = {
        // Heading only: a view from the side turns the panel about the vertical.
        {MATERIAL_TRACE2, {5, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
        {MATERIAL_TRACE2, {0, 3, -5}, {0, 0, 0}, {0, 0, 1}},
        // Pitch only: a view from above tilts the panel down to it.
        {MATERIAL_TRACE1, {0, 5, -5}, {0, 0, 0}, {0, -h, h}},
        // Both: heading, then pitch.
        {MATERIAL_TRACE1 | MATERIAL_TRACE2, {5, 5, 0}, {0, 0, 0}, {-h, -h, 0}},
        // The third switch alone turns nothing.
        {MATERIAL_TRACE3, {5, 5, 0}, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX turn;
        TraceRotation(c.flags, c.eye, c.at, up, &turn);
        D3DXVECTOR3 turned;
        // TransformNormal leaves out the translation row, so the check covers the rotation alone.
        D3DXVec3TransformNormal(&turned, &front, &turn);
        EXPECT_NEAR(turned.x, c.front.x, 1e-5) << c.flags;
        EXPECT_NEAR(turned.y, c.front.y, 1e-5) << c.flags;
        EXPECT_NEAR(turned.z, c.front.z, 1e-5) << c.flags;
    }
}
