// Record layouts of the unit, skill, passive, condition, remover, deviltry, level, growth and
// master tables. Records are read in place from the loaded file: packed, little-endian, no
// padding; each size is checked against the file's record size. Bytes the game never reads keep
// their place as reserved fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/fld.h"

namespace tovel::info {

#pragma pack(push, 1)

// "btUnit": playable characters and valets, enemies, traps and objects, items and equipment.
struct unitinf_t {
    int32_t id;      // sort key
    int32_t kind_id; // read by the battle units as their kind id
    int32_t base_id; // image key and unidentified name key; 0 and 0x21FFFFFF mean none
    int32_t kind;    // 1 valet; 3, 4, 5, 12 traps; 6, 10, 11 plain items; 7, 8, 9 equipment (7 weapon)
    int32_t size;    // cells covered along each axis
    union {
        // Units (kinds other than 6 to 11).
        struct {
            int32_t weapon_types;
            int32_t step_frames; // how long one step of the unit takes, in frames (0: the default)
            int32_t race; // the race the race rules compare
            int8_t exp_halving; // the experience the unit gives is halved this many times (signed)
            int8_t min_level; // default and minimum level of a valet (signed)
            uint8_t reserved_34[6];
            int32_t grow_id;
            float base_stats[4];
            float base_exp; // the experience the unit gives, before its level difference counts
        } unit;
        // Traps and stops (kinds 3, 4, 5 and 12).
        struct {
            int32_t subkind;   // 1 runs its skill, 2 a stop, 3 a pit, 4 a pit that runs its skill,
                               // 5 a refuge that shows its number, 7 a laid zone; 5 and 7 never act
            int32_t action_id; // the action presented when the trap acts
            int32_t effect_id; // the effect played on the unit that sets it off
            int32_t level;     // the trap's level (a stop's level is its stop code)
            uint8_t reserved_36[4];
            int32_t number;    // the number a refuge shows
            uint8_t reserved_44[20];
        } trap;
        // Items (kinds 6 to 11).
        struct {
            int32_t price_word;  // bits 0-20: signed price in tens
            int32_t stack_limit; // plain items; for weapons (kind 7) the weapon type bits
            int32_t stack_init;  // plain items: stack count of a new entry
            int32_t use_code;    // 7 = storage expansion
            int32_t use_value;
            int32_t bonus_selector;
            float bonus_base;
            float bonus_values[4];
        } item;
    };
    int32_t file_order;     // written at load time: position in the file
    uint8_t item_flags;     // bit 0 identified by default, 2 locks when worn, 3 two append slots,
                            // 5 shareable, 6 grants passives by possession
    uint8_t wear_flags;     // bit 1 new items get an append, bit 2 passives go to the wearer,
                            // bit 6 hit points fixed at 1
    uint8_t unit_flags;     // bit 1 fixed empty condition set, not capturable; bit 5 offers an action
    int8_t appraisal_sign;  // negative: new items start unidentified
    uint8_t share_flags;    // bit 2 receives no shared passives
    uint8_t member_flags;   // bit 1 a mutant spawn takes its "btRelation" variant, bit 2 copied
                            // into a joining valet's record
    uint8_t rule_flags;     // byte 74: see the rules' names below
    uint8_t extra_flags;    // bit 2 no stage-rank extra skills

