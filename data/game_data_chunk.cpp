// The game-data chunk of a save: encoding, the checked restore and the reset of all game data.
#include "data/game_data_chunk.h"

#include "data/battle_record.h"
#include "data/btConfig.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/bt_param.h"
#include "data/btText.h"
#include "data/game_state.h"
#include "data/report.h"
#include "data/script_hooks.h"
#include "data/values.h"

namespace tovel::data {

namespace {

using array_t = packed_value_t::array_t;

// A blob member of the chunk: its key and its part's blob access.
struct blob_member_t {
    const char* key;
    const std::vector<uint8_t>& (*blob)();
    void (*set_blob)(const uint8_t* first, const uint8_t* last);
};

// The accessor is a template argument, so the two lambdas capture nothing and convert to plain
// function pointers. The table therefore holds no part objects: each call asks the accessor for
// its part anew.
template <typename Part, Part& (*Get)()>
constexpr blob_member_t member(const char* key)
{
    return {key, [] () -> const std::vector<uint8_t>& { return Get().blob(); },
            [](const uint8_t* f, const uint8_t* l) { Get().set_blob(f, l); }};
}

// Members 2-20 in chunk order.
const blob_member_t blob_members[] = {
    member<ints_part_t, signed_values_part>("ivalue"),
    member<reals_part_t, real_values_part>("fvalue"),
    member<texts_part_t, text_values_part>("svalue"),
    member<level_part_t, player_level_part>("pc"),
    member<id_set_t, party_members>("exist"),
    member<valets_part_t, valets>("dvalet"),
    member<id_set_t, active_valets>("avalet"),
    member<id_map_t, capture_attempts>("cvalet"),
    member<id_map_t, valet_youriki_map>("vyriki"),
    member<id_map_t, youriki_rank_map>("ryriki"),
    member<drop_seeds_part_t, drop_seeds>("rdrp"),
    member<container_part_t, bag>("items"),
    member<container_part_t, storage>("strage"),
    member<container_part_t, delivery_box>("delivery"),
    member<id_set_t, not_import_ids>("notimport"),
    member<inheritance_part_t, inheritance_map>("build"),
    member<shortcuts_part_t, shortcuts>("shortcut"),
    member<id_set_t, defeated_kinds>("kill"),
    member<id_map_t, best_exp_map>("bexp"),
};
// With "inf" as member 1 these 19 rows make members 2 to 20, so a row added or removed has to be
// matched here.
static_assert(sizeof(blob_members) / sizeof(blob_members[0]) == 19);

std::vector<uint8_t> g_battle_resume;
// One list per step; reset_step::count serves only as the array size.
std::vector<void (*)()> g_reset_hooks[size_t(reset_step::count)];
std::vector<void (*)()> g_release_hooks;

// Adding a hook twice to one list keeps its first position and runs it once per reset. The lists
// are separate, so the same function may still stand under two steps.
void add_unique(std::vector<void (*)()>& hooks, void (*hook)())
{
    for (void (*h)() : hooks)
        if (h == hook)
            return;
    hooks.push_back(hook);
}

std::function<bool(encoder_t&)> g_battle_saver;

// An empty blob still writes its key, with a binary of length zero.
void put_blob(encoder_t& root, const char* key, const std::vector<uint8_t>& blob)
{
    encoder_put_key(root, key);
    encoder_put_binary(root, blob.data(), blob.data() + blob.size());
}

// The low four bits of the element's first byte give its type, and 10 is binary: 0x5A passes, 0x53
// does not. The end test comes before the read, so an element at the buffer's end is never
// dereferenced.
bool is_binary(const packed_value_t& v)
{
    return v.is_scalar() && v.element() < v.buffer_end() && (*v.element() & 0x0F) == 10;
}

// Why a chunk cannot be restored, or null when it can.
const char* chunk_fault(const packed_value_t& root)
{
    // Every member is optional: a missing one is no fault, only a present one of the wrong kind
    // is. Blob contents are not looked at here.
    if (!root.is_object())
        return "the game data is not an object";
    if (const packed_value_t* inf = root.find("inf"))
        if (!inf->is_array())
            return "member \"inf\" is not an array";
    for (const blob_member_t& m : blob_members)
        if (const packed_value_t* v = root.find(m.key))
            if (!is_binary(*v))
                return "a part member is not binary";
    for (const char* key : {"status", "dungeon", "result", "battle"})
        if (const packed_value_t* v = root.find(key))
            if (!is_binary(*v))
                return "a record member is not binary";
    if (const packed_value_t* v = root.find("dung2"))
        if (!v->is_array())
            return "member \"dung2\" is not an array";
    return nullptr;
}

void log_refusal(const char* why)
{
    std::wostream& s = begin_report("data\\game_data", 1);
    s << L"save data refused: " << why;
    end_report(s);
}

// An absent member and an empty one both give an empty range; a caller that must tell them apart
// has to ask find first.
byte_range_t member_bytes(const packed_value_t& root, const char* key)
{
    const packed_value_t* v = root.find(key);
    return v ? value_to_binary(*v) : byte_range_t{};
}

} // namespace

bool encode_game_data(std::vector<uint8_t>& image)
{
    value_writer_t w = value_writer_t::make_object();
    encoder_t& root = w.root();
    const dungeon_globals_t& g = dungeon_globals();
    encoder_put_key(root, "inf");
    encoder_t inf = pack_begin_array(root);
    // Derived from the rank in the third element; the restore uses it only as a fallback when the
    // array ends before the rank.
    pack_put_bool(inf, g.maze_rank > 0);
    pack_int(inf, g.floor_argument);
    pack_int(inf, g.maze_rank);
    pack_int(inf, g.dungeon_kind);
    pack_put_bool(inf, g.maze_flag != 0);
    encoder_put_type(inf, 5, 3); // the format version, always four bytes
    // Lowest byte first: 263808 is 0x00040680 and goes out as 80 06 04 00.
    for (int shift = 0; shift < 32; shift += 8)
        inf.state()->output.push_back(uint8_t(game_data_format_version >> shift));
    pack_end_array(inf);
    for (const blob_member_t& m : blob_members)
        put_blob(root, m.key, m.blob());
    if (party_condition_part_t* p = party_condition_if_exists())
        put_blob(root, "status", p->blob());
    if (dungeon_record_t* d = dungeon_record_if_exists())
        put_blob(root, "dungeon", d->blob());
    if (battle_record_t* b = battle_record_if_exists()) {
        // Unlike the other records this one is an array, not a blob. The key must directly precede
        // the call that writes its value into the root.
        encoder_put_key(root, "dung2");
        write_battle_record(root, *b);
    }
    put_blob(root, "result", latest_result().blob());
    if (g_battle_saver) {
        // The battle goes into a writer of its own, so a saver that fails halfway leaves nothing
        // in the root; the key is put only after it has succeeded.
        value_writer_t battle = value_writer_t::make_object();
        if (g_battle_saver(battle.root())) {
            std::vector<uint8_t> bytes = battle.finish();
            put_blob(root, "battle", bytes);
        } else {
            std::wostream& s = begin_report("data\\game_data", 2);
            s << L"the running battle could not be saved; the save goes on without it";
            end_report(s);
        }
    }
    encoder_finish_append(root, image);
    return true;
}

bool append_game_data_chunk(std::vector<uint8_t>& image, std::vector<uint32_t>& chunk_table)
{
    // The offset is taken before encoding and the size filled in afterwards: an image growing from
    // 100 to 350 bytes gets the entry {100, 250}. On failure the size stays 0.
    size_t entry = chunk_table.size();
    chunk_table.push_back(uint32_t(image.size()));
    chunk_table.push_back(0);
    size_t before = image.size();
    bool ok = encode_game_data(image);
    if (ok)
        chunk_table[entry + 1] = uint32_t(image.size() - before);
    return ok;
}

bool decode_game_data(const uint8_t* first, size_t size)
{
    const uint8_t* cursor = first;
    packed_value_t root = first ? decode_value(cursor, first + size, false) : packed_value_t();
    // The last point at which the restore can refuse. After the reset below the old data is gone,
    // so a new check belongs in chunk_fault.
    if (const char* why = chunk_fault(root)) {
        log_refusal(why);
        return false;
    }
    // Must come before the stores, which it would otherwise wipe, the battle image included.
    reset_game_data();
    if (const packed_value_t* inf = root.find("inf")) {
        // The elements are read by position, and a short array falls back one by one: an array
        // holding just true gives rank 1, and 0 or false for the rest. The setter takes them in
        // another order than the array: kind, rank, floor argument, flag.
        const array_t& a = *inf->array();
        bool in_maze = a.size() > 0 ? value_to_bool(a[0], false) : false;
        int32_t number = a.size() > 1 ? value_to_int(a[1], 0) : 0;
        int32_t stage = a.size() > 2 ? value_to_int(a[2], in_maze ? 1 : 0) : (in_maze ? 1 : 0);
        int32_t kind = a.size() > 3 ? value_to_int(a[3], 0) : 0;
        bool flag = a.size() > 4 ? value_to_bool(a[4], false) : false;
        set_dungeon_globals(kind, stage, number, flag);
    }
    // A member the chunk does not carry leaves its part in the reset state.
    for (const blob_member_t& m : blob_members)
        if (root.find(m.key)) {
            // A present but empty blob is still handed to its part, whereas an empty "status",
            // "dungeon" or "battle" below counts as absent.
            byte_range_t b = member_bytes(root, m.key);
            m.set_blob(b.first, b.end);
        }
    if (root.find("result")) {
        byte_range_t b = member_bytes(root, "result");
        latest_result().set_blob(b.first, b.end);
    }
    byte_range_t status = member_bytes(root, "status");
    if (status.first != status.end) {
        // The record gets its bytes before it is installed, and the move hands over its ownership.
        auto record = std::make_unique<party_condition_part_t>();
        record->set_blob(status.first, status.end);
        install_party_condition(std::move(record));
    }
    byte_range_t dungeon = member_bytes(root, "dungeon");
    if (dungeon.first != dungeon.end) {
        auto record = std::make_unique<dungeon_record_t>();
        record->set_blob(dungeon.first, dungeon.end);
        install_dungeon_record(std::move(record));
    }
    if (const packed_value_t* dung2 = root.find("dung2"))
        install_battle_record(read_battle_record(*dung2));
    byte_range_t battle = member_bytes(root, "battle");
    // Copies the bytes, so the resume image does not depend on the caller's buffer.
    if (battle.first != battle.end)
        g_battle_resume.assign(battle.first, battle.end);
    return true;
}

void reset_latest_result()
{
    latest_result().reset();
    on_items_changed();
}

void reset_parts()
{
    // Comes first, so that the three values below stand on top of whatever the general reset
    // leaves.
    reset_parts_values();
    set_signed_value(weapon_count, 1);
    set_signed_value(radar_mode, 2);
    set_signed_value(party_mp_max, spirit_init_mp_max());
}

void ask_script_new_game_values()
{
    // Sets the MP maximum and the two limits only; nothing here touches the contents of the
    // containers.
    set_signed_value(party_mp_max, spirit_init_mp_max());
    bag().edit().limit = container_reset_limit(container_kind::bag);
    storage().edit().limit = container_reset_limit(container_kind::storage);
}

// A hook must not add another to the step being run: the list could reallocate under the loop.
void run_reset_hooks(reset_step step)
{
    for (void (*hook)() : g_reset_hooks[size_t(step)])
        hook();
}

void reset_game_data()
{
    // The same holds for this list while it is walked.
    for (void (*hook)() : g_release_hooks)
        hook();
    run_reset_hooks(reset_step::operation_guide);
    g_battle_resume.clear();
    latest_result().reset();
    on_items_changed();
    // Null leaves no dungeon record, as the same call does for the party condition below; a
    // restore installs new ones only if the chunk carries them.
    install_dungeon_record(nullptr);
    destroy_battle_record();
    install_party_condition(nullptr);
    reset_parts();
    reset_fld_tables();
    reset_difficulty_cache();
    run_reset_hooks(reset_step::battle_caches);
    release_bt_param();
    request_storage_settings_refetch();
    reset_dungeon_globals();
    run_reset_hooks(reset_step::sound);
    reset_battle_texts();
    run_reset_hooks(reset_step::presentation);
    config::unload_config();
    // Drops the cached level values, so the next use builds the table again.
    reset_level_value_table();
    run_reset_hooks(reset_step::last);
}

std::vector<uint8_t>& battle_resume_image() { return g_battle_resume; }

// The step indexes the array directly, so it must be one of the real steps, not count.
void add_game_data_reset_hook(void (*hook)(), reset_step step)
{
    add_unique(g_reset_hooks[size_t(step)], hook);
}

void add_game_data_release_hook(void (*hook)())
{
    add_unique(g_release_hooks, hook);
}

// Replaces any earlier saver; an empty function makes later saves leave out "battle" without a log
// entry.
void set_battle_saver(std::function<bool(encoder_t&)> saver) { g_battle_saver = std::move(saver); }

} // namespace tovel::data
