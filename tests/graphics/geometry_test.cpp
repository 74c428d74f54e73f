// Field geometry helpers: rotation frames, perpendiculars, triangles, closest points, angles and
// picking rays (D3DX maths; no device).
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/field/geometry.h"

namespace {

// Feeds the geometry helpers small inputs whose answers can be worked out by hand, and compares
// vectors through expect_near, which allows 1e-5 on each component because the results come from
// float maths. The rotation cases go through rotation_frame, which joins the two halves of a
// frame; the other tests call the helpers directly. The tests share no state and can run in any
// order.
void expect_near(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// The frame of q onto a, then r (turned by that) onto b: the kept first half times the turn of
// its turned r onto b.
D3DXMATRIX rotation_frame(const D3DXVECTOR3& q, const D3DXVECTOR3& r, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const AxisFirstTurn first = FirstAxisTurn(q, r, a);
    // D3DX multiplies row vectors from the left, so the left matrix acts first: q reaches a before
    // the second turn moves r.
    return first.first * TurnOnto(first.turned, b);
}

} // namespace

TEST(FieldGeometry, RotationFrameTurnsBothDirections)
{
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    D3DXMATRIX m = rotation_frame(x, y, x, y);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], identity[i], 1e-6f);

    // The axes move in a cycle, x to z and y to x, so one rotation can meet both targets.
    m = rotation_frame(x, y, z, x);
    D3DXVECTOR3 q, r;
    D3DXVec3TransformNormal(&q, &x, &m);
    D3DXVec3TransformNormal(&r, &y, &m);
    expect_near(q, z);
    expect_near(r, x);
}

TEST(FieldGeometry, PerpendicularDirectionFallsBack)
{
    D3DXVECTOR3 out;
    // A vector parallel to the axis has no perpendicular part, so the z axis is returned. In the
    // next call (3,4,0) loses its y part and (3,0,0) is normalised to (1,0,0).
    PerpendicularDirection(&out, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 5, 0));
    expect_near(out, D3DXVECTOR3(0, 0, 1));
    PerpendicularDirection(&out, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(3, 4, 0));
    expect_near(out, D3DXVECTOR3(1, 0, 0));
}

TEST(FieldGeometry, PointInTriangleSeenFromAbove)
{
    // In x and z the corners are (0,0), (4,0) and (0,4); the heights must play no part. Point
    // (1,1) is inside, (3,3) lies beyond the slanted edge and (-1,1) beyond the edge at x = 0.
    const D3DXVECTOR3 a(0, 0, 0), b(4, 9, 0), c(0, -3, 4);
    EXPECT_TRUE(PointInTriangleXZ(D3DXVECTOR3(1, 100, 1), a, b, c));
    EXPECT_FALSE(PointInTriangleXZ(D3DXVECTOR3(3, 0, 3), a, b, c));
    EXPECT_FALSE(PointInTriangleXZ(D3DXVECTOR3(-1, 0, 1), a, b, c));
}

TEST(FieldGeometry, ClosestPointsOfLines)
{
    D3DXVECTOR3 o1, o2;
    float s = 0, t = 0;
    EXPECT_TRUE(ClosestPointsOfLines(&o1, &o2, &s, &t, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0),
                                     D3DXVECTOR3(2, 1, -1), D3DXVECTOR3(2, 1, 1)));
    expect_near(o1, D3DXVECTOR3(2, 0, 0));
    expect_near(o2, D3DXVECTOR3(2, 1, 0));
    // Parallel lines have no single closest pair, so the result is false, yet the outputs must
    // still be finite.
    EXPECT_FALSE(ClosestPointsOfLines(&o1, &o2, &s, &t, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0),
                                      D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(2, 1, 0)));
    EXPECT_TRUE(std::isfinite(o1.x));
    EXPECT_TRUE(std::isfinite(o2.y));
}

TEST(FieldGeometry, NormalizeAngleIsInOneTurn)
{
    EXPECT_NEAR(NormalizeAngle(D3DXVECTOR3(1, 0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(NormalizeAngle(D3DXVECTOR3(0, 0, 1)), D3DX_PI / 2, 1e-6);
    // Angles run from +x towards +z, and -z gives three quarters of a turn rather than a negative
    // quarter.
    EXPECT_NEAR(NormalizeAngle(D3DXVECTOR3(0, 0, -1)), 3 * D3DX_PI / 2, 1e-6);
}

TEST(FieldGeometry, RayThroughTheCentreLooksAlongTheView)
{
    D3DXMATRIX world, view, projection;
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 eye(0, 2, -5), at(0, 2, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, 2.0f, 0.1f, 100.0f);
    D3DXVECTOR3 origin, direction;
    // Pixel (320,160) is the middle of a 640 by 320 screen. The ray starts at the eye itself, not
    // on the near plane 0.1 in front of it.
    ScreenToWorldRayWith(&origin, &direction, 320, 160, 640, 320, world, view, projection);
    expect_near(origin, eye);
    expect_near(direction, D3DXVECTOR3(0, 0, 1));
}