    // What the flag bytes say of the record.
    bool identified_by_default() const { return (item_flags & 0x01) != 0; }
    bool not_transferable() const { return (item_flags & 0x02) != 0; }
    bool locks_when_worn() const { return (item_flags & 0x04) != 0; }
    bool has_two_append_slots() const { return (item_flags & 0x08) != 0; }
    bool shareable() const { return (item_flags & 0x20) != 0; }
    bool grants_by_possession() const { return (item_flags & 0x40) != 0; }
    bool always_appended() const { return (wear_flags & 0x02) != 0; }
    bool passives_go_to_wearer() const { return (wear_flags & 0x04) != 0; }
    bool receives_no_shared_passives() const { return (share_flags & 0x04) != 0; }
    // Items the party may throw from the bag (byte 68 bit 7).
    bool throwable() const { return (item_flags & 0x80) != 0; }
    // The unit's hit points stay at 1: its maximum is 1 and any blow fells it (byte 69 bit 6).
    bool hp_fixed_at_one() const { return (wear_flags & 0x40) != 0; }
    // The unit keeps the fixed empty condition set, cannot be captured and is passed over by the
    // rules that act on living units (byte 70 bit 1).
    bool inert() const { return (unit_flags & 0x02) != 0; }
    // An object that offers its action to the unit that meets it (byte 70 bit 5).
    bool offers_action() const { return (unit_flags & 0x20) != 0; }
    // A unit with voices: its reactions, losses and last words are spoken (byte 70 bit 5).
    bool voiced() const { return (unit_flags & 0x20) != 0; }
    // A defeated unit built from this record drops no item (byte 70 bit 7).
    bool drops_nothing() const { return (unit_flags & 0x80) != 0; }
    // The unit's attacks never count as physical (byte 72 bit 6).
    bool never_physical() const { return (share_flags & 0x40) != 0; }
    // The unit's special action inflicts its passive conditions by the attack's second category
    // instead of the first (byte 72 bit 6).
    bool inflicts_by_second_category() const { return (share_flags & 0x40) != 0; }
    // A mutant spawn of this record takes its "btRelation" variant (byte 73 bit 1).
    bool takes_relation_variant() const { return (member_flags & 0x02) != 0; }
    // A companion that consumes DP while it is in the battle; the summons draw such units (byte 73
    // bit 2).
    bool consumes_dp() const { return (member_flags & 0x04) != 0; }
    // A summoned companion whose level record the summon sets (byte 73 bit 2).
    bool takes_summoned_level() const { return (member_flags & 0x04) != 0; }
    // A companion that earns no youriki (byte 73 bit 2).
    bool earns_no_youriki() const { return (member_flags & 0x04) != 0; }
    // A defeated unit of this record gives no bonus drop (byte 73 bit 6).
    bool no_bonus_drop() const { return (member_flags & 0x40) != 0; }
    // Every condition counts for the unit's display word (byte 75 bit 0).
    bool shows_all_conditions() const { return (extra_flags & 0x01) != 0; }
    // An enemy of this record takes no stage-rank extra skills (byte 75 bit 2).
    bool no_stage_extra_skills() const { return (extra_flags & 0x04) != 0; }
    // A unit built from this record never counts as a living commander (byte 75 bit 2).
    bool not_a_commander() const { return (extra_flags & 0x04) != 0; }
    // A shortcut row offers no use of the item, only putting it down or throwing it (byte 71 bit 2).
    bool no_shortcut_use() const { return (uint8_t(appraisal_sign) & 0x04) != 0; }

    // What the battle rules read of the flag bytes besides.
    // An attacker known only by its record gives bytes 68 and 69 as its two side bytes (the
    // unit's friendly and hostile side bytes) to the defeat record.
    uint8_t friendly_side() const { return item_flags; }
    uint8_t hostile_side() const { return wear_flags; }
    // A floor treasure of this record may be rolled from the floor's drops (byte 69 bit 3).
    bool treasure_candidate() const { return (wear_flags & 0x08) != 0; }
    // Byte 69 bit 6 (also hp_fixed_at_one): a computer unit of this record passes its skill
    // gates (reach, usage roll, healing and condition tests) and takes its skill as chosen.
    bool chooses_skills_freely() const { return (wear_flags & 0x40) != 0; }
    // Byte 69 bit 6: a unit of this record that fells another kills it outright (a forced death).
    bool kills_outright() const { return (wear_flags & 0x40) != 0; }
    // Byte 69 bit 6: the unit may be queued for an extra turn, and takes it.
    bool takes_extra_turns() const { return (wear_flags & 0x40) != 0; }
    // A unit of this record draws its skills from the skill sets of its effect-kind-40 skill
    // (byte 69 bit 7).
    bool uses_skill_sets() const { return (wear_flags & 0x80) != 0; }
    // The spread flag: the unit keeps its distance from its own side and rechecks its
    // restrictions once it is seen (byte 70 bit 4).
    bool spreads() const { return (unit_flags & 0x10) != 0; }
    // Immune to the floor's hazards (byte 70 bit 6).
    bool immune_to_hazards() const { return (unit_flags & 0x40) != 0; }
    // A patrol count of one: each patrol step ends the patrol (byte 72 bit 0).
    bool patrols_once() const { return (share_flags & 0x01) != 0; }
    // A picky thief: it takes only items of the categories 0x21000060 and 0x21000064 (byte 72 bit 1).
    bool picky_thief() const { return (share_flags & 0x02) != 0; }
    // A moving or placed unit of this record passes inert units (byte 73 bit 7).
    bool passes_inert_units() const { return (member_flags & 0x80) != 0; }
    // A unit of this record queues the extra turn of the units whose area it enters (byte 74 bit 0).
    bool queues_extra_turns() const { return (rule_flags & 0x01) != 0; }
    // An item kind into which the transformation effect turns items (byte 74 bit 1).
    bool transform_target() const { return (rule_flags & 0x02) != 0; }
    // The unit's skill list puts its undirected skills behind the free ones (byte 74 bit 4).
    bool swaps_undirected_skills() const { return (rule_flags & 0x10) != 0; }
    // The unit weighs three skills in its decider's second pass, as a commander does (byte 74 bit 5).
    bool weighs_three_skills() const { return (rule_flags & 0x20) != 0; }
    // Byte 71 of a trap's record (an item's appraisal sign): bit 0 the trap lies concealed;
    // bit 2 (an item's no_shortcut_use) a special trap the trap layer watches.
    bool concealed_trap() const { return (uint8_t(appraisal_sign) & 0x01) != 0; }
    bool watched_trap() const { return (uint8_t(appraisal_sign) & 0x04) != 0; }
    // A weapon (kind 7) that raises statistic 3 instead of statistic 1 (byte 24 bit 4).
    bool raises_third_stat() const { return kind == 7 && (uint32_t(item.stack_limit) & 0x10) != 0; }

