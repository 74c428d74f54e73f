// Decoders of pictures, sounds and language data: sprite files, sound files, the speaker name
// table and the language documents.
#include <windows.h>

#include <algorithm>
#include <string>

#include "graphics/sprite/sprite_file.h"
#include "input_audio/sound/sound_decode.h"
#include "locale/language/language_data.h"
#include "script_scene/message/speaker_names.h"
#include "tests/fuzz/fuzz.h"

namespace fuzz {

namespace {

int64_t decode_sprite(const uint8_t* data, size_t size)
{
    SpriteFileContents contents;
    std::string reason;
    int cues = 0;
    const bool ok = ParseSpriteFile(data, size, [&](const std::string&) { return cues < 64 ? cues++ : -1; },
                                    &contents, &reason);
    if (!ok) {
        if (reason.empty())
            fuzz_fail("a refused sprite file gave no reason");
        return -1;
    }
    return int64_t(std::min<size_t>(contents.parts.size() + contents.animations.size() * 100, 100000));
}

std::vector<Bytes> seeds_sprite(const SeedPlaces& places)
{
    std::vector<Bytes> out;
    for (const char* folder : {"/bmp", "/bmp/sprite", "/sprite", "/script"})
        for (Bytes& b : read_matching(places.data + folder, "*.sp?"))
            out.push_back(std::move(b));
    return out;
}

// Language documents: one CBOR item filling the whole file.
int64_t decode_language(const uint8_t* data, size_t size)
{
    DocumentResult result = ParseLanguageDocument(std::vector<uint8_t>(data, data + size));
    if (!result.value) {
        if (result.error.empty())
            fuzz_fail("a refused language document gave no error text");
        return -1;
    }
    return int64_t(result.value->size());
}

std::vector<Bytes> seeds_language(const SeedPlaces& places)
{
    std::vector<Bytes> out = read_matching(places.data + "/../release_data", "lang_*.bin");
    for (Bytes& b : read_matching(places.data + "/lang", "*.bin"))
        out.push_back(std::move(b));
    return out;
}

// Sound files (WAVE, Ogg Vorbis, MPEG audio): a refused file hands out no block; an accepted one
// hands out a block of the size it answers.
int64_t decode_sound(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return -1;
    sound::PcmFormat format;
    void* samples = nullptr;
    const uint32_t bytes = DecodeSoundData(L"fuzz", data, uint32_t(size), &format, &samples, 0, 0.5f);
    if (!bytes) {
        if (samples) {
            LocalFree(samples);
            fuzz_fail("a refused sound file handed out a sample block");
        }
        return -1;
    }
    if (!samples)
        fuzz_fail("an accepted sound file handed out no samples");
    // The whole block is there to be read (the sound buffer copies all of it).
    volatile uint8_t last = static_cast<const uint8_t*>(samples)[bytes - 1];
    (void)last;
    LocalFree(samples);
    return int64_t(format.formatTag) * 1000 + int64_t(format.channels) * 100 + format.bitsPerSample;
}

std::vector<Bytes> seeds_sound(const SeedPlaces& places)
{
    std::vector<Bytes> out;
    for (Bytes& b : read_matching(places.data + "/sound", "ef0*.wav"))
        if (b.size() <= 64 * 1024 && out.size() < 4)
            out.push_back(std::move(b));
    for (Bytes& b : read_matching(places.data + "/voice", "*.ogg"))
        if (out.size() < 8)
            out.push_back(std::move(b));
    for (Bytes& b : read_matching(places.root + "/tests/input_audio/data", "*.ogg"))
        out.push_back(std::move(b));
    return out;
}

// The speaker name table: every whole record is kept (record 0 at least), each text within its
// 32 code units, and a format shows the name once.
int64_t decode_speaker_names(const uint8_t* data, size_t size)
{
    const std::vector<SpeakerName> names = ParseSpeakerNames(data, size);
    const size_t records = size / 136;
    if (names.empty() || (records && names.size() != records))
        fuzz_fail("the table does not hold one entry a whole record");
    for (const SpeakerName& n : names) {
        if (n.name.size() > 32 || n.format.size() > 32)
            fuzz_fail("a speaker name or format is longer than its record holds");
        // The shown text: the format with one name put in.
        if (FormatSpeakerName(n, L"Hero").size() > std::max<size_t>(n.format.size(), 4) + 4)
            fuzz_fail("a speaker format showed more than one name");
    }
    return records ? int64_t(std::min<size_t>(names.size(), 1000)) : -1;
}

std::vector<Bytes> seeds_speaker_names(const SeedPlaces& places)
{
    return read_matching(places.data + "/data", "mainName.dat");
}

const Registrar sprite{{"sprite", decode_sprite, seeds_sprite, nullptr}};
const Registrar language{{"language", decode_language, seeds_language, nullptr}};
const Registrar sound_file{{"sound", decode_sound, seeds_sound, nullptr}};
const Registrar speaker_names{{"speaker_names", decode_speaker_names, seeds_speaker_names, nullptr}};

} // namespace

} // namespace fuzz
