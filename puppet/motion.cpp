// Motions: preparing a motion's timeline on its first lookup, the timeline player, passive
// motions and direct plays.
#include <algorithm>
#include <cmath>

#include "puppet/puppet.h"

namespace tovel::puppet {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

double next_above(double t) { return std::nextafter(t, infinity); }

// Length of a run of `count` passes of a body motion of period `period` started at `start`.
double run_length(double period, bool has_start, double start, std::int32_t count)
{
    if (!has_start)
        return count * period;
    // Passes skipped by the start are taken off first. With a period of 1, a start of 2.5 and 3
    // passes, this leaves a start of 0.5 and 1 pass, so the length is 0 * 1 + (1 - 0.5) = 0.5.
    normalise_run(start, count, period);
    return count > 0 ? (count - 1) * period + (period - start) : 0.0;
}

// Keeps the keys strictly rising, as emplace would drop a part whose key is already there. A time
// at or before the last key, or a NaN, moves to the next double above it; this needs a finite last
// key, since nothing lies above infinity.
void insert_part(std::map<double, anime_part_t>& timeline, double t, anime_part_t part)
{
    if (timeline.empty()) {
        if (std::isnan(t))
            t = 0.0;
    } else {
        const double last = timeline.rbegin()->first;
        if (!(t > last))
            t = next_above(last);
    }
    timeline.emplace(t, std::move(part));
}

} // namespace

// Folds a start beyond the first pass back into a pass and lowers the count by the passes skipped,
// both in place. A period that is zero, negative, NaN or infinite cannot be folded by, so the
// start falls back to 0. The count ends at 0 or more.
void normalise_run(double& start, std::int32_t& count, double period)
{
    if (!(period > 0.0) || !std::isfinite(period)) {
        start = 0.0;
    } else if (start >= huge_time) {
        // Subtracting period by period from a huge start could take very long, or not end once the
        // period is lost in rounding, so such a start counts as past all passes.
        start = period;
        count = 0;
    } else if (start >= period) {
        do {
            start -= period;
            --count;
        } while (count > 0 && start >= period);
    }
    count = std::max(count, 0);
}

