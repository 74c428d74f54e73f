// The battle HUD's panels and overlays as the cockpit holds them (`hud_t`): the player, MP, TP
// and floor panels and the two caption bands made at HUD set-up, the valet panels by character
// and by unit with the DP panel and the relocater that lays them out once a frame, and the
// cockpit-wide overlays. The view's cockpit keeps one `hud_t` and forwards its HUD commands to
// the operations below; nothing here needs the view facade.
//
// Panels and overlays are owned by the core (its owned list and containers); `hud_t` keeps the
// fixed panels strongly and everything that removes itself weakly. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>

#include "battle_view/hud/caption_panel.h"
#include "battle_view/hud/counter_panels.h"
#include "battle_view/hud/dark_overlay.h"
#include "battle_view/hud/overlays.h"
#include "battle_view/hud/popups.h"
#include "battle_view/hud/scope.h"
#include "battle_view/hud/unit_panels.h"

namespace tovel::Interface {

class valet_relocater_t;

// What the battle system gives at HUD set-up for the party (the gauge field is not read).
struct party_status_t {
    double hp = 0.0;
    std::int32_t mp = 0;
    std::int32_t satiety = 0;
    float gauge = 0.0f;
};

class hud_t : public noncopyable {
public:
    explicit hud_t(core::core_t* core);
    ~hud_t();

    // Makes the player, MP, TP and floor panels and the narrow and wide caption bands, each
    // replacing the previous one.
    void setup_panels(std::int32_t face_id, std::int32_t level, const party_status_t& current,
                      const party_status_t& maximum, std::int32_t floor);

    std::shared_ptr<vl_drawer_t> find_valet_by_character(std::int32_t character_id) const;
    std::shared_ptr<vl_drawer_t> find_valet_by_unit(std::int32_t unit_key) const;
    void set_dp(std::int32_t value, bool immediate);

    // ---- valet layout (valet_layout.cpp)
    void request_relocation(bool immediate);
    void add_valet(std::int32_t character_id, std::int32_t level, bool immediate, double current_hp,
                   double maximum_hp);
    // character_id not 0: binds the unit to that valet's panel with the order; 0: detaches the
    // unit and hands back the character it had.
    void assign_valet_unit(std::int32_t unit_key, vl_drawer_t::order_t order, std::int32_t& character_id,
                           bool immediate);
    void remove_valet(std::int32_t unit_key, bool immediate);
    // Sorts the live valet panels and moves them and the DP panel into their rows.
    void relocate(bool immediate);
    // The alpha a new DP panel starts with (the loss overlay's while one runs).
    double panel_alpha() const;

    // ---- captions
    void show_caption(const shared_wstring& line0, const shared_wstring& line1, const std::weak_ptr<void>& owner,
                      bool wide);

    // ---- overlays (hud_overlays.cpp)
    // hide set: the read-outs fade out and stay hidden; else they fade back in. immediate: the
    // change ends on the next advance.
    void show_loss(bool hide, bool immediate);
    // level > 0 sets the key's darkness, else erases it; the highest level left gets a new dark
    // (the old one fades out beside it), none left releases the dark.
    void set_dark(float level, std::int32_t key);
    struct dark_light_t {
        bool active = false;
        std::int32_t index = -1;
        std::uint32_t base_ambient = 0;
    };
    dark_light_t dark_light_state() const;
    void set_miasma(std::uint32_t level, bool immediate);

    // The scope of kind for the owner: the same kind gains the owner, another kind replaces it
    // (the old one fades out).
    void show_scope(std::int32_t kind, const std::weak_ptr<void>& owner, bool show_at_once);

    // ---- pop-ups over cells
    // The unit kind's icon along curve kind (0-4, others 1); nothing without a unit record. With
    // an effect, it fires 0.3 s before the pop-up ends (the facade's singly effect 83 at the
    // unit and cell).
    void pop_unit_icon(std::int32_t unit_info_id, std::int32_t x, std::int32_t y, std::int32_t kind,
                       std::function<void()> effect);
    void pop_exclamation(std::int32_t x, std::int32_t y);

    core::core_t* core;
    std::shared_ptr<pc_drawer_t> pc;
    std::shared_ptr<mp_drawer_t> mp;
    std::shared_ptr<tp_drawer_t> tp;
    std::weak_ptr<dp_drawer_t> dp;
    std::map<std::int32_t, std::weak_ptr<vl_drawer_t>> valets_by_character;
    std::map<std::int32_t, std::weak_ptr<vl_drawer_t>> valets_by_unit;
    std::weak_ptr<valet_relocater_t> relocater;
    std::int32_t dp_value = 0;
    std::shared_ptr<floor_drawer_t> floor;
    std::shared_ptr<caption_drawer_t> narrow_caption, wide_caption;
    // The party gauge maximum for new DP panels (negative: from the deviltry skills).
    std::int32_t dp_maximum = -1;
    std::weak_ptr<loss_t> loss;
    std::weak_ptr<dark_t> dark;
    std::unordered_map<std::int32_t, float> dark_levels;
    dark_field_t dark_field;
    std::weak_ptr<miasma_t> miasma;
    std::weak_ptr<scope_t> scope;
    // What the scope asks of the view (the view fills it).
    std::shared_ptr<scope_target_t> scope_target = std::make_shared<scope_target_t>();
    // Keeps the gauge footers (marker kinds 12 and 13) hidden while the token lives; the view sets
    // it to its `hold_gauge_footers`.
    std::function<void(const std::weak_ptr<void>&)> hold_footers;
};

// Gathers the layout requests of a frame into one relocation run when it next advances or drives.
class valet_relocater_t : public advancer::node_t, public suicider::node_t, public suicider::has_on_suicide {
public:
    valet_relocater_t(hud_t* owner, bool immediate);
    bool advance(advancer::state_t& record) override;
    void on_suicide(bool by_owner) override;

    hud_t* owner;
    bool pending = true;
    bool immediate;
};

} // namespace tovel::Interface
