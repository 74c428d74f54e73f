#include "input_audio/input/key_config.h"

#include "data/values.h"
#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/files/safe_save.h"
#include "foundation/log/debug_log.h"
#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_info.h"
#include "input_audio/input/key_names.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace tovel::data {
namespace {

using overlap_t = KEYCFG::overlapable_t::overlap_t;

bool key_down(const std::uint8_t* table, std::int32_t code)
{
    if (code <= 0 || code > 255)
        return false;
    if (table[code] & 0x80)
        return true;
    const int twin = tovel::input_info::LeftRightTwin(code);
    return twin != 0 && (table[twin] & 0x80);
}

bool button_down(const std::uint8_t* buttons, std::int32_t code)
{
    return code >= 1 && code <= 127 && (buttons[code - 1] & 0x80);
}

// Down before and up now; for a key, either twin counts as the key.
bool released_now(std::int32_t kind, std::int32_t code)
{
    const ::input::InputState& s = ::input::GetInputState();
    if (kind == KEYCFG::kind_keyboard)
        return key_down(s.prevKeys, code) && !key_down(s.keys, code);
    return button_down(s.padPrev.rgbButtons, code) && !button_down(s.pad.rgbButtons, code);
}

bool kind_enabled(std::int32_t kind, KEYCFG::enables_t enables)
{
    return kind == KEYCFG::kind_keyboard ? enables.keyboard : enables.pad;
}

struct default_binding_t {
    std::uint8_t key;
    std::uint8_t pad; // button index + 1
};
constexpr default_binding_t kDefaults[KEYCFG::kSlotCount] = {
    {162, 2}, {13, 1},  {32, 3}, {0, 0},  {160, 5}, {9, 4},  // 1, 2, 3, 4, 5, 6a
    {9, 4},   {32, 3},  {36, 0}, {35, 6}, {33, 7},  {34, 0}, // 6b, 7 to 11
    {45, 0},  {46, 0},  {0, 0},                              // 12 to 14
    {49, 0},  {50, 0},  {51, 0}, {52, 0}, {53, 0},  {54, 0}, {55, 0}, {56, 0}, {57, 0}, {48, 0}, // N1 to N10
};
static_assert(sizeof kDefaults / sizeof kDefaults[0] == KEYCFG::kSlotCount);

// Keys a command may never take: mouse buttons, locks and modes, Escape, the Windows and
// application keys, the function keys, right Alt and the browser and media keys.
bool unbindable_key(std::int32_t code)
{
    static constexpr std::int32_t kSingles[] = {1, 2, 4, 5, 6, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31,
                                                44, 91, 92, 93, 95, 144, 145, 164, 165};
    static_assert(sizeof kSingles / sizeof kSingles[0] == 26);
    if (std::find(std::begin(kSingles), std::end(kSingles), code) != std::end(kSingles))
        return true;
    return (code >= 112 && code <= 126) || (code >= 166 && code <= 183);
}

bool g_instance_loaded = false;

KEYCFG& storage()
{
    static KEYCFG config{KEYCFG::empty};
    return config;
}

std::int32_t pack_key_bytes(const std::uint8_t keys[4])
{
    return std::int32_t(std::uint32_t(keys[0]) | std::uint32_t(keys[1]) << 8 | std::uint32_t(keys[2]) << 16 |
                        std::uint32_t(keys[3]) << 24);
}

void unpack_key_bytes(std::int32_t word, std::uint8_t keys[4])
{
    for (int i = 0; i < 4; ++i)
        keys[i] = std::uint8_t(std::uint32_t(word) >> (8 * i));
}

} // namespace

// One binding ----------------------------------------------------------------------------------

std::int32_t KEYCFG::overlapable_t::word() const
{
    return std::int32_t(std::uint32_t(key) | std::uint32_t(pad) << 8 | std::uint32_t(reserved[0]) << 16 |
                        std::uint32_t(reserved[1]) << 24);
}

void KEYCFG::overlapable_t::set_word(std::int32_t word)
{
    const std::uint32_t w = std::uint32_t(word);
    key = std::uint8_t(w);
    pad = std::uint8_t(w >> 8);
    reserved[0] = std::uint8_t(w >> 16);
    reserved[1] = std::uint8_t(w >> 24);
}

