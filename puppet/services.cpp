#include "puppet/services.h"

#include "input_audio/sound/sound_play.h"

namespace tovel::puppet {

namespace {

services_t defaults()
{
    services_t s;
    s.play_sound = [](const wchar_t* name, float volume) { tovel::sound::play(name, volume, 0.0f); };
    return s;
}

} // namespace

services_t& services()
{
    static services_t table = defaults();
    return table;
}

void reset_services() { services() = defaults(); }

} // namespace tovel::puppet
