// Sound effects and character voices by name. Decoded files are kept in a cache of at most 128
// entries (least recently used goes first); each play creates DirectSound buffers from the cached
// samples at the sound-effect or voice level, the requested gain and a stereo pan. Voices come
// from the "btVoice" table: a record names a main recording and up to two alternatives, and a
// list of candidate records is tried by the weight of their groups.
//
// Threads: the cache sits under its own lock; playing and the voice choice run on the main thread.
#pragma once

#include "data/fld.h"
#include "input_audio/sound/sound_decode.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class DSSound;

namespace tovel::sound {

struct buffer_t {
    std::shared_ptr<const std::wstring> name;
    uint8_t flag = 0;
    int32_t kind = 0; // 1 sound effect, 2 voice
    void* samples = nullptr;
    uint32_t bytes = 0;
    ::sound::PcmFormat format;
    double duration = 0;
    float gainCache = std::numeric_limits<float>::quiet_NaN();
    float gainKey = 1.0f;

    buffer_t() = default;
    buffer_t(const buffer_t&) = delete;
    buffer_t& operator=(const buffer_t&) = delete;
    ~buffer_t();
};
using buffer_ptr = std::shared_ptr<buffer_t>;

// An 80-byte record of "btVoice".
struct voiceinf_t {
    uint8_t raw[80];

    uint32_t key() const;
    uint16_t id() const { return uint16_t(key() & 0xFFFF); }
    uint8_t sub() const { return uint8_t(key() >> 16); }
    uint8_t group() const { return uint8_t(key() >> 24); }
    int16_t weight() const;
    uint8_t flags() const { return raw[6]; }
    int16_t volume_percent() const;
    // Names: 0 main (offset 8, 10 characters), 1 and 2 the alternatives (offsets 32 and 56).
    std::wstring file_name(int which) const;

    struct fld_less {
        static uint32_t key(const voiceinf_t& r) { return r.key(); }
    };
};
static_assert(sizeof(voiceinf_t) == 80, "btVoice records are 80 bytes");

using voice_table_t = tovel::fld_t<voiceinf_t, voiceinf_t::fld_less>;
voice_table_t& voice_table();

struct voice_entry_t {
    int32_t id = 0;
    int32_t sub = 0;
    int32_t group = 0;
    uint32_t key() const { return (uint32_t(group) << 24) | ((uint32_t(sub) & 0xFF) << 16) | (uint32_t(id) & 0xFFFF); }
};

struct voice_t {
    buffer_ptr buffer;
    int32_t id = 0;
    int32_t sub = 0;
    int32_t group = 0;
};

buffer_ptr play(const wchar_t* name, float gain, float pan, std::vector<DSSound*>* list = nullptr);
voice_t play_voice(const std::vector<voice_entry_t>& entries, float gain, float pan);
buffer_ptr play_voice_entry(const voice_entry_t& entry, float gain, float pan);
buffer_ptr play_voice_record(const voiceinf_t& record, float gain, float pan);
buffer_ptr play_named(int32_t kind, const wchar_t* name, uint8_t flag, float gain, float pan);
buffer_ptr get_buffer(int32_t kind, const wchar_t* name, uint8_t flag);
bool play_buffer(const buffer_ptr& buffer, float gain, float pan, int level, std::vector<DSSound*>* list = nullptr);
const voiceinf_t* find_voice(int32_t id, int32_t sub, int32_t group);

// The gain a buffer is really played with for a requested gain (0 = not audible).
float effective_gain(buffer_t& buffer, float gain);
// DirectSound pan of a pan -1..1.
int pan_to_ds(float pan);

// Whether a voice record would be heard at gain g.
bool voice_audible(const voiceinf_t& record, float gain);
// The weight of each group from its header records (id 0); built from the voice table on first
// need, or from given records.
void build_group_weights(const voiceinf_t* first, const voiceinf_t* last);
// Candidate records in the order they are tried (shuffled, then by group weight).
std::vector<const voiceinf_t*> order_voice_candidates(std::vector<const voiceinf_t*> records);

// The voice random generator: xorshift32 giving 31-bit words, and uniform draws from 0..n-1.
// Seeded once a run, at its first draw, from the program's seed source (a test start has fixed
// that source by then); seed_voice_random sets the state (0 takes a fixed non-zero state).
void seed_voice_random(uint32_t seed);
uint32_t voice_random_word();
uint32_t voice_random_below(uint32_t n);

// Cache inspection and reset for tests and for the game-data reset.
size_t sound_cache_size();
bool sound_cache_holds(const wchar_t* name);
void ResetSoundCache();
// Tests: the group weights emptied and the voice generator unseeded (its next draw seeds it).
void ResetVoiceState();
// How many voice groups the voice choice has weighed (0 after ResetVoiceState).
size_t voice_group_count();
// The reset of a new game, a restart or a load: under the sound lock, the cache and the group
// weights are emptied; the voice generator keeps its sequence.
void ResetSoundsForNewGame();

} // namespace tovel::sound

namespace tovel::sound {
// Where a sound of a kind is read from; the game's folders (sound 8, voice 10) unless a test
// points it elsewhere. Null restores the game's folders.
using sound_path_fn = std::wstring (*)(int32_t kind, const wchar_t* name);
void set_sound_path_builder(sound_path_fn builder);
} // namespace tovel::sound
