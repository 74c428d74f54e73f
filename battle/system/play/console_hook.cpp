// The main object's developer console: made with the main object over the battle's view, asked
// once a frame. The console also ends an escapable battle on the cancel input.
#include "battle/system/play/console_hook.h"

#include "battle/system/play/console_link.h"
#include "battle/system/play/main_object.h"

namespace tovel::battle {

void make_console_listeners(main_t& main)
{
    console_hooks_t hooks;
    // The main object owns the console: the hooks never outlive it.
    hooks.command_phase = [&main] { return main.command_phase; };
    hooks.remove_self = [&main] { main.remove_self(); };
    // The main object keeps no cursor record yet: the cursor texts are not registered.
    battle_console_link_t link = make_battle_console(*main.system, std::move(hooks), nullptr);
    main.console = std::move(link.console);
    main.console_listeners = std::move(link.console_listeners);
}

bool battle_debug_console(main_t& main, inputter::state_t& record)
{
    return main.console && main.console->run(record);
}

} // namespace tovel::battle
