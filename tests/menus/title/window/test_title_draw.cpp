// The title items on a real device: looks, shadow and dimming, read back from the back buffer.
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
