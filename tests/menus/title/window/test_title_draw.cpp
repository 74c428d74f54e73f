// The title items on a real device: looks, shadow and dimming, read back from the back buffer.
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

// Plain-coloured sheets made on the device: "green" and "red".
class ColourPictures : public TitlePictures {
public:
    int Load(const std::string& name, int& width, int& height) override
    {
        D3DTexture* t = nullptr;
        if (FAILED(D3D_CreateTexture(128, 128, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)) || !t)
            return -1;
        t->ColorFill(nullptr, name == "red" ? 0xFFFF0000 : 0xFF00FF00);
        width = height = 128;
        sheets.push_back(t);
        return int(sheets.size() - 1);
    }
    void Release(int handle) override
    {
        if (handle >= 0 && size_t(handle) < sheets.size() && sheets[size_t(handle)]) {
            sheets[size_t(handle)]->Release();
            sheets[size_t(handle)] = nullptr;
        }
    }
    D3DTexture* DeviceTexture(int handle) const override
    {
        return handle >= 0 && size_t(handle) < sheets.size() ? sheets[size_t(handle)] : nullptr;
    }
    std::vector<D3DTexture*> sheets;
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