// Tries the definition's own entry, then the parts of the same-named motion in the kind's default
// definition, then a generated one-part motion. The first lookup also turns the pending timing
// into part_timeline and played_timing. The pointer belongs to the definition tables, so whoever
// keeps it must keep `definitions` alive too.
anime_inf_t* implement_t::find_anime(const u8string_t& name, bool looping)
{
    puppet_def_t& def = *definition;
    anime_inf_t* motion = nullptr;
    auto own = def.motions.find(name);
    if (own != def.motions.end() && own->second && (!own->second->timing || own->second->timing->parts)) {
        motion = own->second.get();
    } else {
        // The kind's default definition lends the parts of its motion of the same name.
        puppet_def_t* fallback = find_definition(*definitions, kind, wstring_t());
        if (fallback && fallback != &def) {
            auto lent = fallback->motions.find(name);
            if (lent != fallback->motions.end() && lent->second && lent->second->timing) {
                anime_ptr& mine = def.motions[name];
                if (!mine)
                    mine = std::make_shared<anime_inf_t>();
                if (mine->timing)
                    mine->timing->parts = lent->second->timing->parts;
            }
        }
        auto now = def.motions.find(name);
        if (now != def.motions.end() && now->second) {
            motion = now->second.get();
        } else {
            motion_map_t& cache = looping ? def.motion_cache_1 : def.motion_cache_0;
            auto cached = cache.find(name);
            if (cached != cache.end() && !cached->second) {
                cache.erase(cached);
                cached = cache.end();
            }
            if (cached == cache.end()) {
                auto generated = std::make_shared<anime_inf_t>();
                anime_part_t part;
                // Without PART_REPEAT the part is open-ended and its timeline runs to infinity;
                // with one repeat it ends after one period. The two results differ for the same
                // name, hence the two caches.
                part.flags = looping ? PART_MOTION : PART_MOTION | PART_REPEAT;
                if (!looping)
                    part.set_repeat(1);
                part.motion = name;
                generated->timing->parts = std::make_shared<part_list_t>(1, part);
                cached = cache.emplace(name, std::move(generated)).first;
            }
            motion = cached->second.get();
        }
    }

    // A timing that is still there marks a motion as not yet prepared. It is reset at the end of
    // this block, so later lookups leave the timeline, and the addresses players hold into it, as
    // they are.
    if (motion->timing) {
        anime_timing_t& pending = *motion->timing;
        static const part_list_t no_parts;
        const part_list_t& parts = pending.parts ? *pending.parts : no_parts;
        auto length_of = [&](const anime_part_t& p, std::int32_t count) {
            const double period = body ? body->motion_length(p.motion) : 0.0;
            return run_length(period, (p.flags & PART_START) != 0, p.extra_a, count);
        };
        // Two parts, the first lasting 1.5 seconds and the second a motion of period 2 repeated
        // twice, land at 0 and 1.5; the end mark follows at 1.5 + 2 * 2 = 5.5, which becomes the
        // length.
        double t = 0.0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const anime_part_t& p = parts[i];
            insert_part(motion->part_timeline, t, p);
            t = motion->part_timeline.rbegin()->first;
            const bool last = i + 1 == parts.size();
            if (!last) {
                // Explicit seconds win over the length of the body motion. A part that matches
                // none of these cases adds no time, and the next one lands on the double just
                // above it.
                if (p.flags & PART_SECONDS)
                    t += p.seconds();
                else if (p.flags & PART_MOTION)
                    t += length_of(p, (p.flags & PART_REPEAT) ? static_cast<std::int32_t>(p.repeat()) : 1);
                else if ((p.flags & 0xFFFF0000u) == 0)
                    t += 0.5;
            } else if (!(p.flags & (PART_SECONDS | PART_REPEAT))) {
                // A last part with neither seconds nor a repeat count holds until something
                // replaces the play, so the end mark goes to infinity.
                t = infinity;
            } else if (p.flags & PART_SECONDS) {
                t += p.seconds();
            } else if ((p.flags & PART_REPEAT) && (p.flags & PART_MOTION)) {
                t += length_of(p, static_cast<std::int32_t>(p.repeat()));
            }
        }
        if (!parts.empty()) {
            anime_part_t end;
            end.flags = PART_END;
            insert_part(motion->part_timeline, t, end);
        }
        played_timing_t& played = motion->played_timing;
        played.length = motion->part_timeline.empty() ? 0.0 : motion->part_timeline.rbegin()->first;
        played.l_time = pending.l_time;
        played.hd_given = pending.hd_given;
        played.h_time = pending.h_time;
        // d_time falls back to h_time when it is NaN and is otherwise kept above it: h_time 0.3
        // with d_time 0.2 gives the next double over 0.3.
        played.d_time = std::isnan(pending.d_time) ? pending.h_time
                                                   : std::max(pending.d_time, next_above(pending.h_time));
        motion->timing.reset();
    }
    return motion;
}

double implement_t::motion_length(const u8string_t& name)
{
    anime_inf_t* motion = find_anime(name, false);
    return motion->part_timeline.empty() ? 0.0 : motion->played_timing.length;
}

// ---------------------------------------------------------------------------------------------
// The player

player_t::player_t(anime_ptr motion_, int direct_, bool random_start_, bool repeat_,
                   std::weak_ptr<passive_t> passive_, double min_length)
    : motion(std::move(motion_)), random_start(random_start_), direct(direct_ != 0), passive(std::move(passive_)),
      repeat(repeat_)
{
    // The player erases its own copy of the keys as it plays, but the parts are plain pointers
    // into the motion's map, so `motion` must be held as long as the player. The end mark becomes
    // null and starts nothing.
    for (const auto& [t, part] : motion->part_timeline)
        parts.emplace(t, (part.flags & PART_END) ? nullptr : &part);
    for (const auto& [t, event] : motion->events)
        events.emplace(t, event.get());
    const double length = std::isnan(motion->played_timing.length) ? 0.0 : motion->played_timing.length;
    end = std::max(length, std::isnan(min_length) ? 0.0 : min_length);
    // Starting just past the first key lets a step of 0 already play the first part, which
    // start_anime relies on.
    time = parts.empty() ? 0.0 : next_above(std::max(0.0, parts.begin()->first));
}

