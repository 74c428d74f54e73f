// The effect test scene: creation, the frame step with the camera follow, drawing and ending.
#include "scene/efftest.h"

#include <algorithm>

#include "effect_engine/effect.h"
#include "engine/host/host.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "graphics/d3d_app.h"
#include "scene/camera_obj.h"
#include "scene/field_obj.h"
#include "scene/object_list.h"
#include "input_audio/input/device_tables.h"

namespace brasca {

namespace {

// Runs a small 3D scene: Create loads the field, collision mesh, character and camera, then Step
// advances input, objects, camera target and removals in that order, and Draw renders the field.
// The scene holds weak pointers to its field, character and camera and locks them at each use, so
// each may be gone by then. The cursor is read through a replaceable function; this default one
// returns an untouched pointer, not inside, when there is no window or a system call fails.
EffTestPointer window_pointer()
{
    EffTestPointer p;
    HWND window = reinterpret_cast<HWND>(tovel::host::record.main_window);
    if (window == nullptr)
        return p;
    POINT at{0, 0};
    RECT client{0, 0, 0, 0};
    if (!GetCursorPos(&at) || !ScreenToClient(window, &at) || !GetClientRect(window, &client))
        return p;
    p.x = at.x;
    p.y = at.y;
    p.clientWidth = client.right - client.left;
    p.clientHeight = client.bottom - client.top;
    p.inside = GetForegroundWindow() == window && PtInRect(&client, at);
    return p;
}

EffTestPointerSource g_pointer = window_pointer;

// The top bit of a key's byte means down; the mask keeps the index within 256 entries.
bool held(int code)
{
    return (input::GetInputState().keys[code & 0xFF] & 0x80) != 0;
}

} // namespace

// Null puts the window reader back, so g_pointer is never null.
void SetEffTestPointerSource(EffTestPointerSource source)
{
    g_pointer = source ? source : window_pointer;
}

EffTestPointer CurrentEffTestPointer()
{
    return g_pointer();
}

EffTestGlobals& efftest_globals()
{
    static EffTestGlobals globals;
    return globals;
}

CEffTest::CEffTest() : CGameMain("EffTest")
{
    // These sizes hold until Create loads a collision mesh, which starts a fresh query with radius
    // 0.1.
    collisionBody.radius = 2.0f;
    collisionBody.height = 4.0f;
}

CEffTest::~CEffTest()
{
    SceneObjects().clear();
    ReleaseAllEffects();
    if (collision)
        collision->Release();
}

bool CEffTest::Create(const wchar_t* fieldName, const wchar_t* character)
{
    const std::wstring name = fieldName ? fieldName : L"";
    {
        auto made = std::make_shared<CEffFieldObj>();
        const std::wstring path = CreateFileName(ReadFolderTable, kReadMesh, name.c_str());
        made->LoadEnvironment(path.c_str());
        // Only a loaded field enters the list. Otherwise this block's pointer is the one shown
        // owner, the weak field pointer expires at the closing brace, and the check at the end of
        // Create fails.
        if (made->Load(path.c_str()))
            SceneObjects().push_back(made);
        made->id = EFFTEST_FIELD_ID;
        field = made;
    }

    const std::wstring wayPath = CreateFileName(ReadFolderTable, kReadMesh, (name + L"wayB").c_str());
    CollisionMesh* loaded = nullptr;
    // The old mesh is released only once a new one has loaded; after a failed load the old mesh
    // and body stay in use.
    if (SUCCEEDED(Collision_Load(wayPath.c_str(), &loaded)) && loaded) {
        if (collision)
            collision->Release();
        collision = loaded;
        collisionBody = CollisionQuery{};
        collisionBody.radius = 0.1f;
        collisionBody.height = 4.0f;
        CollisionPlace(collision, collisionBody, D3DXVECTOR3(0, 0, 0));
    }

    const wchar_t* who = character ? character : L"";
    // A matching file in the sprite folder decides the kind; without one the name is taken as a
    // model. The direction count, radius and animation name below follow from this.
    playerIsSprite = FileExistsResolved(CreateFileName(ReadFolderTable, kReadSprite, who));
    std::shared_ptr<CObject> made = CreateObject(playerIsSprite ? OBJECT_KIND_SPRITE : OBJECT_KIND_MODEL, who);
    player = made;
    if (made) {
        made->id = EFFTEST_PLAYER_ID;
        made->info.dirs = playerIsSprite ? 4 : 0;
        made->info.radius = playerIsSprite ? 2.0f : 1.0f;
        made->info.height = 8.0f;
        made->SetPosition(collision ? collisionBody.position : D3DXVECTOR3(0, 0, 0));
        made->SetScale(1, 1, 1);
        made->SetDirection(4);
        made->SetAnimation(playerIsSprite ? "STAND_%d" : "STAND", true, 0);
    }

    std::shared_ptr<CObject> eye = CreateCamera();
    eye->id = EFFTEST_CAMERA_ID;
    auto cameraObject = std::static_pointer_cast<CCameraObj>(eye);
    cameraObject->SetFollowId(EFFTEST_PLAYER_ID);
    camera = cameraObject;
    // Dropping the local references first makes the final lock() calls succeed only for objects
    // that something else still owns.
    made.reset();
    eye.reset();
    cameraObject.reset();

    // Thirty steps of 1/30 run one second of scene time with input off, so neither InputStep nor
    // the speed-up key affects it. Each step is below the 1/12 limit in Step and passes uncut.
    inputEnabled = 0;
    for (int i = 0; i < 30; ++i)
        Step(1.0 / 30.0);
    inputEnabled = 1;

    const auto character_alive = player.lock();
    const auto field_alive = field.lock();
    if (character_alive && field_alive)
        return true;
    debug_printf("error: is not 3d-data. %p %p", static_cast<void*>(character_alive.get()),
                 static_cast<void*>(field_alive.get()));
    return false;
}

bool CEffTest::AddObject(const wchar_t* model, float x, float y, float z, float sx, float sy, float sz, float pitch,
                         float yaw, float roll)
{
    const auto ground = field.lock();
    if (!ground || model == nullptr)
        return false;
    D3DXQUATERNION q;
    // D3DX takes yaw first, unlike this method's pitch, yaw, roll order.
    D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
    const D3DXVECTOR3 scaling(sx, sy, sz), translation(x, y, z);
    D3DXMATRIX world;
    D3DXMatrixTransformation(&world, nullptr, nullptr, &scaling, nullptr, &q, &translation);
    const std::wstring path = CreateFileName(ReadFolderTable, kReadMesh, model);
    return !ground->AddModel(path.c_str(), world).expired();
}

void CEffTest::Step(double s)
{
    // Read before InputStep, which may hand control to another process; the comparison after the
    // updates needs the earlier state.
    const CProcess* topBefore = GetTopProcess();
    const bool top = topBefore != nullptr && topBefore->name() == name;
    if (inputEnabled && (held(VK_CONTROL) || held(VK_LCONTROL) || held(VK_RCONTROL) || input::pad_button_held(2)))
        s *= 4;
    // The limit comes after the speed-up: 1/60 times 4 is 1/15 and passes, but 1/30 times 4 is cut
    // to 1/12.
    s = std::min(s, 1.0 / 12.0);
    if (top && inputEnabled)
        InputStep(s);

    const auto character = player.lock();
    // A copy: an update may not change the list, but the walk stays safe if one does.
    const auto objects = SceneObjects();
    for (const auto& object : objects) {
        if (!object || object->info.kind == OBJECT_KIND_CAMERA)
            continue;
        // playerSpeed stretches time for the character alone; the camera object was skipped above.
        object->Update(object == character ? s * playerSpeed : s);
    }

    const auto eye = camera.lock();
    const std::shared_ptr<CObject> followed = eye ? FindObjectById(eye->GetFollowId()) : character;
    // The shared target moves only while the camera follows the character. If it follows another
    // object, the two pointers differ and the shared camera is left alone.
    if (followed == character && (followed || eye)) {
        const D3DXVECTOR3 at = (followed ? followed->GetPosition() : eye->GetTarget()) + D3DXVECTOR3(0, 2.6666667f, 0);
        SFieldSetting& shared = SceneFieldSetting();
        shared.camera.x = at.x;
        shared.camera.y = at.y;
        shared.camera.z = at.z;
        // Only the target's coordinates were written above, so this also hands the camera object
        // the shared yaw, pitch, distance and lags.
        if (eye)
            eye->TakeSharedCamera();
    }

    // Counts down in the scaled and limited step, stops at zero, and stands still while input is
    // disabled.
    if (inputEnabled && animLock > 0)
        animLock = std::max(0.0, animLock - s);

    const CProcess* topAfter = GetTopProcess();
    // True only in the step in which the scene loses the top place, whether through input or an
    // object's update.
    if (top && (topAfter == nullptr || topAfter->name() != name)) {
        pressX = pressY = -1;
        waitRelease = 1;
    }

    auto& list = SceneObjects();
    // Marked objects leave after the walk and the camera follow, so they still take part in this
    // step. Null entries stay, which is why the walk tests for them.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::shared_ptr<CObject>& o) { return o && (o->flags & OBJECT_REMOVE); }),
               list.end());
}

void CEffTest::Draw()
{
    D3D_SetRenderTarget(nullptr);
    // The clear does not depend on the field, so a missing field gives a black frame rather than
    // the previous picture.
    if (IDirect3DDevice9Ex* device = D3D_GetDevice())
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
    if (const auto ground = field.lock()) {
        const tovel::host::int_rect_t& a = tovel::host::record.game_area;
        const RECT area{a.left, a.top, a.right, a.bottom};
        ground->Render(&area, nullptr);
    }
}

int CEffTest::OnMessage(HWND__*, unsigned message, std::uintptr_t, std::intptr_t)
{
    // Changes the cursor only from type 0, so another type already set is kept.
    if (message == WM_MOUSEMOVE && IsTopProcess(name.c_str()) && tovel::host::current_cursor_type() == 0)
        tovel::host::SetCursorType(1);
    return 1;
}

} // namespace brasca
