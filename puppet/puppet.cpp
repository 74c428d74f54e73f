// The puppet object: construction, the per-frame advance and prepare, request lists, the camera
// pull and clones.
#include "puppet/puppet.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/core/rendered_camera.h"
#include "engine/graphic/device_link.h"
#include "engine/node/containers.h"
#include "puppet/parts.h"

namespace tovel::puppet {

// Moves `point` towards the eye so that it lies `distance` nearer (but not nearer than 5 units,
// nor moved outwards); the ratio of the new distance to the old, 1 when unmoved.
float pull_point(const float eye[3], float distance, float point[3])
{
    if (!(distance > 0.0f))
        return 1.0f;
    const float v[3] = {point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f))
        return 1.0f;
    // With the eye 20 away and a distance of 4 the point ends at 16, a ratio of 0.8. At 7 away it
    // stops at 5 instead of 3, and at 3 away min(3, 5) keeps it where it is.
    const float pulled = std::max(std::min(length, 5.0f), length - distance);
    if (!(pulled > 0.0f))
        return 1.0f;
    const float ratio = pulled / length;
    for (int i = 0; i < 3; ++i)
        point[i] = eye[i] + v[i] * ratio;
    return ratio;
}

namespace {

constexpr float half_pi = 1.5707964f;
// Trails ask for at most this many sub-steps a second, so a huge rate cannot freeze a frame.
constexpr std::uint32_t max_trail_rate = 240;

std::uint32_t channel_byte(float v)
{
    if (v >= 1.0f)
        return 255;
    if (v <= 0.0f)
        return 0;
    // Adding a half rounds to the nearest byte, so 0.5 gives 128.
    return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
}

// Passes each live request to `each`, with true for the first one, and removes the expired entries
// on the way. The return value tells whether there was a live request; if not, the list itself is
// freed, so a null list means no requests.
template <class T, class F>
bool combine(std::unique_ptr<std::vector<std::weak_ptr<T>>>& list, F&& each)
{
    if (!list)
        return false;
    bool any = false;
    auto& entries = *list;
    for (auto it = entries.begin(); it != entries.end();) {
        auto live = it->lock();
        if (!live) {
            it = entries.erase(it);
            continue;
        }
        each(*live, !any);
        any = true;
        ++it;
    }
    if (!any)
        list.reset();
    return any;
}

// The slot is weak: the storage lives as long as a caller holds what make_load_accelerator
// returned, and a later make takes over the slot without ending the earlier storage.
std::weak_ptr<load_accelerator_storage_t>& accelerator_slot()
{
    static std::weak_ptr<load_accelerator_storage_t> slot;
    return slot;
}

} // namespace

std::shared_ptr<load_accelerator_storage_t> current_load_accelerator() { return accelerator_slot().lock(); }

void reset_load_accelerator() { accelerator_slot().reset(); }

std::shared_ptr<load_accelerator_storage_t> make_load_accelerator()
{
    auto storage = std::make_shared<load_accelerator_storage_t>();
    accelerator_slot() = storage;
    return storage;
}

implement_t::implement_t(const std::shared_ptr<implement_t>& self, puppet_t* owner_, core::has_3d_t* layer3d_,
                         char kind_, const wstring_t& name, float base_scale_, std::unique_ptr<holder_t> body_,
                         bool default_passives)
    : pre_shared::enable_pre_shared_from_this<implement_t>(self), layer3d(layer3d_), kind(kind_), owner(owner_),
      body(std::move(body_)), base_scale(base_scale_)
{
    advancer::node_t::priority = 0x7FFFFFFA;
    render::node_t::key = 1.0f;
    if (layer3d)
        core = layer3d->implementation().core;
    definitions = get_shared_definitions();
    definition = &definition_for(*definitions, kind, name);
    // The other methods call the body without a null check, so a puppet without a model gets an
    // empty one.
    if (!body)
        body = std::make_unique<empty_body_t>();
    // A puppet made on a device has its default trail's picture from its making (a battle makes
    // its units' puppets as it is made), so its first swing loads no file in its frame. Made
    // before a device, its first trail loads it.
    if (layer3d && graphic::current_device() != nullptr)
        keep_default_locus_style();
    // Both sit on the lowest two layers, so a passive on a higher layer goes before them, and
    // STAND goes before BASIC. add_passive selects and plays at once, which is why definition and
    // body must be set by now. The handles are kept as members because the passive list holds them
    // weakly.
    if (default_passives) {
        basic_passive = add_passive(u8string_t("BASIC"), {-1, false}, nullptr, INT_MIN, true, false);
        stand_passive = add_passive(u8string_t("STAND"), {-1, false}, nullptr, INT_MIN + 1, true, false);
    }
}

