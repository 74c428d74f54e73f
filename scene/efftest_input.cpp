// The effect test's input step: leaving, walking (with collision), steering by mouse, turning and
// zooming the camera, test animations by number keys and the test-mode word.
#include "scene/efftest.h"

#include <cmath>

#include "effect_engine/effect_sound.h"
#include "engine/host/host.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "graphics/d3d_app.h"
#include "scene/object.h"
#include "scene/scene_setting.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/volume_curve.h"
#include "script/script_engine.h"

namespace brasca {

namespace {

constexpr float kPi = 3.1415927f;

const input::InputState& state()
{
    return input::GetInputState();
}

bool held(int code)
{
    // The mask keeps the index between 0 and 255, and the top bit of an entry is set while that
    // key is down.
    return (state().keys[code & 0xFF] & 0x80) != 0;
}

bool pressed(int code)
{
    return input::key_pressed(code);
}

bool button_held(int index)
{
    return (state().mouseNow.buttons[index] & 0x80) != 0;
}

// True only in the step where the button goes down: it is held now and was not in the previous
// mouse state. A button kept down reports once.
bool button_pressed(int index)
{
    return button_held(index) && !(state().mousePrev.buttons[index] & 0x80);
}

bool pad_pressed(int index)
{
    const input::InputState& s = state();
    return (s.pad.rgbButtons[index] & 0x80) && !(s.padPrev.rgbButtons[index] & 0x80);
}

bool any_mouse_button()
{
    for (int i = 0; i < 8; ++i)
        if (button_held(i))
            return true;
    return false;
}

bool any_pad_button()
{
    for (unsigned char b : state().pad.rgbButtons)
        if (b & 0x80)
            return true;
    return false;
}

bool zero_xz(const D3DXVECTOR3& v)
{
    return v.x == 0 && v.z == 0;
}

// Sprite and model names of the test animations 1..10 (null: none).
const char* const kSpriteTests[10] = {"ATTACK0_%d", "ATTACK10_%d", "CAST0_%d", "CAST1_%d",  "DAMAGE_%d",
                                      "DEFENSE_%d", "JUMP0_%d",    "JUMP1_%d", "FAINT_%d", "BASIC_%d"};
const char* const kModelTests[10] = {"ATTACK01", "ATTACK02", "ATTACK03", "ATTACK04", "CAST",
                                     "DAMAGE",   "DEATH",    "THROW",    nullptr,    nullptr};
static_assert(sizeof kSpriteTests / sizeof kSpriteTests[0] == 10 && sizeof kModelTests / sizeof kModelTests[0] == 10);

// The name with a trailing "%d" filled with 1, as text.
std::string probe_name(const std::string& name)
{
    // Animation lookups need a concrete name, so "RUN_%d" becomes "RUN_1", while "MOVE" has no
    // trailing pattern and comes back unchanged.
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "%d") == 0)
        return name.substr(0, name.size() - 2) + "1";
    return name;
}

D3DXMATRIX current_view()
{
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    // Without an application the view stays the identity, for which turn_by_view computes an angle
    // of 0 and leaves the direction unturned.
    if (const D3DApplication* app = D3D_GetApplication())
        view = app->view;
    return view;
}

// Turns a screen-style direction (x to the right, z away from the viewer) into a horizontal world
// direction of length 1. Only the ratio of the inputs matters, so callers may pass pixels or stick
// units alike. A zero vector returns early, because the division by its length would fail.
D3DXVECTOR3 turn_by_view(D3DXVECTOR3 v, const D3DXMATRIX& view)
{
    const float length = D3DXVec3Length(&v);
    if (length == 0)
        return D3DXVECTOR3(0, 0, 0);
    v /= length;
    D3DXMATRIX turn;
    // _11 and _31 are the world x and z of the camera's right axis. If that axis points along +z,
    // they are 0 and 1, the angle is a quarter turn, and an input of (1, 0, 0) comes out as (0, 0,
    // 1).
    D3DXMatrixRotationY(&turn, -std::atan2(view._31, view._11));
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &v, &turn);
    out.y = 0;
    return out;
}

} // namespace

D3DXVECTOR3 CameraRelativeDirection(float x, float y, float cameraPitch, const D3DXMATRIX& view)
{
    // Screen y grows downwards, hence the minus sign. With a pitch of 0.5 and y = -1000, tan gives
    // about -546.3, trunc makes it -546, and z becomes 546, away from the viewer. Truncation works
    // on values in the hundreds here, so callers should pass stick-sized numbers, not unit ones.
    return turn_by_view(D3DXVECTOR3(x, 0, -std::trunc(std::tan(cameraPitch) * y)), view);
}

