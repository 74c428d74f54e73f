// Appearances: the look of one part of a grid menu (window frame, picture, arrow button, scroll
// bar, cursor bar). An appearance owns screen-pixel quads with texture coordinates, rebuilds them
// lazily when an input changed (the dirty flag; Render rebuilds before it draws) and draws them
// at a placement that gives position, uniform scale and opacity. Quad edges are snapped onto
// pixel boundaries: snap(v) = v + 0.5 truncated toward zero, then -0.5.
//
// The frame pictures "frame0" .. "frame5" are shared by every appearance that uses them and
// loaded on first demand; the last holder's release frees them. The frame metrics of
// "mainFrame.dat" are read once per process.
//
// Appearances are held through shared references. Game thread only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <memory>

#include "ui/legacy/main_frame.h"
#include "ui/legacy/menu_resources.h"
#include "ui/menu2/widget.h"

namespace menu2 {

class CVirtual;

// snap(v): v + 0.5 truncated toward zero (values beyond the int range pass unchanged).
inline float Snap(float v)
{
    const float r = v + 0.5f;
    return r > -2147483520.0f && r < 2147483520.0f ? float(std::int32_t(r)) : r;
}

struct FloatRect {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FloatRect&) const = default;
    bool empty() const { return !(right > left) || !(bottom > top); }
    // Left and top inclusive, right and bottom exclusive.
    bool contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Where an appearance is drawn. Whoever changes x, y or scale resets the cached transform.
struct AppearancePlacement {
    float x = 0, y = 0;
    float scale = 1.0f;
    float alpha = 1.0f;
    const D3DMATRIX* transform = nullptr; // null: computed before its next use
    D3DMATRIX matrix{};

    void reset_transform() { transform = nullptr; }
};

// The placement's transform: the shared identity at (0, 0) and scale 1, else scaling by scale
// (z kept) then translation by (x, y).
const D3DMATRIX& GetPlacementTransform(AppearancePlacement& placement);
bool IsIdentity(const D3DMATRIX& m);
// (x, y, 0) through a matrix (row vector, divided by w).
void TransformPoint(const D3DMATRIX& m, float& x, float& y);
// (origin, origin + size), both corners through the placement unless it is the identity.
FloatRect TransformRect(AppearancePlacement& placement, float x, float y, float width, float height);

// One pre-transformed textured vertex (FVF 0x144).
struct textured_vertex_t {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(textured_vertex_t) == 28, "FVF 0x144 vertices are 28 bytes");
constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct corner_t {
    float x, y, z;
};

// The colour every textured vertex gets at an opacity: white with alpha round(alpha x 255).
std::uint32_t OpacityColour(float alpha);
// Writes the opacity colour of the placement into count vertices (nothing for null or 0).
void SetVertexOpacity(const AppearancePlacement& placement, textured_vertex_t* vertices, std::size_t count);
// The indices of n quads: quad k uses {0, 1, 2, 2, 3, 0} + 4k.
void FillQuadIndices(std::uint16_t* indices, int quads);

// A fixed-size batch of n textured quads sharing one picture.
template <int N>
struct quad_batch_t {
    static_assert(N == 1 || N == 2 || N == 4, "batches of 1, 2 or 4 quads");
    std::int32_t state = 0;
    std::int32_t count = 0; // quads built
    ui::texture_ref image;
    std::uint16_t indices[6 * N];
    corner_t corners[4 * N]{};
    textured_vertex_t vertices[4 * N]{};

    quad_batch_t()
    {
        FillQuadIndices(indices, N);
        for (textured_vertex_t& v : vertices)
            v.rhw = 1.0f;
    }
    // Quad `index`: corners and texture coordinates of an axis-aligned rectangle.
    void set_quad(int index, float left, float top, float right, float bottom, float u0, float v0, float u1, float v1);
};

// Draws quads as one indexed triangle list through the placement (nothing without quads, at
// alpha 0 or without a device texture).
void DrawQuads(const ui::texture_ref& image, AppearancePlacement& placement, const corner_t* corners,
               textured_vertex_t* vertices, const std::uint16_t* indices, int quads);

class CAppearance {
public:
    CAppearance();
    virtual ~CAppearance();
    CAppearance(const CAppearance&) = delete;
    CAppearance& operator=(const CAppearance&) = delete;

