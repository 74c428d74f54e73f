// Actor auras: the kinds, placement, particle rings, the resident effect and the angry marks.
#include "battle_view/actor/auras.h"

#include <algorithm>
#include <cmath>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/effect_tables.h"
#include "battle_view/actor/icons.h"
#include "engine/core/core.h"
#include "engine/core/rendered_camera.h"
#include "engine/node/containers.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

namespace {

// A timer set to this stays infinite however much time is subtracted, so it never comes due again.
constexpr double never = std::numeric_limits<double>::infinity();
constexpr std::int32_t resident_singly = 38;

// Maps opacity to 0..255, cutting the fraction off: 0.5 gives 127.5 and so 127. The limits are
// tested before the cast because converting an out-of-range double to an integer is undefined.
std::int32_t alpha_byte(double alpha)
{
    const double v = std::trunc(alpha * 255.0);
    // NaN compares false: it shows nothing.
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : std::int32_t(v);
}

void join_prerun(const std::shared_ptr<aura_i>& aura)
{
    auto& list = prerun_auras();
    // Dead entries are swept at each join, so the list does not pile up when no fast-forward runs
    // to drop them.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(aura);
}

} // namespace

// ---- the common part

aura_t::aura_t(const std::shared_ptr<actor_t>& owner_, float a, float b)
    : owner(owner_), prerun(owner_ && owner_->prerun), p0(a), p1(b)
{
}

void aura_t::set_params(float a, float b)
{
    p0 = a;
    p1 = b;
}

// A NaN field counts as not given, and the rate wins over the fixed scale. For an actor 2.0 wide,
// a rate of 1.5 gives 3.0; with no rate, a scale of 2.5 gives 2.5 whatever the width.
void aura_t::set_placement(const actor_t& actor, std::int32_t singly_id)
{
    const singlyinf_t* record = find_singlyinf(singly_id);
    if (!record) {
        placement_size = actor.width();
        placement_pull = 0.0f;
        return;
    }
    // A record with neither a scale nor a rate places like no record (a NaN ring would vanish).
    if (!std::isnan(record->scale_rate))
        placement_size = actor.width() * record->scale_rate;
    else
        placement_size = std::isnan(record->scale) ? actor.width() : record->scale;
    placement_pull = record->aura_pull;
}

// Callers must mind what gets written: on 0 nothing is, on -1 only alpha. A missing puppet counts
// as alpha 0, hence -1, so the aura waits for it rather than ending.
int aura_t::locate(float position[3], float& scale, double& alpha) const
{
    auto actor = owner.lock();
    if (!actor)
        return 0;
    puppet::implement_t* body = actor->puppet() && *actor->puppet() ? actor->puppet()->get() : nullptr;
    alpha = body ? double(body->opacity) : 0.0;
    if (!body || alpha <= 0.25)
        return -1;
    std::copy(body->base_position, body->base_position + 3, position);
    // A placement size of 1.75 leaves the body's own scale as it is; 3.5 doubles it. The ratio
    // from pull_point is then applied on top.
    scale = body->scale[0] * placement_size / 1.75f;
    const float ratio = puppet::pull_point(graphic::rendered_camera().eye, body->pull + placement_pull, position);
    scale *= ratio;
    return 1;
}

bool aura_paused(const aura_t& aura)
{
    if (!aura.prerun)
        return false;
    // An aura whose actor is gone does not count as paused, so it goes on ticking until locate
    // reports the loss.
    auto actor = aura.owner.lock();
    return actor && actor->is_inverted();
}

// ---- particle auras

pulse_aura_t::pulse_aura_t(const std::shared_ptr<actor_t>& owner_, core::core_t*, float a, float b,
                           std::int32_t singly_id, double period_, ring_kind_t ring_, std::int32_t value_,
                           float size_factor_, float z_shift_)
    : aura_t(owner_, a, b), period(period_), ring(ring_), value(value_), size_factor(size_factor_), z_shift(z_shift_)
{
    if (owner_)
        set_placement(*owner_, singly_id);
}

bool pulse_aura_t::advance(advancer::state_t& record)
{
    // A stopped or paused aura uses up no time, so its timer resumes where it stood.
    if (record.running && !aura_paused(*this))
        tick(record.advance_time);
    return true;
}

