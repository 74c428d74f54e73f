// The operation guide drawn on a real device: its bands show in their colours over a cleared
// screen, fading in through the scene guides' step, and a faded-out guide leaves the screen as it
// was.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <limits>

#include "battle_view/hud/guide.h"
#include "engine/host/host.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "ui/legacy/menu_resources.h"
#include "ui/menu2/bokeh.h"

using namespace tovel::Interface;

namespace {

// The fonts made, counted through the resource hooks; each is made for real.
int fonts_made = 0;

ui::font_ref counting_make_font(const D3DFontDesc& description)
{
    ++fonts_made;
    ui::set_resource_hooks({});
    ui::font_ref font = ui::make_font(description);
    ui::resource_hooks_t hooks;
    hooks.make_font = &counting_make_font;
    ui::set_resource_hooks(hooks);
    return font;
}

class GuideDraw : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        OperationGuides().clear();
        guide_clock() = [this] { return now; };
        guide_skip_reader() = [] { return false; };
        saved_area = tovel::host::record.game_area;
        // The shell keeps the game area: here the whole small back buffer.
        tovel::host::record.game_area = {0, 0, std::int32_t(graphics_test::kWidth),
                                         std::int32_t(graphics_test::kHeight)};
    }
    void TearDown() override
    {
        OperationGuides().clear();
        guide_clock() = nullptr;
        guide_skip_reader() = nullptr;
        ui::set_resource_hooks({});
        tovel::host::record.game_area = saved_area;
        DeviceTest::TearDown();
    }
    static guide_metrics_t metrics()
    {
        const std::int32_t game[4] = {0, 0, std::int32_t(graphics_test::kWidth), std::int32_t(graphics_test::kHeight)};
        return guide_metrics(std::int32_t(graphics_test::kWidth), std::int32_t(graphics_test::kHeight), game,
                             std::numeric_limits<double>::quiet_NaN());
    }
    // The colour of the first column's band, one pixel inside its left edge at the middle of its
    // rows, and of the body at the same height near its right edge.
    std::uint32_t first_column(const std::vector<std::uint32_t>& image, const guide_metrics_t& m)
    {
        return pixel(image, int(m.left) + 2, int(m.top + 6.5f * float(m.row_height)));
    }
    static int channel(std::uint32_t colour, int shift) { return int(colour >> shift & 0xFF); }
    double now = 5.0;
    decltype(tovel::host::record.game_area) saved_area{};
};

TEST_F(GuideDraw, TheBandsShowInTheirColoursAndFadeWithAlpha)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    const guide_metrics_t m = metrics();
    ASSERT_GT(m.width, 0);
    manual_draw_t full(m, 0.0);
    begin_frame(0xFF000000);
    full.draw_table();
    const auto shown = read_back();
    end_frame();
    const std::uint32_t band = first_column(shown, m);
    // 0x113172 at 0xB3 over black: blue strongest, then green, then red.
    EXPECT_GT(channel(band, 0), 0x30) << std::hex << band;
    EXPECT_GT(channel(band, 0), channel(band, 8));
    EXPECT_GT(channel(band, 8), channel(band, 16));
    EXPECT_EQ(pixel(shown, 1, 1), 0u) << "outside the table nothing changes";

    manual_draw_t half(m, 1.0);
    half.Step();
    now += 0.5;
    begin_frame(0xFF000000);
    EXPECT_FALSE(half.Step());
    const auto faded = read_back();
    end_frame();
    const std::uint32_t dim = first_column(faded, m);
    EXPECT_LT(channel(dim, 0), channel(band, 0)) << std::hex << dim << " " << band;
    EXPECT_GT(channel(dim, 0), 0u);
}

TEST_F(GuideDraw, AScriptGuideFadesInAndOutOverTheScreen)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    const guide_metrics_t m = metrics();
    set_operation_guide(true, std::numeric_limits<double>::quiet_NaN(), 0.25);
    auto frame = [&] {
        begin_frame(0xFF000000);
        StepOperationGuides();
        auto image = read_back();
        end_frame();
        return image;
    };
    frame();
    now += 0.3;
    const auto in = frame();
    EXPECT_GT(channel(first_column(in, m), 0), 0x30) << "faded in";
    set_operation_guide(false, std::numeric_limits<double>::quiet_NaN(), 0.25);
    now += 0.3;
    const auto out = frame();
    EXPECT_EQ(first_column(out, m), 0u) << "faded out";
    EXPECT_TRUE(OperationGuides().empty());
}

// A battle keeps the guide's parts: every opening of its guide window draws with them and makes no
// font nor backdrop texture, draws what a guide with its own fonts draws, and once the battle lets
// them go a guide makes its own again. A guide of another display scale does not take them.
TEST_F(GuideDraw, KeptPartsServeEveryOpeningAndGoWhenLetGo)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    const guide_metrics_t m = metrics();
    fonts_made = 0;
    ui::resource_hooks_t hooks;
    hooks.make_font = &counting_make_font;
    ui::set_resource_hooks(hooks);
    auto open = [&] {
        auto window = make_manual(nullptr, {});
        begin_frame(0xFF000000);
        window->drawer->draw_table();
        auto image = read_back();
        end_frame();
        return image;
    };

    std::shared_ptr<void> kept = keep_guide_parts();
    ASSERT_TRUE(kept);
    EXPECT_EQ(fonts_made, 2) << "the header's and the body's";
    const auto backdrop = menu2::bokeh_shared();
    ASSERT_TRUE(backdrop && backdrop->texture) << "no backdrop texture made with the parts";
    const void* backdrop_texture = backdrop->texture.get();
    const auto first = open();
    EXPECT_EQ(fonts_made, 2) << "the first opening made a font";
    EXPECT_EQ(backdrop->texture.get(), backdrop_texture) << "the first opening made a backdrop texture";
    EXPECT_GT(channel(first_column(first, m), 0), 0x30) << "the table is drawn";
    const auto second = open();
    EXPECT_EQ(fonts_made, 2) << "the second opening made a font";
    EXPECT_EQ(second, first);
    {
        const std::int32_t game[4] = {0, 0, 2560, 1440};
        manual_draw_t larger(guide_metrics(2560, 1440, game, std::numeric_limits<double>::quiet_NaN()), 0.0);
        EXPECT_EQ(fonts_made, 4) << "a guide of another scale makes its own fonts";
    }

    kept.reset();
    const auto own = open();
    EXPECT_EQ(fonts_made, 6) << "a guide with no parts kept makes its own fonts";
    EXPECT_EQ(own, first) << "its own fonts draw the same table";
}

} // namespace
