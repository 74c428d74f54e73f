// Placing and moving bodies on a collision mesh: floor and outline searches, resolving a point
// onto the mesh, and the walking step with its wall slides and corner holds.
#include "graphics/field/collision.h"

#include <algorithm>
#include <cmath>

#include "graphics/field/geometry.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
const D3DXVECTOR3 kUp(0, 1, 0);

D3DXVECTOR3 unit(const D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    return length > 0 ? v / length : D3DXVECTOR3(0, 0, 0);
}

D3DXVECTOR3 flat(const D3DXVECTOR3& v)
{
    return D3DXVECTOR3(v.x, 0, v.z);
}

float squared(const D3DXVECTOR3& v)
{
    return D3DXVec3LengthSq(&v);
}

float squared_xz(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The body while a query runs: its state and what the target derives.
struct Mover {
    CollisionQuery q;
    float radiusSq = 0;
    float halfHeight = 0;
    D3DXVECTOR3 target{0, 0, 0};
    D3DXVECTOR3 move{0, 0, 0};
    D3DXVECTOR3 direction{0, 0, 0};
    float length = 0;
    float lengthSq = 0;
    float reach = 0;

    explicit Mover(const CollisionQuery& state) : q(state)
    {
        q.flags &= ~6u;
        SetTarget(q.position);
    }
    void SetTarget(const D3DXVECTOR3& point)
    {
        radiusSq = q.radius * q.radius;
        halfHeight = q.height * 0.5f;
        target = point;
        move = target - q.position;
        lengthSq = squared(move);
        length = std::sqrt(lengthSq);
        direction = unit(move);
        reach = q.radius + std::sqrt(move.x * move.x + move.z * move.z) + 1.0f;
    }
};

bool valid_face(const CollisionMesh& m, int face)
{
    return face >= 0 && face < m.FaceCount();
}

bool is_floor(const CollisionMesh& m, int face)
{
    return m.faceNormals[face][0].y > CollisionFloorLimit();
}

// Where the vertical line from `from` to `from + up` meets the face's plane.
bool vertical_hit(const CollisionMesh& m, int face, const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DXVECTOR3* out)
{
    return D3DXPlaneIntersectLine(out, &m.facePlane[face], &from, &to) != nullptr;
}

bool in_triangle(const CollisionMesh& m, int face, const D3DXVECTOR3& p)
{
    return PointInTriangleXZ(p, m.Corner(face, 0), m.Corner(face, 1), m.Corner(face, 2));
}

bool in_reach(const CollisionMesh& m, int face, const Mover& mover)
{
    const float d = std::sqrt(squared_xz(mover.target, m.faceBoxCentre[face]));
    return d <= m.faceRadius[face] + mover.reach;
}

// The flood from a start face, in the order a recursive walk would take: a face is entered once
// (marked on entry), one out of reach ends its branch, otherwise `visit` runs on it and `edge`
// decides for each of its edges 0, 1, 2 whether the walk goes on into that neighbour. The stack
// is explicit, so a large mesh cannot exhaust the thread's stack.
template <class Visit, class Edge>
void flood(CollisionMesh& m, int start, const Mover& mover, Visit visit, Edge edge)
{
    if (!valid_face(m, start) || m.FaceVisited(start))
        return;
    struct Frame {
        int face;
        int next;
    };
    std::vector<Frame> stack;
    auto enter = [&](int face) {
        m.MarkFace(face);
        if (!in_reach(m, face, mover))
            return;
        visit(face);
        stack.push_back({face, 0});
    };
    enter(start);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= 3) {
            stack.pop_back();
            continue;
        }
        const int face = top.face, k = top.next++;
        if (!edge(face, k))
            continue;
        const DWORD neighbour = m.adjacency[face][k];
        if (neighbour < m.faces.size() && !m.FaceVisited(int(neighbour)))
            enter(int(neighbour));
    }
}

// Floor searches over the flood: candidates contain the target seen from above unless `any`.
int floor_flood(CollisionMesh& m, const Mover& mover, int start, bool any, D3DXVECTOR3* point)
{
    int best = -1;
    const D3DXVECTOR3 from = mover.target, to = mover.target + kUp;
    flood(
        m, start, mover,
        [&](int face) {
            if (!is_floor(m, face) || (!any && !in_triangle(m, face, mover.target)))
                return;
            D3DXVECTOR3 hit;
            if (!vertical_hit(m, face, from, to, &hit))
                return;
            const float d = squared(hit - from);
            if (d < m.bestDistance) {
                m.bestDistance = d;
                best = face;
                if (point)
                    *point = hit;
            }
        },
        [](int, int) { return true; });
    return best;
}

