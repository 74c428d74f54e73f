// Field geometry helpers.
#include "graphics/field/geometry.h"

#include "graphics/d3d_app.h"

#include <cfloat>
#include <cmath>
#include <cstring>

// Rotates r with TransformNormal, so only the rotation part of the matrix acts on it. When q and a
// are parallel TurnOnto gives no rotation, and turned comes back equal to r.
AxisFirstTurn FirstAxisTurn(const D3DXVECTOR3& q, const D3DXVECTOR3& r, const D3DXVECTOR3& a)
{
    AxisFirstTurn turn;
    turn.first = TurnOnto(q, a);
    D3DXVec3TransformNormal(&turn.turned, &r, &turn.first);
    return turn;
}

void ScreenToWorldRayWith(D3DXVECTOR3* origin, D3DXVECTOR3* direction, float x, float y, float width, float height,
                          const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection)
{
    // Pixel to view space at depth 1. At width 800, x = 600 gives 2 * 600 / 800 - 1 = 0.5, then
    // dividing by _11 undoes the projection's scale. The y term is negated because pixel rows
    // count downwards while view y points up.
    const D3DXVECTOR3 v((2.0f * x / width - 1.0f) / projection._11, -(2.0f * y / height - 1.0f) / projection._22,
                        1.0f);
    // Inverting world times view takes the ray back to the space before the world matrix, so it
    // can be tested against untransformed mesh positions. A singular product has no inverse and
    // falls back to identity.
    D3DXMATRIX world_view = world * view;
    D3DXMATRIX m;
    if (D3DXMatrixInverse(&m, nullptr, &world_view) == nullptr)
        D3DXMatrixIdentity(&m);
    // The direction ignores the translation and is not normalised. The origin is the inverse's
    // translation row, which is the eye's position in that same space.
    D3DXVec3TransformNormal(direction, &v, &m);
    *origin = D3DXVECTOR3(m._41, m._42, m._43);
}

int ScreenToWorldRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, float x, float y, const RECT* viewport)
{
    const D3DApplication* app = D3D_GetApplication();
    if (app == nullptr) {
        *origin = D3DXVECTOR3(0, 0, 0);
        *direction = D3DXVECTOR3(0, 0, 1);
        return 1;
    }
    float width = static_cast<float>(app->present_params.BackBufferWidth);
    float height = static_cast<float>(app->present_params.BackBufferHeight);
    // Only the rectangle's size is used, so x and y must already count from its left top corner.
    if (viewport != nullptr) {
        width = static_cast<float>(viewport->right - viewport->left);
        height = static_cast<float>(viewport->bottom - viewport->top);
    }
    ScreenToWorldRayWith(origin, direction, x, y, width, height, app->world, app->view, app->projection);
    return 1;
}

// Solves p - a = u * (b - a) + v * (c - a) in x and z; edges count as inside. Dividing by the
// signed den makes either winding work. With a (0,0), b (4,0), c (0,4) and p (1,1), den is 16 and
// u = v = 0.25, so p is inside.
bool PointInTriangleXZ(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float ex = c.x - a.x, ez = c.z - a.z;
    const float den = dx * ez - ex * dz;
    const float u = ((p.x - a.x) * ez - ex * (p.z - a.z)) / den;
    // Written as a negated test so that a NaN u, which a triangle with no area in x and z can
    // give, is rejected too.
    if (!(u >= 0))
        return false;
    const float v = ((p.x - a.x) * dz - dx * (p.z - a.z)) / -den;
    return v >= 0 && u + v <= 1;
}

