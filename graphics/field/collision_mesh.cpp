// Building collision meshes: per-face data, the linked wall outline and the fan walk.
#include "graphics/field/collision.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "foundation/files/file_load.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/com_ref.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/field/geometry.h"

namespace {

std::vector<CollisionMesh*>& mesh_list()
{
    // A function-local static is built on first use, so a mesh constructed during static
    // initialisation elsewhere still finds the list ready.
    static std::vector<CollisionMesh*> list;
    return list;
}
CollisionMesh* g_current = nullptr;
// The name of the running build step, for the log lines.
const char* g_step = "";

void report(const char* text)
{
    debug_printf("Collision: %s%s", g_step, text);
}

// A face keeps at most 16-bit vertex and face indices (the floor lists are 16-bit).
constexpr std::size_t kMaxElements = 65535;

} // namespace

float CollisionFloorLimit()
{
    // The float pi/2 lies slightly above the real one, so the cosine is about -4.37e-8 rather than
    // 0. A vertical face, whose normal has y = 0, therefore still exceeds the limit and counts as
    // floor; only faces tilted downwards fall below it.
    static const float limit = static_cast<float>(std::cos(static_cast<double>(static_cast<float>(D3DX_PI / 2))));
    return limit;
}

CollisionMesh::CollisionMesh()
{
    mesh_list().push_back(this);
}

CollisionMesh::~CollisionMesh()
{
    auto& list = mesh_list();
    // Unlisting comes before the choice of a new current mesh, so list.front() below can never be
    // the mesh that is being destroyed.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (g_current == this)
        g_current = list.empty() ? nullptr : list.front();
}

int CollisionMesh::Release()
{
    // The count is kept in a local because the member is gone once the mesh has deleted itself;
    // the return value must not be read from refCount.
    const int left = --refCount;
    if (left <= 0)
        delete this;
    return left;
}

CollisionMesh* CurrentCollisionMesh()
{
    return g_current;
}

const std::vector<CollisionMesh*>& CollisionMeshes()
{
    return mesh_list();
}

void CollisionMesh::ClearVisited()
{
    std::fill(visited.begin(), visited.end(), 0u);
}

bool CollisionMesh::FaceVisited(int face) const
{
    // One 32-bit word holds eight faces: the low byte has a flag for each face, and bytes 1 to 3
    // have the flags of edges 0 to 2. Face 10 has word 1, bit 2, and its edge 1 has word 1, bit 8
    // * 2 + 2 = 18. The four accessors must agree on this layout.
    return (visited[std::size_t(face) / 8] >> (face % 8)) & 1u;
}

void CollisionMesh::MarkFace(int face)
{
    visited[std::size_t(face) / 8] |= 1u << (face % 8);
}

bool CollisionMesh::EdgeVisited(int face, int edge) const
{
    return (visited[std::size_t(face) / 8] >> (8 * (edge + 1) + face % 8)) & 1u;
}

void CollisionMesh::MarkEdge(int face, int edge)
{
    visited[std::size_t(face) / 8] |= 1u << (8 * (edge + 1) + face % 8);
}

// Empties the geometry only: the name, the reference count and the place in the mesh list stay, so
// a mesh can be rebuilt while others hold it.
void CollisionMesh::Clear()
{
    attributes.clear();
    materials.clear();
    faces.clear();
    adjacency.clear();
    points.clear();
    normals.clear();
    visited.clear();
    faceCentroid.clear();
    faceBoxCentre.clear();
    faceRadius.clear();
    faceNormals.clear();
    facePlane.clear();
    floorFacesByMaterial.clear();
    facesByMaterial.clear();
    faceMaterial.clear();
    outline.clear();
    bestDistance = FLT_MAX;
}

