// Decoders of the player's own files: the key configuration and the read and choice histories.
#include "input_audio/input/key_config.h"
#include "script_scene/history/read_history.h"
#include "tests/fuzz/fuzz.h"

namespace fuzz {

namespace {

// Key configuration: a refused image leaves the configuration untouched; an accepted one encodes
// to an image that decodes to the same encoding.
int64_t decode_keycfg(const uint8_t* data, size_t size)
{
    // The configuration starts at its default and is encoded before decoding, so the refusal check
    // compares two encoded images rather than single fields.
    tovel::data::KEYCFG config;
    const Bytes before = tovel::data::KEYCFG::encode(config);
    if (!tovel::data::KEYCFG::decode(data, size, config)) {
        if (tovel::data::KEYCFG::encode(config) != before)
            fuzz_fail("a refused key configuration changed the configuration");
        return -1;
    }
    // The input itself need not equal this image, since an accepted file may encode differently
    // from how it came in. Only from here on must encoding and decoding repeat exactly.
    const Bytes first = tovel::data::KEYCFG::encode(config);
    tovel::data::KEYCFG again;
    if (!tovel::data::KEYCFG::decode(first.data(), first.size(), again))
        fuzz_fail("the re-encoded key configuration is refused");
    if (tovel::data::KEYCFG::encode(again) != first)
        fuzz_fail("the re-encoded key configuration differs");
    // The size of the encoded image is the result of an accepted input; -1 is kept for a refused
    // one.
    return int64_t(first.size());
}

std::vector<Bytes> seeds_keycfg(const SeedPlaces& places)
{
    std::vector<Bytes> out = read_matching(places.root + "/tests/input_audio/data/keyconfig", "*.dat");
    // The encoded default configuration is added last, so there is a seed even when the folder
    // gives no files.
    out.push_back(tovel::data::KEYCFG::encode(tovel::data::KEYCFG{}));
    return out;
}

// Histories: the entries read before damage are whole; building an image of what was read and
// parsing it gives the same entries.
int64_t decode_read_history(const uint8_t* data, size_t size)
{
    std::vector<ReadEntry> entries;
    // Entries are used even when whole is false: whatever was read before the damage still has to
    // survive a rebuild and a second parse.
    const bool whole = ParseReadHistoryImage(data, size, entries);
    const Bytes image = BuildReadHistoryImage(entries);
    std::vector<ReadEntry> again;
    if (!ParseReadHistoryImage(image.data(), image.size(), again))
        fuzz_fail("the rebuilt read history does not parse");
    // The counts are compared before the loop, which runs to the size of one list and indexes
    // both.
    if (again.size() != entries.size())
        fuzz_fail("the rebuilt read history has another entry count");
    for (size_t i = 0; i < again.size(); ++i)
        if (again[i].name != entries[i].name || again[i].bits != entries[i].bits)
            fuzz_fail("a rebuilt read-history entry differs");
    // A damaged image gives -1 however many entries it yielded; a whole one gives its entry count,
    // capped at 1000.
    return whole ? int64_t(std::min<size_t>(entries.size(), 1000)) : -1;
}

std::vector<Bytes> seeds_read_history(const SeedPlaces&)
{
    // The three entries cover a two-byte bit field, an empty one, and a name outside ASCII with
    // five bytes.
    std::vector<ReadEntry> entries{{L"trial", {0xFF, 0x01}}, {L"_global", {}}, {L"\u65e5\u672c", {1, 2, 3, 4, 5}}};
    return {BuildReadHistoryImage(entries), BuildReadHistoryImage({})};
}

// Follows the same steps as the read history, but compares the selects lists of each entry instead
// of its bits.
int64_t decode_choice_history(const uint8_t* data, size_t size)
{
    std::vector<ChoiceEntry> entries;
    const bool whole = ParseChoiceHistoryImage(data, size, entries);
    const Bytes image = BuildChoiceHistoryImage(entries);
    std::vector<ChoiceEntry> again;
    if (!ParseChoiceHistoryImage(image.data(), image.size(), again))
        fuzz_fail("the rebuilt choice history does not parse");
    if (again.size() != entries.size())
        fuzz_fail("the rebuilt choice history has another entry count");
    for (size_t i = 0; i < again.size(); ++i)
        if (again[i].name != entries[i].name || again[i].selects != entries[i].selects)
            fuzz_fail("a rebuilt choice-history entry differs");
    return whole ? int64_t(std::min<size_t>(entries.size(), 1000)) : -1;
}

std::vector<Bytes> seeds_choice_history(const SeedPlaces&)
{
    // The first entry holds three lists with an empty one in the middle; the second holds no list
    // at all.
    std::vector<ChoiceEntry> entries{{L"trial", {{0, 1}, {}, {2}}}, {L"x", {}}};
    return {BuildChoiceHistoryImage(entries), BuildChoiceHistoryImage({})};
}

const Registrar keycfg{{"keycfg", decode_keycfg, seeds_keycfg, nullptr}};
const Registrar read_history{{"read_history", decode_read_history, seeds_read_history, nullptr}};
const Registrar choice_history{{"choice_history", decode_choice_history, seeds_choice_history, nullptr}};

} // namespace

} // namespace fuzz
