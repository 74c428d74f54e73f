// The record layout of the skill table ("btSkill"). Read in place from the loaded file: packed,
// little-endian, no padding; the size is checked against the file's record size. Part of the
// table records of data/info_records.h, which includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tovel::info {

#pragma pack(push, 1)

// "btSkill": skills and attacks, one record per effect; the records of one skill share its id.
struct skillinf_t {
    int32_t id;
    int8_t mp_cost;      // MP the skill takes; negative: all of it, and at least the magnitude
    int8_t satiety_cost; // satiety the skill takes, likewise
    int16_t cost;        // DP cost (a deviltry set's cap is its largest)
    int32_t presentation_id; // what the action shows; 0x23FFFFFF: the record's own id
    int32_t linked_id; // linked skill of an attack: the range it reaches
    int32_t second_id; // returned with the attack view: the area it covers
    uint8_t reserved_20[4];
    int32_t file_order; // written at load time
    int32_t effect_kind; // what the effect does; the rules dispatch on it
    // The effect's parameters; what each means depends on the effect kind.
    int32_t effect_param;  // the amount or parameter: a refine's steps, a property's id, a count;
                           // its low byte says what a value's base is made of (base_flags)
    int32_t effect_param2; // the unit kind a tool's effect aims at
    int32_t effect_param3; // the statistic (1-4) a value grows with
    int32_t effect_param4;
    int32_t effect_param5;
    float effect_value;  // a value's multiplier, or the effect's chance or amount
    float effect_value2; // a value's addend
    float effect_value3; // a value's final factor
    float effect_value4;
    int32_t element;       // an attack's element; -2 the attacker's own
    uint8_t target_filter; // which units the effect accepts (data::test_condition_mask)
    uint8_t reserved_73[3];
    // The flag bytes 76-87: each bit's meaning is the accessor of that name below.
    uint8_t memory_flags;       // 76
    uint8_t mode_flags;         // 77
    uint8_t user_passive_flags; // 78: bit 5 collects the user's area-boost passives
    uint8_t reserved_79;
    uint8_t skill_flags; // 80: bit 5 extra skill of a deviltry set
    uint8_t announce_flags; // 81
    uint8_t action_flags; // 82: bit 5 moves the companions (a repositioning skill)
    uint8_t display_flags; // 83
    uint8_t range_flags; // 84: bit 6 attack view flag, bit 7 the special skill (takes the replacement attack)
    uint8_t range_class; // 85: bits 1 and 2, see skill_range_class
    uint8_t presentation_flags; // 86
    uint8_t decider_flags;      // 87

    // What a value's base is made of (the first parameter byte): 0x10 the base alone, 0x04 plus
    // the first statistic, 0x08 plus half of it, 0x02 plus the fourth, else plus the second.
    uint8_t base_flags() const { return uint8_t(uint32_t(effect_param) & 0xFF); }
    // The target filter's bit 1 names the player: an area's units leave it out.
    bool filter_names_player() const { return (target_filter & 0x02) != 0; }
    // An extra skill of a deviltry set, kept after its main skills; its cost is fixed.
    bool is_extra_skill() const { return (skill_flags & 0x20) != 0; }
    // The skill moves the companions about the player (the camp lists it among the repositionings).
    bool repositions() const { return (action_flags & 0x20) != 0; }
    // A character's special skill, the one its replacement attack takes; the shortcuts file every
    // such skill under one key.
    bool is_special() const { return (range_flags & 0x80) != 0; }