// Copies the D3DX buffers into a CollisionMeshData and leaves checking and building to
// SetCollisionFromData. The old contents go first, so a failure leaves an empty mesh and not the
// previous one.
HRESULT CollisionMesh::SetCollisionFromMesh(ID3DXMesh* mesh, const D3DXMATERIAL* source, DWORD materialCount)
{
    g_step = "SetCollisionFromMesh: ";
    Clear();
    if (mesh == nullptr) {
        report("invalid mesh-data.");
        return E_FAIL;
    }
    const DWORD vertexCount = mesh->GetNumVertices(), faceCount = mesh->GetNumFaces();
    DWORD rangeCount = 0;
    // The first call, without a buffer, only asks for the number of ranges; a mesh without an
    // attribute table reports 0 and the list stays empty.
    HRESULT hr = mesh->GetAttributeTable(nullptr, &rangeCount);
    if (SUCCEEDED(hr) && rangeCount > 0) {
        attributes.resize(rangeCount);
        hr = mesh->GetAttributeTable(attributes.data(), &rangeCount);
    }
    if (FAILED(hr)) {
        report(GetHResultText(hr));
        Clear();
        return hr;
    }
    // 16-bit indices only; the face and vertex lists of the searches are 16-bit.
    if (vertexCount == 0 || faceCount == 0 || (mesh->GetOptions() & D3DXMESH_32BIT) || vertexCount > kMaxElements ||
        faceCount > kMaxElements) {
        report("invalid mesh-data.");
        Clear();
        return E_FAIL;
    }
    CollisionMeshData data;
    for (DWORD i = 0; i < materialCount && source; ++i)
        data.materials.push_back(source[i].MatD3D);

    // Each buffer is locked just long enough to copy it out, so none of the error returns further
    // down has a lock to undo.
    void* indices = nullptr;
    hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices);
    if (FAILED(hr)) {
        report(GetHResultText(hr));
        Clear();
        return hr;
    }
    data.indices.resize(std::size_t(faceCount) * 3);
    std::memcpy(data.indices.data(), indices, data.indices.size() * sizeof(std::uint16_t));
    mesh->UnlockIndexBuffer();

    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    hr = mesh->GetDeclaration(declaration);
    if (FAILED(hr)) {
        report(GetHResultText(hr));
        Clear();
        return hr;
    }
    int positionOffset = -1;
    // The declaration ends with an element of stream 0xFF. Only a three-float position is
    // accepted, because the copy below takes exactly one D3DXVECTOR3 from each vertex.
    for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e) {
        if (e->Usage == D3DDECLUSAGE_POSITION && e->UsageIndex == 0 && e->Type == D3DDECLTYPE_FLOAT3) {
            positionOffset = e->Offset;
            break;
        }
    }
    if (positionOffset < 0) {
        report("invalid mesh-data.");
        Clear();
        return E_FAIL;
    }
    const DWORD stride = mesh->GetNumBytesPerVertex();
    void* vertices = nullptr;
    hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
    if (FAILED(hr)) {
        report(GetHResultText(hr));
        Clear();
        return hr;
    }
    data.points.resize(vertexCount);
    // Positions are picked out of interleaved vertices: with a stride of 32 and an offset of 0,
    // vertex 2 is read at byte 64.
    for (DWORD i = 0; i < vertexCount; ++i)
        std::memcpy(&data.points[i], static_cast<const BYTE*>(vertices) + std::size_t(i) * stride + positionOffset,
                    sizeof(D3DXVECTOR3));
    mesh->UnlockVertexBuffer();

    // The attribute of every face, from the attribute buffer.
    DWORD* attributeBuffer = nullptr;
    hr = mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributeBuffer);
    // A failed lock does not end the build: the list stays empty, which gives every face material
    // 0, and hr is overwritten by the build's own result.
    if (SUCCEEDED(hr)) {
        data.faceAttributes.assign(attributeBuffer, attributeBuffer + faceCount);
        mesh->UnlockAttributeBuffer();
    }
    // SetCollisionFromData starts with Clear, which would empty the attribute ranges read above.
    // They wait in a local and return only on success, so a failed mesh stays empty throughout.
    std::vector<D3DXATTRIBUTERANGE> table = std::move(attributes);
    hr = SetCollisionFromData(data);
    if (SUCCEEDED(hr))
        attributes = std::move(table);
    return hr;
}

