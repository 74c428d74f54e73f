// The title items on a real device: looks, shadow and dimming, read back from the back buffer.
#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_host_link.h"
#include "engine/host/host.h"
#include "graphics/d3d_app.h"
#include "graphics/effect_host.h"
#include "graphics/texture.h"
#include "menus/title/title_draw.h"
#include "menus/title/title_state.h"
#include "tests/support/d3d_window.h"
#include "ui/ui_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace tovel::title;

namespace {

constexpr UINT kWidth = 640, kHeight = 360;

void put32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
}

D3DTexture* colour_sheet(uint32_t argb)
{
    D3DTexture* t = nullptr;
    if (FAILED(D3D_CreateTexture(128, 128, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)) || !t)
        return nullptr;
    t->ColorFill(nullptr, argb);
    return t;
}

// Plain-coloured sheets made on the device: "green" and "red", one sheet a name for all the items
// that show it, as the game's pictures share a texture.
class ColourPictures : public TitlePictures {
public:
    int Load(const std::string& name, int& width, int& height) override
    {
        width = height = 128;
        for (size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].texture && sheets[i].name == name) {
                ++sheets[i].users;
                return int(i);
            }
        D3DTexture* t = colour_sheet(name == "red" ? 0xFFFF0000 : 0xFF00FF00);
        if (!t)
            return -1;
        sheets.push_back({name, t, 1});
        return int(sheets.size() - 1);
    }
    void Release(int handle) override
    {
        if (handle >= 0 && size_t(handle) < sheets.size() && sheets[size_t(handle)].texture &&
            --sheets[size_t(handle)].users == 0) {
            sheets[size_t(handle)].texture->Release();
            sheets[size_t(handle)].texture = nullptr;
        }
    }
    D3DTexture* DeviceTexture(int handle) const override
    {
        return handle >= 0 && size_t(handle) < sheets.size() ? sheets[size_t(handle)].texture : nullptr;
    }
    struct Sheet {
        std::string name;
        D3DTexture* texture;
        int users;
    };
    std::vector<Sheet> sheets;
};

std::vector<uint8_t> record(int32_t layer, int32_t flags, int32_t x, const char* hovered)
{
    std::vector<uint8_t> r(kDefinitionRecordSize, 0);
    std::memcpy(r.data() + 4, "green", 5);
    std::memcpy(r.data() + 36, hovered, std::strlen(hovered));
    r[68] = r[172] = r[204] = '*';
    put32(r, 100, layer);
    put32(r, 104, flags);
    put32(r, 108, 1);
    put32(r, 112, 1);
    put32(r, 116, 1);
    put32(r, 120, 1);
    put32(r, 124, 100);
    put32(r, 128, 50);
    put32(r, 140, x);
    put32(r, 144, 100);
    put32(r, 236, layer);
    put32(r, 240, -1);
    put32(r, 244, -1);
    return r;
}

struct Rgb {
    int r, g, b;
};
Rgb pixel(const std::vector<uint32_t>& image, int x, int y)
{
    uint32_t p = image[size_t(y) * kWidth + size_t(x)];
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}
void expect_near(Rgb got, Rgb want, const char* what)
{
    EXPECT_LE(std::abs(got.r - want.r), 3) << what << " red " << got.r;
    EXPECT_LE(std::abs(got.g - want.g), 3) << what << " green " << got.g;
    EXPECT_LE(std::abs(got.b - want.b), 3) << what << " blue " << got.b;
}

class TitleDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static HWND window = marovel::test::make_window(L"marovel_title_draw", kWidth, kHeight);
        ready_ = marovel::test::open_device(window, kWidth, kHeight);
    }
    void SetUp() override
    {
        if (!ready_)
            GTEST_SKIP() << "no device";
        ui::host().visible_screen = RECT{0, 0, LONG(kWidth), LONG(kHeight)};
        tovel::host::record.game_area = {0, 0, int32_t(kWidth), int32_t(kHeight)};
        SetTitlePictures(&pictures_);
        SetTitleScreenMap({1.0f, 0.0f, 0.0f});
        InitTitleState();
        std::vector<uint8_t> file = record(0, kFlagShadow, 100, "red");
        std::vector<uint8_t> dimmed = record(1, kFlagDimmed, 300, "*");
        file.insert(file.end(), dimmed.begin(), dimmed.end());
        BeginAddTitleItems();
        ASSERT_TRUE(AddTitleItemsFromData(file.data(), file.size(), nullptr, 0));
        EndAddTitleItems();
    }
    void TearDown() override
    {
        DestroyTitleState();
        SetTitlePictures(nullptr);
        ui::reset_host();
    }
    std::vector<uint32_t> frame()
    {
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        d->BeginScene();
        DrawTitleItems();
        d->EndScene();
        return marovel::test::read_back_buffer(kWidth, kHeight);
    }
    static bool ready_;
    ColourPictures pictures_;
};
bool TitleDrawTest::ready_ = false;

}  // namespace