implement_t::~implement_t()
{
    // The passive handles and the player go before the body they drive.
    stand_passive.reset();
    basic_passive.reset();
    render_param_.reset();
    retired_players_.clear();
    player.reset();
    loci.reset();
    face.reset();
    accessories.reset();
    shadow.reset();
    body.reset();
}

// ---------------------------------------------------------------------------------------------
// Advance

bool implement_t::advance(advancer::state_t& record)
{
    const bool time_advances = record.running && !record.paused;
    // While time stands still the player is not stepped, but the body and its parts are still
    // updated with a step of 0.
    if (!time_advances) {
        body_and_parts_advance(0.0, &record);
        return true;
    }
    update_pull();
    std::uint32_t rate = body->step_rate();
    if (player && player->locaters) {
        if (auto trail = player->locaters->locus.lock())
            rate = std::max(rate, std::min(trail->param->sample_rate, max_trail_rate));
    }
    const double step = record.advance_time;
    int n = 1;
    // The step is cut so that no piece is longer than 1 / rate. A step of 0.04 at a rate of 60 is
    // 2.4 periods, hence 3 pieces of about 0.0133 each.
    if (rate > 0 && step > 1.0 / rate)
        n = std::max(1, static_cast<int>(std::ceil(step / (1.0 / rate))));
    const double sub = step / n;
    // An event fired in a sub-step may drop the last outside reference to this puppet, so the loop
    // holds one of its own.
    std::shared_ptr<implement_t> keep = shared_from_this();
    for (int i = 0; i < n; ++i) {
        advancer::state_t copy = record;
        copy.advance_time = sub;
        // The player goes first, so the body moves by this piece in the motion that the player has
        // just chosen.
        sub_step(sub);
        body_and_parts_advance(sub, &copy);
    }
    return true;
}

// Steps the puppet without an outside record. When time does not advance, the record is marked
// paused, and advance takes its zero-step path.
void implement_t::advance_by(double step, bool time_advances)
{
    advancer::state_t record;
    record.time = step;
    record.advance_time = time_advances ? step : 0.0;
    record.running = 1;
    record.paused = time_advances ? 0 : 1;
    advance(record);
}

void implement_t::sub_step(double step)
{
    if (player)
        advance_player(step);
    // Notices that the handle of the top passive has been dropped and picks the next one. Lower
    // entries need no check, as they do not decide what plays; a direct play goes on undisturbed
    // and selects when it ends.
    if (!passives_dirty && !(player && player->direct) && !passives.empty() && passives.front().expired())
        select_passive(false);
}

// Updates the body first, since accessories and trail samples take their places from the pose it
// has reached. Without a record the attached nodes are not advanced, as they need one to be called
// with.
void implement_t::body_and_parts_advance(double step, advancer::state_t* record)
{
    step = std::max(step, 0.0);
    body->update(step);
    if (record && body->attached_nodes) {
        // A node may attach further nodes while it advances (the next command of its sequence):
        // they join the list and advance from the next step on.
        auto& nodes = body->attached_nodes->nodes;
        std::size_t count = nodes.size();
        for (std::size_t i = 0; i < count && i < nodes.size();) {
            // The lock holds the node through its own advance, during which its owner may let it
            // go.
            const auto keep = nodes[i].keep.lock();
            if (!keep) {
                nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
                --count;
                continue;
            }
            // Read before the call: a node that attaches others may move the list.
            advancer::node_t* node = nodes[i].node;
            advancer::state_t copy = *record;
            copy.advance_time = step;
            node->advance(copy);
            // A node held by this walk alone (it finished and its sequence let it go) ends as the
            // hold goes: its entry goes now, not at the next step.
            if (keep.use_count() == 1) {
                nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
                --count;
                continue;
            }
            ++i;
        }
    }
    if (face && face->sequence)
        face->step(step);
    if (accessories)
        for (const auto& a : *accessories)
            if (a)
                a->place();
    if (loci) {
        std::shared_ptr<locus_t> current;
        // Only the trail of the playing motion takes new samples. Trails of earlier motions stay
        // in the list and just age until they are removed.
        if (player && player->locaters)
            current = player->locaters->locus.lock();
        // Sampling comes before ageing, so a new trail has its first sample before the checks
        // below.
        if (current)
            current->sample(step);
        auto& list = loci->list;
        for (auto it = list.begin(); it != list.end();) {
            const bool alive = (*it)->advance(step);
            // A trail that samples no more and has fully faded has nothing left to show, even when
            // its life never ends.
            const bool faded = *it != current && static_cast<std::size_t>((*it)->first_live) >= (*it)->samples.size();
            if (!alive || faded)
                it = list.erase(it);
            else
                ++it;
        }
    }
}

