// Pop-up digits drawn on a real device: each digit of the number shows at its cell on the screen.
#include "tests/effect_spawn/window/effect_device_test.h"
#include "tests/graphics/window/graphics_fixture.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual2/popup.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/image_cache.h"
#include "tests/support/test_paths.h"

#include <algorithm>

namespace {

using graphics_test::kHeight;
using graphics_test::kWidth;

class PopupOnDevice : public effect_test::EffectDeviceTest {
protected:
    void SetUp() override
    {
        EffectDeviceTest::SetUp();
        tovel::graphic::set_current_device(device());
        D3D_SetViewport({0, 0, kWidth, kHeight, 0.0f, 1.0f});
        D3D_SetLookAt(D3DXVECTOR3(0, 0, -12), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
        D3D_SetPerspective(0.7853982f, float(kWidth) / float(kHeight), 0.5f, 500.0f);
    }
    void TearDown() override
    {
        tovel::graphic::set_current_device(nullptr);
        EffectDeviceTest::TearDown();
    }
};

// The brightest green channel within r pixels of (x, y).
int brightest(const std::vector<uint32_t>& image, int x, int y, int r)
{
    int best = 0;
    for (int j = std::max(0, y - r); j <= std::min(int(kHeight) - 1, y + r); ++j)
        for (int i = std::max(0, x - r); i <= std::min(int(kWidth) - 1, x + r); ++i)
            best = std::max(best, int((image[size_t(j) * kWidth + i] >> 8) & 0xFF));
    return best;
}

TEST_F(PopupOnDevice, EachDigitShowsAtItsCell)
{
    ASSERT_TRUE(device_ok);
    const float at[3] = {0.0f, 0.0f, 0.0f};
    new efEffect::CPopup(at, 808, 0, false);
    EffectDrawContext().Begin();
    UpdateEffects(0.0);  // the pop-up makes its digits and ends
    UpdateEffects(0.0);  // the digits' own first update
    ASSERT_EQ(g_vertexMgrs[8] ? g_vertexMgrs[8]->LiveCount() : 0u, 3u);
    std::vector<EffectScreenPoint> centres;
    for (CBillboard* b : g_vertexMgrs[8]->m_billboards) {
        EffectScreenPoint p{};
        ASSERT_TRUE(EffectDrawContext().Project(b->m_current.position, p));
        centres.push_back(p);
    }
    begin_frame(0xFF000000);
    EffectDrawContext().End();
    DrawEffects(8, -1);
    end_frame();
    const std::vector<uint32_t> image = read_back();
    // The digits 8, 0, 8 from the left, each lit around its own centre, and dark far from them.
    for (const EffectScreenPoint& c : centres)
        EXPECT_GT(brightest(image, int(c.x), int(c.y), 4), 0x80) << c.x << "," << c.y;
    // The quads carry the glyphs, not solid squares: the middle of the 0 is hollow.
    EXPECT_LT(brightest(image, int(centres[1].x + 0.5f), int(centres[1].y + 0.5f), 0), 0x40);
    EXPECT_LT(centres[2].x, centres[1].x);
    EXPECT_LT(centres[1].x, centres[0].x);
    EXPECT_EQ(brightest(image, 8, 8, 4), 0);
    EXPECT_EQ(brightest(image, int(kWidth) - 9, int(kHeight) - 9, 4), 0);
}

} // namespace
