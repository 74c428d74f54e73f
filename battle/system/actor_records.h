// What the view needs to make the actor of a unit or a floor object: its body (model id and
// scales), its actor kind (the marker and footer family the view gives it), its aura, cell and
// direction, and the actor-record ids that follow its creation. Computed here on the rule side;
// the view turns the record into its actor and commands.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tovel::battle::unit {
class object_t;
class unit_t;
} // namespace tovel::battle::unit

namespace tovel::battle {

struct actor_record_t {
    int32_t serial = 0;
    uint8_t unit_marker = 0;
    uint8_t player_flag = 0;
    int32_t model_id = 0;
    int32_t actor_kind = 0;
    int32_t row_word = 1;
    float first_scale = 1.0f;
    float second_scale = 1.0f;
    uint8_t object_flag = 0;
    uint8_t second_marker = 0;
    int32_t aura_kind = 0;
    float aura_values[2] = {1.0f, 1.0f};
    int32_t x = 0;
    int32_t y = 0;
    int32_t direction = 4;
    uint8_t row_flag = 0;
    uint8_t sight_flag = 1;
};

actor_record_t make_unit_actor_record(const unit::unit_t& unit);
actor_record_t make_object_actor_record(const unit::object_t& object);
// The actor record of a race's body (its unit row's model, else the row itself); 0 for an unknown race.
int32_t race_actor_record(int32_t race);

// The actor-record commands that follow a unit's creation, as {slot, record id}: for the player
// slots 0, 1 and 2 from its model word (none when the model word is unset and the row is not
// 10); for others slot 0 (and slot 2 with bit 4 of flag byte 70) when bit 7 of byte 74 is set.
std::vector<std::pair<int32_t, int32_t>> actor_record_ids(const unit::unit_t& unit);

} // namespace tovel::battle