// Checks the whole input before storing any of it. The later steps index points, materials and
// neighbours without range checks of their own and rely on what is proved here.
HRESULT CollisionMesh::SetCollisionFromData(const CollisionMeshData& data)
{
    g_step = "SetCollisionFromMesh: ";
    Clear();
    const std::size_t faceCount = data.indices.size() / 3;
    // With at most 65535 points the highest vertex index is 65534, which keeps 0xFFFF free as the
    // "no previous vertex" value of the outline. The same bound lets face numbers fit the 16-bit
    // material lists.
    bool valid = !data.points.empty() && faceCount > 0 && data.indices.size() % 3 == 0 &&
                 data.points.size() <= kMaxElements && faceCount <= kMaxElements &&
                 (data.faceAttributes.empty() || data.faceAttributes.size() == faceCount) &&
                 (data.adjacency.empty() || data.adjacency.size() == faceCount);
    for (std::size_t i = 0; valid && i < data.adjacency.size(); ++i)
        for (DWORD n : data.adjacency[i])
            valid = valid && (n < faceCount || n == 0xFFFFFFFFu);
    for (std::size_t i = 0; valid && i < data.indices.size(); ++i)
        valid = data.indices[i] < data.points.size();
    // CreateFaceInfo uses the attribute directly as an index into the per-material lists.
    for (std::size_t i = 0; valid && i < data.faceAttributes.size(); ++i)
        valid = data.faceAttributes[i] < data.materials.size();
    // A NaN coordinate would break the ordering of the edge keys in generate_adjacency, whose map
    // needs a strict order.
    for (std::size_t i = 0; valid && i < data.points.size(); ++i)
        valid = std::isfinite(data.points[i].x) && std::isfinite(data.points[i].y) && std::isfinite(data.points[i].z);
    if (!valid) {
        report("invalid mesh-data.");
        return E_FAIL;
    }
    materials = data.materials;
    points = data.points;
    faces.resize(faceCount);
    for (std::size_t f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k)
            faces[f][k] = data.indices[f * 3 + k];
    return Build(data.faceAttributes, data.adjacency);
}

namespace {

// Neighbours across every edge: two edges are one when their end points lie at exactly the same
// positions (either direction), the way D3DX joins faces with an epsilon of 0. An edge shared by
// more than two faces joins the first two.
void generate_adjacency(const CollisionMesh& m, std::vector<std::array<DWORD, 3>>* out)
{
    using Key = std::tuple<float, float, float, float, float, float>;
    // The smaller of the two directions is the key, so the edge (1,0,0)-(0,0,0) and its reverse
    // both give (0,0,0,1,0,0). Positions are compared instead of indices, so faces also join
    // across vertices that were duplicated.
    auto key = [&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        Key ka{a.x, a.y, a.z, b.x, b.y, b.z}, kb{b.x, b.y, b.z, a.x, a.y, a.z};
        return std::min(ka, kb);
    };
    const DWORD none = 0xFFFFFFFFu;
    out->assign(m.faces.size(), {none, none, none});
    std::map<Key, std::pair<DWORD, int>> open;
    for (std::size_t f = 0; f < m.faces.size(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const D3DXVECTOR3& a = m.points[m.faces[f][k]];
            const D3DXVECTOR3& b = m.points[m.faces[f][(k + 1) % 3]];
            // An edge without length gets no neighbour and therefore counts as an outline edge
            // later.
            if (a == b)
                continue;
            const Key edge = key(a, b);
            auto it = open.find(edge);
            if (it == open.end()) {
                open.emplace(edge, std::make_pair(DWORD(f), k));
            } else if (it->second.first != none) {
                // The second face to bring an edge is joined with the first in both directions,
                // and the entry is then closed by setting its face to none. A third face finds it
                // closed, so its edge keeps no neighbour and becomes part of the outline.
                const auto [g, j] = it->second;
                // A collapsed face with corners A, B, A brings the same edge twice; it must not
                // become its own neighbour.
                if (g != f) {
                    (*out)[f][k] = g;
                    (*out)[g][j] = DWORD(f);
                }
                it->second.first = none;
            }
        }
    }
}

// A vector without length gives zero instead of a division by zero, so collapsed edges and faces
// do not put NaN into the normals.
D3DXVECTOR3 normalised(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out(0, 0, 0);
    const float length = D3DXVec3Length(&v);
    if (length > 0)
        out = v / length;
    return out;
}

D3DXVECTOR3 horizontal_unit(const D3DXVECTOR3& v)
{
    return normalised(D3DXVECTOR3(v.x, 0, v.z));
}

} // namespace

