// Face selection: which face picture the face material shows. A motion start sets the base face;
// face requests (newest first) override it unless the base face is forced; missing faces fall
// back through the fallback table, else to the material's own texture.
#include "puppet/puppet.h"

namespace tovel::puppet {

// Keeps one texture applied and remembers it, so that swap runs only on a change. push_face and
// step lead to reselect_face, which tries the base id through select_face and then its fallbacks.
// A sequence face leaves a pointer into entries that step advances by time, so entries must not
// change while it is set. The destructor gives back through hold the counts on the entry textures
// and the initial one.
face_t::~face_t()
{
    if (!hold)
        return;
    for (const entry_t& e : entries) {
        if (e.texture)
            hold(e.texture, -1);
        for (const frame_t& f : e.frames)
            if (f.texture)
                hold(f.texture, -1);
    }
    if (initial_texture)
        hold(initial_texture, -1);
}

void face_t::apply_texture(void* texture)
{
    if (texture == applied_texture)
        return;
    if (swap)
        swap(texture);
    applied_texture = texture;
}

int face_t::select_face(face_id id)
{
    // The list holds requests weakly, so one ends when its last holder drops it. With an unforced
    // base of 5 and a live front request of 2, id becomes 2; a front request of -1 leaves 5.
    if (!base_face.forced && !requests.empty()) {
        while (!requests.empty() && requests.back().expired())
            requests.pop_back();
        while (!requests.empty() && requests.front().expired())
            requests.pop_front();
        if (!requests.empty()) {
            const face_id wanted = *requests.front().lock();
            if (wanted != -1)
                id = wanted;
        }
    }
    if (id == -1)
        id = 5;
    if (id == current_id)
        return 0;
    // Recorded before the checks below, so asking again for an id that could not be shown returns
    // 0, not -1.
    current_id = id;
    if (id < 0 || static_cast<std::size_t>(id) >= entries.size())
        return -1;
    const entry_t& e = entries[static_cast<std::size_t>(id)];
    if (!e.is_sequence) {
        if (!e.texture)
            return -1;
        apply_texture(e.texture);
        sequence = nullptr;
        return 1;
    }
    sequence = &e.frames;
    if (e.frames.empty())
        return -1;
    apply_texture(e.frames[0].texture);
    frame_timer = e.frames[0].seconds;
    frame_index = 0;
    return 1;
}

void face_t::reselect_face()
{
    const int r = select_face(base_face.id);
    if (r != 1 && fallbacks) {
        auto it = fallbacks->find(base_face.id);
        if (it != fallbacks->end())
            for (face_id f : it->second)
                if (select_face(f) == 1)
                    return;
    }
    if (r == -1) {
        sequence = nullptr;
        apply_texture(initial_texture);
    }
}

std::shared_ptr<face_id> face_t::push_face(face_id id)
{
    for (const auto& weak : requests) {
        if (auto live = weak.lock()) {
            if (*live == id)
                return live;
            break;
        }
    }
    // This local pointer keeps the request alive while reselect_face reads the list, which stores
    // only weak references.
    auto request = std::make_shared<face_id>(id);
    requests.push_front(request);
    reselect_face();
    return request;
}

void face_t::step(double seconds)
{
    if (!sequence)
        return;
    if (!requests.empty() && requests.front().expired()) {
        reselect_face();
        if (!sequence)
            return;
    }
    if (seconds > 0.0)
        frame_timer -= seconds;
    if (frame_timer <= 0.0 && !sequence->empty()) {
        frame_index = (frame_index + 1) % static_cast<std::int32_t>(sequence->size());
        const frame_t& f = (*sequence)[static_cast<std::size_t>(frame_index)];
        // Overshoot carries over: a timer of 0.02 stepped by 0.05 falls to -0.03, and a next frame
        // of 0.1 leaves 0.07. One call moves on by at most one frame.
        frame_timer += f.seconds;
        if (frame_timer <= 0.0)
            frame_timer = 0.0;
        apply_texture(f.texture);
    }
}

void face_t::keep_alive(keep_alive_t& out) const
{
    if (!hold)
        return;
    auto keep = [&](void* texture) {
        if (!texture)
            return;
        hold(texture, +1);
        // The deleter captures a copy of hold, not this, so the texture can be released after the
        // face is gone.
        auto release = hold;
        out.push_back(std::shared_ptr<void>(texture, [release](void* t) { release(t, -1); }));
    };
    for (const entry_t& e : entries) {
        if (!e.is_sequence)
            keep(e.texture);
        for (const frame_t& f : e.frames)
            keep(f.texture);
    }
}

} // namespace tovel::puppet
