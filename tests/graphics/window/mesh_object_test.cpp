// X-file models on a real device: loading with materials, textures and user data, the registry
// by name, drawing, per-vertex alpha, duplication, software skinning and bad files.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

// The value is ARGB: opaque, no red, full green and blue. The position is ignored, so the whole
// picture is one colour and filtering cannot change what a pixel test reads.
uint32_t cyan(UINT, UINT) { return 0xFF00FFFF; }

// Binary mode keeps the line ends as stored, which the multi-line searches in the tests below
// depend on. A file that cannot be opened yields an empty string; a later replace at a failed find
// then throws std::out_of_range.
std::string read_text(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An existing file is overwritten, so a test may reuse one path for several contents. The stream
// closes on return, so a load that follows reads the complete text.
void write_text(const std::wstring& path, const std::string& text)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out << text;
}

// Position of vertex v of a mesh.
D3DXVECTOR3 vertex(ID3DXMesh* mesh, DWORD v)
{
    BYTE* data = nullptr;
    D3DXVECTOR3 p(0, 0, 0);
    // If the lock fails, p keeps its zeros and the caller sees the origin.
    if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data)))) {
        // The position is taken from the first bytes of the vertex, so the layout must begin with
        // it. v must be below the mesh's vertex count, and the copy has to happen before the
        // unlock ends the pointer's validity.
        std::memcpy(&p, data + size_t(v) * mesh->GetNumBytesPerVertex(), sizeof p);
        mesh->UnlockVertexBuffer();
    }
    return p;
}

// Returns 0 both for a mesh without a colour element and for a failed lock. The tests expect white
// with some alpha, so even alpha 0 (0x00FFFFFF) stays distinct from that 0.
D3DCOLOR vertex_colour(ID3DXMesh* mesh, DWORD v)
{
    const int offset = FindVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
    BYTE* data = nullptr;
    D3DCOLOR c = 0;
    if (offset >= 0 && SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data)))) {
        std::memcpy(&c, data + size_t(v) * mesh->GetNumBytesPerVertex() + offset, sizeof c);
        mesh->UnlockVertexBuffer();
    }
    return c;
}

// Fixture for tests that load models: it supplies a scratch folder for edited copies, the two test
// models and a fixed camera.
class MeshObjectTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        folder = marovel::test::scratch_folder(L"graphics_meshes");
    }
    void TearDown() override
    {
        // Catches objects left behind when an ASSERT returns from a test early. They hold device
        // meshes, so they go before the base fixture's teardown.
        D3D_ReleaseObjects();
        DeviceTest::TearDown();
    }
    // The three-panel model beside its texture in the scratch folder.
    std::wstring panels()
    {
        const std::wstring path = folder + L"\\three_materials.x";
        write_text(path, read_text(marovel::test::source_path(L"tests/graphics/data/three_materials.x")));
        // The third material's missing.bmp is deliberately not written here, because a test checks
        // that a material with an absent picture gets no texture.
        write_picture(folder, L"panel.bmp", GUID_ContainerFormatBmp, 8, 8, cyan);
        return path;
    }
    std::wstring character() { return marovel::test::source_path(L"tests/graphics/data/character.x"); }

    // Orthographic camera over x in [-3, 3], y in [-1.5, 1.5]; lighting by the materials' ambient.
    void camera()
    {
        D3DXMATRIX identity, projection;
        D3DXMatrixIdentity(&identity);
        // Six units span the width, so a world x lands at (x + 3) / 6 of the screen: -2, 0 and 2
        // fall at one sixth, one half and five sixths, where the tests sample the panels.
        D3DXMatrixOrthoLH(&projection, 6.0f, 3.0f, 0.0f, 10.0f);
        D3D_SetTransform(D3DTS_VIEW, identity);
        D3D_SetTransform(D3DTS_PROJECTION, projection);
        device()->SetRenderState(D3DRS_LIGHTING, TRUE);
        // White ambient light leaves a material's ambient colour undimmed, and with blending off
        // alpha has no say, so the tests can compare against plain colours.
        device()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
        device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
    std::wstring folder;
};

} // namespace

