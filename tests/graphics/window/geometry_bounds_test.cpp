// Bounding boxes of mesh vertices: the whole mesh, the same moved by a matrix, and only the
// vertices an index list names (an index past the vertices names none).
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <vector>

#include "graphics/field/geometry.h"
#include "tests/graphics/window/graphics_fixture.h"

namespace {

using graphics_test::DeviceTest;

// Four positions, one a long way out on negative x.
ID3DXMesh* make_mesh(IDirect3DDevice9* device)
{
    ID3DXMesh* mesh = nullptr;
    if (FAILED(D3DXCreateMeshFVF(2, 4, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, device, &mesh)))
        return nullptr;
    D3DXVECTOR3* v = nullptr;
    if (SUCCEEDED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)))) {
        v[0] = D3DXVECTOR3(1, 2, 3);
        v[1] = D3DXVECTOR3(-10, 0, 1);
        v[2] = D3DXVECTOR3(4, -5, 6);
        v[3] = D3DXVECTOR3(2, 8, -7);
        mesh->UnlockVertexBuffer();
    }
    return mesh;
}

void expect_vector(const D3DXVECTOR3& got, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(got.x, x);
    EXPECT_FLOAT_EQ(got.y, y);
    EXPECT_FLOAT_EQ(got.z, z);
}

TEST_F(DeviceTest, MeshBoundsCoverEveryVertexAndFollowTheMatrix)
{
    ID3DXMesh* mesh = make_mesh(device());
    ASSERT_NE(mesh, nullptr);
    D3DXVECTOR3 lo, hi;
    ASSERT_EQ(ComputeMeshBounds(mesh, &lo, &hi, nullptr), S_OK);
    expect_vector(lo, -10, -5, -7);
    expect_vector(hi, 4, 8, 6);

    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 100, 0, -1);
    ASSERT_EQ(ComputeMeshBounds(mesh, &lo, &hi, &move), S_OK);
    expect_vector(lo, 90, -5, -8);
    expect_vector(hi, 104, 8, 5);
    mesh->Release();
}

TEST_F(DeviceTest, SubsetBoundsCoverOnlyTheNamedVertices)
{
    ID3DXMesh* mesh = make_mesh(device());
    ASSERT_NE(mesh, nullptr);
    D3DXVECTOR3 lo, hi;
    ASSERT_EQ(ComputeSubsetBounds(mesh, {0, 2, 2, 99}, &lo, &hi), S_OK);
    expect_vector(lo, 1, -5, 3);
    expect_vector(hi, 4, 2, 6);
    mesh->Release();
}

} // namespace