    virtual void Build() = 0;
    virtual void Draw(AppearancePlacement& placement) = 0;
    // Rebuilds when dirty, then draws.
    void Render(AppearancePlacement& placement);

    std::int32_t serial() const { return serial_; }
    bool dirty = true;

private:
    std::int32_t serial_;
};

// The frame pictures by index (0 background, 1 side edges, 2 top and bottom edges, 3 corners,
// 4 scroll thumb and up/down arrows, 5 left/right arrows); empty when the picture cannot load.
ui::texture_ref GetFrameImage(int index);
// Loads a picture of the toolkit: a relative name from the bitmap folder, at full size.
ui::texture_ref LoadMenuImage(const wchar_t* name);
// The sixteen frame metrics (zero when "mainFrame.dat" is missing or damaged).
const MainFrameMetrics& GetFrameMetrics();
// Metric i (0..15) of the record.
std::int32_t FrameMetric(const MainFrameMetrics& m, int index);
// Replaces the metrics (tests); null reads the file again on the next use.
void SetFrameMetricsForTests(const MainFrameMetrics* metrics);

class CImageAppearance : public CAppearance {
public:
    void Build() override;
    void Draw(AppearancePlacement& placement) override;

    // Takes the picture; the source rectangle follows the image while whole_image is set.
    void SetTexture(const ui::texture_ref& image);
    // A new picture, keeping the source rectangle (the whole image when that was shown).
    void ReplaceTexture(const ui::texture_ref& image);

    ui::texture_ref image;
    bool whole_image = true;
    FloatRect source;
    float su = 1.0f, sv = 1.0f;
    float offset_x = 0, offset_y = 0;
    corner_t corners[4]{};
    textured_vertex_t vertices[4]{};

    CImageAppearance();
};

class CFrameAppearance : public CAppearance {
public:
    CFrameAppearance();

    virtual void SetScale(float scale);
    virtual void SetAlpha(float alpha);
    virtual FloatRect GetRect(AppearancePlacement& placement);
    virtual FloatRect GetOuterRect(AppearancePlacement& placement) = 0;
    virtual void SetSize(float width, float height);

    float width = 0, height = 0;
    float scale = 1.0f;
    float alpha = 1.0f;
    bool pass_flag = false; // the current widget draw's frame-pass argument
};

// The nine-slice window frame around an inner rectangle: a tiled background, side and
// top/bottom edges, four corners; the pictures "frame0" .. "frame3".
class CStandardFrameAppearance : public CFrameAppearance {
public:
    static constexpr std::int32_t kUnset = INT32_MIN;

    CStandardFrameAppearance(float width, float height);
    ~CStandardFrameAppearance() override;

    void Build() override;
    void Draw(AppearancePlacement& placement) override;
    FloatRect GetOuterRect(AppearancePlacement& placement) override;

    // The edge thickness and background margins the frame uses now.
    struct margins_t {
        float edge_width, edge_height;
        bool edge_width_set, edge_height_set;
        float left, top, right, bottom;
    };
    margins_t Margins() const;

    // Owners write these directly; kUnset takes the frame metrics.
    std::int32_t edge_width_override = kUnset;
    std::int32_t edge_height_override = kUnset;
    std::int32_t inset_overrides[4] = {kUnset, kUnset, kUnset, kUnset};

    quad_batch_t<1> background;
    quad_batch_t<2> side_edges;
    quad_batch_t<2> top_bottom_edges;
    quad_batch_t<4> corners;
    bool backdrop = false;
    std::shared_ptr<CVirtual> backdrop_slot;
};

// An arrow button: three pictures chosen by the state.
class CButtonAppearance : public CAppearance {
public:
    virtual FloatRect GetRect(AppearancePlacement& placement) = 0;
    virtual bool HitTest(float x, float y, AppearancePlacement& placement) = 0;
};

class CStandardButtonAppearance : public CButtonAppearance {
public:
    void Build() override {}
    void Draw(AppearancePlacement& placement) override;
    FloatRect GetRect(AppearancePlacement& placement) override;
    bool HitTest(float x, float y, AppearancePlacement& placement) override;

