// The player's key configuration: for each numbered command a keyboard key and a pad button,
// the four direction keys, the four diagonal keys and ten number-slot commands.
//
// Commands fall into a system group (the first six slots: 1, 2, 3, 4, 5, 6a) and a game group
// (6b, 7 to 14, N1 to N10) that may share keys. When a system command and a game command share a
// key or a pad button, both bindings hold one shared `overlap_t` record, so that one press does
// not trigger both: the system command then fires on release, and only when the game command
// did not use the press (it marks the link consumed while the key is held).
//
// Keys are virtual-key codes stored normalised to the left-hand code (92, 161, 163, 165 become
// 91, 160, 162, 164); a keyboard test also accepts the right-hand twin. Pad buttons are stored as
// index + 1 (0 = none).
//
// One instance exists per process (`instance`), read from save file 910 of the save folder on
// first use: a value of the compact binary value encoding holding three arrays of equal length
// (command id, a second key that is always 0, the 32-bit binding word). A missing or damaged
// file gives the defaults and leaves the file alone; entries missing from a good file are empty.
//
// Tests read the input tables of the device layer (this poll and the previous one); main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/strings/shared_string.h"

namespace tovel::data {

class KEYCFG {
public:
    enum : std::int32_t { kind_both = -1, kind_keyboard = 1, kind_pad = 2 };

    // Which devices a test may use.
    struct enables_t {
        bool keyboard = true;
        bool pad = true;
    };
    struct test_result_t {
        bool fired = false;
        bool linked = false;
    };

    // One binding of a command.
    class overlapable_t {
    public:
        // Shared by exactly two bindings of different groups that use the same code.
        struct overlap_t {
            std::int16_t code = 0;
            std::int16_t state = 0; // 0 free, 1 latched (held, waiting for release), 2 consumed
        };
        using overlaps_t = std::vector<std::shared_ptr<overlap_t>>;

        std::uint8_t key = 0;
        std::uint8_t pad = 0;
        std::uint8_t reserved[2] = {};
        overlaps_t key_overlaps;
        overlaps_t pad_overlaps;

        // key in bits 0-7, pad in bits 8-15.
        std::int32_t word() const;
        void set_word(std::int32_t word);

        bool is_code_held(std::int32_t kind, std::int32_t code) const;
        bool is_key_held() const { return is_code_held(kind_keyboard, key); }
        bool is_key_pressed() const;
        bool is_pad_pressed() const;
        bool is_pressed(std::int32_t kind) const;
        void set_overlap_state(std::int32_t kind, std::int16_t value);
        test_result_t test_device(std::int32_t kind, bool enabled) const;
        // The command's test for one frame; keeps the link states up to date.
        test_result_t test_binding(enables_t enables, bool force);
        void update_overlaps(std::int32_t kind, bool enabled, bool reset);
        void consume_overlaps(std::int32_t kind, bool keep);
        // Tests of a game command that shares keys: when they do not fire, the held links are
        // marked consumed so that the system command sharing them stays quiet.
        bool pressed_or_consume(enables_t enables);
        bool held_or_consume(std::int32_t kind, enables_t enables, bool force);
        bool held_any_or_consume(enables_t enables, bool force);
        void consume_held(std::int32_t kind, enables_t enables);
        void consume_held_both(enables_t enables);

        overlaps_t& overlaps(std::int32_t kind) { return kind == kind_pad ? pad_overlaps : key_overlaps; }
        const overlaps_t& overlaps(std::int32_t kind) const { return kind == kind_pad ? pad_overlaps : key_overlaps; }
        std::int32_t code(std::int32_t kind) const { return kind == kind_pad ? pad : key; }
    };