TEST_F(TitleDrawTest, NormalLookShadowAndDimming)
{
    std::vector<uint32_t> image = frame();
    expect_near(pixel(image, 150, 125), {0, 255, 0}, "normal look");
    expect_near(pixel(image, 203, 130), {160, 160, 160}, "shadow along the right edge");
    expect_near(pixel(image, 150, 153), {160, 160, 160}, "shadow along the bottom edge");
    expect_near(pixel(image, 150, 170), {255, 255, 255}, "below the shadow");
    expect_near(pixel(image, 350, 125), {0, 128, 0}, "dimmed item");
}

TEST_F(TitleDrawTest, HoveredItemTakesItsHoveredLook)
{
    TitleState()->hovered = 0;
    std::vector<uint32_t> image = frame();
    expect_near(pixel(image, 150, 125), {255, 0, 0}, "hovered look");
    TitleState()->hovered = 1;  // no hovered picture: drawn in its normal look
    image = frame();
    expect_near(pixel(image, 350, 125), {0, 128, 0}, "dimmed item without a hovered look");
}

namespace {

// What the title's effect group leaves on the device in the test below: a red sheet on the first
// stage, or a vertex format that is not pre-transformed (whatever the title then draws in it lands
// off the picture).
struct EffectLeftovers {
    D3DTexture* texture = nullptr;
    DWORD format = 0;
};
EffectLeftovers g_leftovers;

void draw_leftovers(int, std::int32_t)
{
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    if (g_leftovers.texture)
        d->SetTexture(0, g_leftovers.texture->texture2d());
    if (g_leftovers.format)
        d->SetFVF(g_leftovers.format);
}

}  // namespace

