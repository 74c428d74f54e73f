// The widget base and the vector widgets: change counters and chained setters, the context
// alpha, and what the boxes, gauges, gradation boxes and line segments send to the device.
#include <cmath>
#include <limits>

#include "tests/ui/widget/widget_test_support.h"
#include "ui/widget/primitives.h"

using namespace tovel::widget;
using widget_test::colour_vertex_t;
using widget_test::drawing_device_t;
using widget_test::moved_context;
using widget_test::plain_context;

namespace {

class PrimitiveTest : public ::testing::Test {
protected:
    void SetUp() override { tovel::graphic::set_current_device(&device); }
    void TearDown() override { tovel::graphic::set_current_device(nullptr); }

    // Prepares and draws the widget under the context; the vertices of the one draw it made.
    template <class W> std::vector<colour_vertex_t> draw(W& w, tovel::draw::context_t context)
    {
        device.draws.clear();
        w.prepare(context);
        w.draw(context);
        std::vector<colour_vertex_t> out;
        if (device.draws.size() == 1)
            for (size_t i = 0; i < device.draws[0].bytes.size() / sizeof(colour_vertex_t); ++i)
                out.push_back(device.draws[0].vertex<colour_vertex_t>(i));
        return out;
    }
    drawing_device_t device;
};

} // namespace

TEST(WidgetBase, SettersMoveOnlyTheirCounterAndOnlyOnChange)
{
    solid_gauge_t g(rect_t{0, 0, 10, 10}, dir_right, 0xFFFFFFFF, 1.0);
    struct step_t {
        const char* what;
        void (*apply)(solid_gauge_t&);
        int layout, content, colour;
    };
    const step_t steps[] = {
        {"rect", [](solid_gauge_t& w) { w.set_rect(1, 2, 3, 4); }, 1, 0, 0},
        {"same rect", [](solid_gauge_t& w) { w.set_rect(1, 2, 3, 4); }, 0, 0, 0},
        {"value", [](solid_gauge_t& w) { w.set_value(0.5); }, 0, 1, 0},
        {"same value", [](solid_gauge_t& w) { w.set_value(0.5); }, 0, 0, 0},
        {"range", [](solid_gauge_t& w) { w.set_range(0, 2); }, 0, 1, 0},
        {"direction", [](solid_gauge_t& w) { w.set_dir(dir_up); }, 0, 1, 0},
        {"colour", [](solid_gauge_t& w) { w.set_color(0x80FF0000); }, 0, 0, 1},
        {"alpha", [](solid_gauge_t& w) { w.set_alpha(0.25); }, 0, 0, 1},
        {"same alpha", [](solid_gauge_t& w) { w.set_alpha(0.25); }, 0, 0, 0},
    };
    for (const step_t& s : steps) {
        const int l = g.layout_revision, c = g.content_revision, k = g.color_revision;
        s.apply(g);
        EXPECT_EQ(g.layout_revision - l, s.layout) << s.what;
        EXPECT_EQ(g.content_revision - c, s.content) << s.what;
        EXPECT_EQ(g.color_revision - k, s.colour) << s.what;
    }
    // Setters chain on the concrete widget.
    g.set_value(1.0).set_range(0, 4).set_color(0xFF00FF00);
    EXPECT_EQ(g.range().maximum, 4.0);
    EXPECT_EQ(g.color(), 0xFF00FF00u);
}