TEST_F(MeshObjectTest, ThreeMaterialsLoadWithTheirNamesAndTextures)
{
    HRESULT hr = E_FAIL;
    D3DObject* object = D3D_LoadObject(panels().c_str(), D3DXMESH_MANAGED, &hr);
    ASSERT_NE(object, nullptr) << std::hex << hr;
    EXPECT_EQ(object->name, L"three_materials.x");
    // Lookup ignores letter case, while the stored name keeps the case of the file name.
    EXPECT_EQ(D3D_FindObject(L"THREE_MATERIALS.X"), object);
    EXPECT_FALSE(object->HasAnimation());

    D3DMesh* mesh = first_container(object);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->NumMaterials, 3u);
    EXPECT_EQ(mesh->material_names, (std::vector<std::string>{"", "Green", "Blue"}));
    EXPECT_NE(mesh->textures[0], nullptr);
    EXPECT_EQ(mesh->textures[1], nullptr);  // "#Green.png" names no texture
    EXPECT_EQ(mesh->textures[2], nullptr);  // missing.bmp is not there
    for (DWORD i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh->pMaterials[i].pTextureFilename, nullptr);
        // The ambient colour must follow the diffuse one, since camera() lights the models through
        // ambient alone.
        EXPECT_EQ(mesh->pMaterials[i].MatD3D.Ambient.g, mesh->pMaterials[i].MatD3D.Diffuse.g);
    }
    EXPECT_EQ(mesh->pSkinInfo, nullptr);

    MaterialSearch search;
    // The lower-case name must still match "Green", the second material, hence index 1.
    search.name = "green";
    object->ForEachMeshContainer(CollectMeshesWithMaterial, &search);
    EXPECT_EQ(search.index, 1);
    ASSERT_EQ(search.containers.size(), 1u);
    EXPECT_EQ(search.containers[0], mesh);
    object->Release();
    EXPECT_EQ(D3D_FindObject(L"three_materials.x"), nullptr);
    // The counts show that the single Release freed the object together with its mesh, not just
    // its registry entry.
    EXPECT_EQ(D3D_LiveObjectCount(), 0u);
    EXPECT_EQ(D3D_LiveMeshCount(), 0u);
}

// The first panel gets its colour from the cyan texture, the other two from their materials, so
// one image checks both paths.
TEST_F(MeshObjectTest, PanelsDrawInTheirMaterialColours)
{
    D3DObject* object = D3D_LoadObject(panels().c_str(), D3DXMESH_MANAGED);
    ASSERT_NE(object, nullptr);
    begin_frame();
    camera();
    object->UpdateTransform(0);
    EXPECT_EQ(object->Render(), S_OK);
    const auto image = read_back();
    end_frame();
    const int y = kHeight / 2;
    EXPECT_TRUE(near_colour(pixel(image, kWidth / 6, y), 0x00FFFF, 8)) << std::hex << pixel(image, kWidth / 6, y);
    EXPECT_TRUE(near_colour(pixel(image, kWidth / 2, y), 0x00FF00, 8)) << std::hex << pixel(image, kWidth / 2, y);
    EXPECT_TRUE(near_colour(pixel(image, kWidth * 5 / 6, y), 0x0000FF, 8)) << std::hex << pixel(image, kWidth * 5 / 6, y);
    // Row 2 is close to y = 1.5, the camera's top edge, and must still hold the untouched
    // background.
    EXPECT_EQ(pixel(image, kWidth / 2, 2), 0u);  // above the panels
    object->Release();
}

TEST_F(MeshObjectTest, TheModelTransformMovesTheDrawing)
{
    D3DObject* object = D3D_LoadObject(panels().c_str(), D3DXMESH_MANAGED);
    ASSERT_NE(object, nullptr);
    object->position = D3DXVECTOR3(2.0f, 0.0f, 0.0f);
    // Writing position does not by itself cause a recompute; TouchTransform sets the flag that
    // makes an update by zero seconds do the work.
    object->TouchTransform();
    object->UpdateTransform(0);
    EXPECT_FLOAT_EQ(object->root_transform._41, 2.0f);
    EXPECT_FLOAT_EQ(object->root->combined._41, 2.0f);

    // Without a flag set, a zero-length update recomputes nothing.
    object->root->TransformationMatrix._42 = 5.0f;
    // The root's matrix now says 5, but nothing was flagged, so combined keeps the 0 from the
    // previous update.
    object->UpdateTransform(0);
    EXPECT_FLOAT_EQ(object->root->combined._42, 0.0f);

    begin_frame();
    camera();
    // The 5 has to be undone before the next touch, or the panels would be lifted far beyond the
    // camera's upper edge of 1.5.
    object->root->TransformationMatrix._42 = 0.0f;
    object->TouchTransform();
    object->UpdateTransform(0);
    object->Render();
    const auto image = read_back();
    end_frame();
    // The green panel moved right by a third of the screen; the left third is empty now.
    EXPECT_TRUE(near_colour(pixel(image, kWidth * 5 / 6, kHeight / 2), 0x00FF00, 8));
    // A move by 2 of the 6 visible units takes green from the middle to five sixths and cyan from
    // one sixth to the middle, leaving nothing on the left.
    EXPECT_EQ(pixel(image, kWidth / 6, kHeight / 2), 0u);
    object->Release();
}

