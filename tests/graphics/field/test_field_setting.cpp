// The field environment text and the scene settings it fills: defaults, statements, limits,
// smoothing and colour scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/platform/random.h"
#include "graphics/field/field_extend.h"
#include "graphics/field/field_setting.h"

namespace {

// Gives the tests a way to feed text to CFieldExtend and keeps its log messages for inspection.
// Values go into the record passed to the constructor, which must outlive the reader.
class Reader : public CFieldExtend {
public:
    explicit Reader(SFieldSetting& record) : CFieldExtend(record) {}
    // A null message is stored as an empty line, since a wstring cannot be built from a null
    // pointer.
    void Log(const wchar_t* message) override { lines.push_back(message != nullptr ? message : L""); }
    bool Read(const std::string& text) { return Parse(text.data(), text.size()); }
    std::vector<std::wstring> lines;
};

struct Parsed {
    SFieldSetting record;
    bool ok = false;
    std::vector<std::wstring> lines;
};

// Parses into a fresh record, so no test sees values from another. The result is returned even
// after a failure, with the messages logged up to then.
Parsed Parse(const std::string& text)
{
    Parsed p;
    Reader reader(p.record);
    p.ok = reader.Read(text);
    p.lines = reader.lines;
    return p;
}

} // namespace

TEST(FieldSetting, CameraAloneLeavesTheDefaults)
{
    const Parsed p = Parse("@camera 1 2 3 90 30 100");
    ASSERT_TRUE(p.ok);
    const SFieldSetting& r = p.record;
    EXPECT_FLOAT_EQ(r.camera.x, 1.0f);
    // Angles are written in degrees and stored in radians: 90 becomes about 1.5708.
    EXPECT_FLOAT_EQ(r.camera.yaw, 90 * 0.017453292f);
    EXPECT_FLOAT_EQ(r.camera.distance, 100.0f);
    EXPECT_EQ(r.lights[0].Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(r.lights[0].Diffuse.r, 0.7f);
    // Light 0 has its type and colours filled in by default but stays off until a @light statement
    // enables it.
    EXPECT_EQ(r.lightEnable[0], 0);
    EXPECT_EQ(r.ambient, 0xFF000000u);
    EXPECT_FLOAT_EQ(r.perspective.zFar, 2000.0f);
    EXPECT_FLOAT_EQ(r.perspective.fov, 0.19634955f);
    EXPECT_FLOAT_EQ(r.perspective.aspect, 1280.0f / 720.0f);
    EXPECT_FLOAT_EQ(r.skyRepeat, 9.0f);
    EXPECT_FLOAT_EQ(r.brightness, 1.0f);
}

TEST(FieldSetting, StatementsWriteTheirFields)
{
    // Chaining the statements in one text also checks that each takes exactly its own values; one
    // too many or too few would make the next statement fail.
    const Parsed p = Parse("@bg_color 1 2 259 @bg_image back.png 2 3 @bg_form landscape -5 @sky sky.png 0.1 0.2 "
                           "@perspective 45 2 500 1.5 @ambient 16 32 48 @specular @fog 50 150 255 0 0 @shadow 1 2 "
                           "@camera_speed 1 2 3 4 5 6 @camera_offset 0 5 0 @title \"x\" 1 2 3 4 5 6 "
                           "@light 255 0 0 0 90");
    ASSERT_TRUE(p.ok) << (p.lines.empty() ? "" : "logged");
    const SFieldSetting& r = p.record;
    // Colour parts keep their low eight bits: 259 is 0x103 and becomes 0x03. Alpha is set to 0xFF.
    EXPECT_EQ(r.bgColor, 0xFF010203u);
    EXPECT_EQ(r.bgImage, L"back.png");
    EXPECT_FLOAT_EQ(r.bgScaleY, 3.0f);
    EXPECT_EQ(r.bgForm, 3);
    EXPECT_FLOAT_EQ(r.groundHeight, -5.0f);
    EXPECT_EQ(r.skyImage, L"sky.png");
    // The text order is field of view, near, far, aspect, so 1.5 is the fourth number.
    EXPECT_FLOAT_EQ(r.perspective.aspect, 1.5f);
    EXPECT_FLOAT_EQ(r.perspective.zNear, 2.0f);
    EXPECT_FLOAT_EQ(r.perspective.zFar, 500.0f);
    EXPECT_EQ(r.ambient, 0xFF102030u);
    EXPECT_EQ(r.specularEnable, 1);
    EXPECT_EQ(r.fogEnable, 1);
    EXPECT_EQ(r.fogColor, 0xFFFF0000u);
    // The statement gave two values, and the third comes out as 0.1.
    EXPECT_FLOAT_EQ(r.shadowValue3, 0.1f);
    EXPECT_FLOAT_EQ(r.cameraSmoothing[5], 6.0f);
    EXPECT_FLOAT_EQ(r.lookAtOffset[1], 5.0f);
    EXPECT_EQ(r.lightEnable[0], 1);
    // The one red of 255 is scaled to 1.0 and reaches the specular colour as well.
    EXPECT_FLOAT_EQ(r.lights[0].Specular.r, 1.0f);
    EXPECT_FLOAT_EQ(r.lights[0].Ambient.a, 0.1f);
    // The last number of @light is an angle in degrees; 90 turns the direction to +y, with a
    // tolerance for the rounding of sine and cosine.
    EXPECT_NEAR(r.lights[0].Direction.y, 1.0f, 1e-6);
}

TEST(FieldSetting, BackgroundImageDefaultsTheColourOnlyWhenUnset)
{
    EXPECT_EQ(Parse("@bg_image b.png 1 1").record.bgColor, 0xFFFFFFFFu);
    // An explicit black must not be mistaken for a colour that was never set, so the image leaves
    // it alone.
    EXPECT_EQ(Parse("@bg_color 0 0 0 @bg_image b.png 1 1").record.bgColor, 0xFF000000u);
    // The later @bg_form wins, and its missing height becomes 0 because the next token starts a
    // new statement.
    const Parsed sphere = Parse("@bg_form sphere @bg_form landscape @fog 1 2 3 4 5");
    ASSERT_TRUE(sphere.ok);
    EXPECT_EQ(sphere.record.bgForm, 3);
    EXPECT_FLOAT_EQ(sphere.record.groundHeight, 0.0f);
}

TEST(FieldSetting, CameraAxisKeepsTheMaximumAboveTheMinimum)
{
    // 10 degrees lies below 350, so one full turn is added to the maximum: 0.1745 + 6.2832 =
    // 6.4577.
    const SFieldSetting wrapped = Parse("@camera_axis 350 10").record;
    EXPECT_NEAR(wrapped.cameraMin.yaw, 6.1087f, 1e-4);
    EXPECT_NEAR(wrapped.cameraMax.yaw, 6.4577f, 1e-4);
    const SFieldSetting plain = Parse("@camera_axis 10 350").record;
    EXPECT_NEAR(plain.cameraMin.yaw, 0.1745f, 1e-4);
    EXPECT_NEAR(plain.cameraMax.yaw, 6.1087f, 1e-4);
    // A huge span is brought up by whole turns without spinning.
    const SFieldSetting spun = Parse("@camera_axis 1e30 0").record;
    EXPECT_GE(spun.cameraMax.yaw, spun.cameraMin.yaw);
}

// Each message ends with the token that could not be used, or with null when the text ran out too
// early. Both inf and 1e999 are refused as numbers, while the 1e30 of the axis test is accepted.
TEST(FieldSetting, BadStatementsFailWithTheirMessage)
{
    struct Case {
        const char* text;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"flat", L"拡張データの記述が間違ってます。flat"},
        {"@blend copy", L"拡張データの記述が間違ってます。@blend"},
        {"@camera_axis inf 0", L"カメラ方角範囲の指定が間違ってます。inf"},
        {"@camera_axis 1e999 0", L"カメラ方角範囲の指定が間違ってます。1e999"},
        {"@title x 1 2 3 4 5", L"タイトルの指定が間違ってます。null"},
        {"@fog 1 2 3 4", L"フォグの指定が間違ってます。null"},
        {"@glare 0.5 x", L"グレアの指定が間違ってます。x"},
        {"@glare 0.5 0 0.1 2.5 q", L"グレアの指定が間違ってます。q"},
        {"@bg_form round", L"バックグラウンド形状の指定が間違ってます。round"},
        {"@light 1 2 3 4", L"ライトの指定が間違ってます。null"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        // Exactly one line means parsing stopped at the first error; the assertion also guards the
        // indexing below.
        ASSERT_EQ(p.lines.size(), 1u) << c.text;
        EXPECT_NE(p.lines[0].find(c.message), std::wstring::npos) << c.text;
        EXPECT_NE(p.lines[0].find(L"CFieldExtend: error: "), std::wstring::npos);
    }
}

// A statement's optional values end at the next @ token or at the end of the text, and what was
// not given takes its default.
TEST(FieldSetting, OptionalValuesStopAtTheNextStatement)
{
    const Parsed shadow = Parse("@shadowmap @fog 1 2 3 4 5");
    ASSERT_TRUE(shadow.ok);
    EXPECT_FLOAT_EQ(shadow.record.shadowDensity, 0.7f);
    EXPECT_FLOAT_EQ(shadow.record.shadowBias, 0.01f);
    EXPECT_EQ(shadow.record.fogEnable, 1);

    const Parsed glare = Parse("@glare");
    ASSERT_TRUE(glare.ok);
    EXPECT_FLOAT_EQ(glare.record.glareIntensity, 0.3f);
    EXPECT_FLOAT_EQ(glare.record.glareSceneMix, 0.0f);
    EXPECT_FLOAT_EQ(glare.record.glareLength, 0.06f);
    EXPECT_EQ(glare.record.glareRays, 4);
    EXPECT_EQ(glare.record.glareSteps, 2);

    // @title accepts six numbers or twelve; in both cases @specular after it must still be read as
    // a statement.
    EXPECT_TRUE(Parse("@title x 1 2 3 4 5 6 @specular").record.specularEnable);
    EXPECT_TRUE(Parse("@title x 1 2 3 4 5 6 7 8 9 10 11 12 @specular").record.specularEnable);
    const Parsed persp = Parse("@perspective 45 1 100");
    EXPECT_FLOAT_EQ(persp.record.perspective.aspect, 1280.0f / 720.0f);
}

// The result is true while a value is being smoothed and false when the target was copied
// outright. Elapsed time comes before the time unit in the arguments.
TEST(FieldSetting, SmoothingFollowsItsDivisor)
{
    SFieldSetting r;
    const SFieldPerspective target{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_FALSE(SmoothFieldPerspective(r, 1.0 / 60, 1.0 / 60, target));
    EXPECT_FLOAT_EQ(r.perspective.zFar, 4.0f);

    // With divisor 10 and one unit of time elapsed, the step is 1 / (10 + 1) of the distance: from
    // 0 towards 11 that is 1. The field of view is zeroed first because the earlier copy left it
    // at 1.
    r.perspectiveSmoothing[0] = 10.0f;
    r.perspective.fov = 0.0f;
    EXPECT_TRUE(SmoothFieldPerspective(r, 1.0 / 60, 1.0 / 60, SFieldPerspective{11.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FLOAT_EQ(r.perspective.fov, 1.0f); // 1/11 of the way
    // No time passes: nothing moves; unit 0 copies at once.
    EXPECT_TRUE(SmoothFieldPerspective(r, 0.0, 1.0 / 60, SFieldPerspective{11.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FLOAT_EQ(r.perspective.fov, 1.0f);
    // A unit of 0 overrides the divisor, even with no time elapsed.
    EXPECT_FALSE(SmoothFieldPerspective(r, 0.0, 0.0, SFieldPerspective{11.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FLOAT_EQ(r.perspective.fov, 11.0f);

    SFieldCamera live{0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(SmoothFieldCamera(r, live, 0.5, 0.0, SFieldCamera{1, 2, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(live.distance, 6.0f);
}

TEST(FieldSetting, BrightnessAndFogReference)
{
    // Alpha is scaled along with the colours: 255 * 0.5 = 127.5 rounds to 0x80.
    EXPECT_EQ(ScaleFieldColor(0xFF804020u, 0.5f), 0x80402010u);
    // 128 * 4 = 512 is limited to 255, so no channel spills into its neighbour.
    EXPECT_EQ(ScaleFieldColor(0xFF808080u, 4.0f), 0xFFFFFFFFu);
    SFieldSetting r;
    r.fogReference = 100.0f;
    r.fogStart = 50.0f;
    r.fogEnd = 150.0f;
    float start = 0, end = 0;
    // The range shifts by the distance minus the reference: 80 - 100 = -20 turns 50 and 150 into
    // 30 and 130. At distance 20 the shift is -80, and the start of -30 is raised to 0.
    FieldFogRange(r, 80.0f, &start, &end);
    EXPECT_FLOAT_EQ(start, 30.0f);
    EXPECT_FLOAT_EQ(end, 130.0f);
    FieldFogRange(r, 20.0f, &start, &end);
    EXPECT_FLOAT_EQ(start, 0.0f);
    EXPECT_FLOAT_EQ(end, 70.0f);
}

TEST(FieldSetting, CameraEyeAndShake)
{
    SFieldCamera camera{10, 0, 0, 0, 0, 80};
    // With all angles 0 the eye sits 80 behind the target along -z and keeps its x of 10.
    D3DXVECTOR3 eye = GetFieldCameraEye(camera);
    EXPECT_NEAR(eye.x, 10.0f, 1e-4);
    EXPECT_NEAR(eye.z, -80.0f, 1e-4);

    // The generator's state is global, so it is saved here and put back at the end to leave other
    // tests' random sequences unchanged.
    const xorshift128_t saved = xorshift128_state;
    SFieldSetting r;
    // A negative amplitude is used on purpose: the offsets must still lie within 0.5 either way.
    r.cameraShake = -0.5f;
    xorshift128_state = {1, 2, 3, 4};
    const D3DXVECTOR3 at = FieldLookAt(r);
    // The first draw from {1, 2, 3, 4} puts 0x80d in the last word, and two more draws shift it
    // down to y, so this value counts the draws.
    EXPECT_EQ(xorshift128_state.y, 0x80du); // three draws
    EXPECT_LE(std::fabs(at.x), 0.5f);
    EXPECT_LE(std::fabs(at.y), 0.5f);
    r.cameraShake = 0.0f;
    FieldLookAt(r);
    // With no shake nothing is drawn, so the random sequence does not advance.
    EXPECT_EQ(xorshift128_state.y, 0x80du);
    xorshift128_state = saved;
}

// Changes numbers, a switch and a string through the parser first, so that a field missed by the
// reset would keep its parsed value, such as the camera distance of 1 instead of 80.
TEST(FieldSetting, InitRestoresEveryDefault)
{
    SFieldSetting r = Parse("@glare @fog 1 2 3 4 5 @bg_image a 1 1 @camera 1 1 1 1 1 1").record;
    InitFieldSetting(r);
    const SFieldSetting fresh;
    EXPECT_EQ(r.glareRays, fresh.glareRays);
    EXPECT_EQ(r.fogEnable, 0);
    EXPECT_TRUE(r.bgImage.empty());
    EXPECT_FLOAT_EQ(r.camera.distance, 80.0f);
    EXPECT_FLOAT_EQ(r.cameraMax.pitch, 0.69813168f);
}
