// The top-level menus: modal menus that open over any scene (the system menu, message boxes, the
// save and load menus). They sit on one program-wide stack (front = newest). While at least one
// exists, the process "SystemMenu" (toplevel_t) exists too: it freezes and blurs the scene under
// it, puts the older on-screen objects to sleep (list menus, speech balloons, sprites), routes the
// window messages and the per-frame step to the menus that hook them, newest first, and tells the
// listeners (the game cores) when the layer opens and closes.
//
// Ownership: the stack owns its menus; every menu holds the process and the caller object, so
// both live exactly as long as some menu does. A menu leaves the stack only through its own close,
// which erases it wherever it stands; it is destroyed when the last reference goes.
//
// Main thread only.
#pragma once

#include "engine/process/process.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace menu2 {
class CMenu2;
struct GridT;
} // namespace menu2
class CMenu;
class CBalloon;
class ISprite;
struct D3DPlane;

class toplevel_t;

// The messages of the layer (to the main window).
constexpr unsigned kToplevelLeaveMessage = 0x0400 + 10;    // leave without asking
constexpr unsigned kToplevelWaitMessage = 0x0400 + 12;     // wait wParam milliseconds
constexpr unsigned kToplevelSettingsMessage = 0x0400 + 22; // a setting changed
constexpr unsigned kToplevelStepMessage = 0x0400 + 80;     // lParam: the frame's elapsed seconds (double*)
constexpr unsigned kToplevelModeMessage = 0x0400 + 85;     // the window mode changed
constexpr unsigned kToplevelNativeMessage = 0x0400 + 86;   // a Windows message box has answered

class toplevel_menu_t : public std::enable_shared_from_this<toplevel_menu_t> {
public:
    // One object while any top-level menu exists; made "opened", destroyed "closed" with its dirty
    // flag (set when a menu closes with flag true, or by mark_toplevel_caller).
    struct caller_t {
        std::uint8_t dirty = 0;
        ~caller_t();
    };

    // layer: 1 for the system menu and every menu opened from it, 0 for menus a script or a
    // window command opens directly.
    explicit toplevel_menu_t(std::uint8_t layer);
    virtual ~toplevel_menu_t();
    toplevel_menu_t(const toplevel_menu_t&) = delete;
    toplevel_menu_t& operator=(const toplevel_menu_t&) = delete;

    // Erases the menu from the stack; flag true marks the caller object dirty when the menu goes.
    virtual void close(bool flag);
    // The grid menu's decision (accepted false: cancelled), after the keys were resynchronised and
    // waiting key and mouse messages removed.
    virtual void on_decide(menu2::CMenu2& menu, bool accepted, const menu2::GridT* cell, bool modifier) = 0;

    std::uint8_t layer() const { return layer_; }
    std::uint32_t font_height() const { return font_height_; }
    menu2::CMenu2* grid() const { return menu_.get(); }

protected:
    std::shared_ptr<caller_t> caller_;
    std::uint8_t layer_;
    std::uint32_t font_height_;
    std::shared_ptr<toplevel_t> process_;
    std::shared_ptr<menu2::CMenu2> menu_;
    std::uint8_t closed_with_ = 0;
};

// A top-level menu that sees the window messages and the step message through a hook on the
// SystemMenu process (the system menu and the message boxes).
class toplevel_menu_ex : public toplevel_menu_t {
public:
    explicit toplevel_menu_ex(std::uint8_t layer);
    ~toplevel_menu_ex() override;
    // False: the message is consumed (for the step message: the scene beneath is held). A hook
    // that closes its own menu returns false.
    virtual bool handle_message(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) = 0;

protected:
    // The hook is registered by the first push (the object is shared by then).
    friend void push_toplevel_menu(std::shared_ptr<toplevel_menu_t> menu);
    void register_hook();
    struct hook_handle_t;
    std::unique_ptr<hook_handle_t> hook_;
};

// The process "SystemMenu".
class toplevel_t : public CProcess, public std::enable_shared_from_this<toplevel_t> {
public:
    using hook_t = std::function<bool(HWND__*, unsigned, std::uintptr_t, std::intptr_t)>;

    toplevel_t();
    ~toplevel_t() override;

    // Step message to every hook; true when every hook lets the scene beneath run.
    int Update(double elapsed) override;
    // The darkened, blurred still of the scene beneath (or black).
    int Draw() override;
    // False (0): consumed.
    int MsgProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

