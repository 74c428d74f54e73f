/*
 * Plays effects and voice lines by name or by table record. A name is turned into a decoded buffer
 * by get_buffer, which keeps recently used ones in a cache under its own lock, and play_buffer
 * then makes one or two device sounds from it at the gain worked out by effective_gain. Voice
 * requests first go through the voice table, where random draws from one shared generator choose
 * between groups and between a record's alternative files. The play functions return the buffer
 * only when something started, so a null result lets callers try the next candidate.
 */
#include "input_audio/sound/sound_play.h"

#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"
#include "foundation/platform/locks.h"
#include "data/utilities.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/volume_curve.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <unordered_map>

namespace tovel::sound {
namespace {

// An entry without a buffer is left by a name that failed to load. Its lastUse stays 0, which
// makes it the first to be evicted.
struct cache_entry_t {
    double lastUse = 0;
    buffer_ptr buffer;
};

critical_section_t& cache_lock()
{
    static critical_section_t& lock = make_lasting_critical_section();
    return lock;
}

// Use the map only while holding cache_lock.
std::unordered_map<std::wstring, cache_entry_t>& cache()
{
    static std::unordered_map<std::wstring, cache_entry_t> map;
    return map;
}

constexpr size_t kCacheLimit = 128;
// 0 until the first draw seeds it from the program's seed source (fixed by the test start).
uint32_t g_voiceRandom = 0;
// Stands in for a seed of 0, which the generator can't use.
constexpr uint32_t kVoiceRandomFallback = 2463534242u;
std::vector<int32_t> g_groupWeights;
sound_path_fn g_pathBuilder = nullptr;

std::wstring game_sound_path(int32_t kind, const wchar_t* name)
{
    const wchar_t* path = CreateFileName(ReadFolderTable, kind == 2 ? kReadVoice : kReadSound, name);
    return path ? path : L"";
}

std::wstring lower(const wchar_t* text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Splits a '*' name: kind 1 (sound folder) with the star dropped, else kind 2.
int32_t voice_name_kind(std::wstring& name)
{
    if (!name.empty() && name[0] == L'*') {
        name.erase(0, 1);
        return 1;
    }
    return 2;
}

DSSound* create_sound(const buffer_t& buffer, uint32_t flags, float gain, float pan, int dsVolume)
{
    DSSound* s = nullptr;
    if (FAILED(DirectSound::CreateBuffer(&s, flags, &buffer.format, buffer.samples, buffer.bytes)) || !s)
        return nullptr;
    // The pan can only be set on a buffer created with the pan flag, which play_buffer requests
    // under this same condition.
    if (pan != 0.0f)
        s->buffer->SetPan(pan_to_ds(pan));
    s->ApplyVolume(gain != 1.0f ? scale_ds_volume(dsVolume, gain) : dsVolume);
    return s;
}

} // namespace

buffer_t::~buffer_t()
{
    if (samples)
        LocalFree(samples);
}

uint32_t voiceinf_t::key() const
{
    return uint32_t(raw[0]) | (uint32_t(raw[1]) << 8) | (uint32_t(raw[2]) << 16) | (uint32_t(raw[3]) << 24);
}
int16_t voiceinf_t::weight() const { return int16_t(read16(raw + 4)); }
int16_t voiceinf_t::volume_percent() const { return int16_t(read16(raw + 30)); }

std::wstring voiceinf_t::file_name(int which) const
{
    // The first name's 11 characters end at byte 30, where the volume percentage begins. The
    // lengths also stop the reading of a name that fills its field without a terminator.
    static const int offsets[3] = {8, 32, 56};
    static const int lengths[3] = {11, 12, 12}; // characters including the terminator
    std::wstring out;
    const uint8_t* p = raw + offsets[which];
    for (int i = 0; i < lengths[which]; ++i) {
        wchar_t c = wchar_t(read16(p + 2 * i));
        if (!c)
            break;
        out += c;
    }
    return out;
}

voice_table_t& voice_table()
{
    static voice_table_t table(L"btVoice");
    return table;
}

void set_sound_path_builder(sound_path_fn builder) { g_pathBuilder = builder; }

int pan_to_ds(float pan)
{
    if (pan <= -1.0f)
        return -10000;
    if (pan >= 1.0f)
        return 10000;
    // The scale is logarithmic, in hundredths of a decibel: a pan of -0.5 gives 3320 * log10(0.5),
    // cut to -999, and 0.5 gives 999. The ends are handled above because the logarithm of 0 or
    // less has no usable value.
    if (pan < 0.0f)
        return int(std::clamp(std::trunc(3320.0000000000005 * std::log10(1.0 + pan)), -10000.0, 0.0));
    if (pan > 0.0f)
        return int(std::clamp(std::trunc(-3320.0000000000005 * std::log10(1.0 - pan)), 0.0, 10000.0));
    return 0;
}

buffer_ptr get_buffer(int32_t kind, const wchar_t* name, uint8_t flag)
{
    if (!name || !*name)
        return nullptr;
    const std::wstring key = lower(name);
    // Held through the decode as well, so two threads asking for the same new sound don't both
    // load it. The price is that other lookups wait for the file.
    scoped_critical_section lock(cache_lock());
    auto& map = cache();
    // Creates the entry if the name is new. References into an unordered_map survive insertions,
    // so entry stays usable until the eviction below.
    cache_entry_t& entry = map[key];
    if (entry.buffer) {
        entry.lastUse = GetClockSeconds();
        return entry.buffer;
    }
    // Voice amplification is worked into the samples as they are decoded, so a cached voice keeps
    // the factor it was loaded with until it leaves the cache.
    float gain = 1.0f;
    if (kind == 2 && ::sound::levels().voicePower)
        gain = ::sound::levels().voicePowerFactor;
    std::wstring path = g_pathBuilder ? g_pathBuilder(kind, name) : game_sound_path(kind, name);
    auto buffer = std::make_shared<buffer_t>();
    // Missing files are common (not every line is voiced): keep them out of the log.
    int was_enabled = DebugLogEnabled.exchange(0);
    buffer->bytes = DecodeSoundFile(path.c_str(), &buffer->format, &buffer->samples, 0, gain);
    // Puts back the previous state instead of switching logging on, in case it was off before.
    DebugLogEnabled.store(was_enabled);
    if (buffer->bytes == 0)
        return nullptr;
    buffer->name = std::make_shared<const std::wstring>(key);
    buffer->kind = kind;
    buffer->flag = flag;
    // 88200 bytes at 176400 bytes per second last 0.5 seconds. Without a byte rate, the smallest
    // normal positive double keeps the duration above zero.
    buffer->duration = buffer->format.avgBytesPerSec ? double(buffer->bytes) / buffer->format.avgBytesPerSec : DBL_MIN;
    entry.buffer = buffer;
    entry.lastUse = GetClockSeconds();
    if (map.size() > kCacheLimit) {
        auto oldest = map.end();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // The buffer just loaded must not be the one thrown out. Evicting an entry drops only
            // the cache's reference; holders of the shared pointer keep the samples.
            if (it->first == key)
                continue;
            if (oldest == map.end() || it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        }
        if (oldest != map.end())
            map.erase(oldest);
    }
    return buffer;
}

float effective_gain(buffer_t& buffer, float gain)
{
    // Remembers the result for the last gain only; a NaN in gainCache means nothing has been
    // worked out yet.
    if (gain == buffer.gainKey && !std::isnan(buffer.gainCache))
        return buffer.gainCache;
    float e = 0.0f;
    const bool named = buffer.name && !buffer.name->empty();
    if (gain <= 0.0f) {
        e = 0.0f;
    } else if (buffer.kind == 1) {
        e = (::sound::DuckedLevel(::sound::levels().effectLevel) <= 0 || !named) ? 0.0f : gain;
    } else if (buffer.kind == 2) {
        if (::sound::DuckedLevel(::sound::levels().voiceLevel) > 0 && named) {
            // The voice's own volume is a percentage: gain 0.8 with a volume of 50 gives 0.4.
            int v = ::sound::VoiceVolumeOf(buffer.name->c_str(), buffer.flag);
            e = v > 0 ? gain * float(v) / 100.0f : 0.0f;
        }
    }
    buffer.gainCache = e;
    buffer.gainKey = gain;
    return e;
}

bool play_buffer(const buffer_ptr& buffer, float gain, float pan, int level, std::vector<DSSound*>* list)
{
    if (!buffer || !buffer->samples)
        return false;
    float e = effective_gain(*buffer, gain);
    if (e <= 0.0f)
        return false;
    const uint32_t flags = pan != 0.0f ? (DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN) : DSBCAPS_CTRLVOLUME;
    // DirectSound volume runs from -10000 for silence to 0 for full, so a level of 10000 becomes
    // 0.
    const int dsVolume = level - 10000;
    // A DirectSound buffer can't be louder than its samples, so a gain above 1 is played as two
    // copies at half the gain each: 1.5 becomes two at 0.75.
    const int count = e > 1.0f ? 2 : 1;
    const float each = e > 1.0f ? e * 0.5f : e;
    bool played = false;
    for (int i = 0; i < count; ++i) {
        DSSound* s = create_sound(*buffer, flags, each, pan, dsVolume);
        if (!s)
            continue;
        // Without a list the sound cleans itself up after playing. With one, each started sound
        // goes into the list together with its reference, which the caller has to release.
        if (!list) {
            played |= SUCCEEDED(s->PlayAndRelease());
        } else if (SUCCEEDED(s->Play(false))) {
            list->push_back(s);
            played = true;
        } else {
            s->Release();
        }
    }
    return played;
}

buffer_ptr play(const wchar_t* name, float gain, float pan, std::vector<DSSound*>* list)
{
    if (!name)
        return nullptr;
    int32_t kind = 1;
    // The star means the opposite of what it does in voice records: here it selects the voice
    // folder, while voice_name_kind takes it for the sound folder.
    if (*name == L'*') {
        kind = 2;
        ++name;
    }
    // Starred voice names also play at the effect level, though effective_gain still silences them
    // when the voice level is 0.
    const int level = ::sound::DuckedLevel(::sound::levels().effectLevel);
    if (gain <= 0.0f || level < 1 || !*name)
        return nullptr;
    buffer_ptr buffer = get_buffer(kind, name, 0);
    return play_buffer(buffer, gain, pan, level, list) ? buffer : nullptr;
}

buffer_ptr play_named(int32_t kind, const wchar_t* name, uint8_t flag, float gain, float pan)
{
    buffer_ptr buffer = get_buffer(kind, name, flag);
    return play_buffer(buffer, gain, pan, ::sound::DuckedLevel(::sound::levels().voiceLevel), nullptr) ? buffer
                                                                                                       : nullptr;
}

bool voice_audible(const voiceinf_t& record, float gain)
{
    std::wstring name = record.file_name(0);
    int32_t kind = voice_name_kind(name);
    if (gain <= 0.0f || ::sound::DuckedLevel(::sound::levels().voiceLevel) <= 0 || name.empty())
        return false;
    // Only files from the voice folder have a volume of their own to check; starred names passed
    // the level test above and count as audible.
    if (kind == 2) {
        int v = ::sound::VoiceVolumeOf(name.c_str(), record.flags() & 1);
        return v > 0 && gain * float(v) / 100.0f > 0.0f;
    }
    return true;
}

buffer_ptr play_voice_record(const voiceinf_t& record, float gain, float pan)
{
    if (!voice_audible(record, gain))
        return nullptr;
    // The record's percentage comes first and the voice's own volume is applied later in
    // effective_gain: gain 1.0, record 80 and voice 50 end at 0.4.
    const float g = gain * float(record.volume_percent()) / 100.0f;
    const uint8_t flag = record.flags() & 1;
    // Each alternative gets its own draw; a chosen one that fails to play falls back to the main.
    uint32_t n = 0;
    for (int which = 2; which >= 1; --which) {
        std::wstring name = record.file_name(which);
        if (name.empty())
            continue;
        // n is set by the first alternative found and then kept. With both present it is 3, so the
        // second is chosen 6 times in 9, the first 2 in 9 and the main file 1 in 9. With only the
        // first present, n is 2 and the odds are even.
        if (n == 0)
            n = 1 + uint32_t(which);
        if (voice_random_below(n) != 0) {
            int32_t kind = voice_name_kind(name);
            if (buffer_ptr b = play_named(kind, name.c_str(), flag, g, pan))
                return b;
        }
    }
    std::wstring main = record.file_name(0);
    int32_t kind = voice_name_kind(main);
    return play_named(kind, main.c_str(), flag, g, pan);
}

const voiceinf_t* find_voice(int32_t id, int32_t sub, int32_t group)
{
    voice_table_t& table = voice_table();
    table.ensure_loaded();
    return table.find(voice_entry_t{id, sub, group}.key());
}

buffer_ptr play_voice_entry(const voice_entry_t& entry, float gain, float pan)
{
    if (entry.id == 0 || entry.group == 0 || gain <= 0.0f ||
        ::sound::DuckedLevel(::sound::levels().voiceLevel) <= 0)
        return nullptr;
    const voiceinf_t* record = find_voice(entry.id, entry.sub, entry.group);
    return record ? play_voice_record(*record, gain, pan) : nullptr;
}

void build_group_weights(const voiceinf_t* first, const voiceinf_t* last)
{
    int32_t largest = 0;
    for (const voiceinf_t* r = first; r != last; ++r)
        largest = std::max<int32_t>(largest, r->group());
    // Holds at least one element even for an empty table, so an empty vector means "not built
    // yet".
    g_groupWeights.assign(size_t(largest) + 1, 0);
    // Records with id 0 describe a group rather than a line: their weight is the sort key for the
    // whole group.
    for (const voiceinf_t* r = first; r != last; ++r)
        if (r->id() == 0)
            g_groupWeights[r->group()] = r->weight();
}

std::vector<const voiceinf_t*> order_voice_candidates(std::vector<const voiceinf_t*> records)
{
    if (g_groupWeights.empty())
        build_group_weights(voice_table().begin(), voice_table().end());
    // A Fisher-Yates shuffle. It has to come before the sort so that candidates of equal weight
    // don't favour their order in the request.
    for (size_t i = 1; i < records.size(); ++i) {
        size_t j = voice_random_below(uint32_t(i + 1));
        if (j != i)
            std::swap(records[i], records[j]);
    }
    auto weight = [](const voiceinf_t* r) {
        return r->group() < g_groupWeights.size() ? g_groupWeights[r->group()] : 0;
    };
    // The lowest weight comes first and is tried first; groups without a weight count as 0.
    std::sort(records.begin(), records.end(),
              [&](const voiceinf_t* a, const voiceinf_t* b) { return weight(a) < weight(b); });
    return records;
}

voice_t play_voice(const std::vector<voice_entry_t>& entries, float gain, float pan)
{
    voice_t result;
    if (entries.empty())
        return result;
    // A single request reports its id, sub and group even when nothing played, whereas a list
    // fills them in only for the voice that started.
    if (entries.size() == 1) {
        result.buffer = play_voice_entry(entries[0], gain, pan);
        result.id = entries[0].id;
        result.sub = entries[0].sub;
        result.group = entries[0].group;
        return result;
    }
    if (gain <= 0.0f || ::sound::DuckedLevel(::sound::levels().voiceLevel) <= 0)
        return result;
    std::vector<const voiceinf_t*> records;
    for (const voice_entry_t& e : entries)
        if (const voiceinf_t* r = find_voice(e.id, e.sub, e.group))
            records.push_back(r);
    if (records.empty())
        return result;
    if (records.size() > 1)
        records = order_voice_candidates(std::move(records));
    for (const voiceinf_t* r : records) {
        if (buffer_ptr b = play_voice_record(*r, gain, pan)) {
            result.buffer = b;
            result.id = int16_t(r->id());
            result.sub = int8_t(r->sub());
            result.group = int8_t(r->group());
            return result;
        }
        if (records.size() == 1)
            break;
    }
    return result;
}

void seed_voice_random(uint32_t seed) { g_voiceRandom = seed ? seed : kVoiceRandomFallback; }

uint32_t voice_random_word()
{
    // Zero marks an unseeded generator. The shifts and xors below never turn a nonzero state into
    // zero, so seeding happens once until ResetVoiceState.
    if (g_voiceRandom == 0)
        seed_voice_random(data::seed_from_global_random());
    uint32_t x = g_voiceRandom;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    g_voiceRandom = x;
    // Dropping the lowest bit leaves 31 bits, the range voice_random_below works with.
    return x >> 1;
}

uint32_t voice_random_below(uint32_t n)
{
    // Returns without a draw, so the sequence doesn't advance when there is no choice to make.
    if (n <= 1)
        return 0;
    const uint32_t range = 0x7FFFFFFFu;
    const uint32_t scaling = range / n;
    const uint32_t past = n * scaling;
    uint32_t r;
    // Words past the last full multiple are drawn again, so each result is equally likely. For n =
    // 3, scaling is 715827882 and past is 2147483646, so only the top two values are rejected. n
    // must not exceed 0x7FFFFFFF: scaling would be 0 and the loop would never end.
    do
        r = voice_random_word();
    while (r >= past);
    return r / scaling;
}

size_t sound_cache_size()
{
    scoped_critical_section lock(cache_lock());
    return cache().size();
}

bool sound_cache_holds(const wchar_t* name)
{
    scoped_critical_section lock(cache_lock());
    auto it = cache().find(lower(name));
    // An entry alone proves nothing, since a failed load leaves one without a buffer.
    return it != cache().end() && it->second.buffer;
}

void ResetSoundCache()
{
    scoped_critical_section lock(cache_lock());
    cache().clear();
}

void ResetVoiceState()
{
    g_groupWeights.clear();
    g_voiceRandom = 0;
}

size_t voice_group_count() { return g_groupWeights.size(); }

void ResetSoundsForNewGame()
{
    // The sound lock is taken before the cache lock. Code that holds the cache lock must not go on
    // to take the sound lock, or two threads could block each other.
    scoped_critical_section lock(GetSoundLock());
    ResetSoundCache();
    // The voice generator keeps its sequence: it is seeded once a run.
    g_groupWeights.clear();
}

} // namespace tovel::sound
