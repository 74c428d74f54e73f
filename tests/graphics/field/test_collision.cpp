// Mesh collision: outlines and corner values built from small floors, and bodies placed, walked,
// stopped by walls, held at corners, falling and landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/files/folders.h"
#include "graphics/field/collision.h"
#include "tests/support/log_capture.h"

namespace {

D3DMATERIAL9 material(float r, float g, float b)
{
    D3DMATERIAL9 m{};
    m.Diffuse = {r, g, b, 1.0f};
    return m;
}

// A floor of unit cells at height y over the cells (x, z) listed, sharing corner vertices; each
// cell is two faces wound the way the scenery tool writes planes (the normal points up).
struct FloorBuilder {
    CollisionMeshData data;
    int vertex(float x, float y, float z)
    {
        for (std::size_t i = 0; i < data.points.size(); ++i)
            if (data.points[i] == D3DXVECTOR3(x, y, z))
                return int(i);
        data.points.push_back(D3DXVECTOR3(x, y, z));
        return int(data.points.size()) - 1;
    }
    // A quad from (x0, z0) to (x1, z1) with the heights at its four corners.
    void quad(float x0, float z0, float x1, float z1, float y00, float y10, float y11, float y01, DWORD attribute = 0)
    {
        const int a = vertex(x0, y00, z0), b = vertex(x1, y10, z0), c = vertex(x1, y11, z1), d = vertex(x0, y01, z1);
        for (int i : {a, d, c, a, c, b})
            data.indices.push_back(std::uint16_t(i));
        data.faceAttributes.push_back(attribute);
        data.faceAttributes.push_back(attribute);
    }
    void cell(int x, int z, float y = 0, DWORD attribute = 0)
    {
        quad(float(x), float(z), float(x + 1), float(z + 1), y, y, y, y, attribute);
    }
    CollisionMesh* build()
    {
        if (data.materials.empty())
            data.materials.push_back(material(0.5f, 0.5f, 0.5f));
        auto* mesh = new CollisionMesh();
        EXPECT_EQ(mesh->SetCollisionFromData(data), S_OK);
        return mesh;
    }
};

struct MeshRef {
    CollisionMesh* mesh;
    ~MeshRef() { mesh->Release(); }
    CollisionMesh* operator->() const { return mesh; }
};

// A square floor of 4 x 4 cells from (-2, -2) to (2, 2).
CollisionMesh* square_floor()
{
    FloorBuilder b;
    for (int x = -2; x < 2; ++x)
        for (int z = -2; z < 2; ++z)
            b.cell(x, z);
    return b.build();
}

// An L: the square without its cells x >= 0, z >= 0 (inner corner at the origin).
CollisionMesh* l_floor()
{
    FloorBuilder b;
    for (int x = -2; x < 2; ++x)
        for (int z = -2; z < 2; ++z)
            if (x < 0 || z < 0)
                b.cell(x, z);
    return b.build();
}

int vertex_at(const CollisionMesh& m, float x, float y, float z)
{
    for (std::size_t i = 0; i < m.points.size(); ++i)
        if (m.points[i] == D3DXVECTOR3(x, y, z))
            return int(i);
    return -1;
}

CollisionQuery body(float radius)
{
    CollisionQuery q;
    q.radius = radius;
    q.height = 4.0f;
    return q;
}

// The log of one case.
struct LogWatch : marovel::test::LogCapture {
    LogWatch() : LogCapture(L"collision_log") {}
    std::wstring added() const { return text(); }
};

void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST(CollisionMesh, SquareFloorHasOneClosedOutlineWithConvexCorners)
{
    MeshRef m{square_floor()};
    ASSERT_EQ(m->FaceCount(), 32);
    EXPECT_EQ(m->floorFacesByMaterial[0].size(), 32u);
    EXPECT_EQ(m->facesByMaterial[0].size(), 32u);
    EXPECT_EQ(CollisionMeshes().back(), m.mesh);

    // The 16 border vertices form one loop: following next from a corner comes back in 16 links,
    // and previous undoes next.
    const int start = vertex_at(*m.mesh, -2, 0, -2);
    ASSERT_GE(start, 0);
    int v = start, links = 0;
    do {
        const int next = m->outline[v].next;
        EXPECT_EQ(m->outline[next].previous, v);
        v = next;
        ++links;
    } while (v != start && links < 100);
    EXPECT_EQ(links, 16);

    struct Case {
        float x, z;
        float corner;
    };
    const Case cases[] = {
        {-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1}, // the square's corners turn towards the floor
        {0, -2, 0},  {2, 1, 0},  {-1, 2, 0},            // straight runs
    };
    for (const Case& c : cases) {
        const int i = vertex_at(*m.mesh, c.x, 0, c.z);
        ASSERT_GE(i, 0);
        EXPECT_NEAR(m->outline[i].corner, c.corner, 1e-6f) << c.x << "," << c.z;
    }
    // The inner vertices are not on the outline.
    EXPECT_EQ(m->outline[vertex_at(*m.mesh, 0, 0, 0)].linked, 0);
    // Edge normals point into the floor: the wall along x = 2 faces -x.
    const int east = vertex_at(*m.mesh, 2, 0, 0);
    EXPECT_NEAR(m->outline[east].outNormal.x, -1.0f, 1e-6f);
    EXPECT_NEAR(m->outline[east].inNormal.x, -1.0f, 1e-6f);
}

TEST(CollisionMesh, InnerCornerOfAnLJutsIntoTheFloor)
{
    MeshRef m{l_floor()};
    const int inner = vertex_at(*m.mesh, 0, 0, 0);
    ASSERT_GE(inner, 0);
    EXPECT_LT(m->outline[inner].corner, 0.0f);
    EXPECT_NEAR(m->outline[inner].corner, -1.0f, 1e-6f);
    // The outer corners stay convex.
    EXPECT_GT(m->outline[vertex_at(*m.mesh, 2, 0, 0)].corner, 0.0f);
    EXPECT_GT(m->outline[vertex_at(*m.mesh, 0, 0, 2)].corner, 0.0f);
}

TEST(CollisionMesh, OutlineThatRunsOutIsReportedAndStillBuilt)
{
    // Two cells whose neighbour table has the first cell's face claim a neighbour across the
    // middle that does not claim it back: the walk along the outline finds no way on there.
    FloorBuilder b;
    b.cell(0, 0);
    b.cell(1, 0);
    const DWORD none = 0xFFFFFFFFu;
    b.data.adjacency = {{none, none, 1}, {0, none, none}, {none, none, 3}, {2, none, none}};
    // Face 1 (the first cell's second face) says its edge 1 (x = 1) leads to face 2, which does
    // not say so.
    b.data.adjacency[1][1] = 2;
    b.data.materials.push_back(material(1, 1, 1));
    LogWatch log;
    MeshRef m{new CollisionMesh()};
    EXPECT_EQ(m->SetCollisionFromData(b.data), S_OK);
    EXPECT_EQ(m->FaceCount(), 4);
    const std::wstring text = log.added();
    EXPECT_NE(text.find(L"Collision: CreatePointInfo: warning: The outline has run out."), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"Collision: CreatePointInfo: warning: The outline is not going around."), std::wstring::npos);
}

