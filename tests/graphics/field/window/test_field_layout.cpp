// Vertex layouts of field materials on a real device: tangent frames computed from texture
// coordinates and turned for the normal-map effect, the elements a switch adds, and meshes a plain
// material leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "graphics/field/field_layout.h"
#include "graphics/field/field_model.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/mesh/skinning_pool.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

// Fourteen packed floats, 56 bytes. mesh_of copies vertices in raw, so a member's place here must
// match its byte offset in kFrameDeclaration.
struct FrameVertex {
    float p[3], n[3], uv[2], t[3], b[3];
};

// Offsets follow FrameVertex: 12 bytes for the position, 12 for the normal, 8 for the coordinates,
// then the tangent at 32 and the binormal at 44. Changing one side without the other would make
// the tests read the wrong elements.
const D3DVERTEXELEMENT9 kFrameDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    {0, 44, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
    D3DDECL_END(),
};

// 32 bytes, in the order a fixed vertex format of position, normal and one coordinate set lays
// them out.
struct PlainVertex {
    float p[3], n[3], uv[2];
};

// The tests share two helpers: mesh_of builds a mesh from an array of vertices and read copies one
// vertex back out, both without any conversion. The caller of mesh_of owns the mesh, and gets null
// when it cannot be created.
class FieldLayout : public DeviceTest {
protected:
    // One face of three vertices in a mesh of the declaration.
    template <class Vertex>
    ID3DXMesh* mesh_of(const D3DVERTEXELEMENT9* declaration, const Vertex (&vertices)[3])
    {
        ID3DXMesh* mesh = nullptr;
        if (FAILED(D3DXCreateMesh(1, 3, D3DXMESH_SYSTEMMEM, declaration, device(), &mesh)))
            return nullptr;
        void* data = nullptr;
        mesh->LockVertexBuffer(0, &data);
        // The parameter is a reference to an array, so sizeof covers all three vertices (168 bytes
        // for FrameVertex) and not a pointer.
        std::memcpy(data, vertices, sizeof vertices);
        mesh->UnlockVertexBuffer();
        // The mesh is created without the 32-bit index option, so its indices are 16-bit words.
        WORD* indices = nullptr;
        mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&indices));
        indices[0] = 0, indices[1] = 1, indices[2] = 2;
        mesh->UnlockIndexBuffer();
        return mesh;
    }
    // The caller passes the stride, which must be the mesh's real bytes per vertex: vertex 2 of a
    // 56-byte layout starts at byte 112. The vertex is copied out because the pointer is valid
    // only until the unlock.
    template <class Vertex> Vertex read(ID3DXMesh* mesh, int index, int stride)
    {
        Vertex out{};
        void* data = nullptr;
        mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
        std::memcpy(&out, static_cast<const BYTE*>(data) + index * stride, sizeof out);
        mesh->UnlockVertexBuffer();
        return out;
    }
};

// Compares with a small tolerance, since the frames come from cross products and rotations in
// floating point. The label tells which slot was wrong.
void expect_vector(const float* v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v[0], x, 1e-5) << what;
    EXPECT_NEAR(v[1], y, 1e-5) << what;
    EXPECT_NEAR(v[2], z, 1e-5) << what;
}

} // namespace

