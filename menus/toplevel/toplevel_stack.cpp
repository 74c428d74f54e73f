// The menu stack, the menus' base, the caller object and the listener list.
#include "menus/toplevel/toplevel.h"
#include "menus/toplevel/toplevel_local.h"

#include "engine/host/host.h"
#include "graphics/d3d_app.h"
#include "ui/menu2/menu2.h"
#include "ui/menu2/widgets.h"

#include <windows.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <list>
#include <stdexcept>

namespace {

// Keeps the open menus in one deque, newest at the front, whose shared pointers own them. Each
// menu also holds the shared caller and the shared process, while the statics here refer to those
// two only weakly: the first menu brings them to life, and they end when their last holder goes.
// The caller's birth and death are what listeners hear as opened and closed. A pushed
// toplevel_menu_ex also hooks itself into the process to receive messages. Closing takes a menu
// off the deque, which destroys it unless someone else still holds it.
std::deque<std::shared_ptr<toplevel_menu_t>>& stack()
{
    static std::deque<std::shared_ptr<toplevel_menu_t>> menus;
    return menus;
}

std::weak_ptr<toplevel_t>& process_ref()
{
    static std::weak_ptr<toplevel_t> process;
    return process;
}

std::weak_ptr<toplevel_menu_t::caller_t>& caller_ref()
{
    static std::weak_ptr<toplevel_menu_t::caller_t> caller;
    return caller;
}

struct listener_t {
    toplevel_listener_t callback;
    void* user;
    std::uint32_t pass;
};
constexpr std::size_t kListenerLimit = 1024;

struct listeners_t {
    std::list<listener_t> list;
    std::uint32_t pass = 0;
    bool changed = false;
};

listeners_t& listeners()
{
    static listeners_t l;
    return l;
}

// The font height of the top-level menus: 25 at scale 1, never below 10.
std::uint32_t menu_font_height()
{
    const auto& size = tovel::host::record.screen_size;
    // The tighter side decides: 1920x1080 gives 1.5 and floor(37.5 + 0.5) = 38, while 1280x1024
    // stays at scale 1 and 25.
    const double scale = std::min(size.width / 1280.0, size.height / 720.0);
    const double height = std::floor(scale * 1.25 * 20 + 0.5);
    return height < 10 ? 10u : std::uint32_t(height);
}

} // namespace

// --- caller ---

toplevel_menu_t::caller_t::~caller_t() { notify_toplevel_listeners(false, dirty); }

std::shared_ptr<toplevel_menu_t::caller_t> acquire_toplevel_caller()
{
    if (auto living = caller_ref().lock())
        return living;
    auto made = std::make_shared<toplevel_menu_t::caller_t>();
    // Stored before the listeners are told, so a menu opened from a callback joins this caller
    // instead of making a second one and announcing the layer twice.
    caller_ref() = made;
    notify_toplevel_listeners(true, 0);
    return made;
}

void mark_toplevel_caller()
{
    if (auto living = caller_ref().lock())
        living->dirty = 1;
}

// --- listeners ---

bool add_toplevel_listener(toplevel_listener_t callback, void* user)
{
    listeners_t& l = listeners();
    if (l.list.size() >= kListenerLimit)
        throw std::length_error("list too long");
    // Stamped with the current pass, so a listener added from inside a callback is first called by
    // a later notification. The same pair may be added twice and then has two entries; a removal
    // takes out only the first match.
    l.list.push_back({callback, user, l.pass});
    l.changed = true;
    return true;
}

bool remove_toplevel_listener(toplevel_listener_t callback, void* user)
{
    listeners_t& l = listeners();
    for (auto it = l.list.begin(); it != l.list.end(); ++it) {
        if (it->callback == callback && it->user == user) {
            l.list.erase(it);
            l.changed = true;
            return true;
        }
    }
    return false;
}

void notify_toplevel_listeners(bool opened, std::uint8_t flag)
{
    // The game cores watch the shell's modal notices: the layer is one of those.
    tovel::host::notify_modal(opened);
    listeners_t& l = listeners();
    if (l.list.empty())
        return;
    const std::uint32_t pass = ++l.pass;
    // Opened goes front to back, closed back to front. After a callback that changed the list the
    // walk starts again; the stamps keep anyone from being called twice in one pass.
    for (bool restart = true; restart;) {
        restart = false;
        auto call = [&](listener_t& entry) {
            if (entry.pass == pass)
                return false;
            entry.pass = pass;
            // Copied out first, because the callback may remove its own listener and destroy entry
            // with it.
            const toplevel_listener_t callback = entry.callback;
            void* user = entry.user;
            l.changed = false;
            if (callback)
                callback(opened, flag, user);
            // The iterator of the walk may be dead now, so the walk must begin anew. With A, B, C
            // and B removing itself, the second round skips A by its stamp and calls C.
            if (l.changed) {
                l.changed = false;
                return true;
            }
            return false;
        };
        if (opened) {
            for (auto it = l.list.begin(); it != l.list.end(); ++it)
                if (call(*it)) {
                    restart = true;
                    break;
                }
        } else {
            for (auto it = l.list.rbegin(); it != l.list.rend(); ++it)
                if (call(*it)) {
                    restart = true;
                    break;
                }
        }
    }
}

// --- the process ---

std::shared_ptr<toplevel_t> GetSystemMenuProcess()
{
    if (auto living = process_ref().lock())
        return living;
    auto made = std::make_shared<toplevel_t>();
    process_ref() = made;
    return made;
}