    // Byte 76. The user's controller forgets the skill once used (its last skill stays none).
    bool forgotten_after_use() const { return (memory_flags & 0x01) != 0; }
    // Targets that were not hit are shown unaffected.
    bool shows_misses_unaffected() const { return (memory_flags & 0x02) != 0; }
    // Byte 77. After the action the player walks on by itself.
    bool walks_on_after_use() const { return (mode_flags & 0x20) != 0; }
    // Bits 6 and 7: a skill a computer unit may choose only in its first or only in its second
    // mode; true when the mode asked (1 or 2; 0 bars nothing) rules the skill out.
    bool barred_in_mode(int32_t mode) const
    {
        return mode != 0 && (((mode_flags & 0x40) && mode != 1) || ((mode_flags & 0x80) && mode != 2));
    }
    // Byte 78. A commander's skill: one kept when it finds nobody within reach, and used sure.
    bool commander_skill() const { return (user_passive_flags & 0x01) != 0; }
    // Of the candidate directions, the one the user faces wins.
    bool prefers_facing() const { return (user_passive_flags & 0x02) != 0; }
    // The object cells it aims at are those the skill's own passive records name (else the
    // user's passives name them).
    bool aims_at_own_passive_objects() const { return (user_passive_flags & 0x04) != 0; }
    // Its gather points come from the skill's own passive records (else the user's).
    bool gathers_at_own_passive_points() const { return (user_passive_flags & 0x08) != 0; }
    // Bit 5: the skill collects its user's area-boost passives.
    bool collects_area_boosts() const { return (user_passive_flags & 0x20) != 0; }
    // The satiety cost applies.
    bool charges_satiety() const { return (user_passive_flags & 0x40) != 0; }
    // Targets do not turn to face it.
    bool no_turn_to_face() const { return (user_passive_flags & 0x80) != 0; }
    // Byte 80. Companions are no targets.
    bool spares_companions() const { return (skill_flags & 0x01) != 0; }
    // A follow-up skill comes after it.
    bool has_follow_up() const { return (skill_flags & 0x02) != 0; }
    // A skill kept for when no opponent is in sight: it gives way while one is.
    bool held_while_opponent_seen() const { return (skill_flags & 0x10) != 0; }
    // Its range takes its full shape (bit 2), or only the shape's straight lines (bit 3); with
    // neither, the user's sides choose.
    bool full_shape() const { return (skill_flags & 0x04) != 0; }
    bool straight_lines_only() const { return (skill_flags & 0x08) != 0; }
    // The skill is aimed at no direction (with is_special, the undirected skills).
    bool aims_nowhere() const { return (skill_flags & 0x40) != 0; }
    // Byte 81. Does not lead a link on (a skill of the foes' kind otherwise follows the link).
    bool stops_link() const { return (announce_flags & 0x02) != 0; }
    // With aims_at_foes: the user's planned move is recorded.
    bool plans_move() const { return (announce_flags & 0x08) != 0; }
    // The battle registers the action's order, its announce line names the user's side (texts
    // 180, 181), and a mask asking for such records picks it.
    bool registered_action() const { return (announce_flags & 0x10) != 0; }
    // Its effects give no voice cue (and trigger no reaction by a voiced unit).
    bool no_cue() const { return (announce_flags & 0x20) != 0; }
    // The player is no target (a companion's focus unit leaves the areas).
    bool spares_player() const { return (announce_flags & 0x40) != 0; }
    // The user leaves its own areas while another unit is in one.
    bool spares_user() const { return (announce_flags & 0x80) != 0; }
    // Byte 82. The unit it defeats gives no DP reward.
    bool no_dp_reward() const { return (action_flags & 0x01) != 0; }
    // A thrown item logs a line for each target it does not hit.
    bool logs_throw_misses() const { return (action_flags & 0x02) != 0; }
    // Its user counts as a concealing side (the action starts hidden, see starts_hidden).
    bool conceals_user() const { return (action_flags & 0x04) != 0; }
    // By chance (the user's self-only-chance passives) the skill is kept for the user alone.
    bool self_only_by_chance() const { return (action_flags & 0x10) != 0; }
    // The user is handed over to the move flow after the action.
    bool hands_over_to_move() const { return (action_flags & 0x20) != 0; }
    // The unit must be at full HP.
    bool needs_full_hp() const { return (action_flags & 0x40) != 0; }
    // The action strikes twice (and targets do not turn to face it).
    bool strikes_twice() const { return (action_flags & 0x80) != 0; }
    // Byte 83. The first effect of an action with it is never reflected.
    bool never_reflected() const { return (display_flags & 0x01) != 0; }
    // The weapon-flick test applies.
    bool flicks_weapon() const { return (display_flags & 0x02) != 0; }
    // The units it affects are noted among the player's affected units.
    bool notes_affected() const { return (display_flags & 0x04) != 0; }
    // The preview shows the units in its areas only, not their cells.
    bool previews_units_only() const { return (display_flags & 0x08) != 0; }
    // Its targets come farthest first.
    bool reverses_targets() const { return (display_flags & 0x10) != 0; }
    // Byte 84, bits 4 and 5: the relation type of its targets (skill_relation_type).
    // Announced with text 125.
    bool announced_as_cast() const { return (range_flags & 0x01) != 0; }
    // The action makes noise.
    bool makes_noise() const { return (range_flags & 0x02) != 0; }
    // An effect a source object that cannot affect a target does not reach: when every effect
    // of the action has it, such a target is shown unaffected.
    bool stopped_by_unaffectable_source() const { return (range_flags & 0x04) != 0; }
    // Aims at allies (relation type 1; with aims_at_foes, anyone).
    bool aims_at_allies() const { return (range_flags & 0x10) != 0; }
    // Aims at foes (relation type 2): the struck remember the user's cells.
    bool aims_at_foes() const { return (range_flags & 0x20) != 0; }
    // Its targets are refined by sight (the view flag of the target resolution).
    bool refines_targets() const { return (range_flags & 0x40) != 0; }
    // Byte 85. Announced with text 123; a seal's mask bit 0x10 forbids it.
    bool announced_as_use() const { return (range_class & 0x01) != 0; }
    // A warp onto the user itself logs no line of its own.
    bool quiet_on_self() const { return (range_class & 0x02) != 0; }
    // An item's use (announced with text 124; the item seals and the restricted passives ask it).
    bool is_item_use() const { return (range_class & 0x04) != 0; }
    // A seal's mask bit 0x20 forbids it; with is_item_use, the restricted attack passives count.
    bool seal_group_b() const { return (range_class & 0x08) != 0; }
    // The effect's hit test decides whether it takes.
    bool tests_hit() const { return (range_class & 0x10) != 0; }
    // A sub-effect record that runs before the main effect.
    bool runs_before_main() const { return (range_class & 0x20) != 0; }
    // Bit 7 and byte 86 bit 0: the two forms of a skill the alternate-flag passive switches
    // between; without that passive bit 7 refuses it, with it byte 86 bit 0 does.
    bool barred_without_alternate() const { return (range_class & 0x80) != 0; }
    bool barred_with_alternate() const { return (presentation_flags & 0x01) != 0; }
    // Byte 86. A concealing side's action starts hidden (bit 1 or bit 2).
    bool starts_hidden() const { return (presentation_flags & 0x06) != 0; }
    // The presentation variant of a repeated attack.
    bool repeat_variant() const { return (presentation_flags & 0x08) != 0; }
    // The affected cells are revealed on the radar.
    bool reveals_path() const { return (presentation_flags & 0x10) != 0; }
    // The deciders do not ask this effect whether it applies.
    bool not_decided_by_ai() const { return (presentation_flags & 0x20) != 0; }
    // Costs and the item's use are charged only when the action took effect.
    bool costs_only_on_effect() const { return (presentation_flags & 0x40) != 0; }
    // Byte 87. The player's action starts on the field (and may walk on) instead of running at once.
    bool starts_on_field() const { return (decider_flags & 0x02) != 0; }
    // Refused while the unit is linked; an area with no free unit is dropped.
    bool refused_while_linked() const { return (decider_flags & 0x04) != 0; }
    // The deciders' commit value: the action runs even with no target.
    bool commits_empty() const { return (decider_flags & 0x40) != 0; }
    // No announce line.
    bool no_announce_line() const { return (decider_flags & 0x80) != 0; }

