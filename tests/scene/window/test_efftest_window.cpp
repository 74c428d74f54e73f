// The effect test on a real device over the demo data: a Lua script opens it on the demo yard
// with the sprite character and then the model character, the test plays the script's walk, and
// the final frames match their golden pictures (99 % of the pixels within 8 in every channel;
// UPDATE_GOLDEN=1 rewrites them). Also: a missing field, and the capture into a layer.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "foundation/platform/com_ref.h"
#include "graphics/mesh/d3d_object.h"
#include "scene/efftest.h"
#include "scene/object.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "scene/model_obj.h"
#include "scene/object_list.h"
#include "input_audio/input/device_tables.h"
#include "script_scene/objects/script_objects.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/golden_picture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

std::string utf8(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Each test gets a fresh device, Lua state and process list. The script loaded in SetUp supplies
// open_test and the walk table; tests drive the effect test through run() and walk(), then look at
// the C++ objects behind it.
class EffectTestWindow : public DeviceTest {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        HWND window = test_window();
        ASSERT_NE(window, nullptr);
        D3D_SetMainWindow(window);
        ASSERT_TRUE(D3D_CreateApplication(false));
        const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(window, kWidth, kHeight, true);
        ASSERT_EQ(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL), S_OK);
        device_ok = true;
        tovel::host::reset();
        // The game area is set after the host reset, which would otherwise undo it.
        tovel::host::record.game_area = {0, 0, LONG(kWidth), LONG(kHeight)};
        ResetProcessList();
        input::ResetInputState();
        L = luaL_newstate();
        luaL_openlibs(L);
        // The bindings go in before the script is loaded, so its code finds the EFFTEST functions.
        brasca::OpenEffectTestBindings(L);
        const std::string script = utf8(marovel::test::source_path(L"tests/scene/data/efftest.lua"));
        ASSERT_EQ(luaL_dofile(L, script.c_str()), 0) << lua_tostring(L, -1);
        // The capture starts last, so the log checks in the tests see nothing that was logged
        // during this setup.
        log = std::make_unique<marovel::test::LogCapture>(L"efftest_window");
    }
    void TearDown() override
    {
        log.reset();
        // The effect test and the scene objects go first, while the Lua state and the device still
        // exist; only then are those two closed.
        brasca::ReleaseEffectTest();
        brasca::SceneObjects().clear();
        lua_close(L);
        ResetProcessList();
        input::ResetInputState();
        files_local::set_program_folder_override(L"");
        D3D_ReleaseObjects();
        DeviceTest::TearDown();
    }
    // Runs a chunk and returns its last result as a bool. The chunk has to return something, since
    // the result is read from the top of the stack; that is why plain commands are followed by
    // "return true". A script error counts as a test failure, a false result does not.
    bool run(const std::string& chunk)
    {
        if (luaL_dostring(L, chunk.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return false;
        }
        const bool result = lua_toboolean(L, -1) != 0;
        // Drops every result, however many the chunk returned, so that calls do not pile up on the
        // stack.
        lua_settop(L, 0);
        return result;
    }
    // Simulates one keyboard poll: the listed keys are down and all others are up.
    void hold(std::initializer_list<int> keys)
    {
        input::InputState& s = input::GetInputState();
        // The old state has to be saved before the new one is written; otherwise a key pressed in
        // this poll would look as if it had been held already.
        std::copy(std::begin(s.keys), std::end(s.keys), std::begin(s.prevKeys));
        std::fill(std::begin(s.keys), std::end(s.keys), 0);
        for (int k : keys)
            s.keys[k] = 0x80;
    }
    // Plays the script's walk table on the effect test process.
    void walk()
    {
        // The table is a list of pairs, a key name and a number of frames. It stays on the stack
        // below each pair until the loop ends.
        lua_getglobal(L, "walk");
        const int steps = int(lua_objlen(L, -1));
        for (int i = 1; i <= steps; ++i) {
            lua_rawgeti(L, -1, i);
            lua_rawgeti(L, -1, 1);
            // Copied into a std::string because Lua's pointer is only good while the value is
            // still referenced, and the pop below removes it from the stack.
            const std::string key = lua_tostring(L, -1);
            lua_rawgeti(L, -2, 2);
            const int frames = int(lua_tonumber(L, -1));
            // Takes off the frame count, the key name and the pair, leaving the walk table on top
            // for the next round.
            lua_pop(L, 3);
            // SHIFT_LEFT, for example, sets shift and leaves LEFT after the six characters of the
            // prefix. A name other than LEFT, RIGHT or UP counts as down.
            const bool shift = key.rfind("SHIFT_", 0) == 0;
            const std::string arrow = shift ? key.substr(6) : key;
            const int code = arrow == "LEFT" ? VK_LEFT : arrow == "RIGHT" ? VK_RIGHT : arrow == "UP" ? VK_UP : VK_DOWN;
            for (int f = 0; f < frames; ++f) {
                if (shift)
                    hold({VK_SHIFT, code});
                else
                    hold({code});
                process_list().back()->Update(1.0 / 30.0);
            }
        }
        lua_pop(L, 1);
        // One more step with all keys up lets the character react to the release before a test
        // looks at it or takes its picture.
        hold({});
        process_list().back()->Update(1.0 / 30.0);
    }
    // Draws without an Update, so the picture shows exactly the state the last step left. The
    // image is read back before the scene is ended.
    std::vector<uint32_t> frame()
    {
        device()->BeginScene();
        process_list().back()->Draw();
        auto image = read_back();
        device()->EndScene();
        return image;
    }
    void expect_golden(const std::wstring& name, const std::vector<uint32_t>& image)
    {
        marovel::test::expect_golden_picture(L"tests/scene/golden/" + name, image, kWidth, kHeight);
    }
    lua_State* L = nullptr;
    std::unique_ptr<marovel::test::LogCapture> log;
};

} // namespace

