// Actor voices: immediate and queued lines, the spacing per speaker and the follow-ups.
#include "battle_view/actor/voices.h"

#include <algorithm>

#include "engine/core/core.h"
#include "engine/node/containers.h"

namespace tovel::Interface {

namespace {

// Seconds added to the clock when a voice starts; until that time has come, the speaker's further
// queued lines wait.
constexpr double spacing = 0.25;

std::weak_ptr<speak_t>& scheduler()
{
    static std::weak_ptr<speak_t> s;
    return s;
}

// Without a clock hook the time stays 0.0, so a next time of 0.25 does not pass until a clock is
// set or the state is reset.
double now()
{
    const auto& clock = side_services().clock;
    return clock ? clock() : 0.0;
}

// A speaker with no recorded time may speak. The limit itself counts as passed: a voice started at
// 10.0 sets 10.25, and a queued line may start at exactly 10.25.
bool next_time_passed(std::int32_t speaker)
{
    auto& times = voice_next_times();
    auto it = times.find(speaker);
    return it == times.end() || !(it->second > now());
}

bool has_queue(const std::shared_ptr<speak_t>& s, std::int32_t speaker)
{
    if (!s)
        return false;
    auto it = s->queues.find(speaker);
    return it != s->queues.end() && !it->second.empty();
}

// Called only for a voice that really started, so a failed play leaves the spacing and the
// follow-ups untouched.
void after_play(implement_t* view, std::int32_t speaker, std::int32_t line, const voice_played_t& played,
                const follow_ups_t& follow)
{
    auto& services = side_services();
    if (services.apply_voice_volume)
        services.apply_voice_volume(played);
    auto& times = voice_next_times();
    double& next = times[speaker];
    next = std::max(next, now() + spacing);
    if ((line == 33 || line == 34) && services.play_sound)
        services.play_sound(L"sc025", 1.0f);
    auto it = follow.find(line);
    if (it == follow.end())
        return;
    times[it->second.speaker] = times[speaker];
    // The empty follow-up map ends the chain after one step.
    speak_entry(view, {it->second.speaker, 0, it->second.line}, {});
}

void play_now(implement_t* view, const voice_line_t& entry, const follow_ups_t& follow)
{
    auto& services = side_services();
    if (!services.voices_audible || !services.voices_audible() || !services.play_voice_entry)
        return;
    const voice_played_t played = services.play_voice_entry(entry);
    if (played.started)
        after_play(view, entry.speaker, entry.line, played, follow);
}

// Plays one entry of a group; true when a voice started.
bool play_group(implement_t* view, const std::vector<voice_line_t>& group, const follow_ups_t& follow)
{
    const auto& play = side_services().play_voice_group;
    if (!play || group.empty())
        return false;
    const voice_played_t played = play(group);
    // The speaker and line come from the result, because only the player knows which entry of the
    // group it chose.
    if (played.started)
        after_play(view, played.speaker, played.line, played, follow);
    return played.started;
}

} // namespace

bool is_immediate_line(std::int32_t line) { return line == 1 || (line >= 3 && line <= 14); }

std::map<std::int32_t, double>& voice_next_times()
{
    static std::map<std::int32_t, double> times;
    return times;
}

void reset_voice_state()
{
    voice_next_times().clear();
    scheduler().reset();
}

std::shared_ptr<speak_t> speak_t::current() { return scheduler().lock(); }

std::shared_ptr<speak_t> speak_t::instance(implement_t* view)
{
    if (auto live = scheduler().lock())
        return live;
    auto made = std::make_shared<speak_t>();
    made->view = view;
    // The static reference is weak. Without a core the returned pointer alone holds the node, and
    // whatever was queued in it goes when the caller lets go.
    if (view && view->core) {
        view->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(made));
        core::own(view->core->owned(), made);
    }
    scheduler() = made;
    return made;
}

void speak_entry(implement_t* view, const voice_line_t& entry, const follow_ups_t& follow)
{
    if (entry.speaker == 0 || entry.line == 0)
        return;
    if (is_immediate_line(entry.line)) {
        play_now(view, entry, follow);
        return;
    }
    auto s = speak_t::instance(view);
    // A line also joins the queue when earlier lines still wait although the time has passed;
    // otherwise it would overtake them.
    if (!next_time_passed(entry.speaker) || has_queue(s, entry.speaker)) {
        s->queues[entry.speaker].push_back({{entry}, follow});
        return;
    }
    play_now(view, entry, follow);
}

void speak_entries(implement_t* view, std::vector<voice_line_t> entries, const follow_ups_t& follow)
{
    // Moves the immediate lines to the tail, where they are played as one group and cut off. The
    // partition is not stable, so entries may change their order.
    auto first_immediate = std::partition(entries.begin(), entries.end(),
                                          [](const voice_line_t& e) { return !is_immediate_line(e.line); });
    if (first_immediate != entries.end()) {
        play_group(view, std::vector<voice_line_t>(first_immediate, entries.end()), follow);
        entries.erase(first_immediate, entries.end());
    }
    if (entries.empty())
        return;
    // One speaker's lines stay together as one group, of which a single entry is played.
    std::map<std::int32_t, std::vector<voice_line_t>> by_speaker;
    for (const auto& e : entries)
        by_speaker[e.speaker].push_back(e);
    auto s = speak_t::instance(view);
    for (auto& [speaker, lines] : by_speaker) {
        if (next_time_passed(speaker) && !has_queue(s, speaker))
            play_group(view, lines, follow);
        else
            s->queues[speaker].push_back({std::move(lines), follow});
    }
}

bool speak_t::advance(advancer::state_t&)
{
    // Keeps itself alive while it walks: a follow-up may ask for the scheduler again.
    auto self = scheduler().lock();
    for (auto it = queues.begin(); it != queues.end();) {
        auto& queue = it->second;
        while (!queue.empty() && next_time_passed(it->first)) {
            // The group leaves the queue before it plays, since its follow-up may push into these
            // same queues. A started voice moves the next time ahead and ends the loop; one that
            // fails to start lets the next group try at once.
            group_t group = std::move(queue.front());
            queue.pop_front();
            play_group(view, group.entries, group.follow);
        }
        it = queue.empty() ? queues.erase(it) : std::next(it);
    }
    if (queues.empty()) {
        // Unregisters only itself, so that a later line makes a new scheduler instead of queueing
        // in one that is being removed.
        if (scheduler().lock().get() == this)
            scheduler().reset();
        suicide();
    }
    return true;
}

} // namespace tovel::Interface
