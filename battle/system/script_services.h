// Small services of the running battle that the scripts, the menus, the main object and the view
// ask: the battle-changed mark and the battle autosave, floor names and the entry floor of a floor
// serial, the player's unit id. Every one treats a missing battle as none.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/strings/shared_string.h"

namespace tovel::battle {

// The battle-changed byte: set whenever the battle changed since the last battle autosave.
bool battle_changed();
void mark_battle_changed();
// Clears it (the camp's Save and Return to title do).
void clear_battle_changed();
// Save clear: marks the battle changed. Save set: the autosave image in memory (caption "*" and
// the battle save label as the label it resumes at when the named flag is set, saving is allowed
// and a battle runs),
// unless the running battle's saving is disabled or, without a battle, saving is not allowed;
// the changed byte is cleared either way.
void mark_battle_dirty(bool save, bool after, bool named);

// The interrupt save of a running battle whose saving is not disabled: written to the interrupt
// slot with the floor's name through battle text 104 as its caption (text 20 without a name) and
// the battle save label as the label it resumes at.
void interrupt_save_battle();

// What the battle autosave asks of the saves (installed by the menus; unset: nothing is saved).
struct battle_save_hooks_t {
    // Saving allowed (the script engine's system flag 1).
    std::function<bool()> saving_allowed;
    // (caption, second caption, write flag, buffer): an image into the autosave (0) or the
    // interrupt-save (1) buffer, written to its slot with the write flag.
    std::function<void(const shared_wstring& caption, const shared_wstring& second, bool write, int buffer)> save;
    // After a memory save that the caller asked to note.
    std::function<void()> note_memory_save;
};
battle_save_hooks_t& battle_save_hooks();
// The second caption of the battle's saves, copied from the script's saved label when a battle
// is made.
shared_wstring& battle_save_label();

// Puts the program-wide state of these services back (the changed byte, the save label); part
// of the reset of all game data.
void reset_script_services();

// The name of a floor (by id): the battle text of table 1 for its serial, through text 128 of
// table 0 for a floor flagged so; empty when the floor or the name is missing.
shared_wstring floor_name(int32_t floor_id);
// The name with the floor number by text 124 + the floor type of persistent integer 6.
shared_wstring floor_name_ex(int32_t floor_id);
// The id of the first floor row of the floor's dungeon serial; 0 when none.
int32_t find_entry_floor_id(int32_t value);

// The direction (0-7) from the point (x + 2, y + 2) of a unit of the id toward the centre of the
// player: -1 at the player's centre, 4 without a battle or a player. INT_MIN coordinates are
// not given.
int32_t opposite_direction(int32_t x, int32_t y, int32_t unit_id);

// A unit, trap or object of the id added by a script at (x + 2, y + 2) (INT_MIN: anywhere),
// with the margin around the player narrowed to 0 while no cell is found: the new unit's or
// object's serial, 0 when nothing was made (no battle, no record, no cell, an item or player
// kind).
int32_t add_any_unit(int32_t id, int32_t x, int32_t y, int32_t direction, int32_t level, int32_t flags);
// The scripts' selected item put on the floor at (x + 2, y + 2) (INT_MIN: anywhere): its
// serial, 0 when nothing was placed.
int32_t add_select_item(int32_t x, int32_t y);

// A battle text used as a pattern: "%s" takes the text, "%d" the number and "%%" is a percent
// sign, each at most once; a pattern with any other conversion (widths included), more
// conversions than arguments, or a result of 1024 characters or more is returned as it is.
std::wstring format_checked(const std::wstring& pattern, const std::wstring& text, int32_t number);

} // namespace tovel::battle