TEST_F(MeshObjectTest, TheRegistryKeepsEveryObjectOfAName)
{
    const std::wstring path = panels();
    D3DObject* first = D3D_LoadObject(path.c_str(), 0);
    D3DObject* second = D3D_LoadObject(path.c_str(), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both objects carry the same name, and the one loaded first is the one found.
    EXPECT_EQ(D3D_FindObject(L"Three_Materials.X"), first);

    // A change of letter case keeps the entry; a new name moves it.
    EXPECT_EQ(first->SetName(L"THREE_materials.x"), S_OK);
    // Finding first here, not second, shows that the entry kept its place ahead of the other
    // object of that name.
    EXPECT_EQ(D3D_FindObject(L"three_materials.x"), first);
    EXPECT_EQ(first->SetName(L"Panels"), S_OK);
    EXPECT_EQ(D3D_FindObject(L"three_materials.x"), second);
    EXPECT_EQ(D3D_FindObject(L"PANELS"), first);
    // A null name is reported as an error, yet the old entry is gone afterwards. The object itself
    // lives on and still needs its Release.
    EXPECT_EQ(first->SetName(nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(D3D_FindObject(L"Panels"), nullptr);
    first->Release();
    second->Release();
    EXPECT_EQ(D3D_FindObject(L"three_materials.x"), nullptr);
}

TEST_F(MeshObjectTest, AlphaIsClampedAndWrittenIntoTheVertexColours)
{
    D3DObject* object = D3D_LoadObject(panels().c_str(), 0);
    ASSERT_NE(object, nullptr);
    D3DMesh* mesh = first_container(object);
    ASSERT_EQ(FindVertexElementOffset(mesh->MeshData.pMesh, D3DDECLUSAGE_COLOR, 0), -1);

    // 300 is clamped to 255. The mesh had no colour element, so the call also has to add one; the
    // checks read MeshData.pMesh afresh after each call instead of keeping a pointer across the
    // change of layout.
    EXPECT_EQ(mesh->SetAlpha(300), S_OK);
    EXPECT_EQ(mesh->alpha, 255);
    EXPECT_GE(FindVertexElementOffset(mesh->MeshData.pMesh, D3DDECLUSAGE_COLOR, 0), 0);
    EXPECT_EQ(vertex_colour(mesh->MeshData.pMesh, 0), 0xFFFFFFFFu);
    // The callback's user pointer carries the alpha value itself, not an address, so it is cast by
    // way of intptr_t.
    EXPECT_EQ(object->ForEachMeshContainer(SetAlphaCallback, reinterpret_cast<void*>(intptr_t(128))), 1);
    EXPECT_EQ(mesh->alpha, 128);
    // Alpha is the top byte: 128 is 0x80, and the colour below it stays white.
    EXPECT_EQ(vertex_colour(mesh->MeshData.pMesh, 5), 0x80FFFFFFu);
    EXPECT_EQ(mesh->SetAlpha(-5), S_OK);
    EXPECT_EQ(mesh->alpha, 0);
    EXPECT_EQ(vertex_colour(mesh->MeshData.pMesh, 11), 0x00FFFFFFu);
    object->Release();
}

TEST_F(MeshObjectTest, ADuplicateIsIndependentAndSharesTextures)
{
    D3DObject* source = D3D_LoadObject(panels().c_str(), 0);
    ASSERT_NE(source, nullptr);
    D3DMesh* source_mesh = first_container(source);
    D3DTexture* texture = source_mesh->textures[0];
    ASSERT_NE(texture, nullptr);
    // Taken as a baseline, so the test does not depend on how many references the texture already
    // has.
    const int32_t references = texture->refcount;

    D3DObject* copy = source->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->refcount, 1);
    EXPECT_EQ(copy->name, source->name);
    EXPECT_EQ(copy->path, source->path);
    D3DMesh* copy_mesh = first_container(copy);
    ASSERT_NE(copy_mesh, nullptr);
    EXPECT_NE(copy_mesh, source_mesh);
    EXPECT_NE(copy_mesh->MeshData.pMesh, source_mesh->MeshData.pMesh);
    EXPECT_EQ(copy_mesh->textures[0], texture);
    EXPECT_EQ(texture->refcount, references + 1);
    EXPECT_EQ(copy_mesh->material_names, source_mesh->material_names);
    ASSERT_NE(D3DObject::FindFrame(copy->root, "PANELS"), nullptr);

    // Changing the copy leaves the source alone.
    copy_mesh->SetAlpha(10);
    EXPECT_EQ(source_mesh->alpha, 255);
    // The source goes first on purpose: the copy must stay registered under the shared name and
    // keep its own reference to the texture, which brings the count back to the baseline.
    source->Release();
    EXPECT_EQ(D3D_FindObject(L"three_materials.x"), copy);
    EXPECT_EQ(texture->refcount, references);
    copy->Release();
}

TEST_F(MeshObjectTest, TheCharacterLoadsSkinnedWithItsUserData)
{
    HRESULT hr = E_FAIL;
    D3DObject* object = D3D_LoadObject(character().c_str(), 0, &hr);
    ASSERT_NE(object, nullptr) << std::hex << hr;
    D3DMesh* body = first_container(object);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->pSkinInfo, nullptr);
    ASSERT_NE(body->source_mesh, nullptr);
    // A skinned mesh has two buffers: source_mesh keeps the rest pose and MeshData.pMesh receives
    // the skinned vertices.
    EXPECT_NE(body->MeshData.pMesh, body->source_mesh);
    EXPECT_EQ(body->material_names, (std::vector<std::string>{"Legs", "Torso"}));
    ASSERT_EQ(body->bone_matrices.size(), 3u);
    // FindFrame accepts part of a name, so "ead" finds "Head". A short search text may therefore
    // match a frame other than the one meant.
    D3DFrame* head = D3DObject::FindFrame(object->root, "ead");
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->Name, "Head");
    // The bone entry points at the frame's combined matrix instead of copying it, so skinning sees
    // each transform update at once, and the frame must live as long as the entry is used.
    EXPECT_EQ(body->bone_matrices[2], &head->combined);
    EXPECT_EQ(D3DObject::FindFrame(object->root, "Tail"), nullptr);
    EXPECT_FALSE(body->attributes.empty());
    object->Release();
}

