// The battle's own saves go through the save images: after each of its commands an image in
// memory (the autosave buffer), so that a save taken during the battle carries the battle as it
// stands; the interrupt save is written to its slot at once.
#include "menus/save/save_slots.h"

#include "battle/system/script_services.h"
#include "foundation/strings/string_cast.h"
#include "menus/save/save_image.h"
#include "script_scene/system_flags.h"

#include <string>

void InstallBattleSaveHooks()
{
    tovel::battle::battle_save_hooks_t hooks;
    hooks.saving_allowed = [] { return SystemFlagOn(kSaveEnable); };
    hooks.save = [](const tovel::shared_wstring& caption, const tovel::shared_wstring& label, bool write, int buffer) {
        const std::string narrow = tovel::string_cast_t<char8_t, wchar_t>::to_std(label.c_str(), label.length());
        SaveGame(caption.empty() ? nullptr : caption.c_str(), narrow.empty() ? nullptr : narrow.c_str(), write, true,
                 buffer);
    };
    tovel::battle::battle_save_hooks() = hooks;
}