    // Slots in order: 1, 2, 3, 4, 5, 6a (system), 6b, 7 to 14, N1 to N10 (game).
    static constexpr int kSlotCount = 25;
    static constexpr int kSystemSlots = 6;
    static constexpr std::array<std::int32_t, kSlotCount> kSlotIds = {
        1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 14, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    static constexpr int kEntryCount = kSlotCount + 2;
    static constexpr std::uint32_t kFileNumber = 910;

    struct empty_t {};
    static constexpr empty_t empty{};

    // The defaults, with their overlaps built.
    KEYCFG();
    // Every binding and key byte 0, no overlaps.
    explicit KEYCFG(empty_t);
    KEYCFG(const KEYCFG&) = delete;
    KEYCFG& operator=(const KEYCFG&) = delete;
    KEYCFG(KEYCFG&&) = default;
    KEYCFG& operator=(KEYCFG&&) = default;

    // The process's configuration, loaded on first use.
    static KEYCFG& instance();
    // Fills the instance from the file: true when a usable file was read, false when the defaults
    // were taken.
    static bool load();
    static bool load_from(const std::wstring& path);
    // Writes a configuration to the file through the safe writer; the old file stays when the
    // write fails.
    static bool save(const KEYCFG& config);
    static bool save_to(const std::wstring& path, const KEYCFG& config);
    static std::wstring file_path();
    // The file image of a configuration.
    static std::vector<std::uint8_t> encode(const KEYCFG& config);
    // Fills a configuration from a file image; false (and the configuration untouched) when the
    // image is not a key configuration.
    static bool decode(const std::uint8_t* data, std::size_t size, KEYCFG& out);
    // Puts the defaults back into the instance (tests and a full new start).
    static void reset_instance();

    // Moves every slot, word and overlap list into this configuration.
    void assign(KEYCFG&& other);
    // Links system and game bindings that use the same key or pad button.
    void rebuild_overlaps();
    // Whether a key may be bound to a command: -1 for code 0; 0 when the key may not be bound;
    // 1 with the sorted, distinct ids of the bindings that already use it.
    std::pair<std::int32_t, std::vector<std::int32_t>> check_key(std::int32_t id, std::int32_t code) const;
    // The commands of id's group whose binding on a device (kind 1 keys, kind 2 pad buttons stored
    // as button + 1) holds the code; sorted and distinct.
    std::vector<std::int32_t> binding_users(std::int32_t kind, std::int32_t id, std::int32_t code) const;
    // The names of the keys (kind 1) or pad buttons (kind 2) bound to a command or label code,
    // joined with " / "; null when the code is 0 or nothing matches. The predicate picks slots.
    template <typename Pred>
    shared_wstring binding_label(std::int32_t kind, std::int32_t code, Pred&& pred) const;
    shared_wstring binding_label(std::int32_t kind, std::int32_t code) const
    {
        return binding_label(kind, code, [](const overlapable_t&) { return true; });
    }

    overlapable_t& slot(int index) { return slots_[size_t(index)]; }
    const overlapable_t& slot(int index) const { return slots_[size_t(index)]; }
    // The first slot with a command id; null when there is none.
    overlapable_t* find(std::int32_t id);
    const overlapable_t* find(std::int32_t id) const;

    // Direction keys left, up, right, down; diagonal keys up-left, up-right, down-right, down-left.
    std::uint8_t direction_keys[4] = {};
    std::uint8_t diagonal_keys[4] = {};

    static enables_t make_enables(bool flag);
    // The one-byte code a binding stores: right-hand twins become their left-hand codes.
    static std::uint8_t normalise_key(std::int32_t code);

private:
    std::array<overlapable_t, kSlotCount> slots_;
    std::vector<std::wstring> slot_names(std::int32_t kind, std::int32_t code, const std::vector<int>& picked) const;
    shared_wstring join_names(const std::vector<std::wstring>& names) const;
};

template <typename Pred>
shared_wstring KEYCFG::binding_label(std::int32_t kind, std::int32_t code, Pred&& pred) const
{
    std::vector<int> picked;
    for (int i = 0; i < kSlotCount; ++i)
        if (kSlotIds[size_t(i)] == code && pred(slots_[size_t(i)]))
            picked.push_back(i);
    return join_names(slot_names(kind, code, picked));
}

// "North", "NE", "East", "SE", "South", "SW", "West", "NW" for 0-7, "Unknown" for -1, else
// "DIR(n)".
std::string direction_name(std::int32_t dir8);

// True when the characters last typed into the main window end with `text` (ignoring case); the
// typed text is then emptied. No text empties it and gives false.
bool typed_sequence_entered(const char* text);
// The characters the player typed lately (WM_CHAR), at most the last 79, oldest first.
std::string& typed_characters();
// Adds one typed character, dropping the oldest when the history is full.
void record_typed_character(char c);

} // namespace tovel::data