bool KEYCFG::overlapable_t::is_code_held(std::int32_t kind, std::int32_t code) const
{
    const ::input::InputState& s = ::input::GetInputState();
    if (kind == kind_keyboard)
        return key_down(s.keys, code);
    if (kind == kind_pad)
        return button_down(s.pad.rgbButtons, code);
    return false;
}

bool KEYCFG::overlapable_t::is_key_pressed() const
{
    const ::input::InputState& s = ::input::GetInputState();
    return key != 0 && key_down(s.keys, key) && !key_down(s.prevKeys, key);
}

bool KEYCFG::overlapable_t::is_pad_pressed() const
{
    const ::input::InputState& s = ::input::GetInputState();
    return button_down(s.pad.rgbButtons, pad) && !button_down(s.padPrev.rgbButtons, pad);
}

bool KEYCFG::overlapable_t::is_pressed(std::int32_t kind) const
{
    if (kind == kind_keyboard)
        return is_key_pressed();
    if (kind == kind_pad)
        return is_pad_pressed();
    return false;
}

void KEYCFG::overlapable_t::set_overlap_state(std::int32_t kind, std::int16_t value)
{
    for (std::int32_t k : {kind_keyboard, kind_pad})
        if (kind == kind_both || kind == k)
            for (auto& o : overlaps(k))
                o->state = value;
}

KEYCFG::test_result_t KEYCFG::overlapable_t::test_device(std::int32_t kind, bool enabled) const
{
    if (!enabled)
        return {false, false};
    const overlaps_t& list = overlaps(kind);
    if (list.empty())
        return {is_pressed(kind), false};
    // A shared control fires on release, and only when the press was not used by the other
    // command.
    const overlap_t& first = *list.front();
    if (first.state == 1 && released_now(kind, first.code))
        return {true, true};
    return {false, true};
}

KEYCFG::test_result_t KEYCFG::overlapable_t::test_binding(enables_t enables, bool force)
{
    test_result_t result;
    if (force) {
        result = {true, false};
    } else {
        test_result_t keyboard = test_device(kind_keyboard, enables.keyboard);
        if (keyboard.fired)
            result = keyboard;
        if (!result.fired && enables.pad) {
            if (pad_overlaps.empty()) {
                result.fired = is_pad_pressed();
            } else {
                const overlap_t& first = *pad_overlaps.front();
                if (first.state == 1) {
                    if (is_code_held(kind_pad, first.code))
                        return result; // still waiting for the release: the states stay
                    if (released_now(kind_pad, first.code))
                        result = {true, true};
                }
            }
        }
    }
    if (result.fired) {
        set_overlap_state(kind_both, 0);
        return result;
    }
    for (std::int32_t kind : {kind_keyboard, kind_pad}) {
        const bool enabled = kind_enabled(kind, enables);
        for (auto& o : overlaps(kind)) {
            if (enabled && is_code_held(kind, o->code)) {
                if (o->state == 0)
                    o->state = 1;
            } else {
                o->state = 0;
            }
        }
    }
    return result;
}

void KEYCFG::overlapable_t::update_overlaps(std::int32_t kind, bool enabled, bool reset)
{
    for (auto& o : overlaps(kind)) {
        if (reset || !enabled || !is_code_held(kind, o->code))
            o->state = 0;
        else if (o->state == 0)
            o->state = 1;
    }
}

void KEYCFG::overlapable_t::consume_overlaps(std::int32_t kind, bool keep)
{
    if (keep)
        return;
    for (auto& o : overlaps(kind))
        if (o->state != 2 && is_code_held(kind, o->code))
            o->state = 2;
}

bool KEYCFG::overlapable_t::pressed_or_consume(enables_t enables)
{
    if ((enables.keyboard && is_key_pressed()) || (enables.pad && is_pad_pressed()))
        return true;
    consume_overlaps(kind_keyboard, false);
    consume_overlaps(kind_pad, false);
    return false;
}