TEST(CollisionMesh, DamagedDataIsRefusedAndLeavesNothing)
{
    FloorBuilder good;
    good.cell(0, 0);
    struct Case {
        const char* name;
        void (*damage)(CollisionMeshData&);
    };
    const Case cases[] = {
        {"no faces", [](CollisionMeshData& d) { d.indices.clear(); d.faceAttributes.clear(); }},
        {"index beyond the points", [](CollisionMeshData& d) { d.indices[4] = 99; }},
        {"attribute beyond the materials", [](CollisionMeshData& d) { d.faceAttributes[1] = 1; }},
        {"too many points", [](CollisionMeshData& d) { d.points.resize(65536, D3DXVECTOR3(0, 0, 0)); }},
        {"a point that is no number", [](CollisionMeshData& d) { d.points[0].y = NAN; }},
        {"no materials", [](CollisionMeshData& d) { d.materials.clear(); d.faceAttributes.clear(); }},
    };
    good.data.materials.push_back(material(1, 1, 1));
    for (const Case& c : cases) {
        CollisionMeshData data = good.data;
        c.damage(data);
        LogWatch log;
        MeshRef m{new CollisionMesh()};
        EXPECT_EQ(m->SetCollisionFromData(data), E_FAIL) << c.name;
        EXPECT_EQ(m->FaceCount(), 0) << c.name;
        EXPECT_TRUE(m->outline.empty()) << c.name;
        const std::wstring text = log.added();
        EXPECT_TRUE(text.find(L"Collision: SetCollisionFromMesh: invalid mesh-data.") != std::wstring::npos ||
                    text.find(L"Collision: CreateFaceInfo: error.") != std::wstring::npos)
            << c.name;
    }
}

