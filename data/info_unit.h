// The record layout of the unit table ("btUnit"). Read in place from the loaded file: packed,
// little-endian, no padding; the size is checked against the file's record size. Part of the
// table records of data/info_records.h, which includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

#pragma pack(pop)

} // namespace tovel::info