int FindFloorNear(CollisionMesh& m, const Mover& mover, int start)
{
    return floor_flood(m, mover, start, false, nullptr);
}

int FindFloorPointNear(CollisionMesh& m, D3DXVECTOR3* point, const Mover& mover, int start)
{
    return floor_flood(m, mover, start, true, point);
}

// The outline edge of face f, edge k, moved by the radius along its normal.
void moved_edge(const CollisionMesh& m, int f, int k, float radius, D3DXVECTOR3* a, D3DXVECTOR3* b)
{
    const D3DXVECTOR3& n = m.faceNormals[f][k + 1];
    *a = m.Corner(f, k) + n * radius;
    *b = m.Corner(f, (k + 1) % 3) + n * radius;
}

// The flood with every face edge handled once (its visited bit set before `edge` runs).
template <class Edge>
void flood_edges(CollisionMesh& m, int start, const Mover& mover, Edge edge)
{
    flood(m, start, mover, [](int) {}, [&](int f, int k) {
        if (m.EdgeVisited(f, k))
            return false;
        m.MarkEdge(f, k);
        return edge(f, k);
    });
}

bool in_unit(float t)
{
    return t >= 0.0f && t <= 1.0f;
}

int FindWallCrossing(CollisionMesh& m, int* outFace, const Mover& mover, const D3DXVECTOR3& from,
                     const D3DXVECTOR3& to, const D3DXVECTOR3& walk, int start)
{
    int bestEdge = -1;
    const float radius = mover.q.radius;
    flood_edges(
        m, start, mover,
        [&](int f, int k) {
            if (!m.IsOutlineEdge(f, k))
                return true;
            const D3DXVECTOR3& n = m.faceNormals[f][k + 1];
            if (D3DXVec3Dot(&n, &walk) >= 0)
                return false;
            D3DXVECTOR3 a, b;
            moved_edge(m, f, k, radius, &a, &b);
            D3DXVECTOR3 o1, o2;
            float s = 0, t = 0;
            ClosestPointsOfLines(&o1, &o2, &s, &t, flat(from), flat(to), flat(a), flat(b));
            if (!in_unit(s) || !in_unit(t))
                return false;
            const D3DXVECTOR3 &e0 = m.Corner(f, k), &e1 = m.Corner(f, (k + 1) % 3);
            const float dy = (from.y + s * (to.y - from.y)) - (e0.y + t * (e1.y - e0.y));
            const float d = squared_xz(o1, o2) + dy * dy;
            const float limit = radius / m.faceNormals[f][0].y;
            if (d <= limit * limit && d < m.bestDistance) {
                m.bestDistance = d;
                bestEdge = k;
                *outFace = f;
            }
            return false;
        });
    return bestEdge;
}

int FindCornerHit(CollisionMesh& m, int* outFace, const Mover& mover, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                  int start)
{
    int bestCorner = -1;
    const D3DXVECTOR3 span = flat(to - from);
    const float spanSq = squared(span);
    flood_edges(
        m, start, mover,
        [&](int f, int k) {
            const int v = m.faces[f][k];
            if (m.outline[v].corner < 0) {
                const D3DXVECTOR3& p = m.points[v];
                const D3DXVECTOR3 offset = flat(p - from);
                float u = spanSq > 0 ? D3DXVec3Dot(&span, &offset) / spanSq : 0.0f;
                u = std::clamp(u, 0.0f, 1.0f);
                const D3DXVECTOR3 closest = from + (to - from) * u;
                if (squared_xz(closest, p) < mover.radiusSq) {
                    const D3DXVECTOR3 at(closest.x, from.y + (to.y - from.y) * u, closest.z);
                    const float d = squared(at - p);
                    if (d < m.bestDistance) {
                        m.bestDistance = d;
                        bestCorner = k;
                        *outFace = f;
                    }
                }
            }
            return true;
        });
    return bestCorner;
}