bool KEYCFG::overlapable_t::held_or_consume(std::int32_t kind, enables_t enables, bool force)
{
    if (kind == kind_both)
        return held_any_or_consume(enables, force);
    const bool held = force || (kind_enabled(kind, enables) && is_code_held(kind, code(kind)));
    if (!held)
        consume_overlaps(kind, false);
    return held;
}

bool KEYCFG::overlapable_t::held_any_or_consume(enables_t enables, bool force)
{
    if (force || (enables.keyboard && is_code_held(kind_keyboard, key)) || (enables.pad && is_code_held(kind_pad, pad)))
        return true;
    consume_overlaps(kind_keyboard, false);
    consume_overlaps(kind_pad, false);
    return false;
}

void KEYCFG::overlapable_t::consume_held(std::int32_t kind, enables_t enables)
{
    const bool enabled = kind_enabled(kind, enables);
    for (auto& o : overlaps(kind))
        if (o->state != 2)
            o->state = enabled && is_code_held(kind, o->code) ? 2 : 0;
}

void KEYCFG::overlapable_t::consume_held_both(enables_t enables)
{
    consume_held(kind_keyboard, enables);
    consume_held(kind_pad, enables);
}

// The configuration ------------------------------------------------------------------------------

KEYCFG::KEYCFG()
{
    for (int i = 0; i < kSlotCount; ++i) {
        slots_[size_t(i)].key = kDefaults[i].key;
        slots_[size_t(i)].pad = kDefaults[i].pad;
    }
    const std::uint8_t arrows[4] = {37, 38, 39, 40};
    std::copy(std::begin(arrows), std::end(arrows), direction_keys);
    rebuild_overlaps();
}

KEYCFG::KEYCFG(empty_t) {}

KEYCFG::overlapable_t* KEYCFG::find(std::int32_t id)
{
    for (int i = 0; i < kSlotCount; ++i)
        if (kSlotIds[size_t(i)] == id)
            return &slots_[size_t(i)];
    return nullptr;
}

const KEYCFG::overlapable_t* KEYCFG::find(std::int32_t id) const { return const_cast<KEYCFG*>(this)->find(id); }

void KEYCFG::assign(KEYCFG&& other)
{
    slots_ = std::move(other.slots_);
    std::copy(std::begin(other.direction_keys), std::end(other.direction_keys), direction_keys);
    std::copy(std::begin(other.diagonal_keys), std::end(other.diagonal_keys), diagonal_keys);
}

void KEYCFG::rebuild_overlaps()
{
    for (overlapable_t& s : slots_) {
        s.key_overlaps.clear();
        s.pad_overlaps.clear();
    }
    for (int si = 0; si < kSystemSlots; ++si) {
        overlapable_t& system = slots_[size_t(si)];
        for (std::int32_t kind : {kind_keyboard, kind_pad}) {
            const std::int32_t code = system.code(kind);
            if (code == 0)
                continue;
            for (int gi = kSystemSlots; gi < kSlotCount; ++gi) {
                // 6a and 6b are one command and never hold each other back.
                if (kSlotIds[size_t(gi)] == kSlotIds[size_t(si)])
                    continue;
                overlapable_t& game = slots_[size_t(gi)];
                if (game.code(kind) != code)
                    continue;
                auto link = std::make_shared<overlap_t>(overlap_t{std::int16_t(code), 0});
                system.overlaps(kind).push_back(link);
                game.overlaps(kind).push_back(link);
            }
        }
    }
}

std::pair<std::int32_t, std::vector<std::int32_t>> KEYCFG::check_key(std::int32_t id, std::int32_t code) const
{
    if (code == 0)
        return {-1, {}};
    if (unbindable_key(code))
        return {0, {}};
    // A right-hand key is stored as its left twin, so it meets the bindings of that twin.
    const std::int32_t stored = normalise_key(code);
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 4; ++i) {
        if (direction_keys[i] == stored)
            ids.push_back(50 + i);
        if (diagonal_keys[i] == stored)
            ids.push_back(54 + i);
    }
    if (id >= 100 && id <= 109 && (code == 8 || code == 27 || code == 32))
        return {0, {}};
    for (const std::int32_t user : binding_users(kind_keyboard, id, stored))
        ids.push_back(user);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return {1, std::move(ids)};
}