    std::int32_t state = 0;
    CImageAppearance images[3];
};

// Gives the button's pictures their source and offsets for a direction: -1 none (nothing
// changes), 0 up, 1 left, 2 down, 3 right.
void SetupArrowButton(CStandardButtonAppearance& button, int direction);

class CScrollBarAppearance : public CAppearance {
public:
    virtual float GetScale() const { return 1.0f; }
    virtual FloatRect GetThumbRect(AppearancePlacement& placement) = 0;
    virtual FloatRect GetBarRect(AppearancePlacement& placement) = 0;
    virtual FloatRect GetTrackBeforeRect(AppearancePlacement& placement) = 0;
    virtual FloatRect GetTrackAfterRect(AppearancePlacement& placement) = 0;
    bool HitThumb(float x, float y, AppearancePlacement& p) { return GetThumbRect(p).contains(x, y); }
    bool HitBar(float x, float y, AppearancePlacement& p) { return GetBarRect(p).contains(x, y); }
    bool HitTrackBefore(float x, float y, AppearancePlacement& p) { return GetTrackBeforeRect(p).contains(x, y); }
    bool HitTrackAfter(float x, float y, AppearancePlacement& p) { return GetTrackAfterRect(p).contains(x, y); }

    std::int32_t orientation = 0; // 0 vertical, 1 horizontal
    float length = 0;             // track length in pixels
    std::int32_t minimum = 0, maximum = 100;
    float page_fraction = 0;      // the part of the content the view shows
    std::int32_t position = 0;
    bool orientation_changed = true;
};

// The scroll thumb with its two end caps (the track is not drawn), from "frame4".
class CStandardScrollBarAppearance : public CScrollBarAppearance {
public:
    CStandardScrollBarAppearance(std::int32_t orientation, float length, float offset_x, float offset_y,
                                 const float (&hit_margins)[4]);

    void Build() override;
    void Draw(AppearancePlacement& placement) override;
    FloatRect GetThumbRect(AppearancePlacement& placement) override;
    FloatRect GetBarRect(AppearancePlacement& placement) override;
    FloatRect GetTrackBeforeRect(AppearancePlacement& placement) override;
    FloatRect GetTrackAfterRect(AppearancePlacement& placement) override;

    // Where the thumb starts along the track.
    float ThumbOffset() const;
    // The picture's width and height (16 x 16 without one).
    float ImageWidth() const;
    float ImageHeight() const;

    float offset_x, offset_y;
    float margins[4];
    ui::texture_ref image;
    D3DMATRIX rotation{};
    std::int32_t quads = 0;
    corner_t corners[12]{};
    textured_vertex_t vertices[12]{};

private:
    FloatRect span(AppearancePlacement& placement, float start, float end);
    void update_rotation();
};

// The cursor bar of a grid menu.
class CCursorAppearance : public CAppearance {
public:
    virtual void SetSize(float width, float height);
    virtual void Restart() {}

    float width = 0, height = 0;
    bool whole_row = false; // widened to the whole visible row
    bool steady = false;    // no pulsing
    std::int32_t state = 0; // 0 the menu has the focus, 1 front group, 2 behind
    bool inactive = false;  // the menu is not the focused one of the front group
    std::int32_t column = -1, row = -1;
    // The menu's cursor placement, handed over by the menu (may be null).
    AppearancePlacement* placement = nullptr;
};

// A bar added onto what lies below, pulsing between transparent and its colour by the time.
class CStandardCursorAppearance : public CCursorAppearance, public CAdvancable {
public:
    CStandardCursorAppearance(float width, float height);
    ~CStandardCursorAppearance() override;

    void Build() override;
    void Draw(AppearancePlacement& placement) override;
    void Restart() override;
    void Advance(double seconds) override { time += seconds; }

    std::uint32_t colours[3] = {0xFF0000A0u, 0x000000A0u, 0x000000A0u};
    std::uint32_t dest_blend = D3DBLEND_ONE;
    double time = 0;
    corner_t corners[4]{};
    std::uint32_t stored_colours[4] = {};
    struct vertex_t {
        float x, y, z, rhw;
        std::uint32_t colour;
    } vertices[4]{};
};

} // namespace menu2