TEST_F(EffectTestWindow, ScriptedWalksEndOnTheirGoldenFrames)
{
    struct Case {
        const char* character;
        const wchar_t* golden;
        bool sprite;
    };
    for (const Case& c : {Case{"efftest_sprite", L"efftest_sprite", true}, Case{"efftest_hero", L"efftest_model", false}}) {
        ASSERT_TRUE(run(std::string("return open_test('") + c.character + "')")) << c.character;
        // Fetched again in each round, because opening the next test replaces the process of the
        // previous one.
        brasca::CGameProc<brasca::CEffTest>* proc = brasca::CurrentEffectTest();
        ASSERT_NE(proc, nullptr);
        EXPECT_EQ(proc->game->IsSprite(), c.sprite);
        ASSERT_NE(proc->game->collision, nullptr) << "the yard's collision file";
        walk();
        // The effect test's player is a weak reference; the locked pointer keeps the character
        // alive for the checks below.
        const auto character = proc->game->player.lock();
        ASSERT_TRUE(character);
        // The walk ends on the collision mesh, within the yard's walls.
        EXPECT_GE(proc->game->collisionBody.face, 0);
        EXPECT_LT(std::fabs(character->GetPosition().x), 20.0f);
        expect_golden(c.golden, frame());
    }
}

TEST_F(EffectTestWindow, TheSameWalkEndsAtTheSamePlace)
{
    D3DXVECTOR3 first(0, 0, 0);
    for (int run_index = 0; run_index < 2; ++run_index) {
        ASSERT_TRUE(run("return open_test('efftest_sprite')"));
        walk();
        const D3DXVECTOR3 at = brasca::CurrentEffectTest()->game->player.lock()->GetPosition();
        if (run_index == 0)
            first = at;
        else
            EXPECT_EQ(at, first);
    }
}