TEST_F(MeshObjectTest, SkinningFollowsTheBones)
{
    D3DObject* object = D3D_LoadObject(character().c_str(), 0);
    ASSERT_NE(object, nullptr);
    D3DMesh* body = first_container(object);
    ASSERT_NE(body, nullptr);
    D3DFrame* head = D3DObject::FindFrame(object->root, "Head");
    ASSERT_NE(head, nullptr);

    // The combined matrices must be up to date before skinning, because the bones read them.
    object->UpdateTransform(0);
    ASSERT_EQ(D3D_SkinNow(object, body), S_OK);
    EXPECT_NEAR(vertex(body->MeshData.pMesh, 7).y, 3.0f, 1e-4f);

    // Lift the head by one: its two vertices follow, the others stay.
    head->TransformationMatrix._42 += 1.0f;
    object->TouchTransform();
    object->UpdateTransform(0);
    ASSERT_EQ(D3D_SkinNow(object, body), S_OK);
    EXPECT_NEAR(vertex(body->MeshData.pMesh, 7).y, 4.0f, 1e-4f);
    EXPECT_NEAR(vertex(body->MeshData.pMesh, 5).y, 2.0f, 1e-4f);
    // The rest pose is unchanged, so every skinning starts from it and movements do not add up
    // from one call to the next.
    EXPECT_NEAR(vertex(body->source_mesh, 7).y, 3.0f, 1e-4f);

    begin_frame();
    camera();
    EXPECT_EQ(object->Render(), S_OK);
    end_frame();
    object->Release();
}

