// Mesh collision: walkable ground for an upright body (a vertical capsule given by a radius and a
// height). A CollisionMesh is built from a D3DX mesh (or from plain arrays): the faces that do not
// point downwards are floor, and the edges that belong to one face only form the wall outline,
// linked vertex to vertex with a corner value at each outline vertex (above 0 where the outline
// turns towards the floor, below 0 where a vertex juts into it).
//
// Bodies are plain CollisionQuery values owned by their callers: CollisionPlace puts one on the
// mesh, CollisionMove walks it in steps no longer than 0.9 x its radius, sliding along the
// outline and keeping its radius from jutting corners. A body whose flag bit 0 is set moves
// freely (falls) until it reaches the floor under it; floor faces whose material is pure red keep
// it free.
//
// Every mesh is in one program-wide list from construction to destruction; the most recently
// loaded one is the current mesh, and a dying current mesh hands that role to the first mesh
// still listed. Meshes are reference counted by hand (Release destroys at zero).
// Threads: main thread only; the searches keep their scratch state (visited flags, best distance)
// in the mesh, so searches on one mesh cannot overlap.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include <array>
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

struct CollisionOutlinePoint {
    // Outgoing edge normal . toPrevious: > 0 convex (the moved edges meet), < 0 the vertex juts
    // into the floor, 0 on a straight run.
    float corner = 0;
    float inAngle = 0;
    float outAngle = 0;
    D3DXVECTOR3 toPrevious{0, 0, 0};
    D3DXVECTOR3 toNext{0, 0, 0};
    std::uint16_t previous = 0;
    std::uint16_t next = 0;
    int face = 0;
    int linked = 0;
    int edge = 0;
    D3DXVECTOR3 inNormal{0, 0, 0};
    D3DXVECTOR3 outNormal{0, 0, 0};
};

// The plain form a collision mesh is built from: positions, 16-bit triangles, a material per face
// (attribute id) and the materials' diffuse colours.
struct CollisionMeshData {
    std::vector<D3DXVECTOR3> points;
    std::vector<std::uint16_t> indices;  // three a face
    std::vector<DWORD> faceAttributes;    // one a face; empty: every face material 0
    std::vector<D3DMATERIAL9> materials;
    // The neighbour across each face edge (0xFFFFFFFF: none); empty: faces are joined where
    // their edges' end points lie at exactly the same positions.
    std::vector<std::array<DWORD, 3>> adjacency;
};

class CollisionMesh {
public:
    CollisionMesh();
    ~CollisionMesh();
    CollisionMesh(const CollisionMesh&) = delete;
    CollisionMesh& operator=(const CollisionMesh&) = delete;

    void AddRef() { ++refCount; }
    // Drops one reference; destroys the mesh at zero. Returns the new count.
    int Release();

    // Rebuilds everything from a mesh with 16-bit indices (materials may be null).
    HRESULT SetCollisionFromMesh(ID3DXMesh* mesh, const D3DXMATERIAL* materials, DWORD materialCount);
    // The same from plain arrays.
    HRESULT SetCollisionFromData(const CollisionMeshData& data);

    int FaceCount() const { return int(faces.size()); }
    bool IsOutlineEdge(int face, int edge) const { return adjacency[face][edge] >= faces.size(); }
    const D3DXVECTOR3& Corner(int face, int k) const { return points[faces[face][k]]; }

    // Scratch flags of the searches.
    void ClearVisited();
    bool FaceVisited(int face) const;
    void MarkFace(int face);
    bool EdgeVisited(int face, int edge) const;
    void MarkEdge(int face, int edge);

    int refCount = 1;
    std::wstring name;
    std::vector<D3DXATTRIBUTERANGE> attributes;
    std::vector<D3DMATERIAL9> materials;
    std::vector<std::array<std::uint16_t, 3>> faces;
    std::vector<std::array<DWORD, 3>> adjacency;
    std::vector<D3DXVECTOR3> points;
    std::vector<D3DXVECTOR3> normals;
    std::vector<std::uint32_t> visited;
    std::vector<D3DXVECTOR3> faceCentroid;
    std::vector<D3DXVECTOR3> faceBoxCentre;
    std::vector<float> faceRadius;
    // Face normal, then the inward horizontal normal of each edge.
    std::vector<std::array<D3DXVECTOR3, 4>> faceNormals;
    std::vector<D3DXPLANE> facePlane;
    std::vector<std::vector<std::uint16_t>> floorFacesByMaterial;
    std::vector<std::vector<std::uint16_t>> facesByMaterial;
    std::vector<int> faceMaterial;
    float bestDistance = FLT_MAX;
    int sizeX = 64, sizeY = 64;
    std::vector<CollisionOutlinePoint> outline;

private:
    HRESULT Build(const std::vector<DWORD>& faceAttributes, const std::vector<std::array<DWORD, 3>>& given);
    bool CreateFaceInfo(const std::vector<DWORD>& faceAttributes);
    bool CreatePointInfo();
    void Clear();
};

// A face is floor when its normal's y exceeds this (the float of cos(float pi/2) in double).
float CollisionFloorLimit();

// Loads the X file of a (resolved) path as a collision mesh and makes it current; the out
// pointer (may be null) gets the mesh with one reference for the caller.
HRESULT Collision_Load(const wchar_t* path, CollisionMesh** out);
// The current collision mesh (not a new reference), or null.
CollisionMesh* CurrentCollisionMesh();
// Every live collision mesh, oldest first.
const std::vector<CollisionMesh*>& CollisionMeshes();

// The next outline edge around vertex v from face f excluding edge e: its face (edge through the
// out argument), or -1 when the walk comes back to f.
int FindNextOutlineEdge(const CollisionMesh& mesh, int face, int edge, int vertex, int* outEdge);

// One body.
struct CollisionQuery {
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 floorPoint{0, 0, 0};
    float radius = 0;
    float height = 0;
    int face = -1;
    std::int32_t spare[3] = {-1, -1, -1};
    int wallFace = -1;
    int wallEdge = -1;
    // Bit 0: moving freely. Bits 1 and 2 are cleared when a query starts.
    std::uint32_t flags = 0;
};
constexpr std::uint32_t COLLISION_FREE = 0x1;

// Puts a body at a point of the mesh; the face, or -1 (the body then keeps its state).
int CollisionPlace(CollisionMesh* mesh, CollisionQuery& body, const D3DXVECTOR3& point);
// Moves a body (mesh null: the current one at each step); the face of the last step, or -1.
int CollisionMove(CollisionMesh* mesh, CollisionQuery& body, const D3DXVECTOR3& move);
// One step of movement; updates the body in place and returns its face, or -1.
int MoveStep(CollisionMesh* mesh, CollisionQuery& body, const D3DXVECTOR3& move);
// The steps CollisionMove splits a move into for a radius: whole at once when 0.9 x radius is not
// below its length (or the radius is not positive), else n full steps and the remainder.
void SplitCollisionMove(float radius, const D3DXVECTOR3& move, std::vector<D3DXVECTOR3>* steps);

// The searches, for tests and tools (the flood searches expect cleared flags and bestDistance).
int FindFloorUnder(CollisionMesh& mesh, D3DXVECTOR3* point, float* distance, const CollisionQuery& query);
int FindFloorAt(CollisionMesh& mesh, const D3DXVECTOR3& point);
int FindNearestOutline(CollisionMesh& mesh, D3DXVECTOR3* point, float* distance, const CollisionQuery& query);
int ResolvePosition(CollisionMesh& mesh, D3DXVECTOR3* position, const CollisionQuery& query);