void fresh_search(CollisionMesh& m)
{
    m.ClearVisited();
    m.bestDistance = FLT_MAX;
}

float wrap_angle(float a)
{
    while (a < 0)
        a += kTwoPi;
    return std::fmod(a, kTwoPi);
}

float angular_distance(float a, float b)
{
    const float d = std::fabs(wrap_angle(a) - wrap_angle(b));
    return d > kPi ? kTwoPi - d : d;
}

bool is_pure_red(const D3DCOLORVALUE& c)
{
    auto level = [](float x) { return x >= 1.0f ? 255 : x <= 0.0f ? 0 : int(x * 255.0f + 0.5f); };
    return level(c.r) == 255 && level(c.g) == 0 && level(c.b) == 0;
}

} // namespace

namespace {

// Every floor face in face order whose triangle holds the point seen from above, where the
// vertical line from..to meets its plane: the nearest to the point (the first of equals).
int scan_floor(CollisionMesh& m, const D3DXVECTOR3& point, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
               float* distance)
{
    int best = -1;
    float bestDistance = FLT_MAX;
    for (int f = 0; f < m.FaceCount(); ++f) {
        if (!is_floor(m, f) || !in_triangle(m, f, point))
            continue;
        D3DXVECTOR3 hit;
        if (!vertical_hit(m, f, from, to, &hit))
            continue;
        const float d = squared(hit - point);
        if (d < bestDistance) {
            bestDistance = d;
            best = f;
        }
    }
    if (distance)
        *distance = bestDistance;
    return best;
}

} // namespace

int FindFloorUnder(CollisionMesh& m, D3DXVECTOR3* point, float* distance, const CollisionQuery& query)
{
    if (point)
        *point = query.position;
    return scan_floor(m, query.position, query.position - kUp * query.height, query.position + kUp * query.height,
                      distance);
}

int FindFloorAt(CollisionMesh& m, const D3DXVECTOR3& point)
{
    return scan_floor(m, point, point, point + kUp, nullptr);
}

int FindNearestOutline(CollisionMesh& m, D3DXVECTOR3* point, float* distance, const CollisionQuery& query)
{
    int best = -1;
    float bestDistance = FLT_MAX;
    for (int f = 0; f < m.FaceCount(); ++f) {
        for (int k = 0; k < 3; ++k) {
            if (!m.IsOutlineEdge(f, k))
                continue;
            D3DXVECTOR3 a, b;
            moved_edge(m, f, k, query.radius, &a, &b);
            const D3DXVECTOR3 ab = b - a;
            const float abSq = squared(ab);
            const D3DXVECTOR3 offset = query.position - a;
            float t = abSq > 0 ? D3DXVec3Dot(&ab, &offset) / abSq : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const D3DXVECTOR3 closest = a + ab * t;
            const float d = squared(closest - query.position);
            if (d < bestDistance) {
                bestDistance = d;
                best = f;
                if (point)
                    *point = closest;
            }
        }
    }
    if (distance)
        *distance = bestDistance;
    return best;
}

int ResolvePosition(CollisionMesh& m, D3DXVECTOR3* position, const CollisionQuery& query)
{
    D3DXVECTOR3 floorPoint, outlinePoint;
    float floorDistance = FLT_MAX, outlineDistance = FLT_MAX;
    const int floorFace = FindFloorUnder(m, &floorPoint, &floorDistance, query);
    const int outlineFace = FindNearestOutline(m, &outlinePoint, &outlineDistance, query);
    if (floorFace < 0 && outlineFace < 0)
        return -1;
    int face;
    D3DXVECTOR3 p;
    if (outlineFace < 0 || (floorFace >= 0 && floorDistance < outlineDistance)) {
        face = floorFace;
        p = floorPoint;
    } else {
        face = outlineFace;
        p = outlinePoint;
    }
    const float radius = query.radius;
    // Out of the moved edges of the chosen face.
    for (int k = 0; k < 3; ++k) {
        if (!m.IsOutlineEdge(face, k))
            continue;
        const D3DXVECTOR3& n = m.faceNormals[face][k + 1];
        D3DXVECTOR3 a, b, o1, o2;
        moved_edge(m, face, k, radius, &a, &b);
        float s = 0, t = 0;
        const D3DXVECTOR3 end = p + n * radius;
        ClosestPointsOfLines(&o1, &o2, &s, &t, flat(p), flat(end), flat(a), flat(b));
        if (in_unit(s) && in_unit(t) && std::sqrt(squared(o1 - o2)) <= radius / m.faceNormals[face][0].y)
            p = D3DXVECTOR3(o1.x, p.y + s * (end.y - p.y), o1.z);
    }
    // Off the first jutting vertex within the radius.
    for (std::size_t v = 0; v < m.points.size(); ++v) {
        if (!(m.outline[v].corner < 0))
            continue;
        const D3DXVECTOR3 away = p - m.points[v];
        if (D3DXVec3Length(&away) < radius) {
            p = m.points[v] + unit(away) * radius;
            break;
        }
    }
    if (position)
        *position = p;
    return face;
}

