// brasca::CEffTest: the free-walk 3D test scene that scripts open over the story. It loads a
// field with its environment and collision mesh ("<field>wayB"), puts one character (a sprite of
// the sprite folder, else a model of the mesh folder) on it with a following orbit camera, and
// lets the player walk the character by keyboard, pad or mouse, turn and zoom the camera and play
// the character's animations with Shift and the number keys, until a right click, Escape or pad
// button 1 hands control back to the "Script" process with the script variable "Result" set to 1.
//
// It runs inside the process CGameProc<CEffTest> named "EffTest" (game_proc.h); the script
// functions of efftest_bind.cpp create, raise, enable, capture and release it. The scene owns the
// scene object list's contents while it lives (its destructor clears the list and releases all
// effects) and its collision mesh. Main thread only.
#pragma once

#include <memory>

#include "graphics/field/collision.h"
#include "scene/game_proc.h"

struct lua_State;

namespace brasca {

class CObject;
class CEffFieldObj;
class CCameraObj;

// Fixed ids of the scene's objects.
constexpr std::int32_t EFFTEST_FIELD_ID = -1;
constexpr std::int32_t EFFTEST_PLAYER_ID = -10;
constexpr std::int32_t EFFTEST_CAMERA_ID = -20;

// Where the mouse is, as the input step needs it: the cursor in client pixels, the client size,
// and whether the main window is active with the cursor inside it. The default reads the main
// window of the engine's host record; tests install their own.
struct EffTestPointer {
    int x = 0, y = 0;
    int clientWidth = 1280, clientHeight = 720;
    bool inside = false;
};
using EffTestPointerSource = EffTestPointer (*)();
void SetEffTestPointerSource(EffTestPointerSource source);
EffTestPointer CurrentEffTestPointer();

// The program-wide test-animation request (0 none, 1..10) and its loop flag, and the test-mode
// flag that typing "testmode" toggles.
struct EffTestGlobals {
    int animationRequest = 0;
    bool animationLoop = false;
    bool testMode = false;
};
EffTestGlobals& efftest_globals();

class CEffTest : public CGameMain {
public:
    CEffTest();
    ~CEffTest() override;

    void Step(double step) override;
    void Draw() override;
    int OnMessage(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

    // Loads the field (read folder 20), its collision mesh and the character; false (with a log
    // line) when the field or the character did not load.
    bool Create(const wchar_t* field, const wchar_t* character);
    // A static model on the field.
    bool AddObject(const wchar_t* model, float x, float y, float z, float sx, float sy, float sz, float pitch,
                   float yaw, float roll);

    // The input step with the step length given (the scene's Step runs it while it is on top).
    void InputStep(double step);
    bool IsSprite() const { return playerIsSprite; }

    int pressX = -1, pressY = -1;
    std::uint8_t steerDrag = 0;
    std::uint8_t inputEnabled = 1;
    std::uint8_t waitRelease = 0;
    double animLock = 0;
    CollisionMesh* collision = nullptr;
    CollisionQuery collisionBody;
    std::uint8_t needReseat = 0;
    std::weak_ptr<CEffFieldObj> field;
    std::weak_ptr<CObject> player;
    double playerSpeed = 1.0;
    std::weak_ptr<CCameraObj> camera;
    bool playerIsSprite = false;

private:
    bool MouseCamera(double step);
    bool KeyCamera(double step, bool rotate, bool zoom);
    D3DXVECTOR3 DirectionInput();
    D3DXVECTOR3 SteeringDirection(const D3DXVECTOR3& from);
    void StandStill();
};

// The camera-relative world direction of an input vector (x right, y down the screen) for a
// camera pitch and the view matrix's turn about y.
D3DXVECTOR3 CameraRelativeDirection(float x, float y, float cameraPitch, const D3DXMATRIX& view);

// Installs the effect test's script functions in every new Lua state (at start-up).
void InstallEffectTest();
// Registers them in one state.
void OpenEffectTestBindings(lua_State* state);
// The current effect test process, or null.
CGameProc<CEffTest>* CurrentEffectTest();
// Drops the current effect test process (as EFFTEST_Release does).
void ReleaseEffectTest();

} // namespace brasca
