// Small vector and mesh routines shared by the field renderer, the field models, mesh collision
// and the effects. Direct3D vectors and matrices with D3DX maths (row vectors, left-handed, y up);
// nothing here keeps state.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include <cmath>
#include <cstdint>
#include <vector>

// The rotation that turns direction q onto direction a; parallel directions make no turn. Inline,
// as is PerpendicularDirection: every streak that faces the camera runs both each frame.
inline D3DXMATRIX TurnOnto(const D3DXVECTOR3& q, const D3DXVECTOR3& a)
{
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &q, &a);
    float angle;
    if (D3DXVec3LengthSq(&axis) < 1e-6f) {
        // Parallel: any axis at right angles will do, and no turn is made.
        const D3DXVECTOR3 up(0, 1, 0), forward(0, 0, 1);
        D3DXVec3Cross(&axis, &up, &q);
        if (D3DXVec3LengthSq(&axis) < 1e-6f * 1e-6f)
            D3DXVec3Cross(&axis, &forward, &q);
        angle = 0;
    } else {
        // asin(|axis|), or pi minus it when the directions point apart; atan2 gives the same
        // angle without asin's loss of precision near a right angle.
        angle = std::atan2(D3DXVec3Length(&axis), D3DXVec3Dot(&q, &a));
    }
    D3DXMATRIX m;
    if (D3DXVec3LengthSq(&axis) == 0)
        D3DXMatrixIdentity(&m);
    else
        D3DXMatrixRotationAxis(&m, &axis, angle);
    return m;
}
// The first half of a rotation frame that turns q onto a, then (r turned by it) onto b, for a
// caller whose q, r and a hold while b moves: the turn of q onto a with r turned by it, kept. The
// frame is that turn times TurnOnto(turned, b).
struct AxisFirstTurn {
    D3DXMATRIX first;
    D3DXVECTOR3 turned;
};
AxisFirstTurn FirstAxisTurn(const D3DXVECTOR3& q, const D3DXVECTOR3& r, const D3DXVECTOR3& a);
// v without its part along the unit normal n, normalised; falls back to world y, then z.
inline D3DXVECTOR3* PerpendicularDirection(D3DXVECTOR3* out, const D3DXVECTOR3& n, const D3DXVECTOR3& v)
{
    D3DXVECTOR3 w = v - n * D3DXVec3Dot(&n, &v);
    if (D3DXVec3Length(&w) < 1e-6f) {
        w = D3DXVECTOR3(0, 1, 0) - n * n.y;
        if (D3DXVec3Length(&w) < 1e-6f)
            w = D3DXVECTOR3(0, 0, 1) - n * n.z;
    }
    const float length = D3DXVec3Length(&w);
    *out = length > 0 ? w / length : w;
    return out;
}
// The picking ray through a pixel of the viewport rectangle (the whole back buffer for null),
// from the cached world, view and projection of the application. Returns 1.
int ScreenToWorldRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, float x, float y, const RECT* viewport);
// The same with explicit matrices and size (the form the application-bound one uses).
void ScreenToWorldRayWith(D3DXVECTOR3* origin, D3DXVECTOR3* direction, float x, float y, float width, float height,
                          const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection);
// Whether p lies in the triangle seen from above (x and z only).
bool PointInTriangleXZ(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c);
// Closest points of the infinite lines (p0, p1) and (q0, q1); false when they are parallel (the
// points are filled either way).
bool ClosestPointsOfLines(D3DXVECTOR3* on_first, D3DXVECTOR3* on_second, float* s, float* t, const D3DXVECTOR3& p0,
                          const D3DXVECTOR3& p1, const D3DXVECTOR3& q0, const D3DXVECTOR3& q1);
// atan2(v.z, v.x) brought into [0, 2pi).
double NormalizeAngle(const D3DXVECTOR3& v);
// Bounding box of every vertex position, optionally transformed.
HRESULT ComputeMeshBounds(ID3DXMesh* mesh, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum, const D3DXMATRIX* matrix);
// Bounding box of the vertices an index list names.
HRESULT ComputeSubsetBounds(ID3DXMesh* mesh, const std::vector<uint32_t>& indices, D3DXVECTOR3* minimum,
                            D3DXVECTOR3* maximum);
