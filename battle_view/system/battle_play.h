// The battle system's side that drives the view: the view maker of every battle, the battle's
// lifecycle (make, begin, release, show and step it), its main object and the battle script
// functions of the binding package. The shell installs it once at start-up, after the battle's
// game-data hooks.
// Game thread only.
#pragma once

#include <cstdint>

namespace tovel::battle {

class system_t;

// Installs the view maker (battle/system/system_view.h) and the maker of the battle's data
// interface (battle_io.h), and adds the battle's binding domain.
void install_battle_play();
// Installs what switching the active player does in a running battle (active_player.h): place the
// member where there is no player, else make it the player on the player's cell. Part of
// install_battle_play.
void install_player_switch();

// ---- the lifecycle (lifecycle.cpp); every operation treats a missing battle as none
// `_BTL_Initialize` (first, restore-MP) and BTL_RestoreData (false, false): drops the old body's
// reference, makes the battle process; true when a battle process exists afterwards.
bool initialize(bool first_flag, bool restore_mp);
// `_BTL_Run`: raises the battle, starts it the first time and runs its first step; false
// without a battle.
bool run();
// The first battle step: the initialised step, the opening on the view, the main object's maker.
void begin(system_t* battle);
// `_BTL_Release`: drops the body's reference, clears the resource backup and the dungeon
// settings.
void clear_backup();
// BTL_SetVisible: the body's visible byte.
void set_visible(bool visible);
// `_BTL_SetActive`: active runs the battle; otherwise it stops (keep) or suspends it.
void set_active(bool active, bool keep);

// How many times a battle of this program run came to wait for the player's command (counted as
// the command phase begins), and whether the running battle waits for it now. A driver outside
// the game (the end-to-end battle) asks them through the main window, so that it sends a
// command's keys only while the battle waits and knows when the command's turn is over.
uint32_t command_waits();
bool waiting_for_command();
// A driver's hold on the next command phase: while held, a battle that does not wait for a command
// yet does not begin to (the one that waits now keeps waiting). A direction key still down as a
// command phase begins walks again, as a player's held key does, and a step's turn can be over
// within the frames a driver needs to see the step taken; the driver holds the phase, lets the
// keys go, and lets go of the phase once the game has read them up. Only a run started with
// "--test-start" is asked for it (app/main_window.h).
void hold_next_command_phase(bool held);

// Adds the amount to the party's MP, kept within 0 and the cap (persistent integer 14).
void change_party_mp(int32_t amount);
// The MP gauge shows the party's MP (at most the cap, 0 when negative) after the view's running
// commands.
void refresh_mp_gauge(system_t& battle);

} // namespace tovel::battle