HRESULT CollisionMesh::Build(const std::vector<DWORD>& faceAttributes,
                             const std::vector<std::array<DWORD, 3>>& given)
{
    if (given.empty())
        generate_adjacency(*this, &adjacency);
    else
        adjacency = given;
    // The packed flags need one word for eight faces, so a word for each face is more than enough
    // room.
    visited.assign(faces.size(), 0u);
    // Vertex normals: the average of the normals of the faces around each vertex.
    normals.assign(points.size(), D3DXVECTOR3(0, 0, 0));
    for (const auto& face : faces) {
        // The cross product is left unnormalised: its length is twice the face's area, so large
        // faces weigh more in the vertex normal than small ones.
        const D3DXVECTOR3 a = points[face[1]] - points[face[0]], b = points[face[2]] - points[face[0]];
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &a, &b);
        for (int k = 0; k < 3; ++k)
            normals[face[k]] += n;
    }
    for (D3DXVECTOR3& n : normals)
        n = normalised(n);
    // The order matters: CreatePointInfo reads the edge normals that CreateFaceInfo fills in. If
    // either fails, everything is dropped, so no half-built mesh remains.
    if (!CreateFaceInfo(faceAttributes) || !CreatePointInfo()) {
        Clear();
        return E_FAIL;
    }
    return S_OK;
}

bool CollisionMesh::CreateFaceInfo(const std::vector<DWORD>& faceAttributes)
{
    g_step = "CreateFaceInfo: ";
    if (faces.empty() || points.empty() || materials.empty()) {
        report("error.");
        return false;
    }
    const std::size_t count = faces.size();
    faceMaterial.assign(count, 0);
    if (!faceAttributes.empty())
        for (std::size_t f = 0; f < count; ++f)
            faceMaterial[f] = int(faceAttributes[f]);
    faceCentroid.resize(count);
    faceBoxCentre.resize(count);
    faceRadius.resize(count);
    faceNormals.resize(count);
    facePlane.resize(count);
    floorFacesByMaterial.assign(materials.size(), {});
    facesByMaterial.assign(materials.size(), {});
    const float limit = CollisionFloorLimit();
    for (std::size_t f = 0; f < count; ++f) {
        const D3DXVECTOR3 &p0 = Corner(int(f), 0), &p1 = Corner(int(f), 1), &p2 = Corner(int(f), 2);
        faceCentroid[f] = (p0 + p1 + p2) * 0.33333334f;
        D3DXVECTOR3 lo = p0, hi = p0;
        for (const D3DXVECTOR3* p : {&p1, &p2}) {
            D3DXVec3Minimize(&lo, &lo, p);
            D3DXVec3Maximize(&hi, &hi, p);
        }
        faceBoxCentre[f] = (lo + hi) * 0.5f;
        const float dx = hi.x - lo.x, dz = hi.z - lo.z;
        // Half the horizontal diagonal of the box, so a circle of this radius round the box centre
        // covers the face seen from above. A box of 6 by 8 gives 0.5 * 10 = 5. Height is left out
        // because the searches' reach test is horizontal too.
        faceRadius[f] = 0.5f * std::sqrt(dx * dx + dz * dz);
        D3DXVECTOR3 e[3];
        // These vectors run backwards, from the edge's end to its start. In the cross product
        // below the two reversals cancel, so the face normal has the same direction as the one
        // Build computed.
        for (int k = 0; k < 3; ++k)
            e[k] = normalised(Corner(int(f), k) - Corner(int(f), (k + 1) % 3));
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &e[0], &e[1]);
        faceNormals[f][0] = normalised(n);
        // A quarter turn in the horizontal plane points into a face that looks up. For corners
        // (0,0,0), (0,0,1), (1,0,0), edge 0 has e = (0,0,-1) and the normal (1,0,0), towards the
        // third corner. A vertical edge has no horizontal direction and gets a zero normal.
        for (int k = 0; k < 3; ++k)
            faceNormals[f][k + 1] = normalised(D3DXVECTOR3(-e[k].z, 0, e[k].x));
        D3DXPlaneFromPoints(&facePlane[f], &p0, &p1, &p2);
        const int material = faceMaterial[f];
        facesByMaterial[material].push_back(std::uint16_t(f));
        if (faceNormals[f][0].y > limit)
            floorFacesByMaterial[material].push_back(std::uint16_t(f));
    }
    return true;
}