// Fires the events that are due and then the parts, in key order, so one large step catches up on
// all it passed. The result tells whether a part started. An event or callback may replace this
// player; replace_player then parks it and sets `retired`, which is checked after each such call
// before the queues are used again.
bool player_t::advance(double step, puppet_t* owner, event_host_t& puppet, const callback_t& callback)
{
    time += step;
    while (!events.empty() && !(events.begin()->first > time)) {
        const event_t* event = events.begin()->second;
        events.erase(events.begin());
        event->fire(owner, puppet);
        if (retired)
            return false;
    }
    bool result = false;
    while (!parts.empty()) {
        // The end is tested only once the queue is empty, so an end mark at infinity keeps an
        // open-ended motion from reaching it.
        if (time < parts.begin()->first)
            return result;
        const anime_part_t* part = parts.begin()->second;
        parts.erase(parts.begin());
        if (part && callback(part) == started)
            result = true;
        if (retired)
            return result;
        last_part = parts.empty() || (parts.size() == 1 && parts.begin()->first >= huge_time);
        random_start = false;
    }
    if (time >= end)
        callback(nullptr); // may replace or delete this player
    return result;
}

// During a walk the old player is parked instead of destroyed, as its advance may still be running
// further up the stack. The list is cleared when the outermost walk is over.
void implement_t::replace_player(std::unique_ptr<player_t> next)
{
    if (walking_ > 0 && player) {
        player->retired = true;
        retired_players_.push_back(std::move(player));
    }
    player = std::move(next);
}

bool implement_t::advance_player(double step)
{
    if (!player)
        return false;
    ++walking_;
    player_t* walked = player.get();
    bool result = walked->advance(step, owner, *this, [this](const anime_part_t* part) {
        return player_callback(part);
    });
    --walking_;
    if (walking_ == 0)
        retired_players_.clear();
    return result;
}

int implement_t::player_callback(const anime_part_t* part)
{
    if (!part) {
        if (!player)
            return player_t::not_started;
        // A motion that ends within its own start is only marked here. start_anime then reports
        // failure and its caller chooses what follows, so no passive is selected from inside that
        // start.
        if (player->starting) {
            player->ended_while_starting = true;
            return player_t::not_started;
        }
        if (player->direct) {
            select_passive(false);
        } else if (player->repeat) {
            // Force is needed, as the passive that just ended is still the current one and would
            // otherwise be left alone.
            select_passive(true);
        } else {
            replace_player(nullptr);
            body->stop();
        }
        return player_t::not_started;
    }
    // A part without a motion stops the body and still counts as started, so a play made of such
    // parts alone can succeed.
    if (!(part->flags & PART_MOTION)) {
        body->stop();
        return player_t::started;
    }
    bool ok;
    if (part->flags & PART_REPEAT) {
        ok = body->play_times(part->motion, part->extra_b, (part->flags & PART_START) ? part->extra_a : 0.0,
                              static_cast<std::int32_t>(part->repeat()));
    } else if (part->flags & PART_START) {
        ok = body->play_from(part->motion, part->extra_b, part->extra_a);
    } else {
        ok = body->play(part->motion, part->extra_b, player && player->random_start);
    }
    return ok ? player_t::started : player_t::not_started;
}

// Expects the player for `motion` to be installed by replace_player already. Face and pull are set
// first, then a walk of step 0 runs the events and parts due at once. False means that no part
// started or that the motion ended during the walk.
bool implement_t::start_anime(anime_inf_t& motion, face_id face_value, bool forced)
{
    if (face && (face->base_face.id != face_value || face->base_face.forced != forced)) {
        face->base_face = {face_value, forced};
        face->reselect_face();
    }
    pull_motion = motion.pull;
    const float effective = std::isnan(pull_motion) ? pull_base : pull_motion;
    if (!(effective == pull_effective)) {
        pull_effective = effective;
        update_pull();
    }
    if (!player)
        return false;
    player_t* started = player.get();
    started->starting = true;
    // The extra count keeps advance_player from freeing the retired players on its way out, so
    // `started` can still be read below.
    ++walking_;
    const bool result = advance_player(0.0);
    --walking_;
    // The player may have been replaced meanwhile; it is still alive (retired) until the walk ends.
    started->starting = false;
    const bool ended = started->ended_while_starting;
    if (walking_ == 0)
        retired_players_.clear();
    return result && !ended;
}

// ---------------------------------------------------------------------------------------------
// Passive and direct plays

