// What the battle's debug console shows and plays while it acts: the sounds that confirm or
// refuse a word, the view commands that bring panels, footers, levels and the radar up to date,
// the presentation orders it runs at once, and the battle log it writes into the dump. The
// running battle's side is made over the view facade (battle_view/system/console_link.h); a
// battle without a view, and the tests, give their own.
//
// Commands are queued in call order behind what the view runs already. Game thread only.
#pragma once

#include <cstdint>
#include <ostream>

#include "battle/act/order.h"

namespace tovel::battle {

class console_view_t {
public:
    virtual ~console_view_t() = default;

    // "se001" confirms, "se002" confirms a switch turned off, "se003" refuses (volume 1.0).
    virtual void play_sound(const wchar_t* name) = 0;
    // Runs the orders on the view at once (a fresh execution context, finished).
    virtual void run_orders(const act::order_list_t& orders) = 0;

    // ---- the player
    // The number under a unit's actor: HP of maximum, drawn low when asked.
    virtual void set_footer_number(int32_t serial, double hp, double max_hp, bool low) = 0;
    // The player's HP panel.
    virtual void update_dp_drawer(double hp, double max_hp) = 0;
    virtual void show_party_mp(int32_t mp, int32_t max_mp) = 0;
    virtual void show_party_dp(int32_t dp) = 0;
    // The player's satiety (TP) panel.
    virtual void refresh_subject(int32_t serial, int32_t tp, int32_t max_tp, bool flag) = 0;
    virtual void show_player_level(int32_t level) = 0;

    // ---- the companions
    // A companion's panel by its unit serial.
    virtual void update_pc_drawer(int32_t serial, double hp, double max_hp) = 0;
    // A companion's level display by its unit serial.
    virtual void toggle_pc_state(int32_t serial, int32_t level) = 0;
    // A companion's panel by its companion id (also for one that is not on the floor).
    virtual void show_valet_level(int32_t valet_id, int32_t level) = 0;
    virtual void show_valet_hp(int32_t valet_id, double hp, double max_hp) = 0;

    // ---- the radar and the markers
    // The radar shows the displays of switch word 0 and redraws (revealed: the map-revealed bit
    // of the dungeon).
    virtual void set_radar_switches(uint32_t word) = 0;
    virtual void update_radar(bool revealed) = 0;
    virtual void refresh_markers(bool revealed) = 0;

    // ---- the dump
    // The battle log, one entry a line ("number: text" and CR LF), oldest first.
    virtual void write_battle_log(std::wostream& out) = 0;
};

} // namespace tovel::battle