TEST_F(FieldLayout, TheTangentFrameIsTurnedForTheEffect)
{
    // A machine without a usable device skips the test instead of failing it.
    if (!device_ok)
        GTEST_SKIP() << "no device";
    // The normal and tangent put in, then the contents expected in the tangent and binormal slots
    // afterwards.
    struct Case {
        float n[3], t[3];
        float tangent[3], binormal[3];
    };
    // tangent' = t x n; binormal' = t turned about n by atan2(-n.z, n.x).
    const Case cases[] = {
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
        {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        FrameVertex v[3] = {};
        // The binormal slot goes in as zeros, so what is found there later must have been worked
        // out from the normal and tangent. With n = (0, 0, 1) the angle is atan2(-1, 0), a quarter
        // turn back, which takes t = (1, 0, 0) to (0, -1, 0).
        for (FrameVertex& x : v) {
            std::memcpy(x.n, c.n, sizeof x.n);
            std::memcpy(x.t, c.t, sizeof x.t);
        }
        v[1].p[0] = 1, v[2].p[2] = 1;
        ID3DXMesh* mesh = mesh_of(kFrameDeclaration, v);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(FixTangentFrame(mesh), S_OK);
        // The last vertex is read, so the turn must have walked the whole buffer at the right
        // stride.
        const auto out = read<FrameVertex>(mesh, 2, sizeof(FrameVertex));
        expect_vector(out.t, c.tangent[0], c.tangent[1], c.tangent[2], "tangent slot");
        expect_vector(out.b, c.binormal[0], c.binormal[1], c.binormal[2], "binormal slot");
        mesh->Release();
    }
}

TEST_F(FieldLayout, TangentsFollowTextureCoordinatesAcrossTheFace)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    // A floor face: u grows along x, v along z, the normal up.
    FrameVertex v[3] = {{{0, 0, 0}, {0, 1, 0}, {0, 0}, {}, {}},
                        {{0, 0, 2}, {0, 1, 0}, {0, 1}, {}, {}},
                        {{2, 0, 0}, {0, 1, 0}, {1, 0}, {}, {}}};
    // The tangent and binormal go in as zeros. One step of u spans two units of x, yet a length of
    // 1 is expected below, so the results must be normalised.
    ID3DXMesh* mesh = mesh_of(kFrameDeclaration, v);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(ComputeFieldTangents(mesh), S_OK);
    for (int i = 0; i < 3; ++i) {
        const auto out = read<FrameVertex>(mesh, i, sizeof(FrameVertex));
        expect_vector(out.t, 1, 0, 0, "tangent along u");
        expect_vector(out.b, 0, 0, 1, "binormal along v");
    }
    mesh->Release();
}

// A mesh without tangent and binormal elements is refused by both functions, and FixTangentFrame
// refuses a null mesh too.
TEST_F(FieldLayout, FramesNeedTheirElements)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device(), &mesh),
              S_OK);
    EXPECT_EQ(FixTangentFrame(mesh), E_FAIL);
    EXPECT_EQ(ComputeFieldTangents(mesh), E_FAIL);
    EXPECT_EQ(FixTangentFrame(nullptr), E_FAIL);
    mesh->Release();
}

