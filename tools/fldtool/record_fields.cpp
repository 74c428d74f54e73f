/*
 * Holds the catalogue of record layouts: for each type a name, a byte size, the named fields with
 * offset, kind and count, and a function that checks a file of that type. The add functions fill
 * the list on the first lookup, and it stays unchanged afterwards. Building a file needs just
 * sizes and fields, while checking calls the function with a folder and a file stem. Checks of
 * game tables redirect the shared data folder, load the table and reset the folder; headerless
 * files are read by path. Complaints go to the debug log and the result is a record count.
 */
#include "tools/fldtool/record_fields.h"

#include <cstddef>
#include <filesystem>

#include "data/file_loading.h"
#include "data/fld.h"
#include "battle/floor/floor_tables.h"
#include "data/info_records.h"
#include "input_audio/sound/sound_play.h"
#include "foundation/log/debug_log.h"
#include "ui/legacy/main_frame.h"
#include "ui/widget/image_tables.h"
#include "menus/title/staff_roll.h"
#include "menus/title/title_items.h"

#include <fstream>
#include <iterator>

namespace fldtool {
namespace {

using namespace tovel::info;

// Loads the table named by stem through the game's own table class and returns its size. The data
// folder is state shared by the whole process, so it has to be set before the constructor runs and
// reset afterwards; two checks must not overlap.
template <typename Table>
size_t check_with(const std::wstring& folder, const std::wstring& stem)
{
    tovel::data::set_data_folder(folder);
    size_t n;
    {
        // The inner block destroys the table before the data folder is reset. The size is
        // therefore read inside it and carried out in n.
        Table table(stem.c_str());
        n = table.size();
    }
    tovel::data::reset_data_folder();
    return n;
}

// This loader takes a full path, so the data folder is left alone. The file holds a single record:
// the result is 1 when it loads and 0 when it is refused.
size_t check_main_frame(const std::wstring& folder, const std::wstring& stem)
{
    MainFrameMetrics metrics;
    return LoadMainFrameFile((folder + L"\\" + stem + L".dat").c_str(), metrics) ? 1 : 0;
}

// The image table, and every record the game would refuse as an icon sheet (logged).
size_t check_images(const std::wstring& folder, const std::wstring& stem)
{
    tovel::data::set_data_folder(folder);
    size_t n = 0;
    {
        tovel::widget::image_table_t table(stem.c_str());
        for (const tovel::widget::imageinf_t& record : table) {
            std::string why;
            // A division of 0 means refused, and why then holds the reason. The record is still
            // counted, so the result is the size of the table and not the number of usable sheets.
            if (tovel::widget::icon_division(record, &why) == 0)
                debug_printf("%s", why.c_str());
            ++n;
        }
    }
    tovel::data::reset_data_folder();
    return n;
}

// The character-code table, and the glyph-table build of every image font in it (rejected
// entries are logged by the build).
size_t check_charcodes(const std::wstring& folder, const std::wstring& stem)
{
    tovel::data::set_data_folder(folder);
    size_t n = 0;
    {
        tovel::widget::charcode_table_t table(stem.c_str());
        // Counts records, not fonts; the loop below leaves n alone.
        n = table.size();
        // Walks the table one font at a time. equal_range gives the run of records with r's font,
        // and hi is the start of the next run. Fonts 1, 1, 1, 2, 2 lead to two builds, over
        // records 0 to 2 and 3 to 4. This needs the table sorted by font_id; r lies inside its own
        // run, so hi is always further on and the loop ends.
        for (const tovel::widget::charcodeinf_t* r = table.begin(); r != table.end();) {
            auto [lo, hi] = table.equal_range(r->font_id);
            tovel::widget::build_glyph_table(lo, hi);
            r = hi;
        }
    }
    tovel::data::reset_data_folder();
    return n;
}

// The bytes of a headerless file of the data folder ("<stem>.dat").
std::vector<uint8_t> read_plain(const std::wstring& folder, const std::wstring& stem)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector
    // and no error, so the record-size division in check_plain_records, for one, then yields 0.
    std::ifstream in(std::filesystem::path(folder + L"\\" + stem + L".dat"), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Title definitions: every record, and its cells as the title walks them (no page, no names).
size_t check_title_definitions(const std::wstring& folder, const std::wstring& stem)
{
    std::vector<uint8_t> bytes = read_plain(folder, stem);
    std::vector<tovel::title::DefinitionRecord> records = tovel::title::ParseDefinitionRecords(bytes.data(), bytes.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // Only the number of cells is used. The walk is done for each parsed record, so its result
        // appears in the log beside the record's layer.
        size_t cells = tovel::title::WalkCells(records[i], -1, nullptr, nullptr).size();
        debug_printf("record %zu: %zu cells on layer %d", i, cells, records[i].layer);
    }
    return records.size();
}

// Logs records whose type is outside 1 to 5 or whose curve is not in 0 to kCurveCount - 1, and
// counts them all the same. The number in the message starts at 0, because n is raised after the
// test.
size_t check_title_animations(const std::wstring& folder, const std::wstring& stem)
{
    std::vector<uint8_t> bytes = read_plain(folder, stem);
    size_t n = 0;
    for (const tovel::title::AnimationRecord& r : tovel::title::ParseAnimationRecords(bytes.data(), bytes.size())) {
        if (r.type < 1 || r.type > 5 || r.curve < 0 || r.curve >= tovel::title::kCurveCount)
            debug_printf("animation record %zu: type %d curve %d", n, r.type, r.curve);
        ++n;
    }
    return n;
}

// Counts whole records by size alone, without looking at their content. The division drops a
// remainder: 200 bytes with Size 64 give 3, and the last 8 bytes are not reported.
template <size_t Size>
size_t check_plain_records(const std::wstring& folder, const std::wstring& stem)
{
    return read_plain(folder, stem).size() / Size;
}

// "btActor": 136-byte records sorted by id, read with the game's table loader.
#pragma pack(push, 1)
struct actor_record_t {
    // The sort key, and the one member the loader's ordering needs. The other bytes are carried as
    // a block that brings the record to 4 + 132 = 136 bytes, the size given for "btActor" in
    // add_actor_and_effect_types.
    int32_t id;
    uint8_t rest[132];
    using fld_less = tovel::fld_less_by_id<actor_record_t>;
};
#pragma pack(pop)
// A wrong size would shift the records after the first one when the file is read as an array, so
// it stops the compile instead.
static_assert(sizeof(actor_record_t) == 136);

// The comparison type is passed along because fld_t takes the ordering as its second parameter.
size_t check_actors(const std::wstring& folder, const std::wstring& stem)
{
    return check_with<tovel::fld_t<actor_record_t, actor_record_t::fld_less>>(folder, stem);
}

// "btSingly" (32 bytes) and "btEffect" (92 bytes): records sorted by id, read like the game does.
#pragma pack(push, 1)
template <size_t Size> struct keyed_record_t {
    // As in actor_record_t, the id is the key and the rest is filler: 28 bytes for Size 32 and 88
    // for Size 92.
    int32_t id;
    uint8_t rest[Size - 4];
    using fld_less = tovel::fld_less_by_id<keyed_record_t>;
};
#pragma pack(pop)
// These are the two sizes check_keyed is used with. A new size needs its own test here.
static_assert(sizeof(keyed_record_t<32>) == 32 && sizeof(keyed_record_t<92>) == 92);

// typename is required, since fld_less depends on Size and the compiler would not otherwise read
// it as a type.
template <size_t Size> size_t check_keyed(const std::wstring& folder, const std::wstring& stem)
{
    return check_with<tovel::fld_t<keyed_record_t<Size>, typename keyed_record_t<Size>::fld_less>>(folder, stem);
}

// Staff rolls: loaded with 20-pixel lines of 10-pixel characters; the loader logs what it refuses.
class CheckStaffHost : public tovel::title::StaffRollHost {
public:
    // The same height for any font number, so the layout does not depend on installed fonts.
    int LineHeight(int) override { return 20; }
    // Measures bytes, not characters: "abc" is 30 pixels wide, and a character stored in two bytes
    // counts as 20.
    int TextWidth(int, const std::string& text) override { return int(text.size()) * 10; }
    // Reports a 64 by 64 picture with handle 0 for any name and opens no file, so a roll can be
    // checked without its pictures.
    int LoadPicture(const std::string&, int& width, int& height) override
    {
        width = height = 64;
        return 0;
    }
    // Nothing was loaded, so there is nothing to give back.
    void ReleasePicture(int) override {}
};

// Runs the title's loader over the file with the stand-alone host above and a default area. A roll
// the loader refuses counts as 0 records.
size_t check_staff_roll(const std::wstring& folder, const std::wstring& stem)
{
    std::vector<uint8_t> bytes = read_plain(folder, stem);
    tovel::title::StaffRoll roll;
    CheckStaffHost host;
    if (!tovel::title::LoadStaffRoll(roll, bytes.data(), bytes.size(), host, tovel::title::StaffRollArea{}))
        return 0;
    // A roll whose end time is kNever is printed as -1 ms, which sets it apart from a real
    // duration.
    debug_printf("staff roll of %.0f ms", roll.end_time == tovel::title::kNever ? -1.0 : roll.end_time);
    // The count comes from the file size, not from what the loader kept, so it can be higher than
    // the number of lines in the roll.
    return bytes.size() / tovel::title::kStaffRecordSize;
}

// The six 20-byte entries of a character-code record, each with its glyph and its kerning view.
void add_charcode_entries(std::vector<field_t>& fields)
{
    // Entry i starts at 4 + 20 * i, after the font number: 4, 24 and so on to 104, ending at byte
    // 124. In entry 2 the code is at 44, image at 48, first at 48, second at 50 and adjust at 52.
    for (size_t i = 0; i < 6; ++i) {
        const std::string e = "e" + std::to_string(i) + "_";
        const size_t at = 4 + 20 * i;
        fields.push_back({e + "code", at, field_kind::i32, 1});
        fields.push_back({e + "image", at + 4, field_kind::i32, 1});
        fields.push_back({e + "bearing", at + 8, field_kind::f32, 1});
        fields.push_back({e + "advance", at + 12, field_kind::f32, 1});
        fields.push_back({e + "width", at + 16, field_kind::f32, 1});
        // These three lie over the glyph fields: first and second are the two halves of image, and
        // adjust is the same float as bearing. A record should name one view per entry, because
        // build_record stores both and the later name overwrites the earlier.
        fields.push_back({e + "first", at + 4, field_kind::u16, 1});
        fields.push_back({e + "second", at + 6, field_kind::u16, 1});
        fields.push_back({e + "adjust", at + 8, field_kind::f32, 1});
    }
}

// Picks the field kind from a member's C++ type at compile time, so a changed type in the record
// header carries over to the JSON field. Types not listed fall through to f64 and would be written
// as 8 bytes; a new member type needs its own branch first.
template <typename M>
constexpr field_kind kind_of()
{
    if constexpr (std::is_same_v<M, int8_t>)
        return field_kind::i8;
    else if constexpr (std::is_same_v<M, uint8_t>)
        return field_kind::u8;
    else if constexpr (std::is_same_v<M, int16_t>)
        return field_kind::i16;
    else if constexpr (std::is_same_v<M, uint16_t>)
        return field_kind::u16;
    else if constexpr (std::is_same_v<M, int32_t>)
        return field_kind::i32;
    else if constexpr (std::is_same_v<M, uint32_t>)
        return field_kind::u32;
    else if constexpr (std::is_same_v<M, float>)
        return field_kind::f32;
    else
        return field_kind::f64;
}

// The speaker name table is a plain array of records: the count is the file size over the record size.
size_t check_speaker_names(const std::wstring& folder, const std::wstring& stem)
{
    // The error code form returns instead of throwing, so a missing file counts as 0 records. 136
    // is the size given for "mainName" in add_menu_types, and the two must change together.
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::path(folder) / (stem + L".dat"), error);
    return error ? 0 : size_t(size / 136);
}

// Offsets of packed members are taken with offsetof; FIELD names a member of type S.
#define FIELD(S, member) field_t{#member, offsetof(S, member), kind_of<decltype(S::member)>(), 1}
// For members inside a nested struct, where the name made from the member would contain a dot, or
// for a second JSON name of the same bytes.
#define NAMED(S, name, member) field_t{name, offsetof(S, member), kind_of<decltype(S::member)>(), 1}
// The element type and count are given by hand, as kind_of has no case for array types. They are
// not checked against the member: a wrong count lets the JSON write into whatever follows it. Code
// below uses this freedom to span several members on purpose.
#define ARRAY(S, name, member, elem, n) field_t{name, offsetof(S, member), kind_of<elem>(), n}

// The master entry layout at a given place: "<prefix>skill_id", "<prefix>from", ...
void add_entry(std::vector<field_t>& f, const std::string& prefix, size_t at)
{
    // Adds the four parts of one entry that starts at byte at of the record. With the prefix
    // "entry3_" the second field becomes "entry3_from". Deviltry uses this for its single entry
    // and master for its ten.
    f.push_back({prefix + "skill_id", at + offsetof(master_entry_t, skill_id), field_kind::i32, 1});
    f.push_back({prefix + "from", at + offsetof(master_entry_t, from), field_kind::i16, 1});
    f.push_back({prefix + "to", at + offsetof(master_entry_t, to), field_kind::i16, 1});
    f.push_back({prefix + "weight", at + offsetof(master_entry_t, weight), field_kind::f32, 1});
}

// The battle's tables: units, skills, passives, conditions, growth, floors, difficulty, drops,
// shops, captures and relations.
void add_battle_types(std::vector<record_type_t>& t)
{
    // "stack_limit" and "weapon_type" are two names for the same bytes. If a record gives both,
    // "weapon_type" is stored last because fields are applied in name order.
    t.push_back({"btUnit", sizeof(unitinf_t),
                 {FIELD(unitinf_t, id), FIELD(unitinf_t, kind_id), FIELD(unitinf_t, base_id), FIELD(unitinf_t, kind),
                  FIELD(unitinf_t, size), NAMED(unitinf_t, "weapon_types", unit.weapon_types),
                  NAMED(unitinf_t, "min_level", unit.min_level), NAMED(unitinf_t, "grow_id", unit.grow_id),
                  ARRAY(unitinf_t, "base_stats", unit.base_stats, float, 4),
                  NAMED(unitinf_t, "price_word", item.price_word), NAMED(unitinf_t, "stack_limit", item.stack_limit),
                  NAMED(unitinf_t, "weapon_type", item.stack_limit), NAMED(unitinf_t, "stack_init", item.stack_init),
                  NAMED(unitinf_t, "use_code", item.use_code), NAMED(unitinf_t, "use_value", item.use_value),
                  NAMED(unitinf_t, "bonus_selector", item.bonus_selector),
                  NAMED(unitinf_t, "bonus_base", item.bonus_base),
                  ARRAY(unitinf_t, "bonus_values", item.bonus_values, float, 4), FIELD(unitinf_t, item_flags),
                  FIELD(unitinf_t, wear_flags), FIELD(unitinf_t, unit_flags), FIELD(unitinf_t, appraisal_sign),
                  FIELD(unitinf_t, share_flags), FIELD(unitinf_t, member_flags), FIELD(unitinf_t, extra_flags)},
                 check_with<tovel::tables::unit_table_t>});
    t.push_back({"btRaceNo", sizeof(racenoinf_t),
                 {FIELD(racenoinf_t, tag), FIELD(racenoinf_t, unit_id), FIELD(racenoinf_t, value)},
                 check_with<tovel::tables::raceno_table_t>});
    t.push_back({"btExpansion", sizeof(expansioninf_t), {FIELD(expansioninf_t, price)},
                 check_with<tovel::tables::expansion_table_t>});
    // "params" starts at effect_kind and covers 50 bytes, so it overlaps the named effect fields.
    // It sorts after "effect_kind": when a record gives both, the first element of "params"
    // replaces the effect kind. Elements the array leaves out do not touch their bytes.
    t.push_back({"btSkill", sizeof(skillinf_t),
                 {FIELD(skillinf_t, id), FIELD(skillinf_t, mp_cost), FIELD(skillinf_t, satiety_cost),
                  FIELD(skillinf_t, cost), FIELD(skillinf_t, linked_id), FIELD(skillinf_t, second_id),
                  // The parameter bytes from the effect kind on, as older tables write them.
                  ARRAY(skillinf_t, "params", effect_kind, uint8_t, 50), FIELD(skillinf_t, effect_kind),
                  FIELD(skillinf_t, effect_param), FIELD(skillinf_t, effect_param2),
                  FIELD(skillinf_t, effect_param3), FIELD(skillinf_t, effect_value),
                  FIELD(skillinf_t, effect_value2), FIELD(skillinf_t, effect_value3),
                  FIELD(skillinf_t, user_passive_flags), FIELD(skillinf_t, skill_flags), FIELD(skillinf_t, action_flags),
                  FIELD(skillinf_t, range_flags), FIELD(skillinf_t, range_class)},
                 check_with<tovel::tables::skill_table_t>});
    // The members are listed one by one with no raw byte block, so bytes outside them can be set
    // through "at" alone.
    t.push_back({"btPassive", sizeof(passiveinf_t),
                 {FIELD(passiveinf_t, id), FIELD(passiveinf_t, level), FIELD(passiveinf_t, gate_skill_id),
                  FIELD(passiveinf_t, kind), FIELD(passiveinf_t, param), FIELD(passiveinf_t, param2),
                  FIELD(passiveinf_t, param3), FIELD(passiveinf_t, value), FIELD(passiveinf_t, value2),
                  FIELD(passiveinf_t, passive_flags)},
                 check_with<tovel::tables::passive_table_t>});
    // The two byte arrays are written element by element as uint8_t; a wider value inside them has
    // to be split by hand, low byte first, or placed with "at".
    t.push_back({"btCondition", sizeof(conditioninf_t),
                 {FIELD(conditioninf_t, id), ARRAY(conditioninf_t, "params", params, uint8_t, 40),
                  FIELD(conditioninf_t, param_44), ARRAY(conditioninf_t, "params_45", params_45, uint8_t, 5),
                  FIELD(conditioninf_t, condition_keep_flags), FIELD(conditioninf_t, condition_flags)},
                 check_with<tovel::tables::condition_table_t>});
    t.push_back({"btRemover", sizeof(removerinf_t),
                 {FIELD(removerinf_t, removed_id), FIELD(removerinf_t, superseding_id)},
                 check_with<tovel::tables::remover_table_t>});
    // Built as a local first because the entry's fields are added by a function. add_entry has to
    // run before the push_back, which stores a copy; fields added later would not reach the list.
    record_type_t deviltry{"btDeviltry", sizeof(deviltryinf_t),
                           {FIELD(deviltryinf_t, skill_id), FIELD(deviltryinf_t, level_needed),
                            FIELD(deviltryinf_t, level_mark), FIELD(deviltryinf_t, use_default_entry)},
                           check_with<tovel::tables::deviltry_table_t>};
    add_entry(deviltry.fields, "entry_", offsetof(deviltryinf_t, entry));
    t.push_back(deviltry);
    t.push_back({"btLevel", sizeof(levelinf_t), {FIELD(levelinf_t, base_value), FIELD(levelinf_t, exp_threshold)},
                 check_with<tovel::tables::level_table_t>});
    t.push_back({"btGrow", sizeof(growinf_t),
                 {FIELD(growinf_t, id), ARRAY(growinf_t, "rates", rates, double, 4),
                  ARRAY(growinf_t, "increments", increments, double, 4)},
                 check_with<tovel::tables::grow_table_t>});
    record_type_t master{"btMaster", sizeof(masterinf_t), {FIELD(masterinf_t, id)},
                         check_with<tovel::tables::master_table_t>};
    // Gives the names "entry0_skill_id" to "entry9_weight", 40 fields besides the id. Entries are
    // sizeof(master_entry_t) apart, so entry 3 starts three entry sizes after the first.
    for (int i = 0; i < 10; ++i)
        add_entry(master.fields, "entry" + std::to_string(i) + "_",
                  offsetof(masterinf_t, entries) + size_t(i) * sizeof(master_entry_t));
    t.push_back(master);
    // "environment" takes bytes 4 to 19 of the 20 in params_16, with at most 15 characters. It is
    // stored before "params_16" by name order, so an array of more than 4 values there overwrites
    // the start of the text; give one or the other.
    t.push_back({"btFloorMarovel", sizeof(floorinf_t),
                 {FIELD(floorinf_t, id), FIELD(floorinf_t, floor_level), FIELD(floorinf_t, serial),
                  FIELD(floorinf_t, floor_no), FIELD(floorinf_t, floor_type), FIELD(floorinf_t, terrain),
                  ARRAY(floorinf_t, "params_16", params_16, uint8_t, 20),
                  ARRAY(floorinf_t, "weapon_level_range", weapon_level_range, int16_t, 2),
                  ARRAY(floorinf_t, "armour_level_range", armour_level_range, int16_t, 2),
                  ARRAY(floorinf_t, "params_44", params_44, uint8_t, 40),
                  ARRAY(floorinf_t, "mode_values", mode_values, int8_t, 2),
                  ARRAY(floorinf_t, "params_86", params_86, uint8_t, 6), ARRAY(floorinf_t, "rates", rates, float, 16),
                  FIELD(floorinf_t, rate_flags),
                  // The floor's scenery, the folder and name of its field pieces (inside params_16).
                  {"environment", offsetof(floorinf_t, params_16) + 4, field_kind::text, 16}},
                 check_with<tovel::tables::floor_table_t>});
    // The 12-element tables are int16_t, 24 bytes each, while item_tables is a raw block of 116
    // bytes whose values are given byte by byte.
    t.push_back({"btDifficulty", sizeof(difficultyinf_t),
                 {FIELD(difficultyinf_t, id), ARRAY(difficultyinf_t, "multipliers", multipliers, float, 4),
                  ARRAY(difficultyinf_t, "threshold_table_a", threshold_table_a, int16_t, 12),
                  ARRAY(difficultyinf_t, "threshold_table_b", threshold_table_b, int16_t, 12),
                  ARRAY(difficultyinf_t, "item_tables", item_tables, uint8_t, 116), FIELD(difficultyinf_t, difficulty_flags)},
                 check_with<tovel::tables::difficulty_table_t>});
    // The nine drop tables share one record type.
    for (const char* name : {"btDropped", "btDroppedkaeraz1", "btDroppedkaeraz2", "btDroppedkodoku1", "btDroppednormal",
                             "btDroppedeasy", "btDroppedveryeasy", "btDroppedhard", "btDroppednightmare"})
        t.push_back({name, sizeof(droppedinf_t),
                     {FIELD(droppedinf_t, id), FIELD(droppedinf_t, fixed_from), FIELD(droppedinf_t, fixed_to),
                      FIELD(droppedinf_t, fixed_step), ARRAY(droppedinf_t, "weight_range", weight_range, int16_t, 8),
                      FIELD(droppedinf_t, dungeon_mask)},
                     check_with<tovel::tables::drop_table_t>});
    // One layout under two names. Lookup goes by the exact name, so each table needs an entry of
    // its own even though size, fields and check are the same.
    for (const char* name : {"btShop", "btExchange"})
        t.push_back({name, sizeof(shopinf_t), {FIELD(shopinf_t, id), ARRAY(shopinf_t, "items", items, int32_t, 4)},
                     check_with<tovel::tables::shop_table_t>});
    // params_8 is open as 20 plain bytes; the fields around it keep their own types and range
    // checks.
    t.push_back({"btCapture", sizeof(captureinf_t),
                 {FIELD(captureinf_t, id), FIELD(captureinf_t, result_id),
                  ARRAY(captureinf_t, "params_8", params_8, uint8_t, 20), FIELD(captureinf_t, rate)},
                 check_with<tovel::tables::capture_table_t>});
    // The fields take kind and offset from the struct, so reordering its members changes the files
    // that are written without any edit here.
    t.push_back({"btRelation", sizeof(relationinf_t),
                 {FIELD(relationinf_t, id), FIELD(relationinf_t, kind), FIELD(relationinf_t, target_id)},
                 check_with<tovel::tables::relation_table_t>});
}

// The voices and the title screen's definitions and animations.
void add_voice_and_title_types(std::vector<record_type_t>& t)
{
    // Voice records: the key is id (bits 0-15), sub (16-23) and group (24-31); names are short
    // UTF-16 file names, '*' in front for a file of the sound folder.
    t.push_back({"btVoice", sizeof(tovel::sound::voiceinf_t),
                 {{"id", 0, field_kind::u16, 1}, {"sub", 2, field_kind::u8, 1}, {"group", 3, field_kind::u8, 1},
                  {"weight", 4, field_kind::i16, 1}, {"flags", 6, field_kind::u8, 1},
                  {"main", 8, field_kind::wtext, 11}, {"volume", 30, field_kind::i16, 1},
                  {"alt1", 32, field_kind::wtext, 12}, {"alt2", 56, field_kind::wtext, 12}},
                 check_with<tovel::sound::voice_table_t>});
    // The title screen and the staff roll (no header; files named by the scripts).
    t.push_back({"titleDef", tovel::title::kDefinitionRecordSize,
                 {{"item_id", 0, field_kind::i32, 1}, {"normal", 4, field_kind::text, 32},
                  {"hovered", 36, field_kind::text, 32}, {"pressed", 68, field_kind::text, 32},
                  {"layer", 100, field_kind::i32, 1}, {"flags", 104, field_kind::i32, 1},
                  {"columns", 108, field_kind::i32, 1}, {"rows", 112, field_kind::i32, 1},
                  {"max_cells", 116, field_kind::i32, 1}, {"arrangement", 120, field_kind::i32, 1},
                  {"cell_width", 124, field_kind::i32, 1}, {"cell_height", 128, field_kind::i32, 1},
                  {"step_x", 132, field_kind::i32, 1}, {"step_y", 136, field_kind::i32, 1},
                  {"x", 140, field_kind::i32, 1}, {"y", 144, field_kind::i32, 1},
                  {"normal_source", 148, field_kind::i32, 2}, {"hovered_source", 156, field_kind::i32, 2},
                  {"pressed_source", 164, field_kind::i32, 2}, {"script", 172, field_kind::text, 32},
                  {"label", 204, field_kind::text, 32}, {"first_index", 236, field_kind::i32, 1},
                  {"first_second", 240, field_kind::i32, 1}, {"mode", 244, field_kind::i32, 1},
                  {"page", 248, field_kind::i32, 1}},
                 check_title_definitions});
    // The offsets are written by hand, not taken from a struct, so they have to follow the record
    // that ParseAnimationRecords reads. The four floats of "values" occupy bytes 32 to 47.
    t.push_back({"titleAnim", tovel::title::kAnimationRecordSize,
                 {{"item_id", 0, field_kind::i32, 1}, {"looks", 4, field_kind::i32, 1},
                  {"start", 8, field_kind::f32, 1}, {"duration", 12, field_kind::f32, 1},
                  {"time", 16, field_kind::f32, 1}, {"kind", 20, field_kind::i32, 1},
                  {"curve", 24, field_kind::i32, 1}, {"reverse", 28, field_kind::i32, 1},
                  {"values", 32, field_kind::f32, 4}},
                 check_title_animations});
}

// The battle actors' bodies, single effects and effect placements.
void add_actor_and_effect_types(std::vector<record_type_t>& t)
{
    // Offsets are fixed by hand because actor_record_t names just the id. model_name holds 31
    // characters plus its terminator in bytes 12 to 43. Bytes 128 to 131, between picture_scale
    // and flags, have no name: they stay 0 unless "at" sets them.
    t.push_back({"btActor", 136,
                 {{"id", 0, field_kind::i32, 1},           {"kind", 4, field_kind::i32, 1},
                  {"number", 8, field_kind::i32, 1},       {"model_name", 12, field_kind::text, 32},
                  {"start_motion", 44, field_kind::text, 12}, {"folder_sign", 56, field_kind::f32, 1},
                  {"effect_param2", 60, field_kind::f32, 1}, {"scale", 64, field_kind::f32, 1},
                  {"shadow_size", 68, field_kind::f32, 1},  {"shadow_param", 72, field_kind::f32, 1},
                  {"offset_height", 76, field_kind::f32, 1}, {"offset_depth", 80, field_kind::f32, 1},
                  {"camera_pull", 84, field_kind::f32, 1},  {"width", 88, field_kind::f32, 1},
                  {"height", 92, field_kind::f32, 1},       {"hold_distance", 96, field_kind::f32, 1},
                  {"hold_height", 100, field_kind::f32, 1}, {"hold_distance_2", 104, field_kind::f32, 1},
                  {"hold_height_2", 108, field_kind::f32, 1}, {"hold_tilt", 112, field_kind::f32, 1},
                  {"picture_offset", 116, field_kind::f32, 2}, {"picture_scale", 124, field_kind::f32, 1},
                  {"flags", 132, field_kind::u32, 1}},
                 check_actors});
    // flags is a single byte at 28. Bytes 29 to 31 fill the record up to 32 and have no name, so a
    // wider flag value is refused rather than spilling into them.
    t.push_back({"btSingly", 32,
                 {{"id", 0, field_kind::i32, 1},          {"effect", 4, field_kind::i32, 1},
                  {"height", 8, field_kind::f32, 1},      {"scale", 12, field_kind::f32, 1},
                  {"height_rate", 16, field_kind::f32, 1}, {"scale_rate", 20, field_kind::f32, 1},
                  {"aura_pull", 24, field_kind::f32, 1},  {"flags", 28, field_kind::u8, 1}},
                 check_keyed<32>});
    // Bytes 32 to 35 and 48 to 51 have no field. The four doubles of "times" run from 60 to 91 and
    // end exactly at the record size; 60 is not a multiple of 8, which is one reason store copies
    // bytes instead of writing through a double pointer.
    t.push_back({"btEffect", 92,
                 {{"id", 0, field_kind::i32, 1},            {"effect", 4, field_kind::i32, 1},
                  {"flags", 8, field_kind::u32, 1},         {"scale", 12, field_kind::f32, 1},
                  {"lift", 16, field_kind::f32, 1},         {"near_angle", 20, field_kind::f32, 1},
                  {"near_distance", 24, field_kind::f32, 1}, {"near_height", 28, field_kind::f32, 1},
                  {"far_angle", 36, field_kind::f32, 1},    {"far_distance", 40, field_kind::f32, 1},
                  {"far_height", 44, field_kind::f32, 1},   {"param_a", 52, field_kind::f32, 1},
                  {"param_b", 56, field_kind::f32, 1},      {"times", 60, field_kind::f64, 4}},
                 check_keyed<92>});
}

// The title's names, balloons, pages and scramble code, and the staff roll.
void add_title_and_staff_types(std::vector<record_type_t>& t)
{
    // One text fills the whole record, which leaves 63 characters beside the terminator.
    t.push_back({"titleName", 64, {{"names", 0, field_kind::text, 64}}, check_plain_records<64>});
    // The same 64 bytes hold 32 UTF-16 units here, so the text may have 31.
    t.push_back({"titleBalloon", 64, {{"text", 0, field_kind::wtext, 32}}, check_plain_records<64>});
    // A record is one int32, so the check's count is the number of values in the file.
    t.push_back({"titlePage", 4, {{"pages", 0, field_kind::i32, 1}}, check_plain_records<4>});
    t.push_back({"titleScramble", 4, {{"code", 0, field_kind::u32, 1}}, check_plain_records<4>});
    // The text starts right after the one-byte align, at the odd offset 9. Its 256 bytes include
    // the terminator and reach to byte 264, so 255 ASCII characters fit.
    t.push_back({"staffRoll", tovel::title::kStaffRecordSize,
                 {{"kind", 0, field_kind::i32, 1}, {"value", 4, field_kind::i32, 1}, {"align", 8, field_kind::u8, 1},
                  {"text", 9, field_kind::text, 256}},
                 check_staff_roll});
}

// The menu frame, the speaker names, and the node widgets' images and image fonts.
void add_menu_types(std::vector<record_type_t>& t)
{
    // The menu frame metrics: one headerless record of sixteen int32 values.
    t.push_back({"mainFrame", sizeof(MainFrameMetrics),
                 {ARRAY(MainFrameMetrics, "side_inset", side_inset, int32_t, 1),
                  ARRAY(MainFrameMetrics, "vertical_inset", vertical_inset, int32_t, 1),
                  ARRAY(MainFrameMetrics, "background_margins", background, int32_t, 4),
                  ARRAY(MainFrameMetrics, "thumb_offset", thumb, int32_t, 2),
                  ARRAY(MainFrameMetrics, "up_arrow_offset", up_arrow, int32_t, 2),
                  ARRAY(MainFrameMetrics, "down_arrow_offset", down_arrow, int32_t, 2),
                  ARRAY(MainFrameMetrics, "side_arrow_offsets", side_arrows, int32_t, 4)},
                 check_main_frame});
    // Speaker names ("mainName", no header): how the message window shows a speaker's name.
    t.push_back({"mainName", 136,
                 {{"name", 0, field_kind::wtext, 32}, {"format", 64, field_kind::wtext, 32},
                  {"shift", 128, field_kind::i32, 1}, {"colour", 132, field_kind::u32, 1}},
                 check_speaker_names});
    // The image table and the image fonts of the node widgets. A character-code entry is a glyph
    // (code, image, bearing, advance, width) or, with code -1, a kerning pair (first, second,
    // adjust); an entry that is neither must say code -1.
    using tovel::widget::imageinf_t;
    // "file" is written out by hand because kind_of has no text case: its room of 32 bytes takes
    // 31 characters. The other fields follow the types of their members.
    t.push_back({"btImage", sizeof(imageinf_t),
                 {FIELD(imageinf_t, id), FIELD(imageinf_t, icon), FIELD(imageinf_t, anchor_x),
                  FIELD(imageinf_t, anchor_y), FIELD(imageinf_t, left), FIELD(imageinf_t, top),
                  FIELD(imageinf_t, right), FIELD(imageinf_t, bottom),
                  {"file", offsetof(imageinf_t, file), field_kind::text, 32}},
                 check_images});
    {
        // The font number is at byte 0, and the entries begin right behind it at 4, the start that
        // add_charcode_entries counts from.
        record_type_t charcodes{"btChCode", sizeof(tovel::widget::charcodeinf_t),
                                {{"font", 0, field_kind::i32, 1}}, check_charcodes};
        add_charcode_entries(charcodes.fields);
        // Moved once its 49 fields are complete; charcodes must not be used after this line, and
        // its block ends here.
        t.push_back(std::move(charcodes));
    }
}

// The floor tables.
void add_floor_types(std::vector<record_type_t>& t)
{
    // Floor tables: room layouts by floor key, scenery fields by name.
    using tovel::stratum::roominf_t;
    using tovel::stratum::fieldinf_t;
    // The pairs are arrays of two int32 values, so the JSON gives them as [a, b]. A single value
    // in brackets sets the first and leaves the second 0.
    t.push_back({"btRoom", sizeof(roominf_t),
                 {FIELD(roominf_t, id), ARRAY(roominf_t, "tiles", tiles, int32_t, 2),
                  ARRAY(roominf_t, "room_min", room_min, int32_t, 2), ARRAY(roominf_t, "room_max", room_max, int32_t, 2),
                  ARRAY(roominf_t, "room_count", room_count, int32_t, 2),
                  ARRAY(roominf_t, "span_min", span_min, int32_t, 2), ARRAY(roominf_t, "span_max", span_max, int32_t, 2),
                  ARRAY(roominf_t, "room_cells", room_cells, int32_t, 2),
                  ARRAY(roominf_t, "plain_size", plain_size, int32_t, 2)},
                 check_with<tovel::stratum::room_table_t>});
    // rain and snow are the first two floats inside the 12 bytes of scenery_more. By name order
    // rain is stored before that array and snow after it: a full array replaces rain, while snow
    // replaces the array's bytes 4 to 7. Bytes 8 to 11 are reached through the array.
    t.push_back({"btField", sizeof(fieldinf_t),
                 {FIELD(fieldinf_t, id), {"name", offsetof(fieldinf_t, name), field_kind::text, 16},
                  FIELD(fieldinf_t, scenery), ARRAY(fieldinf_t, "scenery_more", scenery_more, uint8_t, 12),
                  // The battle reads the row as the floor's environment preset: its rain and
                  // snow chances lie in the further scenery values.
                  {"rain", offsetof(fieldinf_t, scenery_more), field_kind::f32, 1},
                  {"snow", offsetof(fieldinf_t, scenery_more) + 4, field_kind::f32, 1},
                  FIELD(fieldinf_t, flags)},
                 check_with<tovel::stratum::field_table_t>});
}

// The order of the calls decides the order of the list. find_record_type takes the first match, so
// a name added twice would hide the later entry.
std::vector<record_type_t> build_types()
{
    std::vector<record_type_t> t;
    add_battle_types(t);
    add_voice_and_title_types(t);
    add_actor_and_effect_types(t);
    add_title_and_staff_types(t);
    add_menu_types(t);
    add_floor_types(t);
    return t;
}

} // namespace

// Bytes of one element, not of the whole field: an array's size is this times its count. For texts
// it is the size of one character, 2 for UTF-16 and 1 for the narrow kind. build_record steps
// through arrays with it, and store_at uses it for its bounds test.
size_t field_width(field_kind kind)
{
    switch (kind) {
    case field_kind::i8:
    case field_kind::u8: return 1;
    case field_kind::i16:
    case field_kind::u16: return 2;
    case field_kind::i32:
    case field_kind::u32:
    case field_kind::f32: return 4;
    case field_kind::f64: return 8;
    case field_kind::wtext: return 2;
    case field_kind::text: return 1;
    }
    // Reached just for a value outside the enumeration. A kind added without a case would also end
    // here, and with a width of 0 the elements of an array would all land on the same place.
    return 0;
}

// Built on the first call and kept until the program ends. The list is never changed after that,
// which keeps the pointers returned by find_record_type valid.
const std::vector<record_type_t>& record_types()
{
    static const std::vector<record_type_t> types = build_types();
    return types;
}

// Compares names exactly, upper and lower case included, one type after another. An unknown name
// gives nullptr, which callers must test: build throws on it and check prints a message.
const record_type_t* find_record_type(const std::string& name)
{
    for (const record_type_t& t : record_types())
        if (name == t.name)
            return &t;
    return nullptr;
}

} // namespace fldtool