    // What the battle system reads of the flag bytes of floor objects and units.
    // A floor object shown as a fixture: the view marks it as it marks inert units (byte 70 bit 0).
    bool fixture_object() const { return (unit_flags & 0x01) != 0; }
    // The unit's body is made without its body option (byte 70 bit 3).
    bool body_without_option() const { return (unit_flags & 0x08) != 0; }
    // A computer unit whose actor takes the record's actor records (byte 74 bit 7); with byte 70
    // bit 4 (also spreads) it takes the second one as well.
    bool has_actor_records() const { return (rule_flags & 0x80) != 0; }
    bool has_second_actor_record() const { return (unit_flags & 0x10) != 0; }
    // Byte 71 of a trap's or an item's record, besides concealed_trap, watched_trap and
    // no_shortcut_use (the bits' meanings follow the rule that reads them):
    // bit 1, the trap leaves the floor once it has acted;
    bool vanishes_after_acting() const { return (uint8_t(appraisal_sign) & 0x02) != 0; }
    // bit 2, a stop or pit that acts waits longer for its effect;
    bool waits_longer() const { return (uint8_t(appraisal_sign) & 0x04) != 0; }
    // bit 2, a trap the restricted scatter may place;
    bool allowed_when_restricted() const { return (uint8_t(appraisal_sign) & 0x04) != 0; }
    // bit 2, an item marked for the throw tests (a marked-only throw asks for it);
    bool marked_for_throw() const { return (uint8_t(appraisal_sign) & 0x04) != 0; }
    // bit 3, a floor object the player's steps never treat (nor lets an item under it be picked up);
    bool never_treated() const { return (uint8_t(appraisal_sign) & 0x08) != 0; }
    // bit 5, a unit captured by group: once per group, and only as the group's last;
    bool captured_by_group() const { return (uint8_t(appraisal_sign) & 0x20) != 0; }
    // bit 6, a unique trap: one scatter places at most one such trap;
    bool unique_trap() const { return (uint8_t(appraisal_sign) & 0x40) != 0; }
    // bit 7 (a negative appraisal sign), an item the floor's rewards never offer.
    bool never_a_reward() const { return appraisal_sign < 0; }
    // A race unit of the floor that makes the stop 1014 likelier (byte 72 bit 7).
    bool boosts_stop_1014() const { return (share_flags & 0x80) != 0; }
    // A unit placed anywhere with no direction given faces left or right (3 or 5) (byte 73 bit 0).
    bool faces_sideways() const { return (member_flags & 0x01) != 0; }
    // The unit reaches as far as the tuning allows, whatever its skills (byte 75 bit 1).
    bool reaches_far() const { return (extra_flags & 0x02) != 0; }
    // The unit's strike reach takes the tuning's extra reach (byte 72 bit 3).
    bool has_extra_reach() const { return (share_flags & 0x08) != 0; }
    // An enemy group whose defeat gives no kotodama (byte 74 bit 6).
    bool no_kotodama() const { return (rule_flags & 0x40) != 0; }
    // A defeated unit's actor is taken off only once its "DEAD" motion has played (byte 70 bit 2),
    // and then after exactly the motion's length, without the extra half second (byte 69 bit 5).
    bool waits_for_dead_motion() const { return (unit_flags & 0x04) != 0; }
    bool dead_motion_exact() const { return (wear_flags & 0x20) != 0; }
    // Byte 72 bit 6 (also never_physical): the refining menu shows the player's status as it
    // stands, not as an equip preview.
    bool refine_shows_status_as_it_stands() const { return (share_flags & 0x40) != 0; }

