// The camp system's construction and teardown, the adopted process, the menu-layer care and the
// program-wide start, release and facility openers.
#include "camp/core/system.h"

#include "camp/core/camp_io.h"
#include "camp/core/camp_sound.h"
#include "camp/core/facility.h"
#include "camp/core/node.h"
#include "camp/core/shortcut_input.h"
#include "data/game_data_chunk.h"
#include "engine/host/host.h"
#include "engine/process/mode_process.h"
#include "engine/process/process.h"
#include "input_audio/input/input_state.h"
#include "ui/widget/menu.h"

namespace tovel::camp {

namespace {

std::weak_ptr<system_t>& current_slot()
{
    static std::weak_ptr<system_t> slot;
    return slot;
}

process::immediate::process_t& camp_owner() { return process::immediate::camp_owner(); }

CProcess* find_process(const char* name)
{
    const auto at = FindProcess(name);
    return at ? process_list()[*at] : nullptr;
}

bool is_listed(const CProcess* process)
{
    const auto& list = process_list();
    for (auto i = list.size(); i-- > 0;)
        if (list[i] == process)
            return true;
    return false;
}

// The menu layer has closed: "Camp" back on top, its focused menu told again, "SystemMenu" (when
// one still exists) above it.
void on_menu_layer(bool opened, void* user)
{
    if (opened || !user)
        return;
    CProcess* camp = find_process("Camp");
    if (!camp)
        return;
    RaiseProcess(camp);
    if (GetTopProcess() && camp_owner().body)
        refocus_top();
    if (CProcess* menu = find_process("SystemMenu"))
        RaiseProcess(menu);
}

} // namespace

system_t::system_t(const std::shared_ptr<system_t>& self, pre_system_t handover)
    : core::core_t(self, nullptr, nullptr)
{
    current_slot() = self;
    io = std::move(handover.io);
    facility = std::move(handover.facility);
    effects_used = 0;
    io_raw = io.get();
    facility_raw = facility.get();
    if (facility) {
        status_viewer = facility->make_status_viewer(*this);
        money_viewer = facility->make_money_viewer(*this);
        balloon_viewer = facility->make_balloon_viewer(*this);
    }
    switch_listeners.clear();
    widget::menu::set_default_glow_colour(0xFF000000u);
    // The camp's menus stand over the scene they were opened from: each frame draws the battle (or
    // the story scene) beneath them first, so the frames' blurred backdrops have it to blur.
    set_background(true);

    // Adopt what ran before the camp.
    if (facility && !process_list().empty()) {
        CProcess* adopted = nullptr;
        bool raise = false;
        if (!facility->step_battle) {
            if (!facility->skip_script)
                adopted = find_process("Script");
        } else {
            adopted = find_process("Battle");
            raise = true;
        }
        if (adopted) {
            auto node = std::make_shared<process_advancer_t>(adopted, raise);
            advance_nodes().push(node);
            core::own(owned(), node);
        }
    }

    auto care = std::make_shared<sysmenu_care_t>();
    hold_extra(care);

    if (facility)
        facility->start(*this);
    input::di_application().SyncKeyState(input::key_clear_switch != 0);
}

system_t::~system_t()
{
    if (effects_used)
        release_camp_effects();
    switch_listeners.clear();
    captions.reset();
    balloon_viewer.reset();
    money_viewer.reset();
    status_viewer.reset();
    facility_raw = nullptr;
    facility.reset();
    io_raw = nullptr;
    io.reset();
}

void system_t::notify_switch_player(std::int32_t value)
{
    for (std::size_t i = 0; i < switch_listeners.size();) {
        auto listener = switch_listeners[i].lock();
        if (!listener) {
            switch_listeners.erase(switch_listeners.begin() + std::ptrdiff_t(i));
            continue;
        }
        listener->on_switch_player(value);
        ++i;
    }
}

process_advancer_t::process_advancer_t(CProcess* process, bool raise_over_camp)
    : process(process), raise_over_camp(raise_over_camp ? 1 : 0)
{
    process->AddRef();
}

process_advancer_t::~process_advancer_t()
{
    if (process)
        process->Release();
}

bool process_advancer_t::advance(advancer::state_t& record)
{
    if (!is_listed(process)) {
        suicide();
        return false;
    }
    const double dt = record.time;
    if (!raise_over_camp)
        return process->Update(dt) != 0;
    CProcess* camp = find_process("Camp");
    if (!camp)
        return process->Update(dt) != 0;
    camp->AddRef();
    const std::uint8_t camp_active = camp->active;
    CProcess* top = GetTopProcess();
    RaiseProcess(process);
    camp->active = 0;
    const bool answer = process->Update(dt) != 0;
    camp->active = camp_active;
    if (top)
        RaiseProcess(top);
    camp->Release();
    return answer;
}

sysmenu_care_t::sysmenu_care_t()
{
    host::register_modal_notice(&on_menu_layer, this);
    registered = 1;
}

sysmenu_care_t::~sysmenu_care_t()
{
    if (registered)
        host::unregister_modal_notice(&on_menu_layer, this);
}

std::shared_ptr<system_t> current_system() { return current_slot().lock(); }

bool run_with_io(const std::shared_ptr<facilitator_t>& facility)
{
    io_ptr io = make_battle_io();
    if (!io)
        io = std::make_shared<camp_io_t>();
    return start_camp(std::move(io), facility) != 0;
}

void release_camp()
{
    if (auto* body = camp_owner().body)
        body->Release();
}

int start_camp(io_ptr io, std::shared_ptr<facilitator_t> facility)
{
    release_camp();
    hold_shortcuts_this_poll();
    return camp_owner().create([&]() -> std::shared_ptr<core::core_t> {
        auto system = pre_shared::make<system_t>(pre_system_t{std::move(facility), std::move(io)});
        current_slot() = system;
        return system;
    });
}

std::shared_ptr<system_t> open_camp_facility(std::int32_t kind, std::int32_t index)
{
    if (kind != 1 && kind != 10) {
        play_camp_sound(L"se003");
        return {};
    }
    io_ptr io = make_battle_io();
    if (!io)
        io = std::make_shared<camp_io_t>();
    if (kind == 1) {
        start_camp(std::move(io), make_camp(0));
    } else {
        // Over a battle the shortcut's camp steps the battle beneath it, as the battle menu's camp
        // does. The script it would step otherwise waits for the battle's end: its step runs the
        // newest process, the camp itself, which steps the script again without end, and a script
        // stepped before the battle is over would go on past it.
        auto shortcut = std::make_shared<shortcut_t>(index);
        shortcut->step_battle = io->is_battle() ? 1 : 0;
        start_camp(std::move(io), std::move(shortcut));
    }
    if (!camp_owner().body)
        return {};
    return current_system();
}

bool run_barn(const wchar_t* background) { return run_with_io(std::make_shared<barn_t>(background)); }

void notify_switch_player(system_t* system, std::int32_t value)
{
    if (system)
        system->notify_switch_player(value);
}

void install_camp()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    battle_hooks().open_camp_facility = [](std::int32_t kind, std::int32_t index) -> std::shared_ptr<void> {
        return open_camp_facility(kind, index);
    };
    battle_hooks().notify_switch_player = [](std::int32_t value) {
        notify_switch_player(current_system().get(), value);
    };
    data::add_game_data_release_hook(&release_camp);
    install_camp_bindings();
}

} // namespace tovel::camp
