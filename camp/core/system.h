// The camp system: the game-mode core behind the one process "Camp". It owns the camp's data
// interface, the facility it was opened for, the facility's three viewers and (through the core's
// containers) the tree of menu nodes. It adopts the process that ran before it: a script that
// opened the camp keeps stepping from the camp's own advancer ("Script"), or the battle is raised
// over a deactivated "Camp" for its step ("Battle"), or nothing steps, as the facility asks.
//
// Lifetime: at most one camp process body exists; it holds the system. A new start releases the
// running body first; a game-data reset releases it too. Destruction releases the viewers, then
// the facility (whose destructor writes the script variable "Result"), then the io.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp_io/io.h"
#include "engine/core/core.h"

class CProcess;

namespace tovel::camp {

class facilitator_t;
class on_switch_player_t;
// The viewers of the camp's panels (made by the facility; any may be missing).
class status_viewer_t;
class money_viewer_t;
class balloon_viewer_t;

// What the system's factory hands over.
struct pre_system_t {
    std::shared_ptr<facilitator_t> facility;
    io_ptr io;
};

class system_t : public core::core_t {
public:
    system_t(const std::shared_ptr<system_t>& self, pre_system_t handover);
    ~system_t() override;
    // The camp is never sped up while the skip input is held.
    double skip_speed() override { return 1.0; }

    // Calls on_switch_player on every live listener, in order, dropping expired ones.
    void notify_switch_player(std::int32_t value);
    std::shared_ptr<system_t> self() const
    {
        return std::static_pointer_cast<system_t>(weak_from_this().lock());
    }

    io_ptr io;
    std::shared_ptr<facilitator_t> facility;
    std::uint8_t effects_used = 0;
    io_t* io_raw = nullptr;
    facilitator_t* facility_raw = nullptr;
    std::shared_ptr<status_viewer_t> status_viewer;
    std::shared_ptr<money_viewer_t> money_viewer;
    std::shared_ptr<balloon_viewer_t> balloon_viewer;
    // The captions panel, made on first use (camp/viewers/captions.h).
    std::shared_ptr<void> captions;
    std::vector<std::weak_ptr<on_switch_player_t>> switch_listeners;
    // Menus rebuild when they regain focus while this is set.
    std::uint8_t refresh_on_focus = 0;
};

// Steps a process that ran before the camp from inside the camp's frame.
class process_advancer_t : public advancer::node_t, public suicider::node_t {
public:
    process_advancer_t(CProcess* process, bool raise_over_camp);
    ~process_advancer_t() override;
    bool advance(advancer::state_t& record) override;

    CProcess* process;
    std::uint8_t raise_over_camp;
};

// Keeps the camp's menu-layer listener registered for the system's life.
class sysmenu_care_t {
public:
    sysmenu_care_t();
    ~sysmenu_care_t();
    std::uint8_t registered = 0;
};

// The running camp system, or empty.
std::shared_ptr<system_t> current_system();

// Starts a camp for the facility with the battle's io while a battle runs, else a new camp io.
bool run_with_io(const std::shared_ptr<facilitator_t>& facility);
// Releases the running camp's body, then makes the camp process: 1 made, -1 a camp process still
// exists, 0 nothing made.
int start_camp(io_ptr io, std::shared_ptr<facilitator_t> facility);
// Kind 1 the camp, 10 the shortcut of slot index; else "se003". The running system afterwards.
std::shared_ptr<system_t> open_camp_facility(std::int32_t kind, std::int32_t index);
// The barn with a background name (may be null).
bool run_barn(const wchar_t* background);
void notify_switch_player(system_t* system, std::int32_t value);
// Drops the camp process body (the game-data reset and the owner's release).
void release_camp();

// The hooks the battle and the game-data reset reach the camp through, and the camp's script
// function; once at start-up.
void install_camp();
void install_camp_bindings();

} // namespace tovel::camp