void SplitCollisionMove(float radius, const D3DXVECTOR3& move, std::vector<D3DXVECTOR3>* steps)
{
    steps->clear();
    const float step = 0.9f * radius;
    const float length = D3DXVec3Length(&move);
    // A radius of 0 or less would give steps of no length: the move goes at once.
    if (step <= 0.0f || !(step < length)) {
        steps->push_back(move);
        return;
    }
    const D3DXVECTOR3 direction = move / length;
    const float rest = std::fmod(length, step);
    // length - rest is a whole number of steps; rounding keeps float error from losing one.
    const int count = int(std::lround((length - rest) / step));
    for (int i = 0; i < count; ++i)
        steps->push_back(direction * step);
    steps->push_back(direction * rest);
}

int CollisionMove(CollisionMesh* mesh, CollisionQuery& body, const D3DXVECTOR3& move)
{
    std::vector<D3DXVECTOR3> steps;
    SplitCollisionMove(body.radius, move, &steps);
    int face = -1;
    for (const D3DXVECTOR3& step : steps)
        face = MoveStep(mesh ? mesh : CurrentCollisionMesh(), body, step);
    return face;
}

int CollisionPlace(CollisionMesh* mesh, CollisionQuery& body, const D3DXVECTOR3& point)
{
    if (mesh == nullptr)
        return -1;
    CollisionMesh& m = *mesh;
    CollisionQuery start = body;
    start.position = point;
    Mover mover(start);
    D3DXVECTOR3 resolved;
    const int face = ResolvePosition(m, &resolved, mover.q);
    if (face < 0)
        return -1;
    mover.SetTarget(resolved);
    fresh_search(m);
    const int floor = FindFloorNear(m, mover, face);
    CollisionQuery placed = mover.q;
    if (floor >= 0) {
        placed.position = resolved;
        placed.face = floor;
    } else {
        placed.position = m.faceCentroid[face];
        placed.face = face;
    }
    const int result = MoveStep(mesh, placed, D3DXVECTOR3(0, 0, 0));
    if (result < 0)
        return -1;
    body = placed;
    return result;
}