TEST(WidgetBase, ContextAlphaScalesTheAlphaByteOnly)
{
    struct case_t {
        double context, alpha;
        uint32_t in, out;
    };
    const case_t cases[] = {
        {1.0, 1.0, 0x12345678, 0x12345678}, // exactly 1: unchanged
        {1.0, 0.5, 0xFF102030, 0x7F102030}, // 127.5 truncates
        {0.5, 0.5, 0xFFFFFFFF, 0x3FFFFFFF},
        {1.0, 2.0, 0x80FFFFFF, 0xFFFFFFFF}, // clamped
        {1.0, -1.0, 0xFFFFFFFF, 0x00FFFFFF},
        {0.0, 1.0, 0xFFFFFFFF, 0x00FFFFFF},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(apply_context_alpha(c.context, c.in, c.alpha), c.out) << c.context << " " << c.alpha;
}

TEST_F(PrimitiveTest, FirstDrawRebuildsAndSnapsUnderATranslationOnly)
{
    solid_box_t box(rect_t{10.3f, 20.6f, 30.5f, 40.5f}, 0xFF00FF00, 1.0);
    auto v = draw(box, moved_context(100, 50));
    ASSERT_EQ(v.size(), 4u);
    // Translated, rounded half to even, then the half-pixel offset.
    EXPECT_FLOAT_EQ(v[0].x, 110.0f - 0.5f);
    EXPECT_FLOAT_EQ(v[0].y, 71.0f - 0.5f);
    EXPECT_FLOAT_EQ(v[2].x, 130.0f - 0.5f); // 130.5 ties to even
    EXPECT_FLOAT_EQ(v[2].y, 90.0f - 0.5f);  // 90.5 ties to even
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    EXPECT_EQ(device.draws[0].type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(device.draws[0].count, 2u);
    EXPECT_EQ(device.draws[0].fvf, DWORD(0x44));

    // Under a scale nothing is rounded.
    v = draw(box, moved_context(0, 0, 2.0f));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, 20.6f - 0.5f);
    EXPECT_FLOAT_EQ(v[0].y, 41.2f - 0.5f);
    // The device's vertex format and texture come back.
    EXPECT_EQ(device.fvf, 0u);
    EXPECT_EQ(device.texture, nullptr);
}

TEST_F(PrimitiveTest, TransparentBoxDrawsNothing)
{
    solid_box_t box(rect_t{0, 0, 10, 10}, 0xFFFFFFFF, 0.001);
    EXPECT_TRUE(draw(box, plain_context()).empty());
    box.set_alpha(1.0);
    EXPECT_TRUE(draw(box, plain_context(0.0)).empty());
    EXPECT_EQ(draw(box, plain_context(0.5))[0].colour, 0x7FFFFFFFu);
}

TEST_F(PrimitiveTest, GaugeFillsFromTheEdgeOppositeItsDirection)
{
    struct case_t {
        directional_t dir;
        double value;
        rect_t shown; // corners 0 and 2
    };
    const rect_t r{0, 0, 100, 50};
    const case_t cases[] = {
        {dir_right, 0.25, {0, 0, 25, 50}},   {dir_left, 0.25, {75, 0, 100, 50}},
        {dir_up, 0.5, {0, 25, 100, 50}},     {dir_down, 0.5, {0, 0, 100, 25}},
        {dir_right, 1.0, {0, 0, 100, 50}},   {dir_right, 7.0, {0, 0, 100, 50}}, // not clamped, but full
        {dir_right, 0.0, {0, 0, 0, 0}},      {dir_right, -3.0, {0, 0, 0, 0}},   // collapsed on top-left
    };
    for (const case_t& c : cases) {
        solid_gauge_t g(r, c.dir, 0xFFFFFFFF, 1.0);
        g.set_value(c.value);
        tovel::draw::context_t ctx = plain_context();
        g.prepare(ctx);
        const xyz_t* p = g.corners();
        EXPECT_EQ((rect_t{p[0].x, p[0].y, p[2].x, p[2].y}), c.shown) << c.dir << " " << c.value;
    }
    // An empty range draws full.
    solid_gauge_t g(r, dir_right, 0xFFFFFFFF, 1.0);
    g.set_range(3, 3);
    tovel::draw::context_t ctx = plain_context();
    g.prepare(ctx);
    EXPECT_EQ(g.corners()[2].x, 100.0f);
    // A changed value is picked up by the next prepare.
    g.set_range(0, 1).set_value(0.5);
    g.prepare(ctx);
    EXPECT_EQ(g.corners()[2].x, 50.0f);
}

TEST_F(PrimitiveTest, GradationBandAndColours)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Up: the band of 10 at the top; vertices 5 and 6 carry the second colour.
    gradation_box_t g(rect_t{0, 0, 100, 50}, dir_up, 0xFF0000FF, 0xFFFF0000, 1.0, 10.0f);
    auto v = draw(g, plain_context());
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(device.draws[0].count, 4u);
    EXPECT_FLOAT_EQ(v[0].y, 10.0f - 0.5f);
    EXPECT_EQ(v[3].colour, 0xFF0000FFu);
    EXPECT_EQ(v[4].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(v[4].y, -0.5f);

    // NaN and a band wider than the box both give one gradient over the whole box.
    for (float band : {nan, 500.0f}) {
        for (directional_t d : {dir_up, dir_right, dir_down, dir_left}) {
            gradation_box_t w(rect_t{0, 0, 100, 50}, d, 0xFF000000, 0xFFFFFFFF, 1.0, band);
            tovel::draw::context_t ctx = plain_context();
            w.prepare(ctx);
            const xyz_t* p = w.corners();
            const float split = (d == dir_up || d == dir_down) ? p[0].y : p[0].x;
            const float expected = d == dir_up ? 50.0f : d == dir_right ? 0.0f : d == dir_down ? 0.0f : 100.0f;
            EXPECT_EQ(split, expected) << d << " band " << band;
        }
    }
    // Both colours transparent: nothing.
    gradation_box_t clear(rect_t{0, 0, 1, 1}, dir_up, 0x00FFFFFF, 0x00FFFFFF, 1.0, 1.0f);
    EXPECT_TRUE(draw(clear, plain_context()).empty());
}

TEST_F(PrimitiveTest, LineSegmentTransformsAndSnapsItsEnds)
{
    // Made without a device: no line object, but the ends and colour are worked out.
    tovel::graphic::set_current_device(nullptr);
    line_segment_t line(vector2_t{1.4f, 2.5f}, vector2_t{10.0f, 20.0f}, 0xFFFFFFFF, 2.0f, 0.5);
    EXPECT_EQ(line.line(), nullptr);
    tovel::draw::context_t ctx = moved_context(10, 10);
    line.draw(ctx);
    EXPECT_EQ(line.drawn_colour, 0x7FFFFFFFu);
    EXPECT_EQ(line.drawn_points[0].x, 11.0f);
    EXPECT_EQ(line.drawn_points[0].y, 12.0f); // 12.5 ties to even
    EXPECT_EQ(line.drawn_points[1].y, 30.0f);
    line.set_alpha(0.0);
    line.draw(ctx);
    EXPECT_EQ(line.drawn_colour, 0u);
}