std::shared_ptr<toplevel_t> FindSystemMenuProcess() { return process_ref().lock(); }

// --- menus ---

toplevel_menu_t::toplevel_menu_t(std::uint8_t layer)
    : caller_(acquire_toplevel_caller()), layer_(layer), font_height_(menu_font_height()),
      process_(GetSystemMenuProcess())
{
    menu_ = std::make_shared<menu2::CMenu2>(FLT_MIN, FLT_MIN, FLT_MIN, FLT_MIN);
    menu_->SetInsertionColumn(0);
    menu_->SelectHook = [this](menu2::CMenu2& grid, bool decided, const menu2::GridT* cell, bool) {
        // on_decide may close this menu; the extra reference keeps it alive until the hook
        // returns.
        std::shared_ptr<toplevel_menu_t> keep = weak_from_this().lock();
        resync_toplevel_input();
        const bool modifier = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        on_decide(grid, decided, cell, modifier);
    };
    menu2::CWidgets::GetInstance().BringToFront(menu_.get());
    menu2::shared_font_request_t request;
    request.height = std::int32_t(font_height_);
    request.role = 8;
    request.bold = false;
    request.second_style = true;
    if (auto font = menu2::CreateSharedFont(request))
        menu_->SetFont(std::move(font));
}

toplevel_menu_t::~toplevel_menu_t()
{
    if (menu_) {
        // The hook captures a bare this, so it is cut before the grid, which others may still
        // hold, is let go.
        menu_->SelectHook = nullptr;
        menu_->SetVisible(false);
        menu_->SetInputEnabled(false);
        menu_.reset();
    }
    // The members are released after this body, so when the last menu goes the mark is already set
    // as the caller's destructor reports it to the listeners.
    if (closed_with_ && caller_)
        caller_->dirty = 1;
}

void toplevel_menu_t::close(bool flag)
{
    if (flag)
        closed_with_ = 1;
    auto& menus = stack();
    auto it = std::find_if(menus.begin(), menus.end(), [this](const auto& m) { return m.get() == this; });
    if (it == menus.end())
        return;
    // The stack's reference goes after the erase: the menu may be destroyed with it.
    std::shared_ptr<toplevel_menu_t> held = std::move(*it);
    menus.erase(it);
    // Another holder, such as close_system_menu, can outlast the erase, so the grid is hidden now
    // and not left to the destructor.
    if (menu_) {
        menu_->SetVisible(false);
        menu_->SetInputEnabled(false);
    }
    held.reset();
}

struct toplevel_menu_ex::hook_handle_t {
    std::shared_ptr<toplevel_t> process;
    std::int32_t key = 0;
    ~hook_handle_t()
    {
        if (process && key != 0)
            process->remove_hook(key);
    }
};

toplevel_menu_ex::toplevel_menu_ex(std::uint8_t layer) : toplevel_menu_t(layer) {}

toplevel_menu_ex::~toplevel_menu_ex() { hook_.reset(); }

// Runs from push_toplevel_menu and not from the constructor, because weak_from_this is empty until
// a shared pointer owns the menu. A second push finds hook_ set and adds nothing.
void toplevel_menu_ex::register_hook()
{
    if (hook_ || !process_)
        return;
    // A strong pointer would close a ring of menu, process and hook, and none of them would be
    // freed by itself.
    std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
    auto handle = std::make_unique<hook_handle_t>();
    handle->process = process_;
    handle->key = process_->add_hook([weak](HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
        std::shared_ptr<toplevel_menu_t> self = weak.lock();
        // true lets the message go on to the older hooks.
        if (!self)
            return true;
        return static_cast<toplevel_menu_ex*>(self.get())->handle_message(window, message, wparam, lparam);
    });
    hook_ = std::move(handle);
}

void push_toplevel_menu(std::shared_ptr<toplevel_menu_t> menu)
{
    if (!menu)
        return;
    if (auto* ex = dynamic_cast<toplevel_menu_ex*>(menu.get()))
        ex->register_hook();
    stack().push_front(std::move(menu));
}

const std::deque<std::shared_ptr<toplevel_menu_t>>& toplevel_menus() { return stack(); }

bool is_system_layer_open()
{
    return std::any_of(stack().begin(), stack().end(), [](const auto& m) { return m->layer() == 1; });
}

bool close_system_menu(bool flag)
{
    bool closed = false;
    for (;;) {
        auto& menus = stack();
        // Searched afresh each round, since closing one menu alters the deque and voids its
        // iterators.
        auto it = std::find_if(menus.begin(), menus.end(), [](const auto& m) { return m->layer() == 1; });
        if (it == menus.end())
            return closed;
        std::shared_ptr<toplevel_menu_t> menu = *it;
        menu->close(flag);
        // A close that does not leave the stack would loop for ever.
        if (std::find(menus.begin(), menus.end(), menu) != menus.end())
            return closed;
        closed = true;
    }
}

void close_all_toplevel_menus()
{
    while (!stack().empty()) {
        std::shared_ptr<toplevel_menu_t> front = stack().front();
        front->close(true);
        // A menu that is still at the front after its close is popped by hand, or the loop would
        // not end.
        if (!stack().empty() && stack().front() == front)
            stack().pop_front();
    }
}

int ToplevelMenuCount() { return int(stack().size()); }

void toplevel_local::reset_stack()
{
    // Menus close while the listeners are still registered, so the notice of the layer's end can
    // reach them before the list is emptied.
    close_all_toplevel_menus();
    stack().clear();
    listeners().list.clear();
    listeners().changed = false;
}
