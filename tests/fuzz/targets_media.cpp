// Decoders of pictures and language data: sprite files and the language documents.
#include <string>

#include "graphics/sprite/sprite_file.h"
#include "locale/language/language_data.h"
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
    const std::wstring path = scratch_file(data, size, L".bin");
    DocumentResult result = LoadLanguageDocument(path.c_str());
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

const Registrar sprite{{"sprite", decode_sprite, seeds_sprite, nullptr}};
const Registrar language{{"language", decode_language, seeds_language, nullptr}};

} // namespace

} // namespace fuzz