// Turns round the vertex from face to face until an edge without a neighbour turns up. With faces
// 0 = A,B,C and 1 = A,C,D, starting at face 0, edge 0 round A, the walk crosses C-A into face 1,
// skips the edge it came through and returns face 1, edge 2 (D-A). outEdge is written only when an
// edge is found.
int FindNextOutlineEdge(const CollisionMesh& mesh, int face, int edge, int vertex, int* outEdge)
{
    // Compared by position, since neighbouring faces may use different vertex indices for the same
    // point.
    const D3DXVECTOR3& at = mesh.points[vertex];
    auto touches = [&](int f, int k) {
        return mesh.Corner(f, k) == at || mesh.Corner(f, (k + 1) % 3) == at;
    };
    const int first = face;
    const int faceCount = mesh.FaceCount();
    // Every face of the fan is met once; a fan that never closes stops at the face count.
    for (int guard = 0; guard <= faceCount; ++guard) {
        int next = -1, nextExcluded = -1;
        for (int k = 0; k < 3; ++k) {
            if (k == edge || !touches(face, k))
                continue;
            if (mesh.IsOutlineEdge(face, k)) {
                *outEdge = k;
                return face;
            }
            next = int(mesh.adjacency[face][k]);
            // Finds the neighbour's side of the crossed edge, to be excluded in the next round;
            // otherwise the walk would turn straight back.
            for (int j = 0; j < 3; ++j)
                if (int(mesh.adjacency[next][j]) == face && touches(next, j))
                    nextExcluded = j;
            break;
        }
        // Reaching the first face again means the vertex is surrounded by floor faces or their
        // neighbours, with no outline edge left to find. A neighbour that does not link back also
        // ends the walk.
        if (next < 0 || next == first || nextExcluded < 0)
            return -1;
        face = next;
        edge = nextExcluded;
    }
    return -1;
}

// Starts at each outline edge not yet linked and follows the outline from vertex to vertex, giving
// each vertex on the way its incoming and outgoing edge. The edge flags keep a finished loop from
// being walked again from another of its edges.
bool CollisionMesh::CreatePointInfo()
{
    g_step = "CreatePointInfo: ";
    if (points.empty() || faces.empty() || adjacency.size() != faces.size() || faceNormals.size() != faces.size()) {
        report("error.");
        return false;
    }
    outline.assign(points.size(), CollisionOutlinePoint{});
    ClearVisited();
    auto angle_of = [](const D3DXVECTOR3& n) { return float(NormalizeAngle(n)); };
    // corner = outNormal . toPrevious; an outline that doubles back (a zero product) takes the
    // product with the previous edge's normal when that is negative.
    auto corner_of = [](const CollisionOutlinePoint& p, const D3DXVECTOR3* previousNormal) {
        // The normal points into the floor. With outNormal (1,0,0), a previous vertex towards
        // (1,0,0) gives 1, a convex corner, and one towards (-1,0,0) gives -1, a jutting vertex.
        float c = D3DXVec3Dot(&p.outNormal, &p.toPrevious);
        if (c == 0 && previousNormal) {
            // A straight run also has a zero product, but its two normals are equal and give 1, so
            // the corner stays 0. Only opposite normals, as at the tip of a slit, give -1 and mark
            // the vertex as jutting.
            const float back = D3DXVec3Dot(&p.outNormal, previousNormal);
            if (back < 0)
                c = back;
        }
        return c;
    };
    const int faceCount = FaceCount();
    for (int f = 0; f < faceCount; ++f) {
        for (int k = 0; k < 3; ++k) {
            if (!IsOutlineEdge(f, k) || EdgeVisited(f, k))
                continue;
            MarkEdge(f, k);
            const int start = faces[f][k];
            int current = faces[f][(k + 1) % 3];
            CollisionOutlinePoint& s = outline[start];
            s.edge = k;
            s.face = f;
            s.outNormal = faceNormals[f][k + 1];
            s.outAngle = angle_of(s.outNormal);
            s.toNext = horizontal_unit(points[current] - points[start]);
            // A placeholder: the previous vertex of the start is known only once the walk has come
            // round.
            s.previous = 0xFFFF;
            s.next = std::uint16_t(current);
            int last = start, atFace = f, atEdge = k;
            bool ranOut = false;
            for (;;) {
                int edge = -1;
                const int found = FindNextOutlineEdge(*this, atFace, atEdge, current, &edge);
                if (found < 0) {
                    ranOut = true;
                    break;
                }
                // Normally this is the start edge again, which was marked before the walk and so
                // closes the loop.
                if (EdgeVisited(found, edge))
                    break;
                MarkEdge(found, edge);
                const int a = faces[found][edge], b = faces[found][(edge + 1) % 3];
                // The far end of the found edge is whichever corner does not lie at the current
                // position; the index may differ from current even where the point is the same.
                const int other = points[a] == points[current] ? b : a;
                const CollisionOutlinePoint& previous = outline[last];
                CollisionOutlinePoint& p = outline[current];
                p.inAngle = previous.outAngle;
                p.inNormal = previous.outNormal;
                p.outNormal = faceNormals[found][edge + 1];
                p.outAngle = angle_of(p.outNormal);
                p.linked = 1;
                p.edge = edge;
                p.face = found;
                p.toPrevious = horizontal_unit(-previous.toNext);
                p.toNext = horizontal_unit(points[other] - points[current]);
                p.corner = corner_of(p, &previous.outNormal);
                p.previous = std::uint16_t(last);
                p.next = std::uint16_t(other);
                last = current;
                current = other;
                atFace = found;
                atEdge = edge;
            }
            // Both warnings only log. The links made so far are kept and the build still succeeds.
            if (current != start)
                report("warning: The outline is not going around.");
            if (ranOut)
                report("warning: The outline has run out.");
            // The walk's last vertex precedes the start, so the start's incoming side is completed
            // here. If the walk never left the start, no other edge exists to compare normals
            // with, and corner_of gets null.
            const CollisionOutlinePoint& previous = outline[last];
            s.inAngle = previous.outAngle;
            s.inNormal = previous.outNormal;
            s.toPrevious = horizontal_unit(-previous.toNext);
            s.corner = corner_of(s, last != start ? &previous.outNormal : nullptr);
            s.previous = std::uint16_t(last);
        }
    }
    // The flags are shared with the searches, which expect to find them cleared.
    ClearVisited();
    return true;
}

