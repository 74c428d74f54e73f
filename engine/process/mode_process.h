// Process bodies of game-mode cores: they let a core (the camp hub, a battle) run as a process
// of the process stack. One static owner per mode holds the mode's name and its current body;
// the body is a CProcess that holds a shared reference to the core and forwards Update, Draw and
// MsgProc to it.
//   immediate ("Camp"):  runs as soon as it is made; released when the core's draw says done.
//   stepping ("Battle"): made inactive and parked below the "Script" processes; runs only when
//                        the battle code raises it, and is parked again when its draw says done.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/process/process.h"
#include "foundation/memory/pre_shared.h"

namespace tovel {
namespace core {
class core_t;
namespace stepping {
class core_t;
}
} // namespace core

namespace process {
namespace common {

class process_t : public noncopyable {
public:
    class body_t;

    explicit process_t(const char* name) : name(name) {}
    virtual ~process_t() = default;
    // The core's draw reported the mode finished; the result is Draw's.
    virtual bool on_finished() = 0;

    const char* name;
    body_t* body = nullptr;
};

class process_t::body_t : public CProcess {
public:
    body_t(process_t& owner, const char* name, std::shared_ptr<core::core_t> core);
    ~body_t() override;
    int Update(double dt) override;
    int Draw() override;
    int MsgProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

    process_t* owner;
    std::shared_ptr<core::core_t> core;
    std::int32_t step_mode = 0;
    std::uint8_t step_flag = 0;
    core::core_t* core_ptr;
};

} // namespace common

namespace immediate {
// The camp's owner.
class process_t : public common::process_t {
public:
    using factory_t = std::function<std::shared_ptr<core::core_t>()>;
    process_t() : common::process_t("Camp") {}
    // 1 made, -1 a body exists already, 0 empty factory or failure.
    int create(const factory_t& factory);
    bool on_finished() override;
};
process_t& camp_owner();
} // namespace immediate

namespace stepping {
// The battle's owner.
class process_t : public common::process_t {
public:
    class body_t;
    using factory_t = std::function<std::shared_ptr<core::stepping::core_t>()>;
    process_t() : common::process_t("Battle") {}
    int create(const factory_t& factory);
    // Puts the "Script" processes directly beneath the body back above it and stops the battle.
    void park();
    // Raises the body and starts the battle (what the battle code does to run it).
    void run();
    bool on_finished() override;

    std::uint8_t running = 0;
};

class process_t::body_t : public common::process_t::body_t {
public:
    body_t(process_t& owner, std::shared_ptr<core::stepping::core_t> core);
    core::stepping::core_t* stepping_core;
};

process_t& battle_owner();
} // namespace stepping

} // namespace process
} // namespace tovel