// The timer starts at 0, so the first tick throws a ring at once. A tick throws at most one ring
// and drops the overshoot: 0.35 seconds at a period of 0.1 still gives one.
void pulse_aura_t::tick(double seconds)
{
    timer -= seconds;
    if (timer > 0.0)
        return;
    float position[3] = {0, 0, 0};
    float scale = 0.0f;
    double alpha = 0.0;
    switch (locate(position, scale, alpha)) {
    // A lost actor cannot come back, so the aura goes idle until its slot releases it. A nearly
    // transparent actor instead restarts the period below and is tried again after it.
    case 0: timer = never; return;
    case 1: emit(position, p0, p1, scale); break;
    default: break;
    }
    timer = period;
}

// The two parameters act on different sizes: a multiplies the placed scale, b the kind's size
// factor. For kind 2, b = 0.5 passes 0.5 * 1.2 = 0.6.
void pulse_aura_t::emit(const float position[3], float a, float b, float scale)
{
    const auto& ring_of = side_services().aura_ring;
    if (!ring_of)
        return;
    const float at[3] = {position[0], position[1], position[2] + z_shift};
    // Without pre-run the particles get the update class the effects' fast-forward leaves alone.
    ring_of(ring, value, at, scale * a, b * size_factor, !prerun);
}

// ---- the resident aura

resident_aura_t::resident_aura_t(const std::shared_ptr<actor_t>& owner_, core::core_t*, float a, float b,
                                 std::int32_t singly_id)
    : aura_t(owner_, a, b)
{
    // The placement must be set before locate runs below, which multiplies by placement_size; left
    // at 0 it would give a scale of 0.
    if (owner_)
        set_placement(*owner_, singly_id);
    singly = find_singlyinf(singly_id);
    if (!singly)
        return;
    float position[3] = {0, 0, 0};
    float scale = 0.0f;
    double alpha = 0.0;
    const int located = locate(position, scale, alpha);
    if (located == 0)
        return;
    // The effect is spawned even while the actor is hidden, because no later step makes one. It
    // waits at the origin with scale 0 until a tick finds the actor visible enough.
    if (located < 0) {
        std::fill(position, position + 3, 0.0f);
        scale = 0.0f;
    }
    EffectSpawnRequest request;
    request.id = singly->effect;
    std::copy(position, position + 3, request.position);
    request.scale = scale * p0;
    const auto& spawn = side_services().spawn_effect;
    effect = spawn ? spawn(request, !prerun, true) : nullptr;
    // Remembered because it decides the effect's care: tick advances only an unregistered effect
    // itself, and watches a registered one for leaving the table.
    effect_registered = effect && effect->registered();
    if (effect)
        effect->set_alpha(alpha_byte(alpha));
}

bool resident_aura_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    if (effect_registered)
        tick(record.advance_time);
    else
        tick(aura_paused(*this) ? 0.0 : record.advance_time);
    return true;
}

void resident_aura_t::tick(double seconds)
{
    if (!effect)
        return;
    // After any reset here the aura stays empty; only switching it on again makes a new effect.
    if (effect_registered && !effect->in_table()) {
        effect.reset();
        return;
    }
    float position[3] = {0, 0, 0};
    float scale = 0.0f;
    double alpha = 0.0;
    const int located = locate(position, scale, alpha);
    if (located == 0) {
        effect.reset();
        return;
    }
    // Alpha is set even when locate returns -1, so the effect keeps fading with the actor while
    // its position and scale stay at their last values.
    effect->set_alpha(alpha_byte(alpha));
    if (located == 1) {
        effect->set_position(position);
        effect->set_scale(scale * p0);
    }
    if (!effect_registered && !effect->advance(seconds))
        effect.reset();
}

// ---- the angry aura

angry_aura_t::angry_aura_t(const std::shared_ptr<actor_t>& owner_, core::core_t* core, float a, float b)
    : aura_t(owner_, a, b)
{
    placement_size = 1.0f;
    placement_pull = 0.0f;
    icons = manpu_t::make(core, owner_, {1019, 1020}, a);
}

// The new size goes into the existing icons rather than into new ones. b is only stored.
void angry_aura_t::set_params(float a, float b)
{
    if (a == p0 && b == p1)
        return;
    p0 = a;
    p1 = b;
    if (icons)
        icons->icon_size = a;
}

// ---- kinds