TEST_F(MeshObjectTest, BadFilesFailWithoutAnObject)
{
    const std::string good = read_text(character());
    struct Case {
        const char* what;
        std::string text;
    };
    std::string unknown_bone = good;
    // The quoted form with its semicolon is the bone's reference to a frame. Changing it leaves
    // the frame called Head, so the bone names a frame that does not exist.
    unknown_bone.replace(unknown_bone.find("\"Head\";"), 7, "\"Neck\";");
    std::string lying_events = good;
    // Declaring the events as raw numbers lets the text claim a count that its data does not
    // match. The next edit says 9 events, which at three numbers each needs 27, while 6 are
    // present.
    lying_events.replace(lying_events.find("array AnimationEvent events[nEvents];"), 37, "array DWORD raw[6];");
    lying_events.replace(lying_events.find(" 2;\n 15; 0; 1;,\n 30; 7; 42;;"), 28, " 9;\n 15, 0, 1, 30, 7, 42;");
    const Case cases[] = {
        {"not an X file", "hello"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"a bone without its frame", unknown_bone},
        {"an events count beyond its data", lying_events},
    };
    for (const Case& c : cases) {
        const std::wstring path = folder + L"\\bad.x";
        write_text(path, c.text);
        // Starting from S_OK proves that the loader itself writes the failure code.
        HRESULT hr = S_OK;
        EXPECT_EQ(D3D_LoadObject(path.c_str(), 0, &hr), nullptr) << c.what;
        EXPECT_TRUE(FAILED(hr)) << c.what;
        // A load that fails half way must also free the frames and meshes it had built by then.
        EXPECT_EQ(D3D_LiveObjectCount(), 0u) << c.what;
        EXPECT_EQ(D3D_LiveMeshCount(), 0u) << c.what;
    }
    HRESULT hr = S_OK;
    EXPECT_EQ(D3D_LoadObject((folder + L"\\none.x").c_str(), 0, &hr), nullptr);
    EXPECT_EQ(hr, E_FAIL);
}

TEST_F(MeshObjectTest, AlphaOnASkinnedBodyReachesTheDrawnVertices)
{
    D3DObject* object = D3D_LoadObject(character().c_str(), 0);
    ASSERT_NE(object, nullptr);
    D3DMesh* body = first_container(object);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->SetAlpha(64), S_OK);
    // 64 is 0x40. The alpha must be in both buffers: the drawn one shows it at once, and the
    // source one keeps it there when skinning rewrites the vertices.
    EXPECT_EQ(vertex_colour(body->source_mesh, 0), 0x40FFFFFFu);
    EXPECT_EQ(vertex_colour(body->MeshData.pMesh, 0), 0x40FFFFFFu);
    object->UpdateTransform(0);
    ASSERT_EQ(D3D_SkinNow(object, body), S_OK);
    EXPECT_EQ(vertex_colour(body->MeshData.pMesh, 7), 0x40FFFFFFu);
    EXPECT_NEAR(vertex(body->MeshData.pMesh, 7).y, 3.0f, 1e-4f);
    object->Release();
}

TEST_F(MeshObjectTest, TheBaseTransformComesBeforeTheModelTransform)
{
    std::string text = read_text(character());
    const std::string identity = " 1.0; 1.0; 1.0;\n 0.0; 0.0; 0.0;\n 0.0; 0.0; 0.0;";
    // The three rows are scale, rotation in degrees and translation, replacing the identity stored
    // in the model.
    text.replace(text.find(identity), identity.size(), " 2.0; 2.0; 2.0;\n 0.0; 90.0; 0.0;\n 1.0; 2.0; 3.0;");
    const std::wstring path = folder + L"\\turned.x";
    write_text(path, text);
    D3DObject* object = D3D_LoadObject(path.c_str(), 0);
    ASSERT_NE(object, nullptr);
    object->position = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    object->TouchTransform();
    object->UpdateTransform(0);
    // Scaled by 2, turned a quarter about y, moved by (1, 2, 3) and then by the position.
    EXPECT_NEAR(object->root_transform._11, 0.0f, 1e-5f);
    // A quarter turn about y sends the x axis to -z, and the scale of 2 makes that -2.
    EXPECT_NEAR(object->root_transform._13, -2.0f, 1e-5f);
    // 1 from the base plus 10 from the position. In the opposite order the 10 would be scaled and
    // turned into z, leaving 1 here.
    EXPECT_NEAR(object->root_transform._41, 11.0f, 1e-5f);
    EXPECT_NEAR(object->root_transform._42, 2.0f, 1e-5f);
    EXPECT_NEAR(object->root_transform._43, 3.0f, 1e-5f);
    object->Release();
}