std::vector<std::int32_t> KEYCFG::binding_users(std::int32_t kind, std::int32_t id, std::int32_t code) const
{
    std::vector<std::int32_t> ids;
    // The commands of a group share no code: 1-5 with the first 6; 7-14 and N1-N10 with the
    // second 6. Command 6 itself meets nobody; any other command searches every slot. Code 0 is
    // no binding, which nobody uses.
    int first = 0, last = kSlotCount; // slots searched: [first, last)
    if (id == 6 || code == 0)
        return ids;
    if (id >= 1 && id <= 5)
        last = kSystemSlots;
    else if ((id >= 7 && id <= 14) || (id >= 100 && id <= 109))
        first = kSystemSlots;
    for (int i = first; i < last; ++i)
        if (std::int16_t(slots_[size_t(i)].code(kind)) == std::int16_t(code))
            ids.push_back(kSlotIds[size_t(i)]);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<std::wstring> KEYCFG::slot_names(std::int32_t kind, std::int32_t code, const std::vector<int>& picked) const
{
    std::vector<std::wstring> names;
    auto add = [&](std::wstring name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    if (code == 0)
        return names;
    if (kind == kind_keyboard && code >= 50 && code <= 57) {
        const std::uint8_t key = code < 54 ? direction_keys[code - 50] : diagonal_keys[code - 54];
        if (key != 0)
            add(key_name_text(key));
        return names;
    }
    for (int i : picked) {
        const overlapable_t& s = slots_[size_t(i)];
        if (kind == kind_keyboard && s.key != 0)
            add(key_name_text(s.key));
        else if (kind == kind_pad && s.pad != 0)
            add(GetPadButtonName(int(s.pad) - 1));
    }
    return names;
}

shared_wstring KEYCFG::join_names(const std::vector<std::wstring>& names) const
{
    if (names.empty())
        return shared_wstring();
    std::wstring text = names.front();
    for (size_t i = 1; i < names.size(); ++i)
        text += L" / " + names[i];
    return make_shared_wstring(text);
}

KEYCFG::enables_t KEYCFG::make_enables(bool flag)
{
    // A held trigger switches the pad side of a binding off.
    return {flag, flag && ::input::input_device_mode() == 0};
}

std::uint8_t KEYCFG::normalise_key(std::int32_t code)
{
    switch (code) {
    case 92: return 91;
    case 161: return 160;
    case 163: return 162;
    case 165: return 164;
    default: return std::uint8_t(code);
    }
}

// The file ----------------------------------------------------------------------------------------

std::wstring KEYCFG::file_path() { return CreateWriteFileName(WriteFolderTable, kWriteSave, kFileNumber); }

std::vector<std::uint8_t> KEYCFG::encode(const KEYCFG& config)
{
    std::vector<std::int32_t> ids = {-1, -2};
    std::vector<std::int32_t> words = {pack_key_bytes(config.direction_keys), pack_key_bytes(config.diagonal_keys)};
    for (int i = 0; i < kSlotCount; ++i) {
        ids.push_back(kSlotIds[size_t(i)]);
        words.push_back(config.slots_[size_t(i)].word());
    }
    encoder_t root = encoder_create_array(false);
    {
        encoder_t a = pack_begin_array(root);
        for (std::int32_t id : ids)
            pack_int(a, id);
        pack_end_array(a);
    }
    {
        encoder_t a = pack_begin_array(root);
        for (size_t i = 0; i < ids.size(); ++i)
            pack_uint(a, 0);
        pack_end_array(a);
    }
    {
        encoder_t a = pack_begin_array(root);
        for (std::int32_t w : words)
            pack_int(a, w);
        pack_end_array(a);
    }
    return encoder_finish(root);
}

bool KEYCFG::decode(const std::uint8_t* data, std::size_t size, KEYCFG& out)
{
    if (!data || size == 0)
        return false;
    const std::uint8_t* cursor = data;
    packed_value_t root = decode_value(cursor, data + size, false);
    const packed_value_t::array_t* top = root.array();
    if (!top || top->size() < 3)
        return false;
    const packed_value_t::array_t* ids = (*top)[0].array();
    const packed_value_t::array_t* seconds = (*top)[1].array();
    const packed_value_t::array_t* words = (*top)[2].array();
    if (!ids || !seconds || !words || seconds->size() < ids->size() || words->size() < ids->size())
        return false;

    // The first entry of an {id, second key} pair counts.
    std::map<std::pair<std::int32_t, std::uint32_t>, std::int32_t> entries;
    for (size_t i = 0; i < ids->size(); ++i) {
        const std::int32_t id = value_to_int((*ids)[i], 0);
        if (id == 0)
            continue;
        const std::uint32_t second = value_to_uint((*seconds)[i], 0u);
        entries.emplace(std::make_pair(id, second), value_to_int((*words)[i], 0));
    }
    auto word_of = [&](std::int32_t id, std::int32_t& word) {
        auto it = entries.find({id, 0u});
        if (it == entries.end())
            return false;
        word = it->second;
        return true;
    };

    KEYCFG config{empty};
    std::int32_t word = 0;
    if (word_of(-1, word))
        unpack_key_bytes(word, config.direction_keys);
    if (word_of(-2, word))
        unpack_key_bytes(word, config.diagonal_keys);
    // Both slots of command 6 take its first entry.
    for (int i = 0; i < kSlotCount; ++i)
        if (word_of(kSlotIds[size_t(i)], word))
            config.slots_[size_t(i)].set_word(word);
    config.rebuild_overlaps();
    out.assign(std::move(config));
    return true;
}

bool KEYCFG::load() { return load_from(file_path()); }

bool KEYCFG::load_from(const std::wstring& path)
{
    g_instance_loaded = true;
    KEYCFG& target = storage();
    target.assign(KEYCFG(empty));
    if (!path.empty() && FileExistsResolved(path.c_str())) {
        std::uint32_t size = 0;
        void* block = ::load_localized_file(path.c_str(), &size);
        const bool read = block && decode(static_cast<const std::uint8_t*>(block), size, target);
        if (block)
            LocalFree(block);
        if (read)
            return true;
        // The file stays as it is: the player's next save from the menu replaces it.
        log_wprintf(L"KEYCFG::load: error: damaged key configuration, defaults used \"%ls\"", path.c_str());
    }
    target.assign(KEYCFG());
    target.rebuild_overlaps();
    return false;
}

bool KEYCFG::save(const KEYCFG& config) { return save_to(file_path(), config); }

bool KEYCFG::save_to(const std::wstring& path, const KEYCFG& config)
{
    if (path.empty())
        return false;
    // The save folder does not exist before the first save of a fresh installation.
    const size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0) {
        const std::wstring folder = path.substr(0, slash);
        if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
            SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    }
    const std::vector<std::uint8_t> image = encode(config);
    return SaveFileBuffer(path.c_str(), image.data(), std::uint32_t(image.size()), true);
}

KEYCFG& KEYCFG::instance()
{
    if (!g_instance_loaded)
        load();
    return storage();
}

void KEYCFG::reset_instance()
{
    storage().assign(KEYCFG());
    storage().rebuild_overlaps();
    g_instance_loaded = true;
}

// Small helpers -----------------------------------------------------------------------------------

std::string direction_name(std::int32_t dir8)
{
    static const char* const kNames[8] = {"North", "NE", "East", "SE", "South", "SW", "West", "NW"};
    if (dir8 >= 0 && dir8 < 8)
        return kNames[dir8];
    if (dir8 == -1)
        return "Unknown";
    return "DIR(" + std::to_string(dir8) + ")";
}

std::string& typed_characters()
{
    static std::string typed;
    return typed;
}

void record_typed_character(char c)
{
    std::string& typed = typed_characters();
    if (typed.size() >= 79)
        typed.erase(0, 1);
    typed.push_back(c);
}

bool typed_sequence_entered(const char* text)
{
    std::string& typed = typed_characters();
    if (!text) {
        typed.clear();
        return false;
    }
    const size_t n = std::strlen(text);
    if (typed.size() < n)
        return false;
    const std::string tail = typed.substr(typed.size() - n);
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(text[i])))
            return false;
    typed.clear();
    return true;
}

} // namespace tovel::data
