// The battle view's services over the script engine, the shell's music and settings, and the
// dungeon record; the battle rules ask the same setting whether a player step halts, and new
// battles whether enemies coming into sight surprise the player.
#include "app/battle_services.h"

#include <string>

#include "app/dialogs/settings_values.h"
#include "battle_view/actor/shapes.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view_services.h"
#include "battle/system/actor_records.h"
#include "battle/system/system.h"
#include "camp/core/shared_ops.h"
#include "camp/core/system.h"
#include "battle/logic/ai_steps.h"
#include "data/dungeon_record.h"
#include "app/process/scene.h"
#include "script/script_engine.h"

void InstallBattleViewServices()
{
    // Bound by reference, so the assignments below fill the view's own table and not a copy.
    auto& s = tovel::Interface::view_services();
    // The cast keeps the 32 bits and changes only the sign: 0xFFFFFFFF from the view reaches the
    // script as -1.
    s.set_var = [](const char* name, std::uint32_t value) { Script::SetVar(name, std::int32_t(value)); };
    s.get_var = [](const char* name) { return Script::GetVar(name); };
    s.play_music = [](std::int32_t number, std::int32_t mode, std::int32_t volume) { PlayMusic(number, mode, volume); };
    s.stop_music = [] { StopMusic(); };
    s.fade_music = [](std::int32_t percent, double seconds) { FadeMusic(percent, seconds); };
    // With no dungeon record the answer is false and number keeps its old value, so the caller has
    // to test the result first.
    s.stored_music = [](std::int32_t& number) {
        auto* record = tovel::data::dungeon_record_if_exists();
        if (!record)
            return false;
        number = record->get().music_no;
        return true;
    };
    s.store_music = [](std::int32_t number) { tovel::data::dungeon_record().edit().music_no = number; };
    // The setting is asked for at each call, not captured here, so a later change by the player
    // needs no new install.
    s.skip_enabled = [] { return GetOtherSettings().battle_skip != 0; };
    tovel::battle::logic::set_battle_skip_query([] { return GetOtherSettings().battle_skip != 0; });
    tovel::battle::set_exclamation_setting([] { return GetOtherSettings().battle_exclamation != 0; });
}

void InstallCampFigureMaker()
{
    tovel::camp::set_figure_maker([](void* view, std::int32_t, std::int32_t race, float x, float y,
                                     double scale) -> std::shared_ptr<void> {
        tovel::core::core_t* core = nullptr;
        // Held for the whole call, since core below is a bare pointer to this object.
        const std::shared_ptr<tovel::camp::system_t> camp = tovel::camp::current_system();
        // view is cast unchecked, and only when no camp runs; it must then be null or point to an
        // interface_t.
        if (camp)
            core = camp.get();
        else if (auto* facade = static_cast<tovel::Interface::interface_t*>(view); facade && facade->view)
            core = facade->view->core;
        // Record 0 counts as no picture for the race; the caller then gets an empty pointer.
        const std::int32_t record = tovel::battle::race_actor_record(race);
        if (!core || record == 0)
            return nullptr;
        return tovel::Interface::make_unit_picture(core, record, x, y, float(scale), 1.0);
    });
}