    // What the parameters mean for each effect kind. A kind's classes read their parameters only
    // through these names; the kinds that share a name give the field the same meaning.

    // The header record of an item action (kind 1): how far the item flies when thrown and the
    // line the throw logs (0: none).
    int32_t throw_range() const { return effect_param; }
    int32_t throw_text_id() const { return effect_param2; }

    // Attacks (kind 2): four flag bytes, the race the race rules name, and the percent chances
    // of a critical hit, a miss and a kill. The base's multiplier and addend are effect_value and
    // effect_value2.
    uint8_t attack_flags(size_t i) const { return i < 4 ? param_byte(i) : 0; }
    int32_t attack_race() const { return effect_param2; }
    int8_t critical_percent() const { return int8_t(param_byte(8)); }
    int8_t miss_percent() const { return int8_t(param_byte(9)); }
    int8_t kill_percent() const { return int8_t(param_byte(10)); }
    // How a finishing blow scales the damage (below 1 a factor, else one less is added).
    float finishing_blow_factor() const { return effect_value3; }

    // Giving and removing conditions (kinds 4, 5, 6, 47 and the rules that test them): the
    // condition, its duration for a receiver of side 0, 1 or 2 (0x80000000: the condition's own),
    // which of the condition's duration tables counts, the chance next to the user and away from
    // it (NaN: the near one), the spread added to a duration and the text shown with it.
    int32_t condition_id() const { return effect_param; }
    int32_t condition_duration(size_t side) const { return side == 0 ? effect_param2 : side == 1 ? effect_param3 : effect_param4; }
    int32_t condition_table() const { return effect_param5; }
    float near_chance() const { return effect_value; }
    float far_chance() const { return effect_value2; }
    float duration_spread() const { return effect_value3; }
    float condition_text_number() const { return effect_value4; }
    // A balloon also refreshes the user's icons.
    bool balloon_adds_user() const { return effect_param != 0; }
    // A refresh removes the condition from every unit of the user's side, of the other side.
    bool refreshes_own_side() const { return effect_param2 != 0; }
    bool refreshes_other_side() const { return effect_param3 != 0; }
    // Greed: the duration and the three conditions one of which is given.
    int32_t greed_duration() const { return effect_param; }
    int32_t greed_condition(size_t i) const { return i == 0 ? effect_param2 : i == 1 ? effect_param3 : effect_param4; }