TEST_F(MeshObjectTest, TheReleaseCallbackRunsWhileTheObjectIsStillRegistered)
{
    D3DObject* object = D3D_LoadObject(panels().c_str(), 0);
    ASSERT_NE(object, nullptr);
    struct Seen {
        D3DObject* object = nullptr;
        bool registered = false;
    } seen;
    // The lambda captures nothing and reaches its results through the user pointer, so seen must
    // outlive the last Release.
    object->release_callback = [](D3DObject* o, void* user) {
        auto* s = static_cast<Seen*>(user);
        s->object = o;
        s->registered = D3D_FindObject(L"three_materials.x") == o;
    };
    object->release_user = &seen;
    object->AddRef();
    // Release returns the references left. The callback must stay silent until that number reaches
    // 0.
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(seen.object, nullptr);
    EXPECT_EQ(object->Release(), 0);
    // Only the address is compared; the object is already gone and must not be read.
    EXPECT_EQ(seen.object, object);
    EXPECT_TRUE(seen.registered);
    EXPECT_EQ(D3D_FindObject(L"three_materials.x"), nullptr);
}

TEST_F(MeshObjectTest, ReleasingAllObjectsFreesHeldOnesToo)
{
    D3DObject* held = D3D_LoadObject(panels().c_str(), 0);
    ASSERT_NE(held, nullptr);
    held->AddRef();
    held->AddRef();
    ASSERT_NE(held->Duplicate(), nullptr);
    // This clone belongs to no object, so it checks that the sweep covers loose meshes as well as
    // those reached through objects.
    D3DMesh* loose = first_container(held)->Clone();
    ASSERT_NE(loose, nullptr);
    // Reference counts are disregarded here: held has three. Afterwards held, its duplicate and
    // loose are all dangling and must not be released again.
    D3D_ReleaseObjects();
    EXPECT_EQ(D3D_LiveObjectCount(), 0u);
    EXPECT_EQ(D3D_LiveMeshCount(), 0u);
    EXPECT_EQ(D3D_FindObject(L"three_materials.x"), nullptr);
}

TEST_F(MeshObjectTest, QueuedSkinningIsDoneWhenTheBatchCloses)
{
    D3DObject* object = D3D_LoadObject(character().c_str(), 0);
    ASSERT_NE(object, nullptr);
    D3DMesh* body = first_container(object);
    D3DFrame* head = D3DObject::FindFrame(object->root, "Head");
    ASSERT_NE(head, nullptr);
    head->TransformationMatrix._42 += 2.0f;
    object->TouchTransform();
    // The transforms are updated before the work is queued, because the skinning reads the frames'
    // combined matrices.
    object->UpdateTransform(0);
    D3D_BeginSkinningBatch();
    D3D_QueueSkinning(object, body);
    D3D_EndSkinningBatch();
    EXPECT_FALSE(D3D_SkinningPending());
    // The head's vertex rests at 3 and was lifted by 2. It is read after the batch has closed,
    // when the queued work is certain to be done.
    EXPECT_NEAR(vertex(body->MeshData.pMesh, 7).y, 5.0f, 1e-4f);
    EXPECT_EQ(object->refcount, 1);  // the queue's reference went with its work
    object->Release();
}

// Works on a plain array, so it needs neither the fixture nor a device.
TEST(MeshVertexElements, AppendAddsOneElementAtTheVertexEnd)
{
    // The array has its full size because appending needs room for the new element and for the end
    // marker that moves back by one.
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        D3DDECL_END(),
    };
    const D3DVERTEXELEMENT9 colour = {0, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0};
    AppendVertexElement(declaration, colour);
    EXPECT_EQ(declaration[2].Usage, D3DDECLUSAGE_COLOR);
    // The offset 0 passed in is replaced by the end of the vertex: two FLOAT3 elements of 12 bytes
    // each make 24.
    EXPECT_EQ(declaration[2].Offset, 24);
    EXPECT_EQ(declaration[3].Stream, 0xFF);
    // A second append of the same usage changes nothing.
    AppendVertexElement(declaration, colour);
    EXPECT_EQ(declaration[3].Stream, 0xFF);
}
