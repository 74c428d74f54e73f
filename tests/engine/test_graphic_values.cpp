// Blend tables and interning, shared values with copy-on-write, and the small graphic utilities.
#include <cstring>

#include "engine/graphic/blend.h"
#include "engine/graphic/guards.h"
#include "graphics/field/field_switches.h"
#include "engine/graphic/shared_values.h"
#include "engine_test_support.h"

using namespace engine_test;
using namespace tovel::graphic;

namespace {
using GraphicValues = EngineTest;
} // namespace

TEST_F(GraphicValues, BlendExPresetsHoldTheirExactValues)
{
    // Rows 0 and 1 are identical, so a lookup by value alone can't tell these two presets apart;
    // the interning test depends on that.
    const std::uint32_t expected[raw_blend_ex_preset_count][16] = {
        {0, 1, 5, 6, 1, 2, 1, 0xFFFFFFFF, 1, 1, 2, 1, 1, 2, 1, 1},
        {0, 1, 5, 6, 1, 2, 1, 0xFFFFFFFF, 1, 1, 2, 1, 1, 2, 1, 1},
        {0, 1, 5, 2, 1, 2, 1, 0xFFFFFFFF, 1, 1, 2, 1, 1, 2, 1, 1},
        {1, 3, 5, 2, 3, 1, 7, 0xFFFFFFFF, 1, 1, 2, 1, 1, 2, 1, 1},
        {0, 1, 1, 10, 1, 2, 1, 0xFFFFFFFF, 1, 1, 2, 1, 1, 2, 1, 1},
        {1, 1, 1, 3, 1, 6, 2, 0xFFFFFFFF, 1, 16, 1, 3, 2, 1, 1, 1},
    };
    for (int i = 0; i < raw_blend_ex_preset_count; ++i) {
        const auto& block = *raw_blend_ex_preset(i);
        EXPECT_EQ(block.preset, i);
        // The comparison covers all sixteen 32-bit values, 64 bytes, so a change in any one of
        // them fails and prints its preset number.
        EXPECT_EQ(std::memcmp(block.values.data(), expected[i], sizeof expected[i]), 0) << i;
    }
    blend_ex_holder_t def;
    default_raw_blend_ex(def);
    EXPECT_EQ(def->preset, 1);
    EXPECT_EQ(def->values, raw_blend_ex_preset(1)->values);
}

TEST_F(GraphicValues, BlendPresetsHoldTheirExactValues)
{
    // Rows 2 and 6 share 5 and 2 and differ only in the operation, 1 against 3.
    const std::int32_t expected[raw_blend_preset_count][3] = {
        {5, 6, 1}, {5, 6, 1}, {5, 2, 1}, {1, 4, 1}, {1, 10, 1}, {1, 3, 1}, {5, 2, 3},
    };
    for (int i = 0; i < raw_blend_preset_count; ++i) {
        const auto& b = *raw_blend_preset(i);
        EXPECT_EQ(b.src, expected[i][0]);
        EXPECT_EQ(b.dest, expected[i][1]);
        EXPECT_EQ(b.op, expected[i][2]);
    }
    blend_holder_t def;
    default_raw_blend(def);
    EXPECT_EQ(def->preset, 1);
}

TEST_F(GraphicValues, InterningMatchesPresetsAndNeverGivesPresetZero)
{
    blend_ex_holder_t holder;
    // Presets 0 and 1 both match these values; the holder must end up pointing at the shared
    // preset 1 itself, not at an equal copy.
    intern_blend_ex(holder, *raw_blend_ex_preset(0));
    EXPECT_EQ(holder, raw_blend_ex_preset(1));
    EXPECT_EQ(holder->preset, 1);

    // Only the low byte of the separate-alpha switch counts.
    raw_blend_ex_t block = *raw_blend_ex_preset(3);
    // 0x101 has the low byte 1, which is preset 3's first value, so the block still matches. The
    // preset number 42 set below plays no part in the match.
    block.values[0] = 0x101;
    block.preset = 42;
    intern_blend_ex(holder, block);
    EXPECT_EQ(holder, raw_blend_ex_preset(3));

    // Every preset has 0xFFFFFFFF here, so no match is possible: the block keeps its own values
    // and is marked with preset -1.
    block.values[7] = 0x80808080;
    intern_blend_ex(holder, block);
    EXPECT_EQ(holder->preset, -1);
    EXPECT_EQ(holder->values[7], 0x80808080u);

    blend_holder_t plain;
    intern_blend(plain, raw_blend_t{5, 6, 1, 0});
    EXPECT_EQ(plain, raw_blend_preset(1));
    // Preset 2 has the same first two values, so reaching 6 shows that the operation is compared
    // too.
    intern_blend(plain, raw_blend_t{5, 2, 3, 0});
    EXPECT_EQ(plain->preset, 6);
    intern_blend(plain, raw_blend_t{9, 9, 9, 0});
    EXPECT_EQ(plain->preset, -1);
}

TEST_F(GraphicValues, MakeBlendExPresetForcesTheFixedValues)
{
    raw_blend_ex_t values;
    // A filler of 7 makes the forced slots stand out: 7, 8, 14 and 15 change, while slot 3 keeps
    // what the caller gave.
    values.values.fill(7);
    auto preset = make_blend_ex_preset(9, values);
    EXPECT_EQ(preset->values[7], 0xFFFFFFFFu);
    EXPECT_EQ(preset->values[8], 1u);
    EXPECT_EQ(preset->values[14], 1u);
    EXPECT_EQ(preset->values[15], 1u);
    EXPECT_EQ(preset->values[3], 7u);
    EXPECT_EQ(preset->preset, 9);
}