    // Recovery (kind 3): the quantity restored (23 HP, 24 MP, 25 satiety, 26 DP) and the quantity
    // the amount is made of; effect_value, effect_value2 and effect_value3 scale, offset and
    // multiply it.
    int32_t restored_quantity() const { return effect_param2; }
    int32_t amount_quantity() const { return effect_param3; }
    // Lowering satiety (kind 26): which satiety (12 the user's side, 25 the target's) and by how much.
    int32_t lowered_quantity() const { return effect_param; }
    float lowered_amount() const { return effect_value; }
    // Satiety gained (kind 58).
    int32_t satiety_gain() const { return effect_param; }
    // Lasting gauge bonuses (kind 80): the maximum HP's (NaN: none) and the satiety maximum's
    // (0x80000000: none).
    float max_hp_bonus_change() const { return effect_value; }
    int32_t satiety_max_bonus_change() const { return effect_param; }
    // The chance that the effect takes hold on a target (curses, unequipping, appraisal,
    // forgetting items).
    float effect_chance() const { return effect_value; }

    // Calling companions (kinds 12, 71, 75): the unit called (-1: drawn from the record's list),
    // the condition each gets and how long, the number called, and whether the arrival is the
    // player's (its text and level come from the player).
    int32_t summoned_unit_id() const { return effect_param; }
    int32_t summon_condition_id() const { return effect_param2; }
    int32_t summon_condition_duration() const { return effect_param3; }
    int32_t summon_count() const { return effect_param; }
    bool arrival_from_player() const { return effect_param3 != 0; }
    // Calling reserves (kind 13): how many, whether their arrival goes unmarked, the reserve
    // maker's factor.
    int32_t reserve_count() const { return effect_param; }
    bool quiet_arrival() const { return effect_param2 != 0; }
    float reserve_factor() const { return effect_value; }
    // Enemy reinforcements (kind 41): the unit (0 the floor's, -1 and -2 the record's lists), the
    // level (0 or below: added to the floor's), how many, the ring they stand on, the level's
    // factor and whether they may take the second level table (above 0.5).
    int32_t e_summon_unit_id() const { return effect_param; }
    int32_t e_summon_level() const { return effect_param2; }
    int32_t e_summon_count() const { return effect_param3; }
    int32_t e_summon_ring_distance() const { return effect_param5; }
    float e_summon_level_factor() const { return effect_value; }
    float e_summon_second_table() const { return effect_value2; }
    // How many such units may already be there before a computer-controlled user stops asking
    // (kinds 41, 45, 93; 0x7FFFFFFF: no limit).
    int32_t decider_limit() const { return effect_param4; }
    // Hostile reinforcements (kind 73): two conditions each new unit gets (summon_count units,
    // summon_condition_duration long), and the chances a user asks while its HP is below two
    // thirds and below one third.
    int32_t y_summon_condition(size_t i) const { return i == 0 ? effect_param4 : effect_param5; }
    float y_summon_chance_below_two_thirds() const { return effect_value; }
    float y_summon_chance_below_one_third() const { return effect_value2; }
    // Waves (kind 77): the unit, how many a call brings, the most hostiles of the kind, the count
    // the chances refer to, the log line (0: the plain one), the chances at that count and at none.
    int32_t z_summon_unit_id() const { return effect_param; }
    int32_t z_summon_per_call() const { return param_byte(4); }
    int32_t z_summon_max_units() const { return param_byte(5); }
    int32_t z_summon_reference_count() const { return param_byte(7); }
    int32_t z_summon_text_id() const { return effect_param3; }
    float z_summon_chance_at_reference() const { return effect_value; }
    float z_summon_chance_at_zero() const { return effect_value2; }

