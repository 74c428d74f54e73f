// Floor-wide detection and the player's equipment: the detector (kind 16) switches detection bits
// on for some turns or for the rest of the floor, reveals hidden traps and names what became
// visible; jamming (67) switches bits off again; refining (14) raises the refine level of an
// equipped item; appending (15) gives the equipped weapons a property. All four act once per
// action in their before-compute hook, whatever the targets are.
//
// The names of the detection bits are joined with the battle's joining patterns (texts 303-305):
// a pattern's first two "%s" places take the two parts, everything else in it stays as written.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "battle/act/orders.h"
#include "battle/logic/effect.h"

namespace tovel::battle {
struct battle_state_t;
}

namespace tovel::battle::logic {

// The longest joined text, in characters.
constexpr size_t joined_text_limit = 16383;

// The pattern with its first "%s" replaced by first and its second by second; any other text of
// the pattern (a third "%s", "%d", "%n" ...) is copied as it stands. At most joined_text_limit
// characters.
std::wstring join_by_pattern(const std::wstring& pattern, const std::wstring& first, const std::wstring& second);

// The names of the detection bits, joined; empty when no named bit is set (bit 0 and bits
// above 6 have no name; with bit 3 set, bit 4 is not named).
std::wstring floor_effect_names(uint32_t bits);

// The word that the markers show for the floor: the permanent effect bits and the timed ones.
uint32_t floor_marker_word(const battle_state_t& state);
// The word that effects switch permanently.
uint32_t& floor_effect_word(battle_state_t& state);
// The markers' refresh for the unit: they show the switches of word, the radar's map revealed as
// the floor says.
std::shared_ptr<act::upd_marker_t> make_marker_order(uint32_t unit, uint32_t word);

// The deciders' test of kind 16: 2 when the floor already has every bit for good, else 0.
int32_t detector_ai_test(const unit::unit_t& user, const info::skillinf_t& record);

// Kind 16.
class detector_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// Kind 67.
class jamming_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// Kind 14.
class refine_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// Kind 15.
class append_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

} // namespace tovel::battle::logic
