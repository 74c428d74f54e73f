// Relatives of the billboard that share its fields, tweens, lifetime rules and batching by kind,
// and differ only in the geometry they build:
//   CPrimitive  a textured quad oriented in the world (rings, shock waves, streaks), drawn as
//               world-space vertices under the identity world and the host's view;
//   CTriangle   one textured triangle of three local points, projected like a billboard;
//   C2DPlane    a quad in screen pixels;
//   CPRSprite   a CPrimitive whose texture rectangle follows a sprite sheet.
// Creators fill the derived fields directly after construction.
#pragma once

#include "effect_engine/billboard.h"

// World-space vertex of primitives (XYZ | DIFFUSE | SPECULAR | TEX1).
struct PrimitiveVertex {
    float x, y, z;
    std::uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(PrimitiveVertex) == 28);
constexpr std::uint32_t kPrimitiveFVF = 0x1C2;

class CPrimitive : public CBillboard {
public:
    // The fifth argument is not read.
    CPrimitive(const BillboardParams* params, int kind, bool alignToAxis, const float* axis, std::uint32_t unused,
               double lifetime);
    bool Draw() override;
    int BuildVertices(void* out) override;
    std::uint32_t GetFVF() const override;
    std::uint32_t GetStride() const override;

    float m_axis[3] = {0, 1, 0};
    bool m_alignToAxis = false;
    bool m_faceCamera = false;

private:
    // A quad that faces the camera turns about its axis each frame, but the first half of that
    // turn (the quad's length laid along the axis) depends on the axis alone: it is kept here
    // with the axis it was made for, and made again only when the axis differs to the bit.
    struct FaceTurn {
        bool known = false;
        float axis[3] = {};
        float along[3] = {};
        float first[16] = {};
        float turned[3] = {};
    };
    const FaceTurn& FaceTurnOfAxis();
    // Makes the kept half for the axis as it stands.
    const FaceTurn& MakeFaceTurn();
    FaceTurn m_faceTurn;
};

class CTriangle : public CBillboard {
public:
    CTriangle(const BillboardParams* params, int kind, double lifetime) : CBillboard(params, kind, lifetime) {}
    bool Draw() override;
    int BuildVertices(void* out) override;

    float m_points[3][3] = {};     // relative to the position
    float m_uvOffsets[3][2] = {};  // added to the rectangle's uMin, vMin
    std::uint32_t m_colors[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    bool m_alignToAxis = false;
    float m_axis[3] = {0, 1, 0};
};

// Position in screen pixels (x, y) with z as the depth; keeps its pixel size whatever the camera.
class C2DPlane : public CBillboard {
public:
    C2DPlane(const BillboardParams* params, int kind, double lifetime) : CBillboard(params, kind, lifetime) {}
    int BuildVertices(void* out) override;
};

class CPRSprite : public CPrimitive {
public:
    CPRSprite(const BillboardParams* params, int kind, bool alignToAxis, const float* axis, double lifetime)
        : CPrimitive(params, kind, alignToAxis, axis, 0, lifetime)
    {
    }
    bool Update(double step) override;

    SpriteSheetAnim m_anim;
};
