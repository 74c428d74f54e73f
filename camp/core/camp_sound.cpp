// Camp sounds and the release of the camp's effects.
#include "camp/core/camp_sound.h"

#include "effect_engine/effect.h"
#include "input_audio/sound/sound_play.h"

namespace tovel::camp {

namespace {
// Plays a camp sound by name after reporting it to an optional observer, held in one
// function-local static that the setter and the player share; a null name is neither reported nor
// played.
std::function<void(const wchar_t*)>& observer()
{
    static std::function<void(const wchar_t*)> seen;
    return seen;
}
} // namespace

void play_camp_sound(const wchar_t* name)
{
    if (!name)
        return;
    if (observer())
        observer()(name);
    sound::play(name, 1.0f, 0.0f);
}

void set_camp_sound_observer(std::function<void(const wchar_t*)> seen) { observer() = std::move(seen); }

void release_camp_effects() { ReleaseAllEffects(); }

} // namespace tovel::camp
