// The console's view side over the battle facade and the console's maker for the main object.
#include "battle_view/system/console_link.h"

#include "battle_view/act/execute.h"
#include "battle_view/actor/creators.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/interface.h"
#include "battle/system/console_view.h"
#include "battle/system/system.h"
#include "engine/debugdraw/debug_draw.h"
#include "input_audio/sound/sound_play.h"
#include "script_scene/system_flags.h"

namespace tovel::battle {

namespace {

// Turns the console's calls into view commands. Most overrides build a node from the facade or its
// view and pass it to queue(). The view is looked up again on each call, so a view that has gone
// away turns these calls into no-ops. The battle is borrowed and must outlive this object.
class facade_console_view_t : public console_view_t {
public:
    explicit facade_console_view_t(system_t& battle) : battle_(&battle) {}

    void play_sound(const wchar_t* name) override { sound::play(name, 1.0f, 0.0f); }

    // Orders go straight to the executor and do not pass through queue().
    void run_orders(const act::order_list_t& orders) override
    {
        if (Interface::interface_t* facade = battle_->view_ref)
            act::execute_orders(*facade, orders);
    }

    void set_footer_number(int32_t serial, double hp, double max_hp, bool low) override
    {
        if (auto* facade = battle_->view_ref)
            queue(facade->set_footer_number(serial, hp, max_hp, low ? 1 : 0));
    }
    void update_dp_drawer(double hp, double max_hp) override
    {
        if (auto* facade = battle_->view_ref)
            queue(facade->set_pc_hp(hp, max_hp, false));
    }
    void show_party_mp(int32_t mp, int32_t max_mp) override
    {
        if (auto* view = implementation())
            queue(view->set_mp(mp, max_mp, false));
    }
    void show_party_dp(int32_t dp) override
    {
        if (auto* view = implementation())
            queue(view->update_dp_values(dp, false));
    }
    void refresh_subject(int32_t serial, int32_t tp, int32_t max_tp, bool flag) override
    {
        if (auto* facade = battle_->view_ref)
            queue(facade->set_tp(serial, tp, max_tp, flag));
    }
    void show_player_level(int32_t level) override
    {
        if (auto* facade = battle_->view_ref)
            queue(facade->set_pc_level(level));
    }
    // The command behind this name sets a valet's hit points, addressed by serial; show_valet_hp
    // sends the same kind of values addressed by valet id.
    void update_pc_drawer(int32_t serial, double hp, double max_hp) override
    {
        if (auto* facade = battle_->view_ref)
            queue(facade->set_valet_hp(serial, hp, max_hp, false));
    }
    void toggle_pc_state(int32_t serial, int32_t level) override
    {
        if (auto* view = implementation())
            queue(view->set_valet_level(serial, level));
    }
    void show_valet_level(int32_t valet_id, int32_t level) override
    {
        if (auto* view = implementation())
            queue(view->set_valet_state(valet_id, level));
    }
    void show_valet_hp(int32_t valet_id, double hp, double max_hp) override
    {
        if (auto* facade = battle_->view_ref)
            queue(facade->set_valet_hp_by_character(valet_id, hp, max_hp, false));
    }
    void set_radar_switches(uint32_t word) override
    {
        if (auto* view = implementation())
            queue(view->set_marker_state(int32_t(word)));
    }
    // Both names lead to the same marker command, so a change in refresh_markers changes this one
    // too.
    void update_radar(bool revealed) override { refresh_markers(revealed); }
    void refresh_markers(bool revealed) override
    {
        if (auto* view = implementation())
            queue(Interface::make_radar_update_command(view, revealed));
    }
    // The log is dumped during the call and not queued. Without a view or a cockpit the stream
    // gets nothing.
    void write_battle_log(std::wostream& out) override
    {
        if (auto* view = implementation())
            if (view->cockpit)
                view->cockpit->dump_log(out);
    }

private:
    Interface::implement_t* implementation() const
    {
        return battle_->view_ref ? battle_->view_ref->view : nullptr;
    }
    // Callers build the node first and need not check it: a null node, a missing view or a missing
    // sequence drops the command quietly.
    void queue(const std::shared_ptr<driver::node_t>& node)
    {
        if (!node)
            return;
        if (Interface::implement_t* view = implementation())
            if (driver::container_t* sequence = view->get_shared_state())
                sequence->push(node);
    }

    system_t* battle_;
};

} // namespace

std::shared_ptr<console_view_t> make_facade_console_view(system_t& battle)
{
    // The returned object keeps a plain pointer to the battle, so sharing it does not extend the
    // battle's life.
    return std::make_shared<facade_console_view_t>(battle);
}

// The console is made before the overlay is looked at, so the link carries one even when the early
// return leaves console_listeners empty.
battle_console_link_t make_battle_console(system_t& battle, console_hooks_t hooks,
                                          std::function<cursor_report_t()> cursor)
{
    // The default has to be filled in before hooks is moved into the console below. The lambda
    // spells out its reference return type because a deduced one would be a plain int32_t copy,
    // and writes through the hook would miss the system flag.
    if (!hooks.save_flag)
        hooks.save_flag = []() -> int32_t& { return SystemFlag(kSaveEnable); };
    battle_console_link_t link;
    link.console = std::make_unique<battle_console_t>(battle, make_facade_console_view(battle), std::move(hooks));
    debugdraw::debug_t* debug = battle.node_state().debug;
    if (!debug || !cursor)
        return link;
    system_t* owner = &battle;
    // Each listener holds its own copy of cursor and calls it when its text is asked for, so the
    // texts follow the pointer and are not fixed at registration. Whatever cursor refers to must
    // live as long as these registrations.
    link.console_listeners.push_back(
        debug->raw_push([cursor](std::wstring& text) { text = cursor_screen_text(cursor()); }));
    link.console_listeners.push_back(
        debug->raw_push([cursor](std::wstring& text) { text = cursor_point_text(cursor()); }));
    // The cell text also needs the battle, captured as a plain pointer, so the battle has to
    // outlive this registration.
    link.console_listeners.push_back(
        debug->raw_push([cursor, owner](std::wstring& text) { text = cursor_cell_text(*owner, cursor()); }));
    return link;
}

} // namespace tovel::battle
