// The main object's developer console: made with the main object over the battle's view, asked
// once a frame. The console also ends an escapable battle on the cancel input.
#include "battle_view/system/console_hook.h"

#include "battle_view/system/console_link.h"
#include "battle_view/system/main_object.h"

namespace tovel::battle {

void make_console_listeners(main_t& main)
{
    console_hooks_t hooks;
    // The main object owns the console: the hooks never outlive it.
    hooks.command_phase = [&main] { return main.command_phase; };
    hooks.remove_self = [&main] { main.remove_self(); };
    hooks.cursor_cell = [&main] { return main.picked_cell_index(); };
    // The cursor texts read the main object's cursor record each time the overlay asks.
    auto cursor = [&main] {
        const cursor_pick_t& pick = main.pick;
        cursor_report_t report;
        report.on_screen = pick.captured;
        report.near_screen = pick.inside;
        report.world[0] = pick.ground_x;
        report.world[1] = pick.ground_y;
        report.world[2] = pick.ground_z;
        report.screen[0] = pick.pointer_x;
        report.screen[1] = pick.pointer_y;
        report.ground[0] = pick.grid_x;
        report.ground[1] = pick.grid_y;
        report.offset[0] = pick.offset_x;
        report.offset[1] = pick.offset_y;
        report.angle = pick.angle;
        report.cell[0] = pick.cell_x;
        report.cell[1] = pick.cell_y;
        report.cell_offset[0] = pick.offset_cell_x;
        report.cell_offset[1] = pick.offset_cell_y;
        report.direction = pick.direction;
        return report;
    };
    battle_console_link_t link = make_battle_console(*main.system, std::move(hooks), cursor);
    main.console = std::move(link.console);
    main.console_listeners = std::move(link.console_listeners);
}

bool battle_debug_console(main_t& main, inputter::state_t& record)
{
    return main.console && main.console->run(record);
}

} // namespace tovel::battle