    // Scattering objects (kinds 45, 93): the thrown unit, the fewest and most objects, the
    // distance nearer cells count as, and the effect a thrown foot trap shows (0: none).
    int32_t thrown_unit_id() const { return effect_param; }
    int32_t thrown_min() const { return effect_param2; }
    int32_t thrown_max() const { return effect_param3; }
    int32_t min_throw_distance() const { return effect_param5; }
    float foot_effect_id() const { return effect_value; }

    // Movement (kinds 20, 49, 51): the cells walked or dashed (negative: backwards), whether the
    // dash is queued for the user, whether a swap keeps the user's facing.
    int32_t move_cells() const { return effect_param; }
    bool queues_dash() const { return effect_param2 != 0; }
    bool keeps_facing() const { return effect_param != 0; }

    // Floor detection (kinds 16, 67): the detection bits set or cleared, for how many turns
    // (0x7FFFFFFF: the floor's rest), the floor's new reach (0x80000000: unchanged).
    uint32_t detection_bits() const { return uint32_t(effect_param); }
    int32_t detection_turns() const { return effect_param2; }
    int32_t detection_reach() const { return effect_param3; }
    // Refining (kind 14): the levels added and the unit kind of the equipment refined.
    int32_t refine_steps() const { return effect_param; }
    int32_t refine_unit_kind() const { return effect_param2; }
    // Appending (kind 15): the property appended, and whether the effect does anything.
    int32_t appended_property() const { return effect_param; }
    bool appends() const { return effect_param2 != 0; }