TEST_F(FieldLayout, SwitchesGrowTheLayoutAndPlainMaterialsKeepIt)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    const PlainVertex v[3] = {{{0, 0, 0}, {0, 1, 0}, {0, 0}},
                              {{0, 0, 1}, {0, 1, 0}, {0, 1}},
                              {{1, 0, 0}, {0, 1, 0}, {1, 0}}};
    // This size has room for the longest declaration a vertex format can give, with its end
    // marker.
    D3DVERTEXELEMENT9 plain[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, plain), S_OK);
    // Gives the container a new mesh each time, so no case sees the layout another one grew. The
    // tests release the container only, not the mesh in it.
    auto container_of = [&]() {
        D3DMesh* c = D3DMesh::Create();
        c->MeshData.Type = D3DXMESHTYPE_MESH;
        c->MeshData.pMesh = mesh_of(plain, v);
        return c;
    };
    FieldSubset subset;
    subset.vertices = {0, 1, 2};
    SFieldMaterialExtend material;
    // The two values differ so that swapped axes would show: u is scaled by 2 and v by 3.
    material.multiLayerValue1 = 2.0f;
    material.multiLayerValue2 = 3.0f;

    // A plain material: the very mesh stays.
    D3DMesh* c = container_of();
    // Kept to compare addresses: a mesh rebuilt with the same layout would fail the check too.
    ID3DXMesh* before = c->MeshData.pMesh;
    PrepareFieldVertexLayout(c, &subset, MATERIAL_OPAQUE, &material, false);
    PrepareFieldVertexLayout(c, &subset, MATERIAL_OPAQUE, &material, true);
    EXPECT_EQ(c->MeshData.pMesh, before);
    c->Release();

    // "@multi" without shaders: a white colour and a second coordinate set, scaled per subset vertex.
    c = container_of();
    PrepareFieldVertexLayout(c, &subset, MATERIAL_MULTI, &material, false);
    EXPECT_EQ(c->MeshData.pMesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2));
    // Mirrors the vertex format checked above, where the diffuse colour comes between the normal
    // and the coordinates: 44 bytes.
    struct Grown {
        float p[3], n[3];
        D3DCOLOR colour;
        float uv[2], uv2[2];
    };
    // Vertex 0 has coordinates (0, 0) and could not show a scale. Vertex 1 has (0, 1) and becomes
    // (0, 3); vertex 2 has (1, 0) and becomes (2, 0).
    const auto second = read<Grown>(c->MeshData.pMesh, 1, sizeof(Grown));
    EXPECT_EQ(second.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(second.uv2[0], 0.0f);
    EXPECT_FLOAT_EQ(second.uv2[1], 3.0f);
    const auto third = read<Grown>(c->MeshData.pMesh, 2, sizeof(Grown));
    EXPECT_FLOAT_EQ(third.uv2[0], 2.0f);
    EXPECT_FLOAT_EQ(third.uv2[1], 0.0f);
    c->Release();

    // "@normalmap" with shaders: colour, tangent and binormal elements, the frame already turned.
    c = container_of();
    PrepareFieldVertexLayout(c, &subset, MATERIAL_NORMALMAP, &material, true);
    ID3DXMesh* grown = c->MeshData.pMesh;
    // A negative offset means that the element is absent, so zero or more means it was found.
    EXPECT_GE(FindVertexElementOffset(grown, D3DDECLUSAGE_COLOR, 0), 0);
    const int tangent = FindVertexElementOffset(grown, D3DDECLUSAGE_TANGENT, 0);
    const int binormal = FindVertexElementOffset(grown, D3DDECLUSAGE_BINORMAL, 0);
    ASSERT_GE(tangent, 0);
    ASSERT_GE(binormal, 0);
    EXPECT_LT(FindVertexElementOffset(grown, D3DDECLUSAGE_TEXCOORD, 1), 0);
    void* data = nullptr;
    ASSERT_EQ(grown->LockVertexBuffer(D3DLOCK_READONLY, &data), S_OK);
    float t[3], b[3];
    // Reads vertex 0, so the element's offset alone is the address. The offsets are looked up, so
    // the test does not depend on the order of the added elements.
    std::memcpy(t, static_cast<const BYTE*>(data) + tangent, sizeof t);
    std::memcpy(b, static_cast<const BYTE*>(data) + binormal, sizeof b);
    grown->UnlockVertexBuffer();
    // Before the turn: tangent +x (u), binormal +z (v); after it the slots hold (0, 0, 1), (1, 0, 0).
    expect_vector(t, 0, 0, 1, "tangent slot");
    expect_vector(b, 1, 0, 0, "binormal slot");
    // A second subset of the same mesh adds nothing more.
    PrepareFieldVertexLayout(c, &subset, MATERIAL_NORMALMAP, &material, true);
    EXPECT_EQ(c->MeshData.pMesh, grown);
    c->Release();

    // "@bump" keeps the vertex colours it found.
    c = container_of();
    SFieldMaterialExtend bump;
    PrepareFieldVertexLayout(c, &subset, MATERIAL_BUMP, &bump, false);
    // Three vertices at four bytes each, 12 bytes. The size is asserted first because the copy
    // below reads from the buffer.
    ASSERT_EQ(bump.buffer.size(), 3 * sizeof(D3DCOLOR));
    D3DCOLOR kept = 0;
    std::memcpy(&kept, bump.buffer.data(), sizeof kept);
    EXPECT_EQ(kept, 0xFFFFFFFFu);
    c->Release();
}

namespace {

// Copies the whole vertex buffer for an exact comparison. If the lock fails, the result keeps its
// full size and holds zeros.
std::vector<BYTE> vertex_bytes(ID3DXMesh* mesh)
{
    std::vector<BYTE> bytes(size_t(mesh->GetNumBytesPerVertex()) * mesh->GetNumVertices());
    void* data = nullptr;
    if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) {
        std::memcpy(bytes.data(), data, bytes.size());
        mesh->UnlockVertexBuffer();
    }
    return bytes;
}

// The drawn vertices that a skinning of a fresh copy of the container gives (its source read anew),
// with the container's bones as they stand.
std::vector<BYTE> skinned_afresh(D3DObject* owner, D3DMesh* container)
{
    // Returns an empty vector when the clone or its skinning fails, which callers can tell from
    // real vertices. The clone takes the container's bones so that both are skinned to the same
    // pose.
    D3DMesh* fresh = container->Clone();
    if (fresh == nullptr)
        return {};
    fresh->bone_matrices = container->bone_matrices;
    std::vector<BYTE> drawn;
    if (SUCCEEDED(D3D_SkinNow(owner, fresh)))
        drawn = vertex_bytes(fresh->MeshData.pMesh);
    fresh->Release();
    return drawn;
}

} // namespace

