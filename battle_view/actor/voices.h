// Actor voices: units speak short lines during the presentation. Immediate lines (1 and 3 to 14)
// play at once; queued lines (2 and above 14) wait until their speaker's last line is at least
// 0.25 s old, in a queue per speaker kept by one scheduler node (`speak_t`) that lives while
// anything waits and then removes itself. A line may name a follow-up {speaker, line} that is
// spoken after it. Times come from the monotonic clock, so the spacing holds while the field is
// paused or sped up.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "battle_view/actor/side_services.h"
#include "battle_view/hud/view.h"
#include "engine/node/nodes.h"

namespace tovel::Interface {

struct follow_up_t {
    std::int32_t speaker = 0;
    std::int32_t line = 0;
};
// After a line with the key's number played, its follow-up is spoken.
using follow_ups_t = std::map<std::int32_t, follow_up_t>;

// True for the lines that never wait.
bool is_immediate_line(std::int32_t line);

void speak_entry(implement_t* view, const voice_line_t& entry, const follow_ups_t& follow);
void speak_entries(implement_t* view, std::vector<voice_line_t> entries, const follow_ups_t& follow);

class speak_t : public advancer::node_t, public suicider::node_t {
public:
    struct group_t {
        std::vector<voice_line_t> entries;
        follow_ups_t follow;
    };
    // The live scheduler, or a new one in the view's core.
    static std::shared_ptr<speak_t> instance(implement_t* view);
    // The live scheduler or null.
    static std::shared_ptr<speak_t> current();

    bool advance(advancer::state_t& record) override;

    std::map<std::int32_t, std::deque<group_t>> queues;
    implement_t* view = nullptr;
};

// The earliest clock time a queued line of each speaker may start.
std::map<std::int32_t, double>& voice_next_times();
// Forgets the scheduler and the next times (tests).
void reset_voice_state();

} // namespace tovel::Interface
