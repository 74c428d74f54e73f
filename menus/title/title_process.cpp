// The title process: update, draw and window messages.
#include "menus/title/title_process.h"

#include "engine/core/registry.h"
#include "engine/process/process.h"
#include "foundation/files/file_load.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "graphics/effect_host.h"
#include "input_audio/input/frame_input.h"
#include "input_audio/input/input_state.h"
#include "menus/title/title_draw.h"
#include "menus/title/title_input.h"
#include "menus/title/title_me_menu.h"
#include "menus/title/title_names.h"
#include "menus/title/title_state.h"
#include "script/LuaScript.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/objects/scene_draw.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "ui/legacy/balloon.h"
#include "ui/ui_host.h"

#include <cwctype>

namespace tovel::title {

namespace {

TitleSystem g_system;
std::wstring g_command_line;
TitleInput g_input;

SHORT async_key(int key) { return g_system.async_key_state ? g_system.async_key_state(key) : GetAsyncKeyState(key); }

bool pointer(POINT& p)
{
    if (g_system.pointer)
        return g_system.pointer(p);
    HWND window = D3D_GetMainWindow();
    if (!tovel::input::PointerOnScreen(p))
        return false;
    if (window)
        ScreenToClient(window, &p);
    return true;
}

void move_pointer(POINT client)
{
    if (g_system.move_pointer) {
        g_system.move_pointer(client);
        return;
    }
    HWND window = D3D_GetMainWindow();
    POINT screen = client;
    if (window)
        ClientToScreen(window, &screen);
    tovel::core::core_registry_move_pointer(screen.x, screen.y);
}

void post(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (g_system.post)
        g_system.post(message, wparam, lparam);
    else if (HWND window = D3D_GetMainWindow())
        PostMessageW(window, message, wparam, lparam);
}

LPARAM point_param(POINT p) { return MAKELPARAM(p.x, p.y); }

void play(const char* sound)
{
    if (!sound)
        return;
    std::wstring wide(sound, sound + std::char_traits<char>::length(sound));
    PlaySystemSound(wide.c_str());
}

bool ends_with_fullopen(const std::wstring& text)
{
    static const wchar_t kWord[] = L"fullopen";
    const size_t n = 8;
    if (text.size() < n)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (std::towlower(text[text.size() - n + k]) != kWord[k])
            return false;
    return true;
}

TitleInputFrame read_controls(double step)
{
    TitleInputFrame f;
    f.step = step;
    f.ctrl_held = (async_key(VK_CONTROL) & 0x8000) != 0;
    ::input::InputState& s = ::input::GetInputState();
    int32_t custom = GetCustomKey(6);
    if (custom > 0 && custom < 256)
        f.custom6_went_down = s.keys[custom] && !s.prevKeys[custom];
    f.pad_present = ui::pad_present();
    f.axis_x = s.pad.lX;
    f.axis_y = s.pad.lY;
    f.axis_range = s.rangeMax;
    f.wheel = s.mouseNow.wheel;
    f.wheel_enabled = ui::host().wheel_enable != 0;
    f.has_wheel = GetSystemMetrics(SM_MOUSEWHEELPRESENT) != 0;
    for (int b = 0; b < 32; ++b) {
        if (s.pad.rgbButtons[b] & 0x80)
            f.pad_now |= 1u << b;
        if (s.padPrev.rgbButtons[b] & 0x80)
            f.pad_before |= 1u << b;
    }
    for (int b = 0; b < 8; ++b) {
        if (s.mouseNow.buttons[b])
            f.mouse_now |= uint8_t(1u << b);
        if (s.mousePrev.buttons[b])
            f.mouse_before |= uint8_t(1u << b);
    }
    f.c3_now = s.keys[0xC3];
    f.c3_before = s.prevKeys[0xC3];
    f.backspace_now = s.keys[VK_BACK];
    f.backspace_before = s.prevKeys[VK_BACK];
    f.space_now = s.keys[VK_SPACE];
    f.space_before = s.prevKeys[VK_SPACE];
    f.first_delay = s.repeatDelay;
    f.repeat_delay = s.repeatInterval;
    return f;
}

// The script of an item, or the top frame's when the item's does not exist.
std::wstring item_script_path(const std::wstring& script)
{
    std::wstring path = ScriptPath(script);
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return path;
    std::wstring top;
    if (GetScriptFrameName(0, top))
        return top.find(L'\\') == std::wstring::npos ? ScriptPath(top) : top;
    return path;
}

class CTitleProcess : public CProcess {
public:
    CTitleProcess() : CProcess("Title") {}
    ~CTitleProcess() override;
    int Update(double dt) override;
    int Draw() override;
    int MsgProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

