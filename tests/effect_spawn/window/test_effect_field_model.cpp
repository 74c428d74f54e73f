// Field models inside effects: shared by path, bounded, and faded uniformly or along y (a flat
// model takes the bottom alpha all over).
#include "tests/effect_spawn/window/effect_device_test.h"
#include "tests/graphics/window/graphics_fixture.h"

#include "effect_engine/effect.h"
#include "effect_engine/field_model.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/mesh/d3d_object.h"
#include "tests/support/test_paths.h"

namespace {

// Checks the gradient as (y - min) / (max - min), so y 5 between 2 and 6 gives 0.75. Equal bounds
// would divide by zero and reversed ones mean no model, so both give 0.
TEST(EffectFieldModelAlpha, GradientRunsAlongTheBoundsAndAFlatModelTakesZero)
{
    EffectFieldModel holder;
    holder.boundsMin[1] = 2.0f;
    holder.boundsMax[1] = 6.0f;
    EXPECT_FLOAT_EQ(FieldModelGradient(holder, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(FieldModelGradient(holder, 5.0f), 0.75f);
    holder.boundsMax[1] = 2.0f;
    EXPECT_EQ(FieldModelGradient(holder, 9.0f), 0.0f);
    holder.boundsMin[1] = 3.0e38f;
    holder.boundsMax[1] = -3.0e38f;  // nothing loaded
    EXPECT_EQ(FieldModelGradient(holder, 1.0f), 0.0f);
    // Without a model the setters only keep the values.
    SetFieldModelAlpha(holder, 0.5f);
    EXPECT_EQ(holder.alphaFrom, 0.5f);
    EXPECT_EQ(holder.alphaEase, nullptr);
    // A uniform alpha counts as a gradient with 0.5 at both ends, so this call finds nothing new
    // and sets no easing.
    SetFieldModelAlphaGradient(holder, 0.5f, 0.5f);
    EXPECT_EQ(holder.alphaEase, nullptr) << "the same values again change nothing";
    SetFieldModelAlphaGradient(holder, 1.0f, 0.25f);
    EXPECT_EQ(holder.alphaEase, EaseLinear);
    EXPECT_EQ(holder.alphaAxis, 1);
}

class EffectFieldModelOnDevice : public effect_test::EffectDeviceTest {};

// Mesh visitor that stores the alpha of the container's first vertex in out. Without a colour
// element or a successful lock it writes nothing, so the caller's start value shows that no vertex
// was read.
int first_vertex_alpha(D3DObject*, D3DFrame*, D3DMesh* container, void* out)
{
    ID3DXMesh* mesh = container->MeshData.pMesh;
    const int colour = FindVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
    BYTE* v = nullptr;
    // The offset is tested first, so a mesh without colours is never locked and the unlock pairs
    // with a lock that succeeded.
    if (colour >= 0 && SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v)))) {
        *static_cast<int*>(out) = static_cast<int>(*reinterpret_cast<D3DCOLOR*>(v + colour) >> 24);
        mesh->UnlockVertexBuffer();
    }
    return 0;
}

TEST_F(EffectFieldModelOnDevice, ModelsAreSharedByPathAndFaded)
{
    ASSERT_TRUE(device_ok);
    EffectFieldModel a, b;
    ASSERT_TRUE(LoadEffectFieldModel(a, L"efplate", kReadObjectMesh, false));
    ASSERT_TRUE(LoadEffectFieldModel(b, L"efplate", kReadObjectMesh, false));
    // Two loads of one path share a single map and count two references; passing true as the last
    // argument gives the third holder a map of its own.
    EXPECT_EQ(a.fieldMap, b.fieldMap);
    EXPECT_EQ(a.fieldMap->refCount, 2);
    EXPECT_FLOAT_EQ(a.boundsMin[0], -1.0f);
    EXPECT_FLOAT_EQ(a.boundsMax[2], 1.0f);
    EffectFieldModel fresh;
    ASSERT_TRUE(LoadEffectFieldModel(fresh, L"efplate", kReadObjectMesh, true));
    EXPECT_NE(fresh.fieldMap, a.fieldMap);
    EffectFieldModel missing;
    EXPECT_FALSE(LoadEffectFieldModel(missing, L"no_such_model", kReadObjectMesh, false));
    EXPECT_EQ(missing.fieldMap, nullptr);

    // The plate is flat in y: along y it takes the bottom alpha everywhere.
    SetFieldModelAlphaGradient(a, 1.0f, 0.5f);
    int alpha = -1;
    a.fieldMap->model->mesh->ForEachMeshContainer(first_vertex_alpha, &alpha);
    EXPECT_EQ(alpha, 127);
    // Giving up one holder lowers the count by one and leaves the map to the other.
    b.Release();
    EXPECT_EQ(a.fieldMap->refCount, 1);
}

} // namespace