TEST_F(EffectTestWindow, MissingFieldIsNo3dData)
{
    // The failed creation must come back as a plain false result: a script error would make run()
    // record a failure of its own.
    EXPECT_FALSE(run("return EFFTEST_Create('no_such_field', 'efftest_sprite')"));
    EXPECT_TRUE(log->contains(L"error: is not 3d-data."));
    // Wrong arguments are a script error naming the function.
    EXPECT_NE(luaL_dostring(L, "EFFTEST_Create(1)"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("error in function 'EFFTEST_Create'."), std::string::npos);
    lua_settop(L, 0);
}

TEST_F(EffectTestWindow, CaptureMakesALayerNamedAfterTheProcess)
{
    ASSERT_TRUE(run("return open_test('efftest_hero')"));
    run("EFFTEST_Capture() return true");
    EXPECT_NE(FindLayer(L"EffTest"), nullptr);
    run("EFFTEST_SetEnable(false) return true");
    EXPECT_EQ(brasca::CurrentEffectTest()->visible, 0);
    run("EFFTEST_Release() return true");
    // TearDown calls ReleaseEffectTest again after this, so a release with no test open has to be
    // accepted.
    EXPECT_EQ(brasca::CurrentEffectTest(), nullptr);
}

TEST_F(EffectTestWindow, FieldWithoutACollisionFileWalksFreely)
{
    ASSERT_TRUE(run("return EFFTEST_Create('map\\\\demo\\\\field_05a', 'efftest_sprite')"));
    brasca::CGameProc<brasca::CEffTest>* proc = brasca::CurrentEffectTest();
    ASSERT_NE(proc, nullptr);
    // A missing collision file is not an error: the creation above succeeds and the mesh stays
    // null.
    EXPECT_EQ(proc->game->collision, nullptr);
    run("return EFFTEST_Begin()");
    for (int i = 0; i < 30; ++i) {
        hold({VK_RIGHT});
        proc->Update(1.0 / 30.0);
    }
    // No walls: a second of walking goes its whole way.
    EXPECT_NEAR(proc->game->player.lock()->GetPosition().x, 24.0f * 29.0f / 30.0f, 0.9f);
}

TEST_F(EffectTestWindow, DemoCollisionFileHasItsCornersAndRefusesWideIndices)
{
    CollisionMesh* mesh = nullptr;
    ASSERT_EQ(Collision_Load(CreateFileName(ReadFolderTable, kReadMesh, L"efftestwayB"), &mesh), S_OK);
    // Loading also makes the mesh the current collision mesh.
    EXPECT_EQ(CurrentCollisionMesh(), mesh);
    // Finds a vertex by its place on the ground, ignoring y. Comparing floats exactly works
    // because the coordinates asked for are whole numbers; -1 means no such vertex.
    auto vertex_at = [&](float x, float z) {
        for (size_t i = 0; i < mesh->points.size(); ++i)
            if (mesh->points[i].x == x && mesh->points[i].z == z)
                return int(i);
        return -1;
    };
    // The yard's floor corner at (-20, -24) turns towards the floor; the pillar's corners (a hole
    // from x -8 to 0, z -20 to -12) jut into it; the notch's inner corner at (12, 4) as well.
    struct Case {
        float x, z;
        int sign;
    };
    // The sign tells the kind of corner: 1 for an outward one, -1 for one that juts into the
    // floor, 0 for a point on a straight edge, such as (-20, 0) on the wall at x = -20.
    for (const Case c : {Case{-20, -24, 1}, Case{-8, -20, -1}, Case{0, -12, -1}, Case{12, 4, -1}, Case{-20, 0, 0}}) {
        const int v = vertex_at(c.x, c.z);
        ASSERT_GE(v, 0) << c.x << "," << c.z;
        const float corner = mesh->outline[v].corner;
        EXPECT_EQ((corner > 0) - (corner < 0), c.sign) << c.x << "," << c.z << ": " << corner;
        // The outline is linked both ways, so the previous link of the next vertex must lead back
        // to this one.
        EXPECT_EQ(mesh->outline[mesh->outline[v].next].previous, v);
    }
    // The pit's material is pure red.
    EXPECT_EQ(mesh->materials.size(), 2u);
    EXPECT_EQ(mesh->materials[1].Diffuse.r, 1.0f);
    mesh->Release();

    // A mesh with 32-bit indices is no collision mesh.
    ID3DXMesh* wide = nullptr;
    // Two faces on four vertices would fit 16-bit indices easily; the index format alone makes
    // this mesh unsuitable, not its size.
    ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, D3DFVF_XYZ, device(), &wide), S_OK);
    CollisionMesh refused;
    EXPECT_EQ(refused.SetCollisionFromMesh(wide, nullptr, 0), E_FAIL);
    EXPECT_TRUE(log->contains(L"Collision: SetCollisionFromMesh: invalid mesh-data."));
    wide->Release();
}

TEST_F(EffectTestWindow, ModelCharacterAnimationsAndTheirStartTimes)
{
    auto object = brasca::CreateObject(brasca::OBJECT_KIND_MODEL, L"efftest_hero");
    ASSERT_TRUE(object);
    // The cast relies on the kind: an object created as OBJECT_KIND_MODEL is a CModelObj.
    auto* model = static_cast<brasca::CModelObj*>(object.get());
    CModel* m = model->model->model;
    // The object steps the model: neither the field clock nor the renderer's advance does.
    EXPECT_EQ(m->flags & (MODEL_ANIMATED | MODEL_FOLLOW_FIELD_CLOCK), 0);
    for (const char* name : {"STAND", "MOVE", "ATTACK01", "ATTACK02", "ATTACK03", "ATTACK04", "CAST", "DAMAGE",
                             "DEATH", "THROW"})
        EXPECT_TRUE(model->HasAnimation(name)) << name;
    EXPECT_FALSE(model->HasAnimation("JUMP"));
    // The animation has 20 frames at 30 a second, about 0.667 s, so the start time of 0.5 used
    // below still lies inside it.
    EXPECT_NEAR(model->GetAnimationLength("ATTACK01"), 20.0 / 30.0, 1e-6);

    model->SetAnimation("STAND", true, 0);
    EXPECT_EQ(m->mesh->animation, m->mesh->FindAnimation("STAND"));
    // A second argument of true gives play mode 0, false gives play mode 1.
    EXPECT_EQ(m->mesh->PlayMode(), 0);
    // The start time is checked as a difference, so the test does not depend on where the model's
    // clock stood.
    const double before = m->time;
    // A start time moves the new animation on at once without stepping the rest of the object.
    model->SetAnimation("ATTACK01", false, 0.5);
    EXPECT_EQ(m->mesh->animation, m->mesh->FindAnimation("ATTACK01"));
    EXPECT_EQ(m->mesh->PlayMode(), 1);
    EXPECT_NEAR(m->time - before, 0.5, 1e-9);
    EXPECT_EQ(model->currentName, "ATTACK01");
}
