// The HUD holder: set-up of the fixed panels, valet look-ups, DP and captions.
#include "battle_view/hud/hud.h"

namespace tovel::Interface {

// Keeps the holder's links to its panels consistent: it makes the fixed ones, finds valet panels
// through weak maps, and passes DP values and captions on. Panels that remove themselves are
// locked at each use, so an expired one is simply passed over.
hud_t::hud_t(core::core_t* core_) : core(core_) {}

// The relocater, the loss overlay and the darks can outlive this holder, so their raw pointers
// back to it or its field are cleared here.
hud_t::~hud_t()
{
    if (auto r = relocater.lock())
        r->owner = nullptr;
    if (auto l = loss.lock())
        l->owner = nullptr;
    for (dark_t* d : dark_field.live)
        d->field = nullptr;
}

void hud_t::setup_panels(std::int32_t face_id, std::int32_t level, const party_status_t& current,
                         const party_status_t& maximum, std::int32_t floor_number)
{
    pc = make_panel<pc_drawer_t>(core, face_id, level, true, current.hp, maximum.hp);
    mp = make_panel<mp_drawer_t>(core, current.mp, maximum.mp, true);
    tp = make_panel<tp_drawer_t>(core, current.satiety, maximum.satiety, true);
    floor = make_panel<floor_drawer_t>(core, floor_number, true);
    narrow_caption = make_panel<caption_drawer_t>(core, false);
    wide_caption = make_panel<caption_drawer_t>(core, true);
}

namespace {
std::shared_ptr<vl_drawer_t> live_owned(const std::map<std::int32_t, std::weak_ptr<vl_drawer_t>>& map,
                                        std::int32_t key)
{
    // Key 0 means no character or unit and never matches.
    if (key == 0)
        return nullptr;
    const auto it = map.find(key);
    if (it == map.end())
        return nullptr;
    auto panel = it->second.lock();
    // A successful lock is not enough: a reference elsewhere can keep a panel alive after it stops
    // being owned.
    return panel && panel->owned() ? panel : nullptr;
}
} // namespace

std::shared_ptr<vl_drawer_t> hud_t::find_valet_by_character(std::int32_t character_id) const
{
    return live_owned(valets_by_character, character_id);
}

std::shared_ptr<vl_drawer_t> hud_t::find_valet_by_unit(std::int32_t unit_key) const
{
    return live_owned(valets_by_unit, unit_key);
}

void hud_t::set_dp(std::int32_t value, bool immediate)
{
    // Stored first, so the value is kept while no DP panel exists.
    dp_value = value;
    if (auto panel = dp.lock())
        panel->set_dp(value, immediate);
}

void hud_t::show_caption(const shared_wstring& line0, const shared_wstring& line1, const std::weak_ptr<void>& owner,
                         bool wide)
{
    // Qualified because the member of the same name hides the free function.
    Interface::show_caption(narrow_caption.get(), wide_caption.get(), line0, line1, owner, wide);
}

} // namespace tovel::Interface
