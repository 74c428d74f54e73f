// The cockpit: the holder of the battle's 2D overlays (log, player, MP, TP, DP and valet panels,
// floor and caption panels, scope, loss, dark, alert and miasma overlays, radar, pop-up images).
// The view's HUD commands reach the overlays only through these operations, when they run; an
// operation whose overlay does not exist does nothing.
//
// Made with the view; its panels are made by the battle's HUD set-up (`setup_panels`) and its
// overlays by the operations on first use. The panels and overlays live in the core's lists; the
// cockpit reaches them through its `hud_t`. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>

#include "battle/floor/grid_types.h"
#include "battle_view/hud/view.h"
#include "foundation/strings/shared_string.h"

namespace tovel::Interface {

// What a valet panel is made from: the companion's data id (the panel's character id), its flag,
// its layout words (level, row order, late flag, unused) and its unit.
class hud_t;
class battle_log_t;
class alert_t;
class radar_t;
class stable_log_t;
class anacoustic_t;
class manual_t;
struct party_status_t;

struct valet_spec_t {
    std::int32_t value = 0; // the companion's data id (its face)
    std::int32_t flag = 0;  // the companion record's first word: its level
    std::int32_t layout[4] = {0, 0, 0, 0};
    UNIT_ID unit = 0;
    double hp = 0.0;
    double max_hp = 0.0;
};

class cockpit_t : public noncopyable, public std::enable_shared_from_this<cockpit_t> {
public:
    cockpit_t(implement_t* view, core::core_t* core);
    ~cockpit_t();

    // The player, MP, TP and floor panels and the caption bands, each replacing the previous one.
    void setup_panels(std::int32_t face_id, std::int32_t level, const party_status_t& current,
                      const party_status_t& maximum, std::int32_t floor);

    // The battle log (battle_log.h): a line, the narrowing token, the sorted history as text.
    void push_log(std::uint64_t serial, const basic_string_t<wchar_t>& text, std::weak_ptr<void> owner);
    std::shared_ptr<void> squeeze_log();
    // The history window (empty when nothing was logged); on_close runs when it is cancelled.
    std::weak_ptr<stable_log_t> open_log_history(std::int32_t start, std::function<void()> on_close);
    void dump_log(std::wostream& out);
    // The guide window of the controls, shown at once until confirm, cancel or F2; on_done runs
    // when it closes.
    std::weak_ptr<manual_t> open_guide(std::function<void()> on_done);
    // The player panel.
    void set_pc_hp(double current, double maximum, bool immediate);
    void set_pc_level(std::int32_t level);
    void set_pc_face(std::int32_t info_id);
    // The MP panel: the values as the command clamped them.
    void set_mp(std::int32_t current, std::int32_t maximum, bool immediate);
    // The pip place of the index flashes (any index, pips shown or not).
    void flash_mp(std::int32_t index);
    // The TP panel.
    void set_tp(std::int32_t value);
    // Valet panels.
    void add_valet(const valet_spec_t& spec);
    void assign_valet_unit(const valet_spec_t& spec, std::weak_ptr<void> owner);
    void set_valet_hp_by_unit(UNIT_ID unit, double current, double maximum, bool immediate);
    void set_valet_hp_by_character(std::int32_t character, double current, double maximum, bool immediate);
    void set_valet_level_by_unit(UNIT_ID unit, std::int32_t level);
    void set_valet_level_by_character(std::int32_t character, std::int32_t level);
    void remove_valet(UNIT_ID unit, bool immediate);
    void request_relocation(bool immediate);
    // Removes a pending valet relocation at once, which runs it: the panels take their rows now.
    void relocate_now();
    // The DP value.
    void set_dp(std::int32_t value, bool immediate);
    // Captions, overlays.
    void show_caption(const basic_string_t<wchar_t>& first, const basic_string_t<wchar_t>& second,
                      std::weak_ptr<void> owner, bool wide);
    void show_scope(std::int32_t kind, std::weak_ptr<void> owner, bool at_once);
    void show_loss(bool show, bool immediate);
    void set_dark(std::int32_t key, float level);
    void set_miasma(std::int32_t level, bool immediate);
    void show_alert(bool on);
    void show_anacoustic(bool on);
    // The radar (made on the first mode setting): mode 0 and modes outside 1-3 are 2.
    void set_radar_mode(std::int32_t mode);
    // The kind's ping counter back to 0 (a kind outside 0-13 is ignored).
    void clear_radar_switch(std::int32_t index);
    // Pop-up images.
    void pop_unit_icon(std::int32_t info_id, const stratum::grid_point_t& cell, std::int32_t curve, UNIT_ID effect_unit);
    void pop_result_image(const stratum::grid_point_t& cell, std::int32_t image);
    // The HUD puppet of a model or sprite actor record over a cell (curve 3); other records and
    // missing ones pop nothing.
    void pop_actor_model(std::int32_t info_id, const stratum::grid_point_t& cell);
    void pop_exclamation(const stratum::grid_point_t& cell);
    // The field light of the live dark overlay, for the model actors.
    light_state_t dark_light_state() const;

    implement_t* view;
    core::core_t* core;
    std::unique_ptr<hud_t> hud;
    std::unique_ptr<battle_log_t> log;
    std::shared_ptr<radar_t> radar;
    std::weak_ptr<alert_t> alert;
    std::weak_ptr<anacoustic_t> anacoustic;
};

} // namespace tovel::Interface
