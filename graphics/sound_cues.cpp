/*
 * Keeps one copy of the installed sound hooks and hands out its address only while load is set.
 */
#include "graphics/sound_cues.h"

namespace {

SoundCueHooks g_hooks;
bool g_hooks_set = false;

} // namespace

void SetSoundCueHooks(const SoundCueHooks* hooks)
{
    g_hooks_set = hooks != nullptr && hooks->load != nullptr;
    g_hooks = g_hooks_set ? *hooks : SoundCueHooks{};
}

const SoundCueHooks* GetSoundCueHooks() { return g_hooks_set ? &g_hooks : nullptr; }
