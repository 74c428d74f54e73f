// Billboards: textured quads that face the screen, placed at a 3D point and sized in world units,
// whose seven animated values (position, size, pivot, angle, colour, alpha, texture rectangle)
// are driven by tween slots. A billboard is not an effect of the slot table: the CVertexMgr of
// its kind owns it once it is handed to register_effect, advances its time, runs its tweens and
// packs its vertices into the shared batch (effect_engine/vertex_mgr.h).
//
// Lifetime: a registered billboard belongs to its manager, which deletes it when its Update
// reports the end (or only lets it go when it carries EFFECT_KEEP). Deleting a registered
// billboard takes it out of its manager. The texture reference is the billboard's own. Its block
// comes from the small-block pool, as an effect's does (effect_engine/effect.h).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "effect_engine/effect.h"
#include "effect_engine/tween.h"

struct D3DTexture;

struct BillboardParams {
    float position[3];
    float size[2];   // half width and half height, world units
    float pivot[2];  // in half sizes: (0, 0) centres the quad on the position
    float angle;     // radians, in screen space
    std::uint32_t color;
    float uv[4];     // uMin, vMin, uMax, vMax
};

BillboardParams* MakeBillboardParams(BillboardParams* out, const float* position, const float* size,
                                     std::uint32_t color, const float* uv, float angle);

// Pre-transformed vertex of billboards, triangles and screen planes (XYZRHW | DIFFUSE |
// SPECULAR | TEX1).
struct BillboardVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(BillboardVertex) == 32);
constexpr std::uint32_t kBillboardFVF = 0x1C4;

// The tween slots in the order they run.
enum BillboardTween : int {
    kTweenPosition,
    kTweenSize,
    kTweenPivot,
    kTweenAngle,
    kTweenColor,
    kTweenAlpha,
    kTweenUV,
    kBillboardTweenCount
};
// m_tweensRunning bit of a slot.
constexpr std::uint32_t BillboardTweenBit(int slot) { return 2u << slot; }

class CBillboard : public tovel::block_pool::pooled_t {
public:
    CBillboard(const BillboardParams* params, int kind, double lifetime);
    // Copies every field, the texture pointer too, without taking a reference (the caller
    // adds it); the copy is not registered.
    CBillboard(const CBillboard& other);
    CBillboard& operator=(const CBillboard&) = delete;
    virtual ~CBillboard();

    // Runs the tweens (time is advanced by the manager); false once it is over.
    virtual bool Update(double step);
    // Draws this billboard alone, outside a batch; false when nothing was built.
    virtual bool Draw();
    // Writes the vertices into out (4, or 0 when nothing is to be drawn this frame).
    virtual int BuildVertices(void* out);
    virtual std::uint32_t GetFVF() const;
    virtual std::uint32_t GetStride() const;
    // (left, top, right, bottom) of the current values, unprojected.
    virtual float* GetRect(float out[4]) const;

    // Loads the texture by effect name into m_texture (replacing one held); false when it fails.
    bool SetTexture(const wchar_t* name);

    std::int32_t m_slot = -1;
    std::int32_t m_kind = 0;
    BillboardParams m_params;
    double m_lifetime = 0;
    float m_baseAlpha = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_updateMask = kEffectMaskPlain;
    std::uint32_t m_drawMask = 1;
    double m_elapsed = 0;
    double m_timeScale = 1.0;
    D3DTexture* m_texture = nullptr;
    bool m_zEnable = true;
    BillboardParams m_current;
    TweenSlot m_tweens[kBillboardTweenCount];
    std::uint32_t m_tweensRunning = 0;
    // The class of the effect whose update handed the billboard over (null when it came from
    // outside an update), and whether that effect stands at a point of the field: the test
    // build's view of the live effects tells a damage number's digits by them.
    const std::type_info* m_makerClass = nullptr;
    bool m_makerPlaced = false;

protected:
    // Runs one slot into m_current; the slot's result (true for a colour or alpha slot that is
    // not set).
    bool RunTween(int slot);
    // Texture coordinate scale of the texture: image size / surface size (1 without one). Inline
    // (effect_engine/billboard_texture_scale.h): every quad's build asks for it each frame.
    inline void TextureScale(float& su, float& sv) const;
    // Four screen vertices around (x, y) with the current pivot, angle and texture rectangle.
    void WriteScreenQuad(void* out, float x, float y, float z, float rhw, float halfWidth, float halfHeight,
                         std::uint32_t diffuse, std::uint32_t specular) const;
    // The draw of prepared vertices (strip of two triangles, or a one-triangle list).
    bool DrawVertices(const void* vertices, bool triangleList);
};

// A billboard that leaves still copies of itself every m_afterInterval seconds; each copy replays
// the other tweens over m_afterLifetime where its emitter was at that moment.
class CBBAfter : public CBillboard {
public:
    CBBAfter(const BillboardParams* params, int kind, double lifetime);
    bool Update(double step) override;
    virtual bool EmitAfterImage();

    double m_afterInterval;
    double m_afterLifetime;
};

// A sprite-sheet animation over a billboard's texture rectangle.
struct SpriteSheetAnim {
    std::int32_t mode = 0;  // 1 loop, 2 hold the last frame, else frame 0 after the end
    double duration = 1.0;
    float cellWidth = 1, cellHeight = 1;
    std::uint32_t columns = 1, rows = 1;
    std::uint32_t frameCount = 1;
    std::uint32_t firstFrame = 0;
    EaseFn ease = EaseLinear;

    // The frame shown at an elapsed time.
    std::uint32_t FrameAt(double elapsed) const;
    // Its cell rectangle (uMin, vMin, uMax, vMax) in texture units.
    void FrameRect(double elapsed, float out[4]) const;
    // Maps the cell at elapsed into the rectangle uv (in place).
    void MapInto(double elapsed, float uv[4]) const;
};

class CBBSprite : public CBillboard {
public:
    CBBSprite(const BillboardParams* params, int kind, double lifetime) : CBillboard(params, kind, lifetime) {}
    bool Update(double step) override;

    SpriteSheetAnim m_anim;
};