// Brings the body, parts and placement up to date without a camera: the eye of the last prepare is
// used for the pull, the sort key stays as it was, and attached nodes do not advance.
void implement_t::refresh(double step)
{
    body_and_parts_advance(step, nullptr);
    prepare_with(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Prepare and draw

void implement_t::combine_requests()
{
    // Colours combine by the smallest value in each of red, green and blue, while alpha is
    // multiplied. Requests of (1, 0.5, 1, 0.5) and (0.8, 1, 1, 0.5) in r, g, b, a order give (0.8,
    // 0.5, 1, 0.25), packed with alpha on top as 0x40CC80FF.
    float r = 1, g = 1, b = 1, a = 1;
    if (combine(colour_requests, [&](const rgba_t& c, bool first) {
            if (first) {
                r = c.r, g = c.g, b = c.b, a = c.a;
            } else {
                r = std::min(r, c.r), g = std::min(g, c.g), b = std::min(b, c.b), a *= c.a;
            }
        }))
        colour = channel_byte(a) << 24 | channel_byte(r) << 16 | channel_byte(g) << 8 | channel_byte(b);
    else
        colour = 0xFFFFFFFF;
    // Brightness and opacity are products of their live requests, and 1 when there are none.
    float product = 1.0f;
    combine(brightness_requests, [&](float v, bool) { product *= v; });
    brightness = product;
    double opacity_product = 1.0;
    combine(opacity_requests, [&](double v, bool) { opacity_product *= v; });
    opacity = static_cast<float>(opacity_product);
}

void implement_t::prepare(const graphic::rendered_camera_t& camera)
{
    prepare_with(&camera, layer3d ? &layer3d->implementation().context : nullptr);
}

// Works out colour, scale and position for this frame and hands them to the body, then passes the
// alpha on to shadow and accessories. The calculation sits in a lambda so that its early returns
// skip the placing of a hidden body but not the parts after it.
void implement_t::prepare_with(const graphic::rendered_camera_t* camera, const core::render_context_t* state)
{
    if (camera)
        std::copy(camera->eye, camera->eye + 3, eye_);
    [&] {
        combine_requests();
        // A puppet hidden in the last pass and still hidden needs no work. In the pass where it
        // becomes hidden it goes on, so that the body is placed once more with alpha 0.
        if (!was_visible && !(opacity > 0.0f)) {
            alpha = 0;
            return;
        }
        was_visible = opacity > 0.0f;
        const std::uint32_t previous = alpha;
        alpha = colour >> 24;
        if (opacity < 1.0f)
            alpha = static_cast<std::uint32_t>(static_cast<float>(alpha) * opacity + 0.5f);
        // The same rule for alpha: the body must be told of the change to 0 once, after which the
        // placing can be skipped.
        if (alpha == 0 && previous == 0)
            return;
        std::uint32_t rgb;
        if (brightness >= 1.0f) {
            rgb = colour & 0x00FFFFFFu;
        } else if (brightness > 0.0f) {
            rgb = 0;
            // Each channel is scaled and rounded by itself: 0xFF8040 at a brightness of 0.5
            // becomes 0x804020. A brightness of 1 or more leaves the colour unchanged.
            for (int shift = 16; shift >= 0; shift -= 8) {
                const float c = static_cast<float>((colour >> shift) & 0xFF);
                rgb |= (static_cast<std::uint32_t>(c * brightness + 0.5f) & 0xFF) << shift;
            }
        } else {
            rgb = 0;
        }
        const std::uint32_t draw_colour = alpha << 24 | rgb;
        scale[0] = base_scale * scale_factor[0];
        scale[1] = base_scale * scale_factor[1];
        position[0] = scale[0] * offset[0] + base_position[0];
        position[1] = scale[1] * offset[1] + base_position[1];
        position[2] = scale[0] * offset[2] + base_position[2];
        if (camera) {
            const graphic::screen_point_t p = graphic::project_point(*camera, position[0], position[1], position[2]);
            if (p.z != render::node_t::key) {
                // The projected depth is the sort key. The shared counter is bumped only when the
                // key changes, and through unsigned arithmetic, so that it wraps instead of
                // overflowing.
                render::node_t::key = p.z;
                auto& counter = render::container_t::change_counter();
                counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
            }
        }
        // get_param needs these values, and it leaves its output untouched when there is no
        // record. Position and scale are stored before the pull is applied, because get_param
        // applies its own.
        if (param_pull != 0.0f) {
            if (!render_param_)
                render_param_ = std::make_unique<render_record_t>();
            render_param_->lift = scale[1] * offset[1];
            render_param_->scale_x = scale[0];
            render_param_->scale_y = scale[1];
            std::copy(position, position + 3, render_param_->position);
        } else {
            render_param_.reset();
        }
        float pulled[3] = {position[0], position[1], position[2]};
        float pulled_scale[2] = {scale[0], scale[1]};
        // The height the offset already gives is taken off the pull. With a scale of 2, a pull of
        // 30 and a vertical offset of 10 the body moves 60 - 20 = 40 towards the eye.
        const float d = std::max(0.0f, scale[1] * pull - scale[1] * offset[1]);
        if (d > 0.0f) {
            // Shrinking by the same ratio as the distance keeps the apparent size, so the pull
            // changes the depth but not how large the body looks.
            const float ratio = pull_point(eye_, d, pulled);
            pulled_scale[0] *= ratio;
            pulled_scale[1] *= ratio;
        }
        body->place(state, pulled, pulled_scale[0], pulled_scale[1], place_a, place_b / base_scale, place_c,
                    draw_colour);
    }();
    if (shadow) {
        shadow->set_strength(static_cast<std::int32_t>(alpha));
        // The shadow gets the position and scale from before the pull, so it does not move towards
        // the eye with the body.
        if (alpha > 0)
            shadow->update(position, scale[0], body->displayed_facing() + half_pi);
    }
    if (accessories)
        for (const auto& a : *accessories)
            if (a)
                a->set_alpha(static_cast<std::int32_t>(alpha));
}

void implement_t::draw(render::context_t&)
{
    // A puppet in no layer has no context of its own and draws with a default one.
    static const core::render_context_t no_state;
    draw_pass(layer3d ? layer3d->implementation().context : no_state);
}

void implement_t::draw_pass(const core::render_context_t& state) { body->draw(state, alpha, *this); }

void implement_t::get_param(placement_t& out) const
{
    if (!render_param_)
        return;
    std::copy(render_param_->position, render_param_->position + 3, out.position);
    out.scale_x = render_param_->scale_x;
    out.scale_y = render_param_->scale_y;
    // The record holds unpulled values, so both pulls are added and applied in one move. With a
    // param_pull of 10, a pull of 30, a scale of 2 and a lift of 20 the distance is 40 * 2 - 20 =
    // 60.
    const float d = std::max(0.0f, (param_pull + pull) * render_param_->scale_y - render_param_->lift);
    const float ratio = pull_point(eye_, d, out.position);
    out.scale_x *= ratio;
    out.scale_y *= ratio;
}

bool implement_t::check_invert()
{
    // The newest live request decides. Expired ones are removed from the back only; one further
    // down stays until it becomes the last.
    while (!invert_requests.empty() && invert_requests.back().expired())
        invert_requests.pop_back();
    if (invert_requests.empty())
        return false;
    return *invert_requests.back().lock();
}

// ---------------------------------------------------------------------------------------------
// Requests and the pull

std::shared_ptr<double> implement_t::push_opacity(double value)
{
    auto request = std::make_shared<double>(value);
    if (!opacity_requests)
        opacity_requests = std::make_unique<std::vector<std::weak_ptr<double>>>();
    // Only a weak pointer is stored, so the request lasts as long as the caller keeps the handle.
    // Its value is read again at each prepare, so changing it through the handle takes effect
    // there.
    opacity_requests->push_back(request);
    return request;
}

void implement_t::push_colours(const std::vector<std::shared_ptr<rgba_t>>& colours)
{
    if (colours.empty())
        return;
    if (!colour_requests)
        colour_requests = std::make_unique<std::vector<std::weak_ptr<rgba_t>>>();
    for (const auto& c : colours)
        if (c)
            colour_requests->push_back(c);
}

void implement_t::push_brightness(const std::vector<std::shared_ptr<float>>& values)
{
    if (values.empty())
        return;
    if (!brightness_requests)
        brightness_requests = std::make_unique<std::vector<std::weak_ptr<float>>>();
    for (const auto& v : values)
        if (v)
            brightness_requests->push_back(v);
}

void implement_t::push_invert(const std::shared_ptr<bool>& request)
{
    while (!invert_requests.empty() && invert_requests.back().expired())
        invert_requests.pop_back();
    if (request)
        invert_requests.push_back(request);
}

// The largest live override replaces the motion's pull, even if it is smaller; negative values
// count as 0. Overrides of 20 and -5 give 20, and -5 alone gives 0 although pull_effective may be
// 30. It runs on each advance with time running, since an override can change or expire without
// notice.
void implement_t::update_pull()
{
    bool found = false;
    float base = 0.0f;
    if (pull_overrides) {
        bool live = false;
        for (const auto& w : *pull_overrides) {
            auto v = w.lock();
            if (!v)
                continue;
            live = true;
            // A NaN override has no say in the value, but it is alive and so keeps the list from
            // being freed.
            if (std::isnan(*v))
                continue;
            const float candidate = std::max(*v, 0.0f);
            base = found ? std::max(base, candidate) : candidate;
            found = true;
        }
        if (!live)
            pull_overrides.reset();
    }
    if (!found)
        base = pull_effective;
    pull = std::max(0.0f, base);
}

void implement_t::recompute_effective_pull()
{
    const float effective = std::isnan(pull_motion) ? pull_base : pull_motion;
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (!(effective == pull_effective)) {
        pull_effective = effective;
        update_pull();
    }
}

void implement_t::set_pull(float new_param_pull, float new_pull_base)
{
    // NaN means different things here: no pull for the first value, but leave the old one for the
    // second.
    param_pull = std::isnan(new_param_pull) ? 0.0f : new_param_pull;
    if (!std::isnan(new_pull_base))
        pull_base = new_pull_base;
    recompute_effective_pull();
}

void implement_t::set_render_callback(render_callback_t callback) { render_callback = std::move(callback); }

void implement_t::notify_event(puppet_t* event_owner, std::uint32_t id, double value)
{
    if (event_callback && event_owner)
        event_callback(event_owner, id, value);
}

// ---------------------------------------------------------------------------------------------
// Locaters

std::unique_ptr<locater_t> implement_t::make_locater(const u8string_t& frame)
{
    if (frame.empty() || !body)
        return nullptr;
    // The frame name is passed on as the same UTF-8 bytes under another character type. The
    // locater is given a shared pointer to this puppet, so this needs a puppet that is owned by
    // one.
    return body->make_locater(shared_from_this(), reinterpret_cast<const char*>(frame.c_str()));
}

std::unique_ptr<locater_t> implement_t::locater_at(std::uint32_t index)
{
    if (!definition || index >= definition->locater_names.size())
        return nullptr;
    return make_locater(definition->locater_names[index]);
}

// ---------------------------------------------------------------------------------------------
// Handles

puppet_t::puppet_t(core::has_3d_t* layer3d, char kind, const wstring_t& name, float base_scale,
                   std::unique_ptr<holder_t> made_body, bool default_passives, bool unregistered)
{
    body = pre_shared::make<implement_t>(this, layer3d, kind, name, base_scale, std::move(made_body),
                                         default_passives);
    raw = body.get();
    register_in_containers(unregistered);
}

// Advancing is registered with the core and drawing with the layer. Each entry points at a
// different base of the same object but shares its count with `body`. An unregistered puppet is in
// neither list, so its holder has to step and draw it.
void puppet_t::register_in_containers(bool unregistered)
{
    if (unregistered || !raw || !raw->layer3d)
        return;
    auto& layer = raw->layer3d->implementation();
    if (raw->core)
        raw->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(body, static_cast<advancer::node_t*>(raw)));
    layer.render_nodes.push(std::shared_ptr<render::node_t>(body, static_cast<render::node_t*>(raw)));
}

std::shared_ptr<puppet_t> puppet_t::clone() const
{
    if (!raw)
        return nullptr;
    std::shared_ptr<implement_t> copy = raw->clone();
    if (!copy)
        return nullptr;
    auto handle = std::make_shared<puppet_t>();
    // The copy was made without an owner, so the handle has to be linked in both directions before
    // it is registered. The copy is registered even if this puppet was not.
    handle->body = copy;
    handle->raw = copy.get();
    copy->owner = handle.get();
    if (copy->core)
        copy->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(copy, static_cast<advancer::node_t*>(copy.get())));
    if (copy->layer3d)
        copy->layer3d->implementation().render_nodes.push(
            std::shared_ptr<render::node_t>(copy, static_cast<render::node_t*>(copy.get())));
    return handle;
}