D3DXVECTOR3 CEffTest::DirectionInput()
{
    const input::InputState& s = state();
    float x = float(s.pad.lX), y = float(s.pad.lY);
    // The dead zone applies to the pair: a stick at (600, 100) keeps its small y, and only when
    // both axes are within 499 is it treated as centred.
    if (std::fabs(x) <= 499 && std::fabs(y) <= 499)
        x = y = 0;
    struct Key {
        int code;
        float dx, dy;
    };
    static const Key keys[] = {
        {VK_LEFT, -1000, 0},       {VK_RIGHT, 1000, 0},      {VK_UP, 0, -1000},         {VK_DOWN, 0, 1000},
        {VK_NUMPAD4, -1000, 0},    {VK_NUMPAD6, 1000, 0},    {VK_NUMPAD8, 0, -1000},    {VK_NUMPAD2, 0, 1000},
        {VK_NUMPAD5, 0, 1000},     {VK_NUMPAD7, -1000, -1000}, {VK_NUMPAD9, 1000, -1000}, {VK_NUMPAD1, -1000, 1000},
        {VK_NUMPAD3, 1000, 1000},
    };
    // Keys add to the stick and to each other, so left with up gives (-1000, -1000), the same as
    // numpad 7, and left with right cancels out. The later normalisation keeps diagonals from
    // being faster.
    for (const Key& k : keys) {
        if (held(k.code)) {
            x += k.dx;
            y += k.dy;
        }
    }
    if (x == 0 && y == 0)
        return D3DXVECTOR3(0, 0, 0);
    return CameraRelativeDirection(x, y, SceneFieldSetting().camera.pitch, current_view());
}

// Gives the world direction from a point towards the mouse pointer by comparing the two on screen.
// Both must use the same pixel scale, so the pointer is first brought to a 1280 by 720 grid.
D3DXVECTOR3 CEffTest::SteeringDirection(const D3DXVECTOR3& from)
{
    const D3DApplication* app = D3D_GetApplication();
    if (app == nullptr)
        return D3DXVECTOR3(0, 0, 0);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 projected;
    D3DXVec3Project(&projected, &from, &app->viewport, &app->projection, &app->view, &identity);
    const EffTestPointer p = CurrentEffTestPointer();
    // In a client area 1920 wide, a pointer at x = 1440 becomes 960. A width of zero, which would
    // divide by zero, leaves the coordinate as it is.
    const float cx = p.clientWidth > 0 ? float(p.x) * 1280.0f / float(p.clientWidth) : float(p.x);
    const float cy = p.clientHeight > 0 ? float(p.y) * 720.0f / float(p.clientHeight) : float(p.y);
    return turn_by_view(D3DXVECTOR3(cx - projected.x, 0, projected.y - cy), app->view);
}

bool CEffTest::MouseCamera(double step)
{
    SFieldCamera& c = SceneFieldSetting().camera;
    const SFieldCamera before = c;
    const EffTestPointer p = CurrentEffTestPointer();
    const bool left = button_held(0), right = button_held(1), middle = button_held(2);
    // A drag can begin only with a press inside the client area. The position stored here makes
    // the first difference zero, so the camera does not jump.
    if ((button_pressed(0) || button_pressed(1) || button_pressed(2)) && p.x >= 0 && p.y >= 0 &&
        p.x < p.clientWidth && p.y < p.clientHeight) {
        camDrag = 1;
        camDragX = p.x;
        camDragY = p.y;
    }
    // Releasing the right button ends the drag even if another button is still down; a new press
    // is then needed to start again.
    if (input::mouse_released(1) || !(left || right || middle))
        camDrag = 0;
    if (camDrag) {
        const float dx = float(p.x - camDragX), dy = float(p.y - camDragY);
        if (right && !left) {
            // A quarter of a degree per pixel for yaw and an eighth for pitch: moving 40 pixels
            // sideways turns the camera by 10 degrees.
            c.yaw += dx * kPi / 180.0f * 0.25f;
            c.pitch += dy * kPi / 180.0f * 0.125f;
        }
        if (middle || (left && right))
            c.distance += dy * kPi / 180.0f * 64.0f;
        // Differences are taken from step to step, so the reference moves along with the pointer;
        // otherwise the same movement would be added again in each step.
        camDragX = p.x;
        camDragY = p.y;
    }
    // Only the sign of the wheel counts. Each step with wheel movement queues 5 units of distance,
    // which the code below pays out gradually.
    const int wheel = state().mouseNow.wheel;
    if (wheel < 0)
        pendingZoom += 5;
    else if (wheel > 0)
        pendingZoom -= 5;
    if (pendingZoom != 0) {
        const float limit = float(step * 100.0);
        // At most step * 100 units are paid out at once. With 5 queued and a step of 0.02, the
        // distance changes by 2, then 2, then 1, and the queue ends at exactly 0.
        const float move = std::fabs(pendingZoom) > limit ? (pendingZoom > 0 ? limit : -limit) : pendingZoom;
        c.distance += move;
        pendingZoom -= move;
    }
    return c.x != before.x || c.y != before.y || c.z != before.z || c.yaw != before.yaw ||
           c.pitch != before.pitch || c.distance != before.distance;
}