    bool drawn = false;
};

CTitleProcess* g_process = nullptr;

void capture_background() { CaptureLayer(nullptr, nullptr, 1.0f, 0); }

CTitleProcess::~CTitleProcess()
{
    CloseTitleBalloon();
    ResetMeMenu();
    DestroyTitleState();
    if (g_process == this)
        g_process = nullptr;
}

int CTitleProcess::Update(double dt)
{
    drawn = false;
    CollectMeMenu();
    if (ends_with_fullopen(g_command_line)) {
        g_command_line.clear();
        OpenAllTitleNames();
    }
    TitleInput::Result controls = g_input.Update(read_controls(dt));
    TitleStateData* t = TitleState();
    if (controls.blocked && t)
        t->left_down = t->right_down = false;
    for (const TitleMessage& m : controls.messages)
        post(m.message, m.wparam, 0);
    AdvanceTitle(controls.step);
    if (const EffectHostOps* ops = GetEffectHostOps(); ops && ops->update)
        ops->update(controls.step, 0xFFFFFFFFu, false);

    if (t && t->exit_request) {
        Draw();
        capture_background();
        g_process = nullptr;
        Release();
        return 0;
    }
    if (t && IsTopProcess("Title")) {
        bool item_call = false;
        if (t->to_activate >= 0 && size_t(t->to_activate) < t->items.size()) {
            const TitleItem& item = *t->items[size_t(t->to_activate)];
            if (!item.label.empty() && item.label != "*") {
                if (ScriptContext* context = GetScriptContext())
                    PushScriptFrame(*context, item_script_path(item.script), item.label.c_str(), L": CallScript:");
                item_call = true;
            }
            t->last_activated = t->to_activate;
            t->to_activate = -1;
        }
        bool me_call = false;
        if (int32_t chosen = MeMenuChoice(); chosen >= 0) {
            Script::SetVar("Result", chosen);
            CloseTitleBalloon();
            ResetMeMenu();
            if (ScriptContext* context = GetScriptContext())
                PushScriptFrame(*context, item_script_path(L"title"), "_mecall", L": CallScript:");
            me_call = true;
        }
        if (item_call || me_call) {
            Draw();
            if (item_call)
                capture_background();
        }
    }
    if (drawn)
        return 0;
    if (!IsTopProcess("Title") && !IsTopProcess("SystemMenu")) {
        Draw();
        capture_background();
        active = 0;
        visible = 0;
    }
    return 0;
}

int CTitleProcess::Draw()
{
    drawn = true;
    DrawTitleItems();
    DrawAllBalloons();
    return 1;
}

int CTitleProcess::MsgProc(HWND__*, unsigned message, std::uintptr_t wparam, std::intptr_t)
{
    TitleStateData* t = TitleState();
    if (!t || MeMenuOpen() || (g_system.paused && g_system.paused()))
        return 1;
    POINT p{0, 0};
    pointer(p);
    bool blocked = g_input.blocked();
    switch (message) {
    case WM_KEYDOWN: {
        if (blocked || MeMenuKeyHeld())
            return 1;
        if ((wparam == VK_UP || wparam == VK_DOWN) && g_system.choice_open && g_system.choice_open())
            return 1;
        int32_t key = int32_t(wparam);
        CCursor::Action action = t->cursor.Move(key, p.x, p.y);
        if (action.kind == CCursor::Action::kMoveAndClick) {
            POINT target{action.x, action.y};
            move_pointer(target);
            post(WM_LBUTTONDOWN, MK_LBUTTON, point_param(target));
            post(WM_LBUTTONUP, 0, point_param(target));
        } else if (action.kind == CCursor::Action::kClick) {
            post(WM_LBUTTONDOWN, MK_LBUTTON, point_param(p));
            post(WM_LBUTTONUP, 0, point_param(p));
        } else if (action.kind == CCursor::Action::kRightClick) {
            post(WM_RBUTTONDOWN, MK_RBUTTON, point_param(p));
            post(WM_RBUTTONUP, 0, point_param(p));
        } else if (action.kind == CCursor::Action::kMoveTo) {
            POINT target{action.x, action.y};
            move_pointer(target);
            post(WM_MOUSEMOVE, WPARAM(GetMouseKeyFlags()), point_param(target));
        }
        return 1;
    }
    case WM_KEYUP:
        ClearMeMenuKeyHeld();
        return 1;
    case WM_MOUSEMOVE: {
        TitleMouseResult r = TitleMouseMove(p.x, p.y);
        if (r.hover_changed)
            CloseTitleBalloon();
        ui::set_cursor_type(r.cursor_shape);
        play(r.sound);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (blocked)
            return 1;
        if (TitleLeftDown(p.x, p.y).hover_changed)
            CloseTitleBalloon();
        return 0;
    }
    case WM_LBUTTONUP: {
        if (blocked) {
            t->left_down = false;
            return 1;
        }
        TitleMouseResult r = TitleLeftUp(p.x, p.y);
        if (r.hover_changed)
            CloseTitleBalloon();
        play(r.sound);
        return 0;
    }
    case WM_RBUTTONDOWN: {
        if (blocked)
            return 1;
        play(TitleRightDown(p.x, p.y).sound);
        return 0;
    }
    case WM_RBUTTONUP:
        TitleRightUp();
        ClearMeMenuKeyHeld();
        return 0;
    default:
        return 1;
    }
}

}  // namespace

void SetTitleSystem(const TitleSystem& system) { g_system = system; }

void RefreshTitleScreenMap()
{
    TitleScreenMap map;
    if (g_system.screen_map && !g_system.screen_map(map.scale, map.offset_x, map.offset_y))
        map = TitleScreenMap{};
    SetTitleScreenMap(map);
}
void ResetTitleSystem() { g_system = TitleSystem{}; }
void SetTitleCommandLine(const std::wstring& command_line) { g_command_line = command_line; }

void ExecTitle()
{
    if (g_process)
        return;
    g_process = new CTitleProcess();
    if (TitleState()) {
        Script::SetVar("Result", 0);
        POINT p{0, 0};
        if (pointer(p))
            move_pointer(p);
    }
}

void ActiveMouse()
{
    POINT p{0, 0};
    if (pointer(p))
        move_pointer(p);
    g_input.Block();
    if (g_process) {
        g_process->active = 1;
        g_process->visible = 1;
    }
}

void CaptureTitle()
{
    DrawTitleItems();
    CaptureLayer(L"title", nullptr, 1.0f, 0);
}

void ReleaseTitleProcess()
{
    if (CTitleProcess* process = g_process) {
        g_process = nullptr;
        process->Release();
    }
}

bool TitleProcessExists() { return g_process != nullptr; }

}  // namespace tovel::title