    // Inserts the function under the next key (newest first); an empty function is not inserted
    // and gets key 0. Removed when the returned key is passed to remove_hook.
    std::int32_t add_hook(hook_t function);
    void remove_hook(std::int32_t key);
    // Calls the hooks newest first; false at the first that returns false.
    bool dispatch(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

    bool has_backdrop() const { return backdrop_ != nullptr; }
    std::size_t hook_count() const { return hooks_.size(); }

private:
    struct menu_state_t {
        bool suspended = false;
        std::uint32_t bits = 0; // the saved state bits 0x2 and 0x8000
        std::map<const void*, std::uint32_t> colours;
    };
    struct sprite_state_t {
        bool shown = false;
        bool bit8 = false;
    };
    void capture_backdrop();
    void suspend_scene();
    void restore_scene();

    std::int32_t next_key_ = 0;
    std::map<std::int32_t, hook_t> hooks_;
    D3DPlane* backdrop_ = nullptr;
    CMenu* active_menu_ = nullptr;
    std::map<CMenu*, menu_state_t> menus_;
    std::shared_ptr<menu2::CMenu2> barrier_;
    std::map<CBalloon*, bool> balloons_;
    std::map<ISprite*, sprite_state_t> sprites_;
    bool settings_changed_ = false;
};

// --- the stack ---
void push_toplevel_menu(std::shared_ptr<toplevel_menu_t> menu);
const std::deque<std::shared_ptr<toplevel_menu_t>>& toplevel_menus();
// Some menu on the stack has layer flag 1.
bool is_system_layer_open();
bool is_messagebox_open();
bool is_end_messagebox_open();
bool is_system_menu_open();
bool is_script_save_load_menu_open();
// Repeatedly closes the topmost menu of layer 1; true when one was closed.
bool close_system_menu(bool flag);
// Closes the front menu until the stack is empty.
void close_all_toplevel_menus();

// --- the process and the caller object ---
std::shared_ptr<toplevel_t> GetSystemMenuProcess();
// The living process, or none.
std::shared_ptr<toplevel_t> FindSystemMenuProcess();
std::shared_ptr<toplevel_menu_t::caller_t> acquire_toplevel_caller();
void mark_toplevel_caller();

// --- listeners (the game cores hold their input while the layer is open) ---
using toplevel_listener_t = void (*)(bool opened, std::uint8_t flag, void* user);
bool add_toplevel_listener(toplevel_listener_t callback, void* user);
bool remove_toplevel_listener(toplevel_listener_t callback, void* user);
void notify_toplevel_listeners(bool opened, std::uint8_t flag);

// --- shared services of the menus ---
// The scripts' "system_voice" table: true when its function of that name played a voice; else
// the fallback sound (when given) plays and false.
bool PlaySystemVoice(const char* name, const wchar_t* fallback);
// "se001" confirm, "se002" cancel, "se003" refusal at the ducked sound-effect volume.
void PlayToplevelSound(const wchar_t* name);
void flush_key_messages();
void flush_mouse_messages();
void refresh_mouse_hover(HWND__* window);
// Resynchronises the key table and removes waiting key and mouse messages.
void resync_toplevel_input();
bool is_disguise_available();

// What the layer asks of the shell; every entry may stay null (the plain behaviour beside it).
struct toplevel_host_t {
    // Dialog-box mode around a Windows message box. Null: nothing.
    void (*enable_dialog_box)(bool enter) = nullptr;
    // Restarts the scripts at the title. Null: RestartScript.
    void (*restart_script)() = nullptr;
    // The main window is in windowed mode. Null: true.
    bool (*windowed)() = nullptr;
    // The window disguise is available now. Null: false.
    bool (*disguise_available)() = nullptr;
    // MessageBoxW (tests answer with their own). Null: MessageBoxW.
    int (*message_box)(HWND__* owner, const wchar_t* text, const wchar_t* caption, unsigned style) = nullptr;
    // A sound effect by name. Null: the shell's ducked sound-effect volume.
    void (*play_sound)(const wchar_t* name) = nullptr;
    // The seconds the playing voices have left. Null: the scripts' voices.
    double (*voice_time_left)() = nullptr;
};
void InstallToplevelHost(const toplevel_host_t& host);
const toplevel_host_t& toplevel_host();

// Closes every menu, ends the process and forgets the listeners and the host (tests).
void ResetToplevelForTests();