// A skinned figure skins from its source vertices as they stand after each change the game makes
// of them (a layout grown for a material, vertex alpha written, a vertex moved in place), and a
// duplicate from its own: the drawn vertices are every time the bits that a fresh copy of the
// figure's mesh, its source read anew, is skinned to.
TEST_F(FieldLayout, ASkinnedFiguresDrawnVerticesFollowEachChangeOfItsSource)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    D3DObject* figure = D3D_LoadObject(marovel::test::source_path(L"tests/graphics/data/character.x").c_str(), 0);
    ASSERT_NE(figure, nullptr);
    D3DMesh* body = first_container(figure);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->pSkinInfo, nullptr);
    D3DFrame* head = D3DObject::FindFrame(figure->root, "Head");
    ASSERT_NE(head, nullptr);
    FieldSubset subset;
    // Includes vertex 7, which a later step moves.
    subset.vertices = {0, 1, 2, 3, 4, 5, 6, 7};
    SFieldMaterialExtend material;
    material.multiLayerValue1 = 2.0f;
    material.multiLayerValue2 = 3.0f;
    // The steps run in order on one figure and their changes add up, so the later ones work on a
    // source that has already grown. An ASSERT inside a step leaves only that lambda; the loop
    // goes on.
    struct step_t {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"the first skinning", [] {}},
        {"the head lifted", [&] {
             // _42 is the height in the frame's translation. The matrix is written directly, so
             // TouchTransform follows it, before the loop's UpdateTransform.
             head->TransformationMatrix._42 += 1.0f;
             figure->TouchTransform();
         }},
        {"a multi-layer material grows the source's layout", [&] {
             const DWORD stride = body->source_mesh->GetNumBytesPerVertex();
             PrepareFieldVertexLayout(body, &subset, MATERIAL_MULTI, &material, false);
             ASSERT_GT(body->source_mesh->GetNumBytesPerVertex(), stride);
         }},
        {"the head lifted again", [&] {
             head->TransformationMatrix._42 += 1.0f;
             figure->TouchTransform();
         }},
        {"vertex alpha written into the source", [&] { ASSERT_EQ(body->SetAlpha(64), S_OK); }},
        {"a vertex of the source moved in place", [&] {
             BYTE* data = nullptr;
             ASSERT_EQ(body->source_mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&data)), S_OK);
             float x = 0;
             // The stride is asked for again because the multi-layer step made it larger. The
             // position comes first in a vertex, so its x is at the vertex's start.
             const size_t at = size_t(7) * body->source_mesh->GetNumBytesPerVertex();
             std::memcpy(&x, data + at, sizeof x);
             x += 0.5f;
             std::memcpy(data + at, &x, sizeof x);
             body->source_mesh->UnlockVertexBuffer();
             // The write went through a bare lock on the mesh, so the container is told of it,
             // once the buffer is unlocked.
             body->SourceVerticesChanged();
         }},
    };
    for (const step_t& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The order matters: the change, then the frames' transforms, then the skinning, and only
        // then the fresh copy, which borrows the bones as they stand.
        figure->UpdateTransform(0);
        ASSERT_EQ(D3D_SkinNow(figure, body), S_OK);
        const std::vector<BYTE> expected = skinned_afresh(figure, body);
        ASSERT_FALSE(expected.empty());
        // Compared byte for byte, without a tolerance: both sides must come from the same source
        // bytes and bones.
        EXPECT_EQ(vertex_bytes(body->MeshData.pMesh), expected);
    }
    D3DObject* copy = figure->Duplicate();
    ASSERT_NE(copy, nullptr);
    D3DMesh* copied = first_container(copy);
    ASSERT_NE(copied, nullptr);
    // The copy must own its source vertices; with a shared mesh, a change to one figure would
    // reach the other.
    ASSERT_NE(copied->source_mesh, body->source_mesh);
    D3DFrame* copied_head = D3DObject::FindFrame(copy->root, "Head");
    ASSERT_NE(copied_head, nullptr);
    // Moves the copy's head by another amount, so drawn vertices left over from the figure's pose
    // would not match.
    copied_head->TransformationMatrix._42 -= 1.5f;
    copy->TouchTransform();
    copy->UpdateTransform(0);
    ASSERT_EQ(D3D_SkinNow(copy, copied), S_OK);
    const std::vector<BYTE> expected = skinned_afresh(copy, copied);
    EXPECT_EQ(vertex_bytes(copied->MeshData.pMesh), expected) << "the duplicate";
    copy->Release();
    figure->Release();
}