    // The word at byte 4: a unit's kind id, and an item's element when the item itself attacks
    // (-2: the attacker's own).
    int32_t item_element() const { return kind_id; }
    // The word at byte 20 of the record that makes a unit burst: the number of the burst's sound
    // cue (0: none).
    int32_t burst_cue() const { return trap.subkind; }

    int32_t weapon_type() const { return item.stack_limit; }
    // Price in money: the low 21 bits as a signed number, times ten.
    int32_t price() const { return (int32_t(uint32_t(item.price_word) << 11) >> 11) * 10; }
    bool is_plain_item() const { return kind == 6 || kind == 10 || kind == 11; }
    bool is_equipment() const { return kind >= 7 && kind <= 9; }
    bool is_item() const { return kind >= 6 && kind <= 11; }
};
static_assert(sizeof(unitinf_t) == 76);
static_assert(offsetof(unitinf_t, unit.race) == 28 && offsetof(unitinf_t, rule_flags) == 74);
static_assert(offsetof(unitinf_t, unit.step_frames) == 24 && offsetof(unitinf_t, unit.exp_halving) == 32 &&
              offsetof(unitinf_t, unit.base_exp) == 60);
static_assert(offsetof(unitinf_t, trap.subkind) == 20 && offsetof(unitinf_t, trap.action_id) == 24 &&
              offsetof(unitinf_t, trap.effect_id) == 28 && offsetof(unitinf_t, trap.level) == 32 &&
              offsetof(unitinf_t, trap.number) == 40 && sizeof(unitinf_t::trap) == 44);

// "btRaceNo": a number linked to a unit under a tag; sorted by the 64-bit key (unit_id, tag).
struct racenoinf_t {
    uint32_t tag;
    int32_t unit_id;
    int32_t value;