namespace {

// A body that was falling lands once its step reaches the floor under it; over a pure red floor,
// or over no floor at all, it falls on.
void StepFalling(CollisionMesh& m, Mover& mover)
{
    D3DXVECTOR3 floorPoint;
    int face = FindFloorAt(m, mover.q.position);
    if (face >= 0 && !vertical_hit(m, face, mover.q.position, mover.q.position + kUp, &floorPoint))
        face = -1;
    if (face < 0)
        face = ResolvePosition(m, &floorPoint, mover.q);
    if (face < 0) {
        mover.q.flags |= COLLISION_FREE;
        return;
    }
    mover.q.face = face;
    const bool lands = mover.q.position.y + 0.1f > floorPoint.y && mover.target.y <= floorPoint.y;
    if (!lands || is_pure_red(m.materials[m.faceMaterial[face]].Diffuse))
        mover.q.flags |= COLLISION_FREE;
    mover.q.floorPoint = floorPoint;
}

// Where a slide along wall edge e of face f ends when the edge meets the next outline edge at a
// convex corner before the slide's point u (0 to 1 along the moved edge S-E): on the corner,
// nudged round it along the way the body moves. The goal unchanged otherwise.
D3DXVECTOR3 WallCornerGoal(const CollisionMesh& m, const Mover& mover, int f, int e, const D3DXVECTOR3& S,
                           const D3DXVECTOR3& E, float u, const D3DXVECTOR3& goal)
{
    const float radius = mover.q.radius;
    for (int end = 0; end < 2; ++end) {
        const int vertex = m.faces[f][(e + end) % 3];
        int nextEdge = -1;
        const int g = FindNextOutlineEdge(m, f, e, vertex, &nextEdge);
        if (g < 0)
            continue;
        const CollisionOutlinePoint& corner = m.outline[vertex];
        if (!(corner.corner > 0.001f))
            continue;
        const int a = m.faces[g][nextEdge], b = m.faces[g][(nextEdge + 1) % 3];
        const int w = m.points[a] == m.points[vertex] ? b : a;
        const D3DXVECTOR3& n2 = m.faceNormals[g][nextEdge + 1];
        D3DXVECTOR3 o1, o2;
        float s = 0, t = 0;
        ClosestPointsOfLines(&o1, &o2, &s, &t, flat(S), flat(E), flat(m.points[vertex] + n2 * radius),
                             flat(m.points[w] + n2 * radius));
        if ((end == 0 && u < s) || (end == 1 && u > s)) {
            D3DXVECTOR3 held((o1.x + o2.x) / 2, S.y + s * (E.y - S.y), (o1.z + o2.z) / 2);
            if (D3DXVec3Dot(&mover.direction, &corner.toPrevious) >= 0)
                held += corner.toPrevious * 0.17f;
            else if (D3DXVec3Dot(&mover.direction, &corner.toNext) >= 0)
                held += corner.toNext * 0.17f;
            return held;
        }
    }
    return goal;
}

// A step that crosses a wall edge slides along it: the body stands on the edge moved out by its
// radius, and its goal is the target's place along the edge. False when no wall is crossed.
bool SlideAlongWall(CollisionMesh& m, Mover& mover, CollisionQuery& body, D3DXVECTOR3* goal)
{
    const float radius = mover.q.radius;
    const D3DXVECTOR3 walk = unit(flat(mover.direction));
    fresh_search(m);
    int wallFace = -1;
    const int wallEdge = FindWallCrossing(m, &wallFace, mover, mover.q.position - mover.direction * radius,
                                          mover.target, walk, mover.q.face);
    if (wallEdge < 0)
        return false;
    const int f = wallFace, e = wallEdge;
    mover.q.wallFace = f;
    mover.q.wallEdge = e;
    mover.q.face = f;
    D3DXVECTOR3 S, E;
    moved_edge(m, f, e, radius, &S, &E);
    const D3DXVECTOR3 along = E - S;
    const float alongSq = along.x * along.x + along.z * along.z;
    const float u =
        alongSq > 0 ? ((mover.target.x - S.x) * along.x + (mover.target.z - S.z) * along.z) / alongSq : 0.0f;
    mover.q.position = S + along * u;
    body = mover.q;
    *goal = WallCornerGoal(m, mover, f, e, S, E, u, mover.q.position);
    return true;
}

// The angle of the target round a corner, brought within the corner's open span (in to out) by
// the nearer way; t is where it stood in that span before (below 0 or above 1: outside).
float CornerAngle(const CollisionOutlinePoint& corner, const D3DXVECTOR3& toTarget, float* t)
{
    float a = float(NormalizeAngle(toTarget));
    const float inA = wrap_angle(corner.inAngle);
    float outA = wrap_angle(corner.outAngle);
    if (inA > outA) {
        if (a < outA)
            a += kTwoPi;
        outA += kTwoPi;
    }
    if (a < inA || a > outA) {
        const float toIn = angular_distance(a, inA), toOut = angular_distance(a, outA);
        const float plainIn = std::fabs(a - inA), plainOut = std::fabs(a - outA);
        if (toIn < toOut) {
            if (plainIn > plainOut)
                a -= kTwoPi;
        } else if (plainOut > plainIn) {
            a += kTwoPi;
        }
    }
    const float span = outA - inA;
    *t = span != 0 ? (a - inA) / span : 0.5f;
    return std::clamp(a, inA, outA);
}

// A step that hits a jutting corner goes round it at the radius; past the corner's span its goal
// follows the next edge the body moves along. False when no corner is hit.
bool SlideRoundCorner(CollisionMesh& m, Mover& mover, CollisionQuery& body, D3DXVECTOR3* goal)
{
    const float radius = mover.q.radius;
    fresh_search(m);
    int cornerFace = -1;
    const int c = FindCornerHit(m, &cornerFace, mover, mover.q.position, mover.target, mover.q.face);
    if (c < 0)
        return false;
    const int v = m.faces[cornerFace][c];
    const CollisionOutlinePoint& corner = m.outline[v];
    const D3DXVECTOR3& p = m.points[v];
    float t = 0;
    const float a = CornerAngle(corner, mover.target - p, &t);
    const D3DXVECTOR3 C(p.x + radius * std::cos(a), p.y, p.z + radius * std::sin(a));
    mover.q.face = cornerFace;
    mover.q.position = C;
    body = mover.q;
    *goal = C;
    const D3DXVECTOR3* edgeDirection = nullptr;
    const D3DXVECTOR3* edgeNormal = nullptr;
    if (t < 0 && D3DXVec3Dot(&mover.direction, &corner.toPrevious) >= 0) {
        edgeDirection = &corner.toPrevious;
        edgeNormal = &corner.inNormal;
    } else if (t > 1 && D3DXVec3Dot(&mover.direction, &corner.toNext) >= 0) {
        edgeDirection = &corner.toNext;
        edgeNormal = &corner.outNormal;
    }
    if (edgeDirection) {
        const float h = std::sqrt(squared_xz(C, mover.target));
        const D3DXVECTOR3 P = p + *edgeNormal * radius;
        const D3DXVECTOR3 ahead = C + *edgeDirection * h;
        const D3DXVECTOR3 d = flat(*edgeDirection);
        const float dd = squared(d);
        const D3DXVECTOR3 offset = flat(ahead - P);
        const float along = dd > 0 ? D3DXVec3Dot(&d, &offset) / dd : 0.0f;
        *goal = D3DXVECTOR3(P.x + d.x * along, P.y, P.z + d.z * along);
    }
    return true;
}

// The floor under the target; with none in reach the body stays where the step began.
int LandOnFloor(CollisionMesh& m, Mover& mover, const CollisionQuery& before, CollisionQuery& body)
{
    fresh_search(m);
    int face = FindFloorNear(m, mover, mover.q.face);
    D3DXVECTOR3 point;
    if (face >= 0) {
        if (!vertical_hit(m, face, mover.target, mover.target + kUp, &point))
            face = -1;
    } else {
        fresh_search(m);
        face = FindFloorPointNear(m, &point, mover, mover.q.face);
    }
    mover.q.face = face;
    if (face >= 0) {
        mover.q.position = point;
        mover.q.floorPoint = point;
    } else {
        mover.q.position = before.position;
    }
    body = mover.q;
    return face;
}

} // namespace