TEST_F(GraphicValues, ChangingACopyOfTheIdentityNeverChangesTheStaticOne)
{
    matrix_holder_t copy = identity_matrix();
    // The copy still points at the static identity here; without this call the write below would
    // change it for every holder.
    cow_matrix(copy);
    EXPECT_NE(copy.get(), identity_matrix().get());
    copy->m[3][0] = 5.0f;
    EXPECT_TRUE(is_identity(*identity_matrix()));
    // The copy is now the sole owner, so a second call must keep the same matrix instead of
    // allocating again.
    matrix_t* before = copy.get();
    cow_matrix(copy);
    EXPECT_EQ(copy.get(), before);

    // An empty holder is valid input: the call creates a light whose type is 0.
    light_holder_t light;
    cow_light(light);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Type, 0);
}

TEST_F(GraphicValues, DefaultCameraAndPerspective)
{
    const auto& camera = *default_camera();
    EXPECT_EQ(camera.x, 0.0f);
    EXPECT_FLOAT_EQ(camera.yaw, 0.0f);
    EXPECT_FLOAT_EQ(camera.pitch, 0.7853982f);
    EXPECT_FLOAT_EQ(camera.distance, 141.42136f);
    float eye[3];
    // The pitch is a quarter of pi and the distance 100 times the root of 2, so height and depth
    // both come to 141.42136 * 0.70711 = 100, with the eye on the negative z side.
    camera_eye(camera, eye);
    EXPECT_NEAR(eye[1], 100.0f, 1e-3);
    EXPECT_NEAR(eye[2], -100.0f, 1e-3);
    EXPECT_EQ(default_perspective()->fov, 0.7853982f);
    EXPECT_EQ(default_projection_matrix()->m[2][3], 1.0f);
    EXPECT_EQ(default_viewport()->Width, 1280u);
}

TEST_F(GraphicValues, OrbitVectorTurnsByPitchThenYaw)
{
    // With no turn the vector lies along +z; a quarter turn of yaw takes it to +x, and a quarter
    // turn of pitch to -y. A zero distance gives zero whatever the angles.
    struct {
        float yaw, pitch, distance, x, y, z;
    } cases[] = {
        {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f},
        {1.5707964f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f},
        {0.0f, 1.5707964f, 10.0f, 0.0f, -10.0f, 0.0f},
        {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const vec3_t v = orbit_vector(c.yaw, c.pitch, c.distance);
        EXPECT_NEAR(v.x, c.x, 1e-5);
        EXPECT_NEAR(v.y, c.y, 1e-5);
        EXPECT_NEAR(v.z, c.z, 1e-5);
    }
}

TEST_F(GraphicValues, Filter2dIsFixedAtItsFirstCall)
{
    tovel::host::record.display_scale = 1.5;
    EXPECT_EQ(filter_2d(), 2);
    tovel::host::record.display_scale = 1.0;
    EXPECT_EQ(filter_2d(), 2);
    // The first answer is kept until this reset, so a new display scale has no effect before it.
    reset_filter_2d();
    EXPECT_EQ(filter_2d(), 1);
}

TEST_F(GraphicValues, StridedCopyZeroesTheRestOfLongerRecords)
{
    std::uint8_t source[3 * 12];
    // The bytes run from 1 to 36, so a zero in the destination can't have come from the source.
    for (std::size_t i = 0; i < sizeof source; ++i)
        source[i] = static_cast<std::uint8_t>(i + 1);
    std::uint8_t destination[3 * 16];
    // The 0xEE fill proves that the four tail bytes of each record are written as zero, not merely
    // skipped.
    std::memset(destination, 0xEE, sizeof destination);
    copy_strided(destination, source, 3, 16, 12, 16);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(std::memcmp(destination + r * 16, source + r * 12, 12), 0);
        for (int k = 12; k < 16; ++k)
            EXPECT_EQ(destination[r * 16 + k], 0);
    }
}

TEST_F(GraphicValues, InvertedTextureRestoresTheShaderSwitchWithoutADevice)
{
    shaders_allowed = 1;
    {
        // The switch is cleared for the lifetime of this object and gets its earlier value back at
        // the closing brace.
        auto_invert_texture01_t invert;
        EXPECT_EQ(shaders_allowed, 0);
    }
    EXPECT_EQ(shaders_allowed, 1);
}

TEST_F(GraphicValues, ChildFilterFollowsTheMatrix)
{
    matrix_holder_t m = identity_matrix();
    EXPECT_EQ(choose_child_filter(0, 0, m), 1);
    EXPECT_EQ(choose_child_filter(0, 2, m), 2);
    EXPECT_EQ(choose_child_filter(2, 0, m), 2);
    // A move by whole units keeps filter 1, while the stretch below turns the same request into 2.
    translate_matrix(m, 10.0f, 5.0f);
    EXPECT_EQ(choose_child_filter(1, 0, m), 1);
    scale_matrix(m, 2.0f, 1.0f);
    EXPECT_EQ(choose_child_filter(1, 0, m), 2);
    // This matrix equals the identity but is a separate allocation. The call swaps the holder to
    // the shared identity, so a raw pointer taken from it earlier would dangle.
    matrix_holder_t plain = std::make_shared<matrix_t>(*identity_matrix());
    EXPECT_EQ(choose_child_filter(1, 0, plain), 1);
    EXPECT_EQ(plain.get(), identity_matrix().get());
}