    uint64_t key() const { return (uint64_t(uint32_t(unit_id)) << 32) | tag; }
};
static_assert(sizeof(racenoinf_t) == 12);

// "btExpansion": one price per storage expansion step.
struct expansioninf_t {
    int32_t price;
};
static_assert(sizeof(expansioninf_t) == 4);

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

// "btPassive": several records per id, each one passive of that id, in file order.
struct passiveinf_t {
    int32_t id;
    int32_t level;
    int32_t gate_skill_id; // 0 none; required (or excluded with passive_flags bit 2)
    int32_t kind;
    int32_t param;
    int32_t param2;
    int32_t param3;
    int32_t param4; // some kinds read it as two 16-bit halves or as a mask
    float value;
    float value2;
    float value3;
    uint8_t passive_flags; // bit 0 removed by the flagged cleanup, 1 shared, 2 gate excludes
    uint8_t reserved_45[3];
};
static_assert(sizeof(passiveinf_t) == 48);

// The kind of a passive ability (`passiveinf_t::kind`): what the rules do with it. Stored in the
// data files, so a value is never renumbered.
enum class passive : int32_t {
    stat_modifier = 1,               // adds to one of the four stats
    hit_condition = 2,               // a hit gives the target the condition the parameter names
    condition_resistance = 3,        // resists the condition the parameter names, by side
    element_bonus = 4,               // more damage dealt with one element
    element_resistance = 5,          // less damage taken from one element
    category_bonus = 6,              // more damage dealt in one category of attack
    damage_taken_scale = 7,          // scales damage taken, by attacks and by knockbacks
    damage_dealt_bonus = 8,          // raises the damage dealt
    damage_taken_bonus = 9,          // raises the damage taken
    hunger_rate = 10,                // changes how fast satiety falls as the player walks
    belongings_guard = 12,           // nothing can be stolen, dropped or flicked away
    trap_rate = 13,                  // changes the chance that a trap stepped on fires
    periodic_spawn = 14,             // player: the floor sends enemies every so many turns
    exp_bonus = 15,                  // raises the experience gained
    party_flags = 16,                // player: ORed into the party's flags (kind16_flags)
    hp_drain = 19,                   // a hit gives the attacker part of the damage as HP
    instant_kill = 20,               // a hit may kill outright
    critical_chance = 21,            // chance of a critical hit
    turn_amount = 22,                // a turn's gain or loss in HP while a condition is carried
    turn_fraction = 23,              // a turn's gain or loss in parts of the HP, likewise
    no_step_upkeep = 24,             // a step costs no satiety and brings no drift
    seal = 25,                       // a restriction mask forbids categories of actions
    confusion = 26,                  // the user may act in a random direction
    haste = 27,                      // acts twice a round (check_kind27)
    slowness = 28,                   // rests every other round (check_kind28); keeps a forced target
    unlimited_range = 29,            // sees and reaches without a range limit
    race_override = 30,              // counts as the race 0x28000001 when struck
    attacker_factor = 31,            // scales the damage taken from named attackers
    display_values = 32,             // values shown beside the unit's conditions
    reaction_evasion = 36,           // may evade an attack by a reaction
    finishing_blow = 37,             // the attacks that stop at 1 HP may kill
    condition_immunity = 38,         // cannot receive the conditions flagged for it
    alternate_skill_flag = 40,       // the other of two skill flags forbids the skill
    other_bodies = 41,               // names the bodies the unit's actor may take (words 16-27)
    sidestep = 43,                   // steps aside instead of the requested direction
    loss_factor = 44,                // scales one element's or skill's damage and the turn's losses
    recovery_modifier = 45,          // scales recoveries received
    counter_strike = 46,             // strikes back when hit
    damage_count_condition = 48,     // gains a condition after enough hits
    wound_condition = 49,            // gains a condition as HP falls
    restraint = 52,                  // keeps to room centres; an enemy flees instead of approaching
    satiety_drain = 53,              // a hit drains the struck player's satiety
    condition_block = 54,            // two conditions block the unit
    damage_cure = 55,                // a hit taken may cure a condition
    condition_decay = 56,            // speeds up how the carried conditions run out
    race_bane = 57,                  // more damage against one race
    fixed_attack = 58,               // the worn equipment chooses the attack
    extra_attack = 59,               // an attack effect added to the unit's own
    attack_stat_bonus = 61,          // raises the player's attack stat
    self_condition = 62,             // gives the user a condition before its action
    condition_linked_dealt = 63,     // raises the damage dealt while a listed condition is carried
    range_bonus = 65,                // widens the player's range
    spares_race = 67,                // no damage against one race
    satiety_cost_guard = 68,         // skills cost no satiety
    trap_cancel = 70,                // an item cancels a trap
    race_kill = 71,                  // kills units of one race outright
    condition_linked_taken = 72,     // raises the damage taken while a listed condition is carried
    hug_release = 73,                // may free the partner of a hug
    squeeze = 74,                    // while held, the holder's named attack hurts the unit each turn
    hugged_damage_taken = 75,        // scales damage taken while in a hug
    condition_loss_guard = 76,       // a poison-like loss does not happen
    greed_target = 78,               // a greed effect gives the unit a condition
    proximity_aura = 79,             // tracks entering and leaving an area
    instant_kill_guard = 80,         // cannot be killed outright
    low_hp_condition = 81,           // gains a condition when HP is low
    regeneration_block = 82,         // a step brings no HP gain
    critical_cap = 83,               // caps the chance of a critical hit against the unit
    disguise = 84,                   // an enemy may hide in a disguise
    unsighted = 85,                  // an enemy never counts as always sighted
    area_boost = 86,                 // widens the area of a skill that collects it
    condition_skill_ban = 87,        // holding (or lacking) a condition bans a skill
    physical_damage_taken = 88,      // scales physical damage taken
    other_damage_taken = 89,         // scales other damage taken
    revenge = 90,                    // strikes back after standing still
    own_mind = 91,                   // a companion or enemy decides by itself
    regeneration_bonus = 92,         // raises the HP regained by walking
    skill_preference = 93,           // changes which skills the unit picks
    attack_replacement = 94,         // replaces the unit's attack skill
    display_entries = 95,            // entries shown beside the unit's conditions
    physical_damage_dealt = 96,      // scales physical damage dealt
    other_damage_dealt = 97,         // scales other damage dealt
    opening_skill = 98,              // may use a skill on the first turn
    self_only_chance = 99,           // a skill may keep to its user alone
    condition_power = 100,           // raises the chance of inflicted conditions
    full_reflection = 101,           // always turns effects back; not softened by the difficulty
    weapon_flick = 102,              // an evading unit may flick the attacker's weapon away
    skill_usage_bonus = 103,         // raises the chance that a computer-controlled unit uses a skill
    area_override = 104,             // replaces the area of a skill
    evasion = 105,                   // may evade an attack
    range_override = 106,            // replaces the range of a skill
    equipment_guard = 107,           // worn equipment cannot be taken off by an effect
    item_growth = 110,               // items in the bag mature on a new floor
    duration_bonus = 111,            // lengthens the conditions the unit gives
    motion_override = 112,           // replaces the presentation of an action
    marked_condition_reaction = 114, // reacts to marked conditions received
    recovery_boost = 115,            // raises recoveries the unit gives
    target_requires_ids = 116,       // a skill only reaches units holding listed passive ids
    hp_skill_ban = 117,              // a top unit outside an HP band may not use a skill
    display_scale = 119,             // scales the entries shown beside the conditions
    hug_reaction = 120,              // gains conditions after starting a hug
    target_exclusion = 121,          // a skill leaves out named units
    chance_skill_ban = 122,          // a computer-controlled unit may not use a skill, by state or chance
    skill_swap = 123,                // swaps skills in and out of the unit's list
    condition_loss_reversal = 124,   // a poison-like loss becomes a gain
    death_conditions = 125,          // gives conditions when defeated
    alert_response = 126,            // answers an alert with skills
    act_again = 127,                 // may act again after matching actions
    strong_throw = 128,              // throws farther and harder
    lead_critical = 129,             // critical hits also with a lead effect
    target_excludes_ids = 130,       // a skill leaves out units holding listed passive ids
    darkness = 131,                  // darkens the floor while the unit remains
    target_option = 132,             // hands an option to the target resolution
    pass_through = 133,              // the player passes units that would block
    dp_consumer = 134,               // DP falls while the unit remains
    standing_condition = 135,        // conditions come back at each turn end
    warp_guard = 136,                // cannot be warped or knocked back
    reflection = 137,                // may turn effects back
    action_immunity = 139,           // named actions do not reach the unit
    counter_attack = 140,            // may counter with a skill when hit
    forbidden_skills = 141,          // removes skills from a companion's choice
    satiety_drain_guard = 142,       // satiety cannot be drained
    bag_appraisal = 143,             // appraises the bag
    appraise_on_pickup = 144,        // appraises items picked up
    side_step = 157,                 // may step aside from an attack
    back_step = 158,                 // may step back from an attack
    condition_lift = 160,            // lifts a condition from the user's side
    no_skill_pass = 161,             // a companion skips its skill pass
    plan_skill_ban = 162,            // a companion's planned move bans a skill
    target_cell_objects = 163,       // a skill keeps to the cells holding named objects
    marker_objects = 164,            // named objects place the centre of a skill's area
    condition_skill_gate = 165,      // a skill is usable only while a condition is held as asked
    wary_sidestep = 166,             // an enemy steps aside from a marked unit
    hug_motion_override = 169,       // replaces the presentation of an action within a hug
};

// "btCondition": conditions a unit can carry.
struct conditioninf_t {
    int32_t id;
    uint8_t params[40];     // read by the battle rules
    uint8_t param_44;       // read by the battle rules
    uint8_t params_45[5];   // read by the battle rules
    uint8_t condition_keep_flags; // bit 1 kept, bit 6 transferred, bit 2 excluded from transfer
    uint8_t condition_flags;      // bit 0 tested for effect kind 4
    uint8_t reserved_52[2];
};
static_assert(sizeof(conditioninf_t) == 54);

// "btRemover": removed_id is dropped from a skill list that also holds superseding_id.
struct removerinf_t {
    int32_t removed_id;
    int32_t superseding_id;
};
static_assert(sizeof(removerinf_t) == 8);

// A skill with a level band: the entries of master records and deviltry records.
struct master_entry_t {
    int32_t skill_id; // 0 = unused entry
    int16_t from;     // lowest level; 0x7FFF marks a rank-gated entry
    int16_t to;       // exclusive level bound, or the rank of a rank-gated entry
    float weight;
};
static_assert(sizeof(master_entry_t) == 12);

// "btDeviltry": skills that become available as a level rises.
struct deviltryinf_t {
    int32_t skill_id;
    uint8_t reserved_4[2];
    uint16_t level_needed;
    uint8_t reserved_8[2];
    uint16_t level_mark;
    int32_t use_default_entry; // non-zero: entry is replaced by the default on first use
    master_entry_t entry;
};
static_assert(sizeof(deviltryinf_t) == 28);

// "btLevel": record i describes level i.
struct levelinf_t {
    double base_value;
    int32_t exp_threshold; // experience at which the level begins
};
static_assert(sizeof(levelinf_t) == 12);

// "btGrow": growth parameters of the four statistics.
struct growinf_t {
    int32_t id;
    uint8_t reserved_4[4];
    double rates[4];
    double increments[4];
};
static_assert(sizeof(growinf_t) == 72);

// "btMaster": the skills a unit can use by level band or rank.
struct masterinf_t {
    int32_t id;
    uint8_t reserved_4[4];
    master_entry_t entries[10];
};
static_assert(sizeof(masterinf_t) == 128);


// "btFloorMarovel": one record per floor; the floors of one dungeon share a serial and follow
// each other in id order. The rate block is adjusted at load time (floor_rates_policy).
struct floorinf_t {
    int32_t id;          // sort key
    int32_t floor_level;
    int32_t serial;      // dungeon serial, 0x25000000..0x25FFFFFF
    uint16_t floor_no;   // floor number shown to the player
    uint8_t floor_type;  // 3 = boss floor
    uint8_t terrain;     // terrain description looked up under terrain + 5
    uint8_t params_16[20];
    int16_t weapon_level_range[2]; // low and high level of weapons made on this floor
    int16_t armour_level_range[2]; // the same for armour
    uint8_t params_44[40];
    int8_t mode_values[2]; // the second for mode 2, the first for any other non-zero mode
    uint8_t params_86[6];
    float rates[16];
    uint8_t rate_flags; // bits 0-1 select the load-time cap of one rate
    uint8_t reserved_157[3];
};
static_assert(sizeof(floorinf_t) == 160);

// One {threshold, value} pair of a difficulty record's threshold tables.
struct threshold_entry_t {
    int16_t threshold;
    int16_t value;
};
static_assert(sizeof(threshold_entry_t) == 4);

// "btDifficulty": one record per difficulty id (signed; 0 is the normal difficulty).
struct difficultyinf_t {
    int32_t id;
    uint8_t reserved_4[8];
    float multipliers[4]; // read by the battle system; 1.0 in the default record
    threshold_entry_t threshold_table_a[6];
    threshold_entry_t threshold_table_b[6];
    uint8_t item_tables[116]; // the item floor offsets and item chances, read by offset
    uint8_t difficulty_flags; // bit 2 party and companion HP below 1.0 stored as 1.0; bit 6 rules
    uint8_t reserved_193[3];
};
static_assert(sizeof(difficultyinf_t) == 196);

// One level range of a drop row with the rates (percent) at its two ends.
struct drop_weight_range_t {
    int16_t from;
    int16_t to;
    int16_t rate_from;
    int16_t rate_to;
};
static_assert(sizeof(drop_weight_range_t) == 8);

// The drop rows of the nine drop tables ("btDropped" and its kind and difficulty variants).
// The top byte of id gives the class: 0x00 extras, 0x01 traps, 0x26/0x29/0x2A stoppers, the
// other values 0x02-0x7F items.
struct droppedinf_t {
    int32_t id;
    int16_t fixed_from;
    int16_t fixed_to;     // inclusive
    int32_t fixed_step;   // placed at every fixed_step-th level from fixed_from
    uint8_t reserved_12[4];
    drop_weight_range_t weight_range[2];
    uint8_t dungeon_mask; // bit 0 ordinary floors, 4 kind 1 rank 1, 5 kind 1 ranks 2-3, 7 kind 3
    uint8_t reserved_33[3];
};
static_assert(sizeof(droppedinf_t) == 36);
using droppedinf_normal_t = droppedinf_t;

// "btShop" and "btExchange": several records per shop id, four btUnit ids each (0 = empty).
struct shopinf_t {
    int32_t id;
    int32_t items[4];
};
static_assert(sizeof(shopinf_t) == 20);
using exchangeinf_t = shopinf_t;

// "btCapture": what capturing a unit yields.
struct captureinf_t {
    int32_t id;        // the captured unit's id
    int32_t result_id; // btUnit id of the yield, 0 = nothing
    uint8_t params_8[20]; // read by the capture rules
    float rate;        // read by the automatic capture rule
};
static_assert(sizeof(captureinf_t) == 32);

// "btRelation": units related to a unit, several records per id in file order. A record of kind
// 49 names the unit a mutant of the id turns into.
struct relationinf_t {
    int32_t id;        // the unit the record belongs to
    uint8_t reserved_4[8];
    int32_t kind;      // 49: the mutant variant
    int32_t target_id; // btUnit id of the related unit
    uint8_t reserved_20[28];
};
static_assert(sizeof(relationinf_t) == 48);
namespace relation {
constexpr int32_t mutant_variant = 49;
}

#pragma pack(pop)

// Load-time cap of one rate of the floor records (the tuned rate slot and its two caps).
struct floor_rates_policy {
    void operator()(floorinf_t* first, floorinf_t* last) const;
};

struct racenoinf_less {
    static uint64_t key(const racenoinf_t& r) { return r.key(); }
};

} // namespace tovel::info