// Gives null when the body cannot be cloned. The copy is built with an empty name and no default
// passives, because its definition and passive list are then taken over from this puppet. The
// player is not copied; the copy starts its motion afresh at the end.
std::shared_ptr<implement_t> implement_t::clone()
{
    std::unique_ptr<holder_t> copied = body ? body->clone() : nullptr;
    if (!copied)
        return nullptr;
    auto copy = pre_shared::make<implement_t>(nullptr, layer3d, kind, wstring_t(), base_scale, std::move(copied), false);
    implement_t& c = *copy;
    c.advancer::node_t::priority = 0;
    c.definitions = definitions;
    c.definition = definition;
    // The entries are weak, so both puppets follow the same passives, and one whose handle is
    // dropped ends for both.
    c.passives = passives;
    c.colour = colour;
    c.brightness = brightness;
    c.opacity = opacity;
    c.alpha = alpha;
    auto copy_list = [](const auto& from, auto& to) {
        if (from)
            to = std::make_unique<typename std::decay_t<decltype(*from)>>(*from);
    };
    // The lists are separate but point at the same requests, so a later change of a request's
    // value shows on both puppets, while a request pushed later reaches just the one it was pushed
    // to.
    copy_list(colour_requests, c.colour_requests);
    copy_list(brightness_requests, c.brightness_requests);
    copy_list(opacity_requests, c.opacity_requests);
    copy_list(pull_overrides, c.pull_overrides);
    std::copy(offset, offset + 3, c.offset);
    std::copy(base_position, base_position + 3, c.base_position);
    std::copy(position, position + 3, c.position);
    std::copy(scale_factor, scale_factor + 2, c.scale_factor);
    std::copy(scale, scale + 2, c.scale);
    c.place_a = place_a;
    c.place_b = place_b;
    c.pull = pull;
    c.pull_effective = pull_effective;
    c.pull_base = pull_base;
    c.pull_motion = pull_motion;
    c.param_pull = param_pull;
    c.place_c = place_c;
    c.basic_passive = basic_passive;
    c.stand_passive = stand_passive;
    if (shadow)
        c.set_shadow(shadow->size, shadow->offset, shadow->percent, shadow->aspect);
    if (accessories)
        for (std::size_t slot = 0; slot < accessories->size(); ++slot)
            if (const auto& a = (*accessories)[slot])
                c.copy_accessory(static_cast<std::uint32_t>(slot), *a);
    // Comes last, as it plays on the new body at once and uses the passives and pull values copied
    // above. Force makes it start the top passive without comparing it to a current one. The owner
    // is still null here, and events fired by this start receive it so.
    c.select_passive(true);
    return copy;
}

} // namespace tovel::puppet