int MoveStep(CollisionMesh* mesh, CollisionQuery& body, const D3DXVECTOR3& move)
{
    if (mesh == nullptr || mesh->faces.empty())
        return -1;
    CollisionMesh& m = *mesh;
    const CollisionQuery before = body;
    Mover mover(body);
    mover.q.wallFace = mover.q.wallEdge = -1;
    if (!valid_face(m, mover.q.face)) {
        const int face = FindFloorAt(m, mover.q.position);
        if (face < 0)
            return -1;
        mover.q.face = face;
        mover.q.position = m.faceCentroid[face];
    }
    mover.SetTarget(mover.q.position + move);
    mover.q.flags &= ~COLLISION_FREE;

    if (before.flags & COLLISION_FREE)
        StepFalling(m, mover);
    if (mover.q.flags & COLLISION_FREE) {
        mover.q.position = mover.target;
        body = mover.q;
        return body.face;
    }

    // A wall or a corner in the way turns the step into a slide towards a new goal, which must
    // have a floor near it.
    D3DXVECTOR3 goal = mover.target;
    if (SlideAlongWall(m, mover, body, &goal) || SlideRoundCorner(m, mover, body, &goal)) {
        mover.SetTarget(goal);
        fresh_search(m);
        D3DXVECTOR3 point;
        const int g = FindFloorPointNear(m, &point, mover, mover.q.face);
        if (g < 0)
            return body.face;
        mover.q.position = point;
        mover.q.floorPoint = point;
        mover.q.face = g;
    }
    return LandOnFloor(m, mover, before, body);
}
