// Small procedural meshes of effects: open tubes (shock rings, pillars, funnels) and bands of a
// sphere (domes, shells), built at run time into a vertex and an index buffer of the default
// pool, coloured by a gradient from their first row of vertices to their last. C3DModel owns
// one; C3DModel::Shatter breaks it into flying triangle billboards.
//
// A failed buffer creation or index lock makes the building operation return false and leaves
// the model as it was (possibly empty): its effect keeps running and draws what there is. Buffers
// are not restored after a lost device. Game thread only.
//
// The vertices live in memory beside their buffer, which is dynamic: a change (an effect's alpha
// fades every frame) is made in memory, and the mesh's next draw writes them over the whole buffer
// with a discarding lock, so the device never waits for a draw that still reads the buffer. A mesh
// changed several times between two draws (a new tube's shape, colours and alpha; a colour and an
// alpha tween in one update) is written once, and one not drawn (a frame stepped without drawing)
// not at all. A lock that fails makes that draw fail.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "effect_engine/tween.h"
#include "engine/node/block_pool.h"

// Vertex of effect meshes: position, ARGB colour, texture coordinates.
struct EffectMeshVertex {
    float x, y, z;
    std::uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(EffectMeshVertex) == 24);
constexpr std::uint32_t kEffectMeshFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(kEffectMeshFVF == 322);

// A device buffer of n elements; the interface is released by the destructor.
template <class Interface> class CBuffer {
public:
    CBuffer() = default;
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;
    virtual ~CBuffer() { Release(); }
    // A new buffer for n elements (not kept), or null.
    virtual Interface* Create(std::uint32_t n) = 0;
    void Release()
    {
        if (m_buffer)
            m_buffer->Release();
        m_buffer = nullptr;
        m_count = 0;
    }

    Interface* m_buffer = nullptr;
    std::uint32_t m_count = 0;
    // The device the buffer was made through (a wrapping device hands out the buffers of the
    // device it wraps, which name that one as theirs).
    IDirect3DDevice9* m_madeOn = nullptr;
};

class CBasicVertexBuffer : public CBuffer<IDirect3DVertexBuffer9> {
public:
    IDirect3DVertexBuffer9* Create(std::uint32_t n) override;
    std::uint32_t m_fvf = kEffectMeshFVF;
    std::uint32_t m_stride = sizeof(EffectMeshVertex);
};

class CBasicIndexBuffer : public CBuffer<IDirect3DIndexBuffer9> {
public:
    IDirect3DIndexBuffer9* Create(std::uint32_t n) override;
    D3DFORMAT m_format = D3DFMT_INDEX16;
    std::uint32_t m_indexSize = 2;
};

// A mesh that ends leaves its buffers to the next mesh of the same size and grid (see
// ReleaseEffectMeshPool): rings and pillars start a tube every few hundredths of a second. The
// mesh and its vertices in memory take their blocks from the small-block pool (a tube's are under
// 1 KB), so a tube made and ended takes no block of the heap.
struct EffectMesh : tovel::block_pool::pooled_t {
    EffectMesh() = default;
    EffectMesh(const EffectMesh&) = delete;
    EffectMesh& operator=(const EffectMesh&) = delete;
    ~EffectMesh();

    D3DPRIMITIVETYPE m_type = D3DPT_TRIANGLELIST;
    CBasicVertexBuffer m_vertices;
    CBasicIndexBuffer m_indices;
    // The vertex buffer's contents (m_vertices.m_count x m_vertices.m_stride bytes).
    std::vector<std::uint8_t, tovel::block_pool::allocator_t<std::uint8_t>> m_vertexBytes;
    // The grid whose triangles the index buffer holds as CreateGrid writes them (segments << 16 |
    // rows), 0 for any other contents.
    std::uint32_t m_indexGrid = 0;
    // The vertex buffer does not hold m_vertexBytes yet: they changed after it was last written.
    bool m_vertexBufferBehind = false;

    // Draws every triangle of the buffers, the vertices written first when they changed; false
    // when a device call fails.
    bool Draw();
};

// Releases the buffers that ended meshes left for new ones (the release of all effects does).
void ReleaseEffectMeshPool();

class C3DModel {
public:
    C3DModel() = default;
    C3DModel(const C3DModel&) = delete;
    C3DModel& operator=(const C3DModel&) = delete;
    virtual ~C3DModel();

    // A grid of rows x segments quads: (rows + 1)(segments + 1) vertices, left to the caller.
    // At most 65535 vertices (16-bit indices); segments and rows at least 1.
    bool CreateGrid(int segments, int rows);
    // An open tube: the first row a ring of radius `top` at height 1, the last of radius
    // `bottom` at height 0; texture coordinates (i / segments, row).
    bool CreateTube(int segments, float top, float bottom);
    // Rows of the unit sphere from latitude `from` to `to` (0 is the top, pi the bottom).
    bool CreateSphereBand(int segments, int rows, float from, float to);
    // Every row takes first + (last - first) x ease(row / rows), each channel 0..1.
    bool SetColorGradient(const float first[4], const float last[4], EaseFn ease);
    // Every row's alpha byte: first + (int)(ease(row / rows) (last - first)), held to 0..255.
    bool SetAlphaGradient(int first, int last, EaseFn ease);
    // Every vertex takes the colour (or only its alpha byte).
    bool FillColor(std::uint32_t argb);
    bool FillAlpha(int alpha);
    // New buffer sizes, keeping what fits of the old contents.
    bool Resize(std::uint32_t vertexCount, std::uint32_t indexCount);
    // Draws the mesh with lighting off where its vertices carry no normals: under a guard of its
    // own, or, in the effects' walk's run (draw_context.h), held in the run, so the tubes of a run
    // read it once.
    bool Draw(bool inRun = false);
    // Breaks the mesh into triangle billboards of `kind` that fly apart from its centre, after
    // the positions through `positions` and the texture coordinates through `uvs` (either may be
    // null). Lifetimes (0.6 r + 0.7) x life, speeds (0.6 r + 0.7) x speed.
    bool Shatter(const wchar_t* texture, int kind, const D3DMATRIX* positions, const D3DMATRIX* uvs, double life,
                 float speed);

    std::uint32_t VertexCount() const;
    std::uint32_t IndexCount() const;

    std::unique_ptr<EffectMesh> m_mesh;
    std::int32_t m_segments = 0;
    std::int32_t m_rows = 0;
    std::uint32_t m_color = 0xFFFFFFFFu;

private:
    // The vertices in memory, to read and change; ChangedVertices has the next draw write them.
    EffectMeshVertex* LockVertices();
    void ChangedVertices();
    // Fills the rows of a grid from a function of (row fraction, segment fraction).
    template <class Place> bool FillGrid(Place place);
};

// Channels 0..1 to ARGB, each held to 0..1 and rounded (x 255 + 0.5, truncated).
std::uint32_t GradientARGB(const float channels[4]);
