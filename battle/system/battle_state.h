// The floor conditions of one battle: the switch words (word 0 always the union of words 1 to 4
// and of the masks of the switch sources), the alert, anacoustic, time-stop and darkness records
// and two state words. The battle saves it under "general", "gacnd", "alert", "anacoustic",
// "loss", "dkfh" and "stw".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tovel::battle {

// Switch word 2: what the player's equipment detects (its kind-16 passives), stored whenever the
// battle places the player.
constexpr size_t player_detection_word = 2;

struct battle_state_t {
    struct alert_t {
        int32_t value = 0;
        float level = 0.0f;
        int32_t extra = 0;
    };

    uint32_t switch_words[5] = {0, 0, 0, 0, 0};
    // The timed floor-wide effects: {turns left, switch mask}; an entry runs out below 0.
    std::vector<std::pair<int32_t, uint32_t>> source_switches;
    bool debug_used = false;
    std::optional<alert_t> alert;
    std::optional<alert_t> anacoustic;
    // The loss state's turns left, while it lasts.
    std::optional<int32_t> loss;
    // The darkness levels of the friendly side and of the other side.
    std::optional<std::pair<float, float>> dkfh;
    // The time-stop counter: time does not flow while it exists.
    std::optional<int32_t> stw;
    // The healing block: -1 once a party member was sacrificed, 1 from the player's next step on;
    // while it is set no step heals.
    int32_t state_word_1 = 0;
    int32_t state_word_2 = 0;
    // Set when the other side may no longer spawn or act (the end of the battle is near).
    bool spawn_block = false;
    // The floor's reach setting that detection effects may change (below 3: the player's own).
    int32_t reach = 0;

    // difficulty_switches: bit 0 of the difficulty record's flag byte 192, which starts the
    // battle with switch bits 0 to 6 of word 1.
    explicit battle_state_t(bool difficulty_switches);

    // Word 0 = words 1 to 4 and every source mask together.
    void recompute_switches();
};

// The battle's object serials: the counter's low 24 bits under first_object_serial; the counter
// moves on.
constexpr uint32_t first_object_serial = 0x20000000u;
uint32_t take_serial(int32_t& counter);

// The floor mode of a battle by persistent integer 12: 1 for 0x25100008 and 0x25100009, 3 for
// 0x2510000A, else 0 (also with fewer than 13 integers).
int32_t floor_mode_from(const std::vector<int32_t>& persistent);

// An amount scaled for the battle: times the top factor (with top), times the rate factor of the
// current turn-warning level (rate_index >= 0), times the difficulty's scale, rounded half up.
int32_t scaled_amount(int32_t amount, bool top, double top_factor, int32_t rate_index, double rate_factor,
                      float difficulty_scale);
// The top units' reward factor (btConfig float 52, 1.0 without it): read the first time a battle
// scales an amount and kept for the rest of the run, whatever tables later battles load.
double run_top_reward_factor();
// Forgets the factor, so that the next battle reads it again (a test's fresh start).
void reset_run_top_reward_factor();

} // namespace tovel::battle