std::shared_ptr<passive_t> implement_t::add_passive(const u8string_t& name, face_spec_t face_value,
                                                    const passive_callback_t* callback, std::int32_t layer,
                                                    bool flag, bool allow_duplicate)
{
    if (name.empty())
        return std::make_shared<passive_t>();
    // Face and callback are not compared: a second request that differs in these alone gets the
    // first handle back.
    if (!allow_duplicate) {
        for (const auto& weak : passives) {
            auto p = weak.lock();
            if (p && p->random_start == flag && p->repeat == flag && p->layer == layer && p->name.equals(name))
                return p;
        }
    }
    auto p = std::make_shared<passive_t>();
    p->name = name;
    p->face = face_value;
    if (callback)
        p->callback = callback->clone();
    p->layer = layer;
    p->random_start = flag;
    p->repeat = flag;
    // The list holds weak pointers, so the passive lasts as long as its handle. Going in front
    // lets the newest win among equal layers, since the sort is stable: layers 5, 0 and 5 added in
    // turn end as newer 5, older 5, 0.
    passives.push_front(p);
    passives_dirty = true;
    if (!player || !player->direct)
        select_passive(false);
    return p;
}

std::shared_ptr<passive_t> implement_t::play_passive(const u8string_t& name, std::int32_t layer, bool flag,
                                                     bool allow_duplicate, face_id face_value, bool forced)
{
    return add_passive(name, {face_value, forced}, nullptr, layer, flag, allow_duplicate);
}

namespace {

bool equivalent(const passive_t& a, const passive_t& b)
{
    return a.repeat == b.repeat && a.face.id == b.face.id && a.face.forced == b.face.forced && a.layer == b.layer &&
           a.random_start == b.random_start && a.name.equals(b.name) && !a.callback && !b.callback;
}

} // namespace

// Walks the passives from the highest layer down and plays the first one that starts. Without
// force, reaching the current passive or its equal ends the walk with nothing restarted. With no
// passive left, the player goes and the body stops.
void implement_t::select_passive(bool force)
{
    if (player)
        player->direct = false;
    if (passives_dirty) {
        passives_dirty = false;
        // The comparison below dereferences each lock, so expired entries have to be gone before
        // the sort.
        passives.erase(std::remove_if(passives.begin(), passives.end(), [](const auto& w) { return w.expired(); }),
                       passives.end());
        std::stable_sort(passives.begin(), passives.end(), [](const auto& a, const auto& b) {
            return a.lock()->layer > b.lock()->layer;
        });
    }
    const std::shared_ptr<passive_t> current = current_passive.lock();
    for (auto it = passives.begin(); it != passives.end();) {
        std::shared_ptr<passive_t> p = it->lock();
        if (!p) {
            it = passives.erase(it);
            continue;
        }
        if (!force && current && (p == current || equivalent(*p, *current)))
            return;
        anime_inf_t* motion = find_anime(p->name, true);
        // This pointer shares ownership of the whole definition tables while pointing at one
        // motion in them, so the player keeps the tables alive.
        anime_ptr shared_motion = std::shared_ptr<anime_inf_t>(definitions, motion);
        replace_player(std::make_unique<player_t>(shared_motion, 0, p->random_start, p->repeat, p, 0.0));
        // Starting may change the list (a passive added from an event): look the entry up again.
        const bool ok = start_anime(*motion, p->face.id, p->face.forced);
        if (ok) {
            current_passive = p;
            return;
        }
        // A passive that did not start loses its entry, even though its handle may live on; the
        // loop goes on with the entry after it.
        it = std::find_if(passives.begin(), passives.end(), [&](const auto& w) { return w.lock() == p; });
        if (it != passives.end())
            it = passives.erase(it);
    }
    replace_player(nullptr);
    body->stop();
    current_passive.reset();
}

implement_t::play_result_t implement_t::play_motion(const u8string_t& name, face_id face_value, bool forced, bool,
                                                    double min_length)
{
    anime_inf_t* motion = find_anime(name, false);
    anime_ptr shared_motion = std::shared_ptr<anime_inf_t>(definitions, motion);
    replace_player(std::make_unique<player_t>(shared_motion, 1, false, false, std::weak_ptr<passive_t>(), min_length));
    if (start_anime(*motion, face_value, forced)) {
        // An event during the start may already have gone back to a passive, and current_passive
        // must then stay set.
        if (player && player->direct)
            current_passive.reset();
        return {true, &motion->played_timing};
    }
    select_passive(false);
    return {false, &motion->played_timing};
}

// The list is made on first use and belongs to the player, so it goes when the motion is replaced.
locater_list_t* implement_t::locater_list()
{
    if (!player)
        return nullptr;
    if (!player->locaters)
        player->locaters = std::make_unique<locater_list_t>();
    return player->locaters.get();
}

accessory_tokens_t* implement_t::accessory_tokens(bool create)
{
    if (!player)
        return nullptr;
    if (!player->locaters && !create)
        return nullptr;
    return &locater_list()->tokens;
}

} // namespace tovel::puppet