namespace tovel::tables {

using unit_table_t = fld_t<info::unitinf_t, fld_less_by_id<info::unitinf_t>,
                           fld_record_order<info::unitinf_t, 64>>;
using raceno_table_t = fld_t<info::racenoinf_t, info::racenoinf_less>;
using expansion_table_t = fld_t<info::expansioninf_t>;
using skill_table_t = fld_t<info::skillinf_t, fld_less_by_id<info::skillinf_t>,
                            fld_record_order<info::skillinf_t, 24>>;
using passive_table_t = fld_t<info::passiveinf_t, fld_less_by_id<info::passiveinf_t>>;
using condition_table_t = fld_t<info::conditioninf_t, fld_less_by_id<info::conditioninf_t>>;
using remover_table_t = fld_t<info::removerinf_t, fld_less_by_id<info::removerinf_t>>;
using deviltry_table_t = fld_t<info::deviltryinf_t, fld_less_by_id<info::deviltryinf_t>>;
using level_table_t = fld_t<info::levelinf_t>;
using grow_table_t = fld_t<info::growinf_t, fld_less_by_id<info::growinf_t>>;
using master_table_t = fld_t<info::masterinf_t, fld_less_by_id<info::masterinf_t>>;
using floor_table_t = fld_t<info::floorinf_t, fld_less_by_id<info::floorinf_t>, info::floor_rates_policy>;
using difficulty_table_t = fld_t<info::difficultyinf_t, fld_less_by_id<info::difficultyinf_t>>;
using drop_table_t = fld_t<info::droppedinf_t, fld_less_by_id<info::droppedinf_t>>;
using shop_table_t = fld_t<info::shopinf_t, fld_less_by_id<info::shopinf_t>>;
using exchange_table_t = shop_table_t;
using capture_table_t = fld_t<info::captureinf_t, fld_less_by_id<info::captureinf_t>>;
using relation_table_t = fld_t<info::relationinf_t, fld_less_by_id<info::relationinf_t>>;

// The program's tables, named after their files.
extern unit_table_t btUnit;
extern raceno_table_t btRaceNo;
extern expansion_table_t btExpansion;
extern skill_table_t btSkill;
extern passive_table_t btPassive;
extern condition_table_t btCondition;
extern remover_table_t btRemover;
extern deviltry_table_t btDeviltry;
extern level_table_t btLevel;
extern grow_table_t btGrow;
extern master_table_t btMaster;
extern floor_table_t btFloorMarovel;
extern difficulty_table_t btDifficulty;
// Drop tables: by dungeon kind and depth, then by difficulty.
extern drop_table_t btDropped;
extern drop_table_t btDroppedkaeraz1;
extern drop_table_t btDroppedkaeraz2;
extern drop_table_t btDroppedkodoku1;
extern drop_table_t btDroppednormal;
extern drop_table_t btDroppedeasy;
extern drop_table_t btDroppedveryeasy;
extern drop_table_t btDroppedhard;
extern drop_table_t btDroppednightmare;
extern shop_table_t btShop;
extern exchange_table_t btExchange;
extern capture_table_t btCapture;
extern relation_table_t btRelation;

} // namespace tovel::tables

namespace tovel::data {

// Re-arms every FLD table of the program except "btRaceNo", which stays loaded for the life of
// the program; each reloads from its file at its next use (the reset of all game data).
void reset_fld_tables();

} // namespace tovel::data