    // Burning items (kind 18): from the user alone (one stack) or from the targets, the chance
    // anything burns and of a second and a third stack.
    bool burns_from_user() const { return effect_param != 0; }
    float burn_chance() const { return effect_value; }
    float second_stack_chance() const { return effect_value2; }
    float third_stack_chance() const { return effect_value3; }
    // Removal (kind 19): what it removes (0x02 target units, 0x08, 0x10, 0x20 floor objects of
    // kinds 4, 5 and 6-11) and its report line (0: none).
    int32_t removal_bits() const { return effect_param; }
    int32_t removal_text_id() const { return effect_param2; }

    // Knockback (kind 21): along the user's facing or the line to the target, how many cells
    // (below 1: one), and whether the pushed units turn round at the end.
    bool pushes_along_facing() const { return effect_param != 0; }
    int32_t push_cells() const { return effect_param2; }
    bool turns_pushed_units() const { return effect_param3 != 0; }

    // Battle-wide states (kinds 31, 56, 72, 76, 81): their turns, the alert's extra word, its
    // log line (0x80000000: the plain one), and the darkness or alert value.
    int32_t state_turns() const { return effect_param; }
    int32_t state_extra() const { return effect_param2; }
    int32_t state_text_id() const { return effect_param3; }
    float state_value() const { return effect_value; }

    // Zones (kind 35): the zone's condition.
    int32_t zone_condition_id() const { return effect_param; }
    // Absorbing (kind 42): 0x01 also from a fallen target, 0x02 also from a missed one; the
    // quantity absorbed (0x80000000: the damage dealt), its share and an addend.
    int32_t absorb_flags() const { return effect_param; }
    int32_t absorbed_quantity() const { return effect_param2; }
    float absorb_share() const { return effect_value; }
    float absorb_addend() const { return effect_value2; }

    // Warping (kind 7): where to (1 to the caller), and the cells a warp may land on.
    int32_t warp_variant() const { return effect_param; }
    int32_t warp_cells() const { return effect_param2; }

    // Dropping items (kind 32): how many (from, to), and whether a hit target keeps them.
    int32_t drop_min() const { return effect_param; }
    int32_t drop_max() const { return effect_param2; }
    int32_t drop_keep_hit() const { return effect_param3; }
    // Equipment (kinds 68, 70): the slots (bit 0 weapon, 1 armour, 2 accessory), and whether a
    // dropped piece scatters.
    int32_t equipment_slots() const { return effect_param; }
    bool scatters_equipment() const { return effect_param2 != 0 || effect_param3 != 0; }

    // Forgetting items (kind 29): the range of entries, and whether the bag is shuffled.
    int32_t forget_low() const { return effect_param; }
    int32_t forget_high() const { return effect_param2; }
    bool shuffles_bag() const { return effect_param3 != 0; }

    // Laying traps (kinds 59, 63, 66, 65): whether a computer-controlled user lays them (the low
    // half), the traps' count per size (signed bytes) and chance per size; a room trap, its
    // revealed and hidden shares and the line the laying logs.
    bool lays_for_ai() const { return int16_t(uint32_t(effect_param) & 0xFFFF) != 0; }
    // The line the ring laying logs (the high half; 0: none).
    int16_t ring_laying_text_id() const { return int16_t(uint32_t(effect_param) >> 16); }
    int8_t trap_count(size_t i) const { return i < 4 ? int8_t(param_byte(4 + i)) : 0; }
    float trap_chance(size_t i) const { return i == 0 ? effect_value : i == 1 ? effect_value2 : i == 2 ? effect_value3 : effect_value4; }
    int32_t laid_trap_id() const { return effect_param; }
    int32_t laying_text_id() const { return effect_param2; }
    float revealed_share() const { return effect_value; }
    float hidden_share() const { return effect_value2; }
    // The usage rate (kind 65): the trap asked about.
    int32_t rated_trap_id() const { return effect_param; }

