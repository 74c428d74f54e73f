// The bodies, owners, creation and parking of the game-mode processes.
#include "engine/process/mode_process.h"

#include <algorithm>
#include <vector>

#include "engine/core/core.h"

namespace tovel::process {

namespace common {

process_t::body_t::body_t(process_t& owner, const char* name, std::shared_ptr<core::core_t> core)
    : CProcess(name), owner(&owner), core(std::move(core))
{
    core_ptr = this->core.get();
    owner.body = this;
}

process_t::body_t::~body_t()
{
    // Cleared only if the owner still points here, so another body's registration would survive.
    if (owner->body == this)
        owner->body = nullptr;
    core.reset();
}

int process_t::body_t::Update(double dt)
{
    core_ptr->step(this, step_flag != 0, dt);
    return 1;
}

int process_t::body_t::Draw()
{
    if (core_ptr->draw_frame(this))
        return 1;
    // For an immediate mode on_finished may delete this body, so nothing after the call may touch
    // a member.
    return owner->on_finished() ? 1 : 0;
}

int process_t::body_t::MsgProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t)
{
    return core_ptr->on_window_message(window, message, wparam, 0) ? 1 : 0;
}

// Makes a body from the factory's core: 1 made, -1 the owner has a body already, 0 an empty
// factory, no core or an exception while making it.
template <class Factory, class Make> int create_body(process_t& owner, const Factory& factory, Make&& make)
{
    // Tested before the factory runs, so a refused create never builds a second core.
    if (owner.body)
        return -1;
    if (!factory)
        return 0;
    try {
        auto core = factory();
        if (!core)
            return 0;
        make(std::move(core));
        return 1;
    } catch (...) {
        return 0;
    }
}

} // namespace common

namespace immediate {

int process_t::create(const factory_t& factory)
{
    return common::create_body(*this, factory, [this](std::shared_ptr<core::core_t> core) {
        // The raw pointer is not lost: the constructor stores it in the owner's body and in the
        // process list, and its first reference is the one on_finished releases.
        auto* made = new common::process_t::body_t(*this, name, std::move(core));
        made->step_mode = 1;
        made->step_flag = 0;
    });
}

// With no extra references the count goes from 1 to 0 and the body is deleted; its destructor
// clears the owner's body, so create can succeed again. The false result makes Draw return 0.
bool process_t::on_finished()
{
    if (body)
        body->Release();
    return false;
}

process_t& camp_owner()
{
    static process_t owner;
    return owner;
}

} // namespace immediate

namespace stepping {

// The core is copied, not moved, into the base: bases are initialised first, and stepping_core
// still has to read the pointer afterwards.
process_t::body_t::body_t(process_t& owner, std::shared_ptr<core::stepping::core_t> core)
    : common::process_t::body_t(owner, owner.name, core), stepping_core(core.get())
{
}

int process_t::create(const factory_t& factory)
{
    return common::create_body(*this, factory, [this](std::shared_ptr<core::stepping::core_t> core) {
        auto* made = new body_t(*this, std::move(core));
        made->step_mode = 0;
        made->step_flag = 0;
        // The process pass skips an inactive process even when it is on top.
        made->active = 0;
        made->visible = 0;
        park();
    });
}

void process_t::park()
{
    if (!body)
        return;
    auto& list = process_list();
    // Nothing is reordered unless the body is on top. For example, [A, Script1, Script2, body]
    // collects Script2 and Script1, stops at A, then raises Script1 and Script2, giving [A, body,
    // Script1, Script2].
    if (!list.empty() && list.back() == body && list.size() >= 2) {
        std::vector<CProcess*> scripts;
        for (auto i = list.size() - 1; i-- > 0;) {
            CProcess* p = list[i];
            if (!p)
                continue;
            if (p->name() != "Script")
                break;
            scripts.push_back(p);
        }
        // From the lowest to the highest, each to the top: their order is kept.
        for (auto it = scripts.rbegin(); it != scripts.rend(); ++it)
            RaiseProcess(*it);
    }
    // The running flag pairs on_stop with an earlier run, so parking an already stopped battle
    // only touches the order.
    if (running) {
        running = 0;
        body->step_mode = 0;
        body->step_flag = 0;
        body->active = 0;
        static_cast<body_t*>(body)->stepping_core->on_stop();
    }
}

void process_t::run()
{
    if (!body)
        return;
    RaiseProcess(body);
    // Calling run on a running battle just raises it; drop_target happens only on the change from
    // stopped to running.
    if (!running) {
        running = 1;
        body->step_mode = 1;
        body->step_flag = 0;
        body->active = 1;
        static_cast<body_t*>(body)->stepping_core->drop_target();
    }
}

// The body is kept, unlike the camp's, so a later run can start it again.
bool process_t::on_finished()
{
    park();
    return true;
}

process_t& battle_owner()
{
    static process_t owner;
    return owner;
}

} // namespace stepping
} // namespace tovel::process