namespace {

// One row per kind, found at kind - 1. The rows of kinds 4 and 8 are never read; they keep the
// later ones at the right index.
struct pulse_kind_t {
    std::int32_t singly;
    double period;
    ring_kind_t ring;
    std::int32_t value;
    float size_factor;
    float z_shift;
};

// Kinds 1 to 21; kind 4 (resident) and 8 (angry) are not particle auras.
constexpr pulse_kind_t pulse_kinds[21] = {
    {33, 0.1, ring_kind_t::smoke, 0, 0.7f, 0.0f},     {36, 0.1, ring_kind_t::watery, 0, 1.2f, 0.0f},
    {37, 0.1, ring_kind_t::smoke, 0, 0.7f, -1.0f},    {38, 0.0, ring_kind_t::smoke, 0, 0.0f, 0.0f},
    {90, 0.075, ring_kind_t::red, 0, 1.2f, 0.0f},     {91, 0.3, ring_kind_t::pulse, 4, 1.2f, 0.0f},
    {92, 0.3, ring_kind_t::pulse, 1, 1.2f, 0.0f},     {0, 0.0, ring_kind_t::smoke, 0, 0.0f, 0.0f},
    {93, 0.3, ring_kind_t::pulse, 3, 1.2f, 0.0f},     {94, 0.3, ring_kind_t::pulse, 2, 1.2f, 0.0f},
    {95, 0.3, ring_kind_t::pulse, 6, 1.2f, 0.0f},     {96, 0.3, ring_kind_t::pulse, 7, 1.2f, 0.0f},
    {97, 0.15, ring_kind_t::evasion, 0, 1.2f, 0.0f},  {98, 0.1, ring_kind_t::element, 0, 1.2f, 0.0f},
    {98, 0.1, ring_kind_t::element, 1, 1.2f, 0.0f},   {98, 0.1, ring_kind_t::element, 2, 1.2f, 0.0f},
    {98, 0.1, ring_kind_t::element, 3, 1.2f, 0.0f},   {98, 0.1, ring_kind_t::element, 4, 1.2f, 0.0f},
    {98, 0.1, ring_kind_t::element, 5, 1.2f, 0.0f},   {98, 0.1, ring_kind_t::element, 6, 1.2f, 0.0f},
    {98, 0.1, ring_kind_t::element, 12, 1.2f, 0.0f},
};
static_assert(sizeof pulse_kinds / sizeof pulse_kinds[0] == 21);

template <class T> void register_ticking(core::core_t* core, const std::shared_ptr<T>& aura)
{
    // Without a core the aura joins no advancing list, and only the pre-run fast-forward can tick
    // it.
    if (core)
        core->advance_nodes().push(std::shared_ptr<advancer::node_t>(aura));
    if (aura->prerun)
        join_prerun(aura);
}

} // namespace

std::shared_ptr<aura_t> make_aura(core::core_t* core, const std::shared_ptr<actor_t>& owner, std::int32_t kind,
                                  float p0, float p1)
{
    if (kind < 1 || kind > 21)
        return nullptr;
    // This one has no tick of its own, so it is not registered; its icons receive the core
    // instead.
    if (kind == 8)
        return std::make_shared<angry_aura_t>(owner, core, p0, p1);
    if (kind == 4) {
        auto aura = std::make_shared<resident_aura_t>(owner, core, p0, p1, resident_singly);
        register_ticking(core, aura);
        return aura;
    }
    // Kind 6, for example, reads row 5: singly record 91 and a pulse ring of value 4 every 0.3
    // seconds.
    const pulse_kind_t& k = pulse_kinds[kind - 1];
    auto aura = std::make_shared<pulse_aura_t>(owner, core, p0, p1, k.singly, k.period, k.ring, k.value,
                                               k.size_factor, k.z_shift);
    register_ticking(core, aura);
    return aura;
}

std::vector<std::weak_ptr<aura_i>>& prerun_auras()
{
    static std::vector<std::weak_ptr<aura_i>> list;
    return list;
}

void tick_prerun_auras(double seconds)
{
    auto& list = prerun_auras();
    for (std::size_t i = 0; i < list.size();) {
        // The lock keeps the aura alive through its own tick even if its slot lets go meanwhile.
        // After an erase the index stays, since the next entry has moved into its place.
        if (auto aura = list[i].lock()) {
            aura->tick(seconds);
            ++i;
        } else {
            list.erase(list.begin() + std::ptrdiff_t(i));
        }
    }
}

// ---- the actor's switch

void actor_t::set_aura(const aura_entry_t& entry, bool on)
{
    if (entry.kind < 0 || entry.kind > 21)
        return;
    // The kind is the index, so the array needs 22 slots. Kind 0 passes the range test, but
    // make_aura returns null for it and its slot stays empty.
    auto& slot = auras[std::size_t(entry.kind)];
    if (!on) {
        slot.reset();
        return;
    }
    aura_params[0] = entry.p0;
    aura_params[1] = entry.p1;
    // A new aura every time, a repeat included: the old one goes when the slot lets it go.
    slot = make_aura(view ? view->core : nullptr, shared_from_this(), entry.kind, aura_params[0], aura_params[1]);
}

} // namespace tovel::Interface