// The new mesh is listed from its construction and holds one reference, which each failure path
// below drops again. The current mesh changes only after a full success, so a failed load leaves
// the former one in place.
HRESULT Collision_Load(const wchar_t* path, CollisionMesh** out)
{
    g_step = "Collision_Load: ";
    if (out)
        *out = nullptr;
    CollisionMesh* mesh = new (std::nothrow) CollisionMesh();
    if (mesh == nullptr) {
        report("out of memory.");
        return E_OUTOFMEMORY;
    }
    std::uint32_t size = 0;
    void* file = path ? load_localized_file(path, &size) : nullptr;
    if (file == nullptr) {
        debug_wprintf(L"Collision: %Sloading error. %s", g_step, path ? path : L"(NILL)");
        mesh->Release();
        return E_FAIL;
    }
    ComRef<ID3DXBuffer> materials;
    ComRef<ID3DXMesh> loaded;
    DWORD materialCount = 0;
    HRESULT hr = D3D_GetDevice() == nullptr
                     ? D3DERR_INVALIDCALL
                     : D3DXLoadMeshFromXInMemory(file, size, D3DXMESH_SYSTEMMEM, D3D_GetDevice(), nullptr,
                                                 materials.put(), nullptr, &materialCount, loaded.put());
    // The file buffer is freed whether or not the parse succeeded; the loaded mesh holds its own
    // data.
    LocalFree(file);
    if (SUCCEEDED(hr)) {
        hr = mesh->SetCollisionFromMesh(
            loaded.get(), materials ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr,
            materials ? materialCount : 0);
    }
    if (FAILED(hr)) {
        report(GetHResultText(hr));
        mesh->Release();
        return hr;
    }
    mesh->name = path;
    // The current role carries no reference: the former current mesh stays listed and alive until
    // its own references are released.
    g_current = mesh;
    // Without an out pointer the mesh stays alive as the current one.
    if (out)
        *out = mesh;
    return S_OK;
}