    // Combining (kind 22): merging or not, the partner's unit type, the merged unit, the chance's
    // curve (from, to over low to high) and the values the combined units carry.
    bool merges() const { return effect_param != 0; }
    int32_t partner_type() const { return effect_param2; }
    int32_t merged_unit_id() const { return effect_param3; }
    float combine_from() const { return effect_value; }
    float combine_to() const { return effect_value2; }
    float combine_low() const { return effect_value3; }
    float combine_high() const { return effect_value4; }
    // The values the first three combined units carry and the one every further unit carries.
    int32_t combined_value(size_t i) const { return param_word(3 + (i < 3 ? i : 3)); }

    // Formations (kind 55): the formation, and whether it is a line.
    int32_t formation_id() const { return effect_param; }
    bool formation_line() const { return effect_param2 != 0; }

    // Follow-ups (kinds 84, 86): the skill that follows, and its priority.
    int32_t follow_up_id() const { return effect_param; }
    int32_t follow_up_priority() const { return effect_param2; }
    // The next skills of a chain (kind 50).
    int32_t chain_skill_id() const { return effect_param; }
    int32_t chain_other_skill_id() const { return effect_param2; }
    // A skill set (kind 40): up to four skills and their weight factors (NaN: unchanged).
    int32_t set_skill_id(size_t i) const { return i == 0 ? effect_param : i == 1 ? effect_param2 : i == 2 ? effect_param3 : effect_param4; }
    float set_skill_factor(size_t i) const { return trap_chance(i); }
    // The companions that must be absent for the skill.
    int32_t absent_companions() const { return effect_param; }

    // Messages (kind 69): the line and where it goes.
    int32_t message_text_id() const { return effect_param; }
    int32_t message_selector() const { return effect_param3; }

    // Curses (kind 9): curse or bless (0), and the chance a curse takes (NaN: none);
    // lifting curses (kind 79): which.
    bool curses() const { return effect_param != 0; }
    int32_t decurse_kind() const { return effect_param; }
    // Levels (kind 8): the levels added to a unit of side 0, 1 and 2.
    int32_t level_change(size_t side) const { return side == 0 ? effect_param : side == 1 ? effect_param2 : effect_param3; }

    // Reserving (kinds of reserve_t): the reserve, its turns and its extra word.
    int32_t reserve_id() const { return effect_param; }
    int32_t reserve_turns() const { return effect_param2; }
    int32_t reserve_extra() const { return effect_param3; }

private:
    // Byte i of the parameters, in the file's order.
    uint8_t param_byte(size_t i) const { return i < 20 ? reinterpret_cast<const uint8_t*>(&effect_param)[i] : 0; }
    // Word i of the parameters as an integer, whatever the field's type.
    int32_t param_word(size_t i) const
    {
        int32_t v = 0;
        if (i < 9)
            std::memcpy(&v, reinterpret_cast<const uint8_t*>(&effect_param) + 4 * i, sizeof v);
        return v;
    }
};
static_assert(sizeof(skillinf_t) == 88);
static_assert(offsetof(skillinf_t, effect_kind) == 28 && offsetof(skillinf_t, effect_param5) == 48 &&
              offsetof(skillinf_t, effect_value) == 52 && offsetof(skillinf_t, element) == 68 &&
              offsetof(skillinf_t, target_filter) == 72 && offsetof(skillinf_t, presentation_id) == 8 &&
              offsetof(skillinf_t, action_flags) == 82 && offsetof(skillinf_t, range_flags) == 84 &&
              offsetof(skillinf_t, memory_flags) == 76 && offsetof(skillinf_t, announce_flags) == 81 &&
              offsetof(skillinf_t, display_flags) == 83 && offsetof(skillinf_t, decider_flags) == 87);

#pragma pack(pop)

} // namespace tovel::info