bool CEffTest::KeyCamera(double step, bool rotate, bool zoom)
{
    SFieldCamera& c = SceneFieldSetting().camera;
    const SFieldCamera before = c;
    const float s = float(step);
    if (rotate) {
        if (held(VK_DOWN))
            c.pitch -= s * 0.4363323f;
        if (held(VK_UP))
            c.pitch += s * 0.4363323f;
        if (held(VK_RIGHT))
            c.yaw -= s * kPi / 2;
        if (held(VK_LEFT))
            c.yaw += s * kPi / 2;
    }
    if (zoom) {
        if (held(VK_PRIOR))
            c.distance -= s * 100.0f;
        if (held(VK_NEXT))
            c.distance += s * 100.0f;
    }
    // Compares the values instead of the keys, so opposite keys that cancel out need not count as
    // a camera change.
    return c.yaw != before.yaw || c.pitch != before.pitch || c.distance != before.distance;
}

void CEffTest::StandStill()
{
    if (const auto character = player.lock())
        character->SetAnimation(playerIsSprite ? "STAND_%d" : "STAND", true, 0);
}

void CEffTest::InputStep(double s)
{
    const input::InputState& in = state();
    const bool wheelStill = in.mouseNow.wheel == 0;
    // This value has two roles: it is the cursor type set at the end of the step, and while
    // nonzero it lets the character turn towards an idle pointer. Direction or camera keys reset
    // it to 0.
    int steer = tovel::host::current_cursor_type();
    if (steer != 0 && !any_mouse_button() && wheelStill)
        steer = 1;

    static const int idleKeys[] = {VK_UP,      VK_DOWN,  VK_LEFT,    VK_RIGHT,   VK_RETURN,  VK_ESCAPE,  VK_BACK,
                                   VK_SPACE,   VK_TAB,   VK_NEXT,    VK_PRIOR,   VK_HOME,    VK_END,     VK_NUMPAD1,
                                   VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8,
                                   VK_NUMPAD9, 0xC3};
    bool idle = !any_mouse_button() && wheelStill && !any_pad_button() && std::abs(in.pad.lX) <= 499 &&
                std::abs(in.pad.lY) <= 499;
    for (int code : idleKeys)
        idle = idle && !held(code);
    // While waitRelease is set, input is ignored until the listed keys, the buttons, the stick and
    // the wheel are all at rest. A key still held from before therefore cannot trigger anything
    // here.
    if (waitRelease) {
        if (!idle)
            return;
        waitRelease = 0;
    }
    const bool shift = held(VK_SHIFT) || held(VK_LSHIFT) || held(VK_RSHIFT);
    const bool ctrl = held(VK_CONTROL) || held(VK_LCONTROL) || held(VK_RCONTROL);

    const EffTestPointer pointer = CurrentEffTestPointer();
    // Remembers where the press began, so that the release below can tell a click from a camera
    // drag.
    if (button_pressed(1) || pressed(VK_ESCAPE) || pad_pressed(1)) {
        pressX = pointer.x;
        pressY = pointer.y;
    }
    if (input::mouse_released(1) || pressed(VK_ESCAPE) || pad_pressed(1)) {
        // A right press at (100, 100) released at (103, 100) moved more than 2 pixels and counts
        // as a drag, so it does not leave. Escape and the pad button stored the pointer position
        // just above, so they always pass the distance test.
        if (!button_held(0) && std::abs(pointer.x - pressX) <= 2 && std::abs(pointer.y - pressY) <= 2) {
            if (auto at = FindProcess("Script"))
                RaiseProcess(process_list()[*at]);
            Script::SetVar("Result", 1);
            PlayEffectSound(L"se001", 100, 0.0);
        }
        StandStill();
        return;
    }

    const int shape = tovel::host::current_cursor_type();
    if (shape != 0 && shape != 2)
        steer = 1;
    D3DXVECTOR3 move(0, 0, 0), face(0, 0, 0);
    const auto character = player.lock();
    const D3DXVECTOR3 at = character ? character->GetPosition() : D3DXVECTOR3(0, 0, 0);
    if (!shift) {
        // Once the right button has joined in, the flag lasts as long as the left one stays down.
        // Letting go of the right button first therefore does not send the character walking
        // towards the pointer.
        if (button_held(1))
            steerDrag = 1;
        else if (!(steerDrag && button_held(0)))
            steerDrag = 0;
        if (button_held(0) && !steerDrag) {
            move = face = SteeringDirection(at);
        } else if (!button_held(0)) {
            const D3DXVECTOR3 v = DirectionInput();
            if (v != D3DXVECTOR3(0, 0, 0)) {
                move = face = v;
                steer = 0;
            } else if (steer && pointer.inside) {
                // Only the facing is set here; move stays zero, so the character turns on the
                // spot.
                face = SteeringDirection(at);
            }
        }
    }
    if (!ctrl) {
        const bool mouseChanged = MouseCamera(s);
        // The arrow keys serve two purposes: shift gives them to the camera, and the same key has
        // already switched walking off above.
        const bool keyChanged = KeyCamera(s, shift, shift);
        // Cancels the walk but keeps the facing, so the character can still turn while the camera
        // moves.
        if (mouseChanged || keyChanged)
            move = D3DXVECTOR3(0, 0, 0);
        if (keyChanged)
            steer = 0;
    }

    EffTestGlobals& g = efftest_globals();
    if (shift) {
        static const int numbers[10] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
        for (int k = 0; k < 10; ++k) {
            if (pressed(numbers[k])) {
                g.animationRequest = k + 1;
                g.animationLoop = held('Z');
            }
        }
    }
    const bool moving = move != D3DXVECTOR3(0, 0, 0);
    if (moving && g.animationLoop)
        g.animationRequest = 0;

    // While animLock is above 0 the character neither moves nor turns, and a request stays stored
    // until a step that finds the lock run out.
    if (!(animLock > 0) && character) {
        if (moving) {
            // The direction has length 1, so this is the distance for the step: a playerSpeed of 2
            // and a step of 0.02 give 0.96 units.
            move *= float(playerSpeed * 24.0 * s);
            if (collision && !held('C')) {
                // Walking with C held moves the character without its collision body. The body has
                // to be put at the character's position before the next collision move, or the
                // character would jump back to where the body was left.
                if (needReseat) {
                    CollisionPlace(collision, collisionBody, character->GetPosition());
                    needReseat = 0;
                }
                CollisionMove(collision, collisionBody, move);
                character->SetPosition(collisionBody.position);
            } else {
                character->SetPosition(character->GetPosition() + move);
                if (collision)
                    needReseat = 1;
            }
        }
        // For a zero vector atan2 returns 0, which would swing an idle character round to yaw 0.
        if (!zero_xz(face))
            character->SetYaw(std::atan2(face.x, face.z));
        std::string chosen;
        const int request = g.animationRequest;
        if (request >= 1 && request <= 10) {
            const char* entry = playerIsSprite ? kSpriteTests[request - 1] : kModelTests[request - 1];
            if (entry)
                chosen = entry;
        } else {
            chosen = moving ? (playerIsSprite ? "RUN_%d" : "MOVE") : (playerIsSprite ? "STAND_%d" : "STAND");
        }
        const bool requested = request >= 1 && request <= 10 && !chosen.empty();
        if (!chosen.empty()) {
            const std::string probe = probe_name(chosen);
            // The question is asked with the filled-in name, but SetAnimation receives the
            // pattern. A name the character lacks changes nothing.
            if (character->HasAnimation(probe.c_str())) {
                if (requested)
                    character->ClearAnimation();
                character->SetAnimation(chosen.c_str(), requested ? g.animationLoop : true, 0);
                if (requested && !g.animationLoop) {
                    animLock = character->GetAnimationLength(probe.c_str());
                    debug_printf("Animation : %s : %f", probe.c_str(), animLock);
                }
            }
        }
        g.animationRequest = 0;
    }
    tovel::host::SetCursorType(steer);

    if (tovel::data::typed_sequence_entered("testmode")) {
        g.testMode = !g.testMode;
        const wchar_t* sound = g.testMode ? L"se001" : L"se002";
        PlaySoundFile(CreateFileName(ReadFolderTable, kReadSound, sound),
                      sound::DuckedLevel(sound::levels().effectLevel) - 10000, 0x80, 1.0f);
    }
}

} // namespace brasca
