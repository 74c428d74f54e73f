// The battle text store: loading the seven text tables, lookups and conversions.
#include "data/btText.h"

#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/file_loading.h"
#include "data/report.h"
#include "foundation/platform/locks.h"
#include "foundation/strings/string_cast.h"
#include "foundation/tlib/value_reader.h"
#include "foundation/tlib/value_text.h"

namespace tovel::data {

namespace {

// texts holds the main text of an id. lists has an entry only for ids whose array had at least two
// elements, and such a list repeats the main text at index 0.
struct category_t {
    std::unordered_map<uint32_t, battle_text_entry_t> texts;
    std::unordered_map<uint32_t, std::vector<battle_text_entry_t>> lists;
};

// load_pending, not an empty map, decides whether the tables are read, so a load that found
// nothing still counts as done.
struct store_t {
    std::unordered_map<uint32_t, category_t> categories;
    bool load_pending = true;
};

store_t& store()
{
    static store_t s;
    return s;
}

struct u8_hash {
    size_t operator()(const tovel::shared_u8string& t) const { return tovel::string_hash(t); }
};
struct u8_equal {
    bool operator()(const tovel::shared_u8string& a, const tovel::shared_u8string& b) const
    {
        // Lengths are compared first so that compare reads the same number of characters from both
        // strings.
        return a.length() == b.length() &&
               std::char_traits<char8_t>::compare(a.c_str(), b.c_str(), size_t(a.length())) == 0;
    }
};
using pool_t = std::unordered_set<tovel::shared_u8string, u8_hash, u8_equal>;

const tovel::shared_wstring& empty_wide()
{
    static const tovel::shared_wstring empty;
    return empty;
}

void warn(int line, const wchar_t* table, const wchar_t* message, const std::wstring& tail = {})
{
    std::wostream& s = begin_report("battle\\btText", line, true);
    s << table << message << tail;
    end_report(s);
}

// Keys are signed decimal texts used as unsigned keys.
uint32_t key_number(const value_key_t& key)
{
    // "-1" becomes 4294967295. A key without a leading number becomes 0.
    return uint32_t(int32_t(std::strtol(key.c_str(), nullptr, 10)));
}

// Returns the pool's own copy of the text, so that equal texts in different entries come from one
// string. Empty results never enter the pool.
tovel::shared_u8string pooled(pool_t& pool, const packed_value_t& element)
{
    if (!element.is_scalar() || (element.element() < element.buffer_end() && (*element.element() & 0x0F) == 1))
        return {};
    value_text_t t = encoded_value_to_string(element.element(), element.buffer_end(), element.pool().get());
    if (t.text.empty())
        return {};
    return *pool.insert(t.text).first;
}

bool is_text(const packed_value_t& v)
{
    // The bounds test must come before the type byte is read.
    if (!v.is_scalar() || v.element() >= v.buffer_end())
        return false;
    uint8_t type = *v.element() & 0x0F;
    return type == 7 || type == 11;
}

// Merges one table into the store. A missing file or a wrong root skips only this table, a wrong
// group only that group and a wrong value only that member; what was stored before stays.
void load_table(const wchar_t* name, pool_t& pool)
{
    size_t size = 0;
    void* block = load_localized_file(data_table_path(name).c_str(), size);
    if (!block) {
        warn(191, name, L" load error.");
        return;
    }
    const uint8_t* first = static_cast<const uint8_t*>(block);
    const uint8_t* cursor = first;
    packed_value_t root = decode_value(cursor, first + size, false);
    const packed_value_t::object_t* groups = root.object();
    if (!groups || groups->empty()) {
        warn(188, name, L" unknown root type.");
        free_loaded_file(block);
        return;
    }
    store_t& s = store();
    // Members in key order, so that a damaged table loads the same way every time.
    std::map<uint32_t, const packed_value_t*> ordered_groups;
    for (const auto& [key, value] : *groups)
        ordered_groups.emplace(key_number(key), &value);
    for (const auto& [category, value] : ordered_groups) {
        const packed_value_t::object_t* members = value->object();
        if (!members) {
            warn(184, name, L" unknown group type.");
            continue;
        }
        // The original key is kept beside the value because the warning for an unknown value type
        // prints it as text, not as the parsed number.
        std::map<uint32_t, std::pair<const value_key_t*, const packed_value_t*>> ordered;
        for (const auto& [key, member] : *members)
            ordered.emplace(key_number(key), std::make_pair(&key, &member));
        // Finds the category when an earlier table already created it, so several tables can fill
        // the same one.
        category_t& c = s.categories[category];
        for (const auto& [id, entry] : ordered) {
            const packed_value_t& v = *entry.second;
            if (const packed_value_t::array_t* a = v.array()) {
                // An empty array leaves a text that an earlier table set for this id untouched.
                if (a->empty())
                    continue;
                c.texts[id].assign(pooled(pool, (*a)[0]));
                if (a->size() >= 2) {
                    std::vector<battle_text_entry_t>& list = c.lists[id];
                    // Starts from element 0 again so that the variant index is the list index. For
                    // [A, B, C] the main text is A, variant 1 is B and variant 2 is C.
                    for (const packed_value_t& e : *a)
                        list.emplace_back(pooled(pool, e));
                }
            } else if (is_text(v)) {
                c.texts[id].assign(pooled(pool, v));
            } else {
                const value_key_t& key = *entry.first;
                warn(180, name, L" unknown value type. ", narrow_to_wstring(key.c_str(), key.length()));
            }
        }
    }
    free_loaded_file(block);
}

} // namespace

// Only the text is taken over. The cached conversions belong to the entry and are rebuilt on
// demand.
battle_text_entry_t& battle_text_entry_t::operator=(const battle_text_entry_t& other)
{
    assign(other.text_);
    return *this;
}

// Both caches must go with the old text, or wide and narrow would keep returning it. References
// they returned earlier become invalid here.
void battle_text_entry_t::assign(const tovel::shared_u8string& text)
{
    text_ = text;
    wide_.reset();
    narrow_.reset();
}

// The conversion is made on the first call and kept, which is why a const method writes to a
// mutable member. The reference lasts until the next assign or the end of the entry.
const tovel::shared_wstring& battle_text_entry_t::wide() const
{
    if (!wide_)
        wide_ = std::make_unique<tovel::shared_wstring>(
            text_.empty() ? tovel::shared_wstring() : tovel::string_cast_t<wchar_t, char8_t>::cast(text_));
    return *wide_;
}

const tovel::shared_string& battle_text_entry_t::narrow() const
{
    if (!narrow_)
        narrow_ = std::make_unique<tovel::shared_string>(
            text_.empty() ? tovel::shared_string() : tovel::string_cast_t<char, char8_t>::cast(text_));
    return *narrow_;
}

void ensure_battle_texts_loaded()
{
    if (!store().load_pending)
        return;
    scoped_critical_section lock(global_lock());
    if (!store().load_pending)
        return;
    // Cleared before reading, so a table that fails to load is reported once and not tried again
    // until reset_battle_texts.
    store().load_pending = false;
    pool_t pool;
    // The order matters: when two tables give a main text for the same category and id, the later
    // one wins.
    for (const wchar_t* name : {L"btText", L"btTextCategorized", L"btTextRace", L"btTextItem", L"btTextSkill",
                                L"btTextSource", L"btTextSystem"})
        load_table(name, pool);
}

void put_battle_text(uint32_t category, uint32_t id, const tovel::shared_u8string& text)
{
    // Loading comes first because a load triggered by a later lookup could overwrite the new text.
    ensure_battle_texts_loaded();
    scoped_critical_section lock(global_lock());
    store().categories[category].texts[id] = battle_text_entry_t(text);
}

const battle_text_entry_t* get_battle_text(uint32_t category, uint32_t id)
{
    return get_battle_text_variant(category, id, 0);
}

const battle_text_entry_t* get_battle_text_variant(uint32_t category, uint32_t id, uint32_t index)
{
    ensure_battle_texts_loaded();
    store_t& s = store();
    auto c = s.categories.find(category);
    if (c == s.categories.end())
        return nullptr;
    // The main text is read from texts, not from the list, since an id with a single text has no
    // list. This also lets a text set by put_battle_text take effect without touching the list.
    if (index == 0) {
        auto it = c->second.texts.find(id);
        return it != c->second.texts.end() ? &it->second : nullptr;
    }
    auto it = c->second.lists.find(id);
    if (it == c->second.lists.end() || index >= it->second.size())
        return nullptr;
    return &it->second[index];
}

const tovel::shared_wstring& battle_text_wide(const battle_text_entry_t* entry)
{
    return entry ? entry->wide() : empty_wide();
}

const tovel::shared_string& battle_text_narrow(const battle_text_entry_t* entry)
{
    static const tovel::shared_string empty;
    return entry ? entry->narrow() : empty;
}

void reset_battle_texts()
{
    scoped_critical_section lock(global_lock());
    store().categories.clear();
    // Without this the emptied store would count as loaded and lookups would find nothing.
    store().load_pending = true;
}

// The last decimal digit of the base is dropped, so bases 1234 and 1239 give the same id. Base
// 1234 with variant 3 gives 1230 | 0x300000 | 0x08000000 = 0x083004CE. Only the low four bits of
// the variant count, and a base below 10 with variant 16 gives 0.
uint32_t battle_text_id(uint32_t base, uint32_t variant)
{
    if (base == 0 || variant == 0)
        return 0;
    uint32_t value = ((base & 0xFFFFFFu) / 10u * 10u) | ((variant & 0xFu) << 20);
    return value == 0 ? 0 : value | 0x08000000u;
}

} // namespace tovel::data