bool ClosestPointsOfLines(D3DXVECTOR3* on_first, D3DXVECTOR3* on_second, float* s, float* t, const D3DXVECTOR3& p0,
                          const D3DXVECTOR3& p1, const D3DXVECTOR3& q0, const D3DXVECTOR3& q1)
{
    const D3DXVECTOR3 d1 = p1 - p0, d2 = q1 - q0, w = p0 - q0;
    const float a = D3DXVec3Dot(&d2, &d2), b = D3DXVec3Dot(&d1, &d2), c = D3DXVec3Dot(&d1, &d1);
    const float e = D3DXVec3Dot(&d2, &w), f = D3DXVec3Dot(&d1, &w);
    // Zero when the directions are parallel or either line has no length, by the Cauchy-Schwarz
    // inequality; otherwise positive apart from rounding.
    const float den = a * c - b * b;
    const bool parallel = std::fabs(den) <= FLT_MIN;
    if (parallel) {
        *s = f / c;
        *t = e / a;
    } else {
        *s = (b * e - a * f) / den;
        *t = (c * e - b * f) / den;
    }
    *on_first = p0 + d1 * *s;
    *on_second = q0 + d2 * *t;
    return !parallel;
}

double NormalizeAngle(const D3DXVECTOR3& v)
{
    const double two_pi = static_cast<double>(6.2831855f);
    double a = static_cast<double>(std::atan2(v.z, v.x));
    // atan2 gives -pi to pi, so one addition is enough: (0, 0, -1) gives -1.5708 and becomes
    // 4.7124. The fmod maps a tiny negative angle, whose sum rounds to two_pi itself, back to 0.
    while (a < 0)
        a += two_pi;
    return std::fmod(a, two_pi);
}

namespace {

void grow(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum, const D3DXVECTOR3& p)
{
    D3DXVec3Minimize(minimum, minimum, &p);
    D3DXVec3Maximize(maximum, maximum, &p);
}

} // namespace

// Positions are read as three floats at the start of each vertex. If the lock fails, minimum and
// maximum are left untouched.
HRESULT ComputeMeshBounds(ID3DXMesh* mesh, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum, const D3DXMATRIX* matrix)
{
    if (mesh == nullptr)
        return E_INVALIDARG;
    void* vertices = nullptr;
    HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
    if (FAILED(hr))
        return hr;
    const DWORD count = mesh->GetNumVertices();
    const DWORD stride = mesh->GetNumBytesPerVertex();
    if (matrix == nullptr) {
        hr = D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(vertices), count, stride, minimum, maximum);
    } else {
        *minimum = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
        *maximum = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        const auto* bytes = static_cast<const uint8_t*>(vertices);
        for (DWORD i = 0; i < count; ++i) {
            D3DXVECTOR3 p, out;
            std::memcpy(&p, bytes + static_cast<std::size_t>(i) * stride, sizeof p);
            // Every vertex is transformed before it is measured, which gives a tighter box under
            // rotation than turning the corners of the untransformed box.
            D3DXVec3TransformCoord(&out, &p, matrix);
            grow(minimum, maximum, out);
        }
    }
    mesh->UnlockVertexBuffer();
    return hr;
}

// The box is set inside out before any check, so a failure, an empty list or a list with no valid
// index leaves minimum above maximum. Callers must test for that, as an empty list still returns
// success. Repeated indices do no harm.
HRESULT ComputeSubsetBounds(ID3DXMesh* mesh, const std::vector<uint32_t>& indices, D3DXVECTOR3* minimum,
                            D3DXVECTOR3* maximum)
{
    *minimum = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    *maximum = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    if (mesh == nullptr)
        return E_INVALIDARG;
    void* vertices = nullptr;
    const HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
    if (FAILED(hr))
        return hr;
    const DWORD count = mesh->GetNumVertices();
    const DWORD stride = mesh->GetNumBytesPerVertex();
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    for (uint32_t index : indices) {
        // An index past the vertices names nothing.
        if (index >= count)
            continue;
        D3DXVECTOR3 p;
        std::memcpy(&p, bytes + static_cast<std::size_t>(index) * stride, sizeof p);
        grow(minimum, maximum, p);
    }
    mesh->UnlockVertexBuffer();
    return hr;
}