TEST(CollisionMesh, LoadOfAMissingFileFailsAndNamesIt)
{
    LogWatch log;
    CollisionMesh* out = reinterpret_cast<CollisionMesh*>(1);
    EXPECT_EQ(Collision_Load(L"Z:\\no\\such\\fieldwayB.x", &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(log.added().find(L"Collision: Collision_Load: loading error. Z:\\no\\such\\fieldwayB.x"),
              std::wstring::npos);
}

TEST(CollisionMesh, CurrentMeshPassesToTheFirstStillListedWhenItDies)
{
    CollisionMesh* a = square_floor();
    CollisionMesh* b = square_floor();
    // Only loading makes a mesh current; without one loaded the current mesh is none or older.
    a->Release();
    EXPECT_EQ(CollisionMeshes().back(), b);
    b->Release();
    for (CollisionMesh* m : CollisionMeshes())
        EXPECT_TRUE(m != a && m != b);
}

TEST(CollisionMove, StepsAreNoLongerThanNineTenthsOfTheRadius)
{
    struct Case {
        float radius;
        float length;
        int full;      // steps of 0.9 x radius
        float last;    // length of the final step
    };
    const float step = 0.9f * 1.0f;
    const Case cases[] = {
        {1.0f, 0.5f, 0, 0.5f},               // shorter: one step
        {1.0f, step, 0, step},               // exactly one step long: one step
        {1.0f, 2.5f * step, 2, 0.5f * step}, // two full steps and half of one
        {1.0f, 2.0f * step, 2, 0.0f},        // two full steps and a zero step
        {0.0f, 5.0f, 0, 5.0f},               // no radius: all at once
        {-1.0f, 5.0f, 0, 5.0f},
        {0.25f, 1.5f, 6, 0.15f},             // 1.35 / 0.225 is a hair below 6 in floats
    };
    for (const Case& c : cases) {
        std::vector<D3DXVECTOR3> steps;
        SplitCollisionMove(c.radius, D3DXVECTOR3(c.length, 0, 0), &steps);
        ASSERT_EQ(int(steps.size()), c.full + 1) << c.radius << " " << c.length;
        for (int i = 0; i < c.full; ++i)
            EXPECT_NEAR(steps[i].x, 0.9f * c.radius, 1e-5f);
        EXPECT_NEAR(steps.back().x, c.last, 1e-5f) << c.radius << " " << c.length;
    }
}

TEST(CollisionMove, PlacedBodyWalksOnTheFloorAndFollowsARamp)
{
    FloorBuilder b;
    for (int x = -2; x < 2; ++x)
        for (int z = -2; z < 2; ++z)
            b.cell(x, z);
    // A ramp from x = 2 up to height 1 at x = 4.
    for (int z = -2; z < 2; ++z)
        b.quad(2, float(z), 4, float(z + 1), 0, 1, 1, 0);
    MeshRef m{b.build()};
    CollisionQuery q = body(0.25f);
    ASSERT_GE(CollisionPlace(m.mesh, q, D3DXVECTOR3(0.3f, 5.0f, 0.2f)), 0);
    expect_near(q.position, D3DXVECTOR3(0.3f, 0, 0.2f), 1e-5f, "placed");
    EXPECT_EQ(q.flags & COLLISION_FREE, 0u);

    EXPECT_GE(CollisionMove(m.mesh, q, D3DXVECTOR3(0, 0, 1.0f)), 0);
    expect_near(q.position, D3DXVECTOR3(0.3f, 0, 1.2f), 1e-5f, "walked");
    EXPECT_EQ(q.wallFace, -1);

    // Up the ramp: the height follows the slope.
    CollisionQuery r = body(0.25f);
    ASSERT_GE(CollisionPlace(m.mesh, r, D3DXVECTOR3(1.5f, 0, 0)), 0);
    EXPECT_GE(CollisionMove(m.mesh, r, D3DXVECTOR3(1.5f, 0, 0)), 0);
    EXPECT_NEAR(r.position.x, 3.0f, 1e-4f);
    EXPECT_NEAR(r.position.y, 0.5f, 1e-4f);
}

TEST(CollisionMove, WallStopsTheBodyAtItsRadiusAndIsForgottenNextStep)
{
    MeshRef m{square_floor()};
    CollisionQuery q = body(0.5f);
    ASSERT_GE(CollisionPlace(m.mesh, q, D3DXVECTOR3(1.0f, 0, 0.3f)), 0);
    const int face = MoveStep(m.mesh, q, D3DXVECTOR3(0.8f, 0, 0));
    ASSERT_GE(face, 0);
    expect_near(q.position, D3DXVECTOR3(1.5f, 0, 0.3f), 1e-5f, "stopped");
    ASSERT_GE(q.wallFace, 0);
    ASSERT_GE(q.wallEdge, 0);
    // The wall is the outline edge along x = 2.
    EXPECT_TRUE(m->IsOutlineEdge(q.wallFace, q.wallEdge));
    EXPECT_FLOAT_EQ(m->Corner(q.wallFace, q.wallEdge).x, 2.0f);
    EXPECT_FLOAT_EQ(m->Corner(q.wallFace, (q.wallEdge + 1) % 3).x, 2.0f);

    MoveStep(m.mesh, q, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(q.wallFace, -1);
    EXPECT_EQ(q.wallEdge, -1);

    // A long walk into the wall ends at the same line, sliding along it.
    CollisionQuery w = body(0.5f);
    ASSERT_GE(CollisionPlace(m.mesh, w, D3DXVECTOR3(0, 0, 0)), 0);
    CollisionMove(m.mesh, w, D3DXVECTOR3(3.0f, 0, 0.5f));
    EXPECT_NEAR(w.position.x, 1.5f, 1e-4f);
    EXPECT_GT(w.position.z, 0.0f);
}

TEST(CollisionMove, PushIntoAConvexCornerStopsWhereTheMovedEdgesMeet)
{
    MeshRef m{square_floor()};
    CollisionQuery q = body(0.5f);
    ASSERT_GE(CollisionPlace(m.mesh, q, D3DXVECTOR3(1.3f, 0, 1.0f)), 0);
    // Towards the wall x = 2 and beyond the corner at (2, 2): the move points against both walls,
    // so the body is not nudged.
    MoveStep(m.mesh, q, D3DXVECTOR3(0.4f, 0, 0.8f));
    ASSERT_GE(q.face, 0);
    expect_near(q.position, D3DXVECTOR3(1.5f, 0, 1.5f), 1e-4f, "corner");
}

TEST(CollisionMove, SlideAlongAWallIntoAnOpenCornerIsNudgedAlongTheOutline)
{
    // The square with its corner at (2, 2) cut off from (1, 2) to (2, 1).
    FloorBuilder b;
    for (int x = -2; x < 2; ++x)
        for (int z = -2; z < 2; ++z)
            if (x != 1 || z != 1)
                b.cell(x, z);
    const int p = b.vertex(1, 0, 1), q2 = b.vertex(1, 0, 2), r = b.vertex(2, 0, 1);
    for (int i : {p, q2, r})
        b.data.indices.push_back(std::uint16_t(i));
    b.data.faceAttributes.push_back(0);
    MeshRef m{b.build()};
    const int cut = vertex_at(*m.mesh, 2, 0, 1);
    ASSERT_GT(m->outline[cut].corner, 0.001f);

    CollisionQuery q = body(0.5f);
    ASSERT_GE(CollisionPlace(m.mesh, q, D3DXVECTOR3(1.45f, 0, 0.3f)), 0);
    // Into the cut's end, beyond where the two moved edges (x = 1.5 and the cut moved inwards,
    // x + z = 3 - 0.5 sqrt 2) meet; the move does not point against the way back along the
    // cut, so the body is nudged 0.17 that way.
    MoveStep(m.mesh, q, D3DXVECTOR3(0.45f, 0, 0.6f));
    ASSERT_GE(q.face, 0);
    const float meet = 3.0f - 0.5f * std::sqrt(2.0f) - 1.5f;
    const float nudge = 0.17f / std::sqrt(2.0f);
    expect_near(q.position, D3DXVECTOR3(1.5f - nudge, 0, meet + nudge), 1e-4f, "nudged");
}

TEST(CollisionMove, BodyPassingAJuttingCornerKeepsItsRadiusFromIt)
{
    MeshRef m{l_floor()};
    CollisionQuery q = body(0.5f);
    // Along z = -0.3, passing under the inner corner at the origin (the floor is missing for
    // x > 0, z > 0, so the corner juts into the walk).
    ASSERT_GE(CollisionPlace(m.mesh, q, D3DXVECTOR3(-1.0f, 0, -0.3f)), 0);
    float closest = 10.0f;
    for (int i = 0; i < 20; ++i) {
        MoveStep(m.mesh, q, D3DXVECTOR3(0.1f, 0, 0));
        const float d = std::sqrt(q.position.x * q.position.x + q.position.z * q.position.z);
        closest = std::min(closest, d);
        EXPECT_GE(d, 0.5f - 1e-4f) << "step " << i << " at " << q.position.x << "," << q.position.z;
        ASSERT_GE(q.face, 0) << "step " << i;
    }
    EXPECT_GT(q.position.x, 0.5f);
    // Held on the circle around the corner on the way.
    EXPECT_NEAR(closest, 0.5f, 1e-4f);
}

TEST(CollisionMove, FreeBodyFallsThenLandsAndWalksOn)
{
    MeshRef m{square_floor()};
    CollisionQuery q = body(0.5f);
    ASSERT_GE(CollisionPlace(m.mesh, q, D3DXVECTOR3(0, 0, 0)), 0);
    q.position = D3DXVECTOR3(0, 2.0f, 0);
    q.flags |= COLLISION_FREE;

    MoveStep(m.mesh, q, D3DXVECTOR3(0.1f, -1.0f, 0));
    expect_near(q.position, D3DXVECTOR3(0.1f, 1.0f, 0), 1e-5f, "falling");
    EXPECT_NE(q.flags & COLLISION_FREE, 0u);

    // The target reaches the floor: it lands and the same step walks to the floor under it.
    MoveStep(m.mesh, q, D3DXVECTOR3(0.1f, -1.5f, 0));
    EXPECT_EQ(q.flags & COLLISION_FREE, 0u);
    expect_near(q.position, D3DXVECTOR3(0.2f, 0, 0), 1e-5f, "landed");
    EXPECT_GE(q.face, 0);
}

TEST(CollisionMove, PureRedFloorKeepsTheBodyFree)
{
    FloorBuilder b;
    b.data.materials = {material(0.5f, 0.5f, 0.5f), material(1.0f, 0.0f, 0.0f)};
    for (int x = -2; x < 2; ++x)
        for (int z = -2; z < 2; ++z)
            b.cell(x, z, 0, x >= 0 ? 1 : 0);
    MeshRef m{b.build()};
    struct Case {
        float x;
        bool free;
    };
    for (const Case c : {Case{-1.0f, false}, Case{1.0f, true}}) {
        CollisionQuery q = body(0.25f);
        ASSERT_GE(CollisionPlace(m.mesh, q, D3DXVECTOR3(c.x, 0, 0)), 0);
        q.position.y = 0.5f;
        q.flags |= COLLISION_FREE;
        MoveStep(m.mesh, q, D3DXVECTOR3(0, -1.0f, 0));
        EXPECT_EQ((q.flags & COLLISION_FREE) != 0, c.free) << c.x;
    }
}

TEST(CollisionMove, BodyOverNoFloorWithoutAFaceGetsNothingAndKeepsItsState)
{
    MeshRef m{square_floor()};
    CollisionQuery q = body(0.5f);
    q.position = D3DXVECTOR3(10, 0, 10);
    const CollisionQuery before = q;
    EXPECT_EQ(MoveStep(m.mesh, q, D3DXVECTOR3(1, 0, 0)), -1);
    EXPECT_EQ(q.position, before.position);
    EXPECT_EQ(q.face, -1);
    // A move without any mesh at all finds nothing either.
    EXPECT_EQ(MoveStep(nullptr, q, D3DXVECTOR3(1, 0, 0)), -1);
}

TEST(CollisionMove, ScriptedWalkEndsAtTheSamePlaceEveryRun)
{
    MeshRef m{l_floor()};
    const D3DXVECTOR3 moves[] = {{0.7f, 0, 0.2f}, {0.9f, 0, 1.4f}, {-2.5f, 0, 0.3f}, {0.1f, 0, -3.0f}, {2.2f, 0, 2.2f}};
    D3DXVECTOR3 first(0, 0, 0);
    for (int run = 0; run < 2; ++run) {
        CollisionQuery q = body(0.4f);
        ASSERT_GE(CollisionPlace(m.mesh, q, D3DXVECTOR3(-1, 0, -1)), 0);
        for (const D3DXVECTOR3& move : moves) {
            CollisionMove(m.mesh, q, move);
            ASSERT_GE(q.face, 0);
            // Never off the floor by more than its radius.
            EXPECT_FALSE(q.position.x > 0.0f && q.position.z > 0.0f) << q.position.x << "," << q.position.z;
        }
        if (run == 0)
            first = q.position;
        else
            EXPECT_EQ(q.position, first);
    }
}

} // namespace