// The title's effect group draws before layer 8, between the items' quads: an item drawn after it,
// with the same picture as the last one drawn before it, still shows its own picture in its own
// vertex format, whatever texture or format the effects left on the device.
TEST_F(TitleDrawTest, AnItemAfterTheEffectGroupKeepsItsPictureAndVertexFormat)
{
    DestroyTitleState();
    InitTitleState();
    std::vector<uint8_t> file = record(0, 0, 100, "*");
    std::vector<uint8_t> later = record(9, 0, 300, "*");
    file.insert(file.end(), later.begin(), later.end());
    BeginAddTitleItems();
    ASSERT_TRUE(AddTitleItemsFromData(file.data(), file.size(), nullptr, 0));
    EndAddTitleItems();
    ASSERT_EQ(TitleState()->items.size(), 2u);
    ASSERT_EQ(TitleState()->items[0]->textures[0], TitleState()->items[1]->textures[0]);

    D3DTexture* red = colour_sheet(0xFFFF0000);
    ASSERT_NE(red, nullptr);
    const EffectHostOps* before = GetEffectHostOps();
    const EffectHostOps kept = before ? *before : EffectHostOps{};
    EffectHostOps ops;
    ops.draw = &draw_leftovers;
    SetEffectHostOps(&ops);
    struct Case {
        const char* what;
        EffectLeftovers leftovers;
    };
    const Case cases[] = {
        {"a texture", {red, 0}},
        {"a vertex format", {nullptr, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_leftovers = c.leftovers;
        std::vector<uint32_t> image = frame();
        expect_near(pixel(image, 150, 125), {0, 255, 0}, "the item before the effect group");
        expect_near(pixel(image, 350, 125), {0, 255, 0}, "the item after it");
    }
    g_leftovers = {};
    SetEffectHostOps(before ? &kept : nullptr);
    red->Release();
}

// The items are drawn layer by layer, and within a layer in list order: an item of a higher layer
// lies over one of a lower layer that comes later in the list, the later of two items of one
// layer lies over the earlier, and an item of a layer past 15 is not drawn in its normal look.
TEST_F(TitleDrawTest, ItemsDrawLayerByLayerAndInListOrderWithinALayer)
{
    DestroyTitleState();
    InitTitleState();
    auto item = [](int32_t layer, int32_t x, const char* picture) {
        std::vector<uint8_t> r = record(layer, 0, x, "*");
        std::memset(r.data() + 4, 0, 32);
        std::memcpy(r.data() + 4, picture, std::strlen(picture));
        return r;
    };
    std::vector<uint8_t> file;
    for (const auto& r : {item(3, 20, "red"), item(1, 70, "green"), item(5, 220, "green"), item(5, 270, "red"),
                          item(kLayerCount, 420, "red")})
        file.insert(file.end(), r.begin(), r.end());
    BeginAddTitleItems();
    ASSERT_TRUE(AddTitleItemsFromData(file.data(), file.size(), nullptr, 0));
    EndAddTitleItems();
    ASSERT_EQ(TitleState()->items.size(), 5u);

    std::vector<uint32_t> image = frame();
    expect_near(pixel(image, 40, 125), {255, 0, 0}, "the higher layer's item alone");
    expect_near(pixel(image, 95, 125), {255, 0, 0}, "the higher layer over the later item of a lower one");
    expect_near(pixel(image, 150, 125), {0, 255, 0}, "the lower layer's item alone");
    expect_near(pixel(image, 240, 125), {0, 255, 0}, "the earlier item of a layer alone");
    expect_near(pixel(image, 295, 125), {255, 0, 0}, "the later item of a layer over the earlier");
    expect_near(pixel(image, 470, 125), {255, 255, 255}, "an item of a layer past 15");
}

namespace {

std::vector<uint8_t> move_record(float seconds, float distance)
{
    std::vector<uint8_t> r(kAnimationRecordSize, 0);
    auto put_float = [&](size_t at, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        put32(r, at, int32_t(bits));
    };
    put32(r, 0, 0);  // the item id of record()
    put32(r, 4, 1);  // the normal and hovered looks
    put_float(12, seconds);
    put32(r, 20, kAnimMove);
    put32(r, 24, 1);  // curve x
    put_float(32, distance);
    return r;
}

}  // namespace

// An item at rest is drawn from the quads its drawing kept, and each frame still shows what the
// item is now: the look it takes when the pointer comes and goes, a move that runs and then stops,
// and the screen scale its shadow is drawn at.
TEST_F(TitleDrawTest, AnItemShowsEachFrameWhatItIsNow)
{
    struct Check {
        int x, y;
        Rgb want;
        const char* what;
    };
    struct Step {
        void (*change)();
        Check checks[2];
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> definitions;
        std::vector<uint8_t> animations;
        Step steps[3];
    };
    const Case cases[] = {
        // The hovered look shows the normal look's picture, which only the normal look dims.
        {"the look",
         record(0, kFlagDimmed, 100, "green"),
         {},
         {{[] { TitleState()->hovered = 0; }, {{150, 125, {0, 255, 0}, "hovered"}, {150, 125, {0, 255, 0}, "hovered"}}},
          {[] { TitleState()->hovered = -1; }, {{150, 125, {0, 128, 0}, "normal, dimmed"}, {150, 125, {0, 128, 0}, "normal, dimmed"}}},
          {[] { TitleState()->hovered = 0; }, {{150, 125, {0, 255, 0}, "hovered again"}, {150, 125, {0, 255, 0}, "hovered again"}}}}},
        {"a move",
         record(0, 0, 100, "*"),
         move_record(0.5f, 100.0f),
         {{[] {}, {{120, 125, {0, 255, 0}, "at its place"}, {220, 125, {255, 255, 255}, "not yet moved"}}},
          {[] { AdvanceTitle(0.25); }, {{120, 125, {255, 255, 255}, "moved half way"}, {220, 125, {0, 255, 0}, "moved half way"}}},
          {[] { AdvanceTitle(1.0); }, {{120, 125, {0, 255, 0}, "back at its place"}, {220, 125, {255, 255, 255}, "stopped"}}}}},
        {"the screen scale",
         record(0, kFlagShadow, 100, "*"),
         {},
         {{[] {}, {{203, 130, {160, 160, 160}, "a shadow 6 wide"}, {209, 130, {255, 255, 255}, "a shadow 6 wide"}}},
          {[] { SetTitleScreenMap({2.0f, 0.0f, 0.0f}); }, {{203, 130, {160, 160, 160}, "a shadow 12 wide"}, {209, 130, {160, 160, 160}, "a shadow 12 wide"}}},
          {[] { SetTitleScreenMap({1.0f, 0.0f, 0.0f}); }, {{203, 130, {160, 160, 160}, "a shadow 6 wide again"}, {209, 130, {255, 255, 255}, "a shadow 6 wide again"}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DestroyTitleState();
        InitTitleState();
        SetTitleScreenMap({1.0f, 0.0f, 0.0f});
        BeginAddTitleItems();
        ASSERT_TRUE(AddTitleItemsFromData(c.definitions.data(), c.definitions.size(),
                                          c.animations.empty() ? nullptr : c.animations.data(), c.animations.size()));
        EndAddTitleItems();
        ASSERT_EQ(TitleState()->items.size(), 1u);
        for (const Step& step : c.steps) {
            step.change();
            for (int drawn = 0; drawn < 2; ++drawn) {  // the frame that keeps the quads and the next
                std::vector<uint32_t> image = frame();
                for (const Check& check : step.checks)
                    expect_near(pixel(image, check.x, check.y), check.want, check.what);
            }
        }
    }
}

namespace {

// An effect of the title's group that asks, as it draws, where the effects' screen mapping puts the
// camera's target, and where the centre of the device's viewport is.
class CentreProbe : public CEffect {
public:
    CentreProbe() : CEffect(kTitleEffectGroup, kEffectMaskAll, -1, 0.0, 1) {}
    bool Update(double) override { return true; }
    bool Draw() override
    {
        const float target[3] = {0.0f, 0.0f, 0.0f};
        projected = EffectDrawContext().Project(target, at);
        D3DVIEWPORT9 viewport{};
        if (SUCCEEDED(D3D_GetDevice()->GetViewport(&viewport))) {
            centre_x = float(viewport.X) + float(viewport.Width) / 2;
            centre_y = float(viewport.Y) + float(viewport.Height) / 2;
        }
        return true;
    }
    bool projected = false;
    EffectScreenPoint at{};
    float centre_x = -1, centre_y = -1;
};

HRESULT reset_back_buffer(UINT width, UINT height)
{
    D3DApplication* app = D3D_GetApplication();
    D3DPRESENT_PARAMETERS p = app->present_params;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    return app->Reset(&p);
}

}  // namespace

// A reset that gives the back buffer another size while the title is up: the title's effects are
// placed over the picture the title draws, not over the picture the device had before.
TEST_F(TitleDrawTest, TheTitlesEffectsAreMappedOntoItsPictureAfterTheBackBufferChangesSize)
{
    InstallEffectHost();
    D3D_SetLookAt(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    D3D_SetPerspective(0.8f, 16.0f / 9.0f, 1.0f, 100.0f);
    frame();  // the title at the window's size
    ASSERT_EQ(reset_back_buffer(kWidth / 2, kHeight / 2), S_OK);
    ui::host().visible_screen = RECT{0, 0, LONG(kWidth / 2), LONG(kHeight / 2)};
    tovel::host::record.game_area = {0, 0, int32_t(kWidth / 2), int32_t(kHeight / 2)};
    auto* probe = new CentreProbe;
    GetEffectHostOps()->update(1.0 / 30.0, kEffectMaskAll, false);
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    d->BeginScene();
    DrawTitleItems();
    d->EndScene();
    EXPECT_TRUE(probe->projected);
    EXPECT_NEAR(probe->centre_x, float(kWidth / 4), 0.5f);
    EXPECT_NEAR(probe->at.x, probe->centre_x, 1.0f) << "the camera's target at the middle of the title's picture";
    EXPECT_NEAR(probe->at.y, probe->centre_y, 1.0f);
    RemoveEffectHost();
    ASSERT_EQ(reset_back_buffer(kWidth, kHeight), S_OK);
}

// The items' drawing order follows the list as a page's items are added and the old ones removed,
// with frames drawn between: each frame draws the items the list holds then, and no other.
TEST_F(TitleDrawTest, EachFrameDrawsTheItemsTheListHoldsThen)
{
    DestroyTitleState();
    InitTitleState();
    auto add = [](std::initializer_list<std::pair<int32_t, int32_t>> items) {
        std::vector<uint8_t> file;
        for (auto [layer, x] : items) {
            std::vector<uint8_t> r = record(layer, 0, x, "*");
            file.insert(file.end(), r.begin(), r.end());
        }
        return AddTitleItemsFromData(file.data(), file.size(), nullptr, 0);
    };
    BeginAddTitleItems();
    ASSERT_TRUE(add({{2, 100}}));
    EndAddTitleItems();
    std::vector<uint32_t> image = frame();
    expect_near(pixel(image, 120, 125), {0, 255, 0}, "the first page's item");

    BeginAddTitleItems();
    ASSERT_TRUE(add({{2, 300}, {0, 500}}));
    image = frame();
    expect_near(pixel(image, 120, 125), {0, 255, 0}, "the old item, not yet removed");
    expect_near(pixel(image, 320, 125), {0, 255, 0}, "a new item");
    expect_near(pixel(image, 520, 125), {0, 255, 0}, "the other new item");

    EndAddTitleItems();
    ASSERT_EQ(TitleState()->items.size(), 2u);
    image = frame();
    expect_near(pixel(image, 120, 125), {255, 255, 255}, "the old item, removed");
    expect_near(pixel(image, 320, 125), {0, 255, 0}, "a new item");
    expect_near(pixel(image, 520, 125), {0, 255, 0}, "the other new item");

    InitTitleState();
    BeginAddTitleItems();
    ASSERT_TRUE(add({{1, 100}}));
    EndAddTitleItems();
    image = frame();
    expect_near(pixel(image, 120, 125), {0, 255, 0}, "a fresh title's item");
    expect_near(pixel(image, 320, 125), {255, 255, 255}, "the last title's item");
}

// A back buffer of another shape than the logical screen's (a 16:10 screen at 1280 x 800): the
// title fills the letter box its items are placed in, bars above and below, and an item at the
// box's foot is drawn whole. The toolkit's visible area is the logical screen's own at this
// scale (0, 0, 1280, 720), which is not where the picture lies.
TEST_F(TitleDrawTest, OnAScreenOfAnotherShapeTheTitleFillsItsLetterBox)
{
    constexpr UINT kWide = 1280, kTall = 800;
    ASSERT_EQ(reset_back_buffer(kWide, kTall), S_OK);
    ui::host().visible_screen = RECT{0, 0, 1280, 720};
    tovel::host::record.game_area = {0, 40, 1280, 760};
    SetTitleScreenMap({1.0f, 0.0f, 40.0f});
    DestroyTitleState();
    InitTitleState();
    std::vector<uint8_t> file = record(0, 0, 100, "*");
    std::vector<uint8_t> low = record(0, 0, 300, "*");
    put32(low, 144, 660);  // rows 700 to 750 of the back buffer: its foot lies past row 720
    file.insert(file.end(), low.begin(), low.end());
    BeginAddTitleItems();
    ASSERT_TRUE(AddTitleItemsFromData(file.data(), file.size(), nullptr, 0));
    EndAddTitleItems();

    IDirect3DDevice9Ex* d = D3D_GetDevice();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    d->BeginScene();
    DrawTitleItems();
    d->EndScene();
    std::vector<uint32_t> image = marovel::test::read_back_buffer(kWide, kTall);
    auto at = [&](int x, int y) {
        uint32_t p = image[size_t(y) * kWide + size_t(x)];
        return Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    };
    expect_near(at(150, 20), {0, 0, 0}, "the bar above the box");
    expect_near(at(150, 780), {0, 0, 0}, "the bar below the box");
    expect_near(at(150, 145), {0, 255, 0}, "an item high in the box");
    expect_near(at(350, 710), {0, 255, 0}, "the low item's head");
    expect_near(at(350, 745), {0, 255, 0}, "the low item's foot, past row 720 of the back buffer");
    D3DVIEWPORT9 viewport{};
    d->GetViewport(&viewport);
    EXPECT_EQ(viewport.Y, 40u);
    EXPECT_EQ(viewport.Height, 720u);
    ASSERT_EQ(reset_back_buffer(kWidth, kHeight), S_OK);
}
