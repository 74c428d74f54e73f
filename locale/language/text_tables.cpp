/*
 * Loads numbered and named text tables from the current language's localization document and keeps
 * each decoded text for later lookups. Loaders build their content without the lock, then install
 * it only while the state is still 0; lookups in these tables do not load, so the loader has to
 * run first. Array-form and named tables decode an entry at its first lookup, while a map-form
 * numbered table is decoded whole at load. The compiled-in list needs no document and builds its
 * map at the first lookup.
 */
#include "locale/language/text_tables.h"

#include <windows.h>

#include <climits>
#include <vector>

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_mapping.h"
#include "locale/language/json_access.h"
#include "locale/language/localization_document.h"
#include "locale/language/localize_info.h"

namespace {

// A map-form key beyond this would make the table allocate gigabytes for one line of bad data.
constexpr std::int32_t kMaxTableIndex = 0xFFFFF;

// Maps S_OK to 1, S_FALSE to 2 and failures to -1. It never gives 0, so storing the result always
// ends an entry's undecoded state.
std::int8_t state_of(long hr)
{
    if (hr < 0)
        return -1;
    return hr == S_FALSE ? 2 : 1;
}

const wchar_t* folder_name()
{
    return localize_info_instance().folder.c_str();
}

// TextEntry holds an atomic and can't be moved, so a growing vector can't hold it; drafts are used
// until the final length is known. The default state 2 gives an index without a key "no text".
struct TableEntryDraft {
    std::wstring text;
    std::int8_t state = 2;
};

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

IndexedTextTable::IndexedTextTable(const char* table_name)
    : lock(&make_lasting_critical_section()), name(table_name)
{
}

KeyedTextTable::KeyedTextTable(const char* table_name)
    : lock(&make_lasting_critical_section()), name(table_name)
{
}

// The pair array and its key strings are pointed to, not copied, so they must outlive this object.
BuiltinKeyedTexts::BuiltinKeyedTexts(const Pair* list, std::uint32_t length)
    : lock(&make_lasting_critical_section()), pairs(list), count(length)
{
}

std::uint32_t key_hash(std::string_view key)
{
    std::uint32_t hash = 0x811C9DC5u;
    // Bytes are taken as unsigned so that UTF-8 bytes above 0x7F don't sign-extend into the upper
    // bits of the hash.
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Accepts blanks around an optional minus sign and decimal digits: " 12 " gives 12 and "-5" gives
// -5, while "+5", "1 2" and a lone "-" are not_a_number. Null text counts as blank whatever its
// length.
std::variant<std::int32_t, TableKeyFailure> ParseTableKey(const char* text, size_t length)
{
    std::string_view key = trim_blanks(std::string_view(text ? text : "", text ? length : 0));
    if (key.empty())
        return TableKeyFailure::blank;
    bool negative = false;
    if (key.front() == '-') {
        negative = true;
        key.remove_prefix(1);
    }
    if (key.empty())
        return TableKeyFailure::not_a_number;
    long long value = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return TableKeyFailure::not_a_number;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps a long key from overflowing the accumulator. The limit
        // is one above INT_MAX so that "-2147483648" still parses; the range check below turns
        // down the same digits without the sign.
        if (value > 2147483648LL)
            return TableKeyFailure::not_a_number;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return TableKeyFailure::not_a_number;
    return std::int32_t(value);
}

// Writes compact text by recursion, not valid JSON: strings and keys have no quotes and booleans
// print as 1 or 0, so {"a":[1,true,null]} gives {a:[1,1,null]}.
void PrintJsonValue(std::wostream& out, const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        out << L"null";
        break;
    case nlohmann::json::value_t::object: {
        out << L"{";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out << L",";
            first = false;
            out << Utf8ToWideString(key) << L":";
            PrintJsonValue(out, member);
        }
        out << L"}";
        break;
    }
    case nlohmann::json::value_t::array: {
        out << L"[";
        bool first = true;
        for (const nlohmann::json& element : value) {
            if (!first)
                out << L",";
            first = false;
            PrintJsonValue(out, element);
        }
        out << L"]";
        break;
    }
    case nlohmann::json::value_t::string:
        out << Utf8ToWideString(value.get_ref<const std::string&>());
        break;
    case nlohmann::json::value_t::boolean:
        out << (value.get<bool>() ? L"1" : L"0");
        break;
    case nlohmann::json::value_t::number_unsigned:
        out << value.get<std::uint64_t>();
        break;
    case nlohmann::json::value_t::number_integer:
        out << value.get<std::int64_t>();
        break;
    case nlohmann::json::value_t::number_float:
        out << value.get<double>();
        break;
    default:
        out << Utf8ToWideString(value.dump());
        break;
    }
}

long DecodeTextValue(const nlohmann::json& value, std::wstring& text)
{
    text.clear();
    try {
        if (value.is_string()) {
            const std::string& utf8 = value.get_ref<const std::string&>();
            long hr = Utf8ToWideChecked(utf8.c_str(), int(utf8.size()), text);
            if (hr < 0) {
                text.clear();
                return hr;
            }
            return S_OK;
        }
        if (value.is_null())
            return S_FALSE;
        std::wostringstream out;
        PrintJsonValue(out, value);
        text = out.str();
        return S_OK;
    } catch (...) {
        text.clear();
        long hr = ExceptionToHResult();
        // An exception that maps to a non-negative code still has to read as a failure, or
        // state_of would record it as text.
        return hr < 0 ? hr : E_FAIL;
    }
}

long DecodeTextElement(const nlohmann::json& value, std::wstring& text)
{
    if (!value.is_array())
        return DecodeTextValue(value, text);
    if (value.empty()) {
        text.clear();
        return long(0x8000000BL);  // E_BOUNDS
    }
    // Later elements are ignored: ["Enter","x"] gives Enter. Only one level is opened, so [[1,2]]
    // prints as [1,2].
    return DecodeTextValue(value[0], text);
}

void LoadLocalizedTextTable(IndexedTextTable& table)
{
    auto set_unavailable = [&] {
        scoped_critical_section guard(*table.lock);
        std::int32_t expected = 0;
        // Only a table still at 0 turns to -1, so a thread that fails can't hide a table another
        // thread has loaded meanwhile.
        table.state.compare_exchange_strong(expected, -1);
    };
    try {
        const nlohmann::json* document = GetLocalizationDocument();
        const nlohmann::json* member = document ? json_member(*document, table.name) : nullptr;
        if (!member) {
            set_unavailable();
            return;
        }
        std::unique_ptr<TextEntry[]> entries;
        std::uint32_t count = 0;
        nlohmann::json source;
        if (member->is_array()) {
            count = std::uint32_t(member->size());
            entries.reset(new TextEntry[count]);
            source = *member;
        } else if (member->is_object()) {
            std::vector<TableEntryDraft> drafts;
            for (const auto& [key, value] : member->items()) {
                auto parsed = ParseTableKey(key.c_str(), key.size());
                if (std::holds_alternative<TableKeyFailure>(parsed)) {
                    if (std::get<TableKeyFailure>(parsed) == TableKeyFailure::not_a_number)
                        log_printf_utf8("Error: '%ls.bin': %s: %s: Unknown key.", folder_name(), table.name,
                                        key.c_str());
                    continue;
                }
                std::wstring text;
                long hr = DecodeTextValue(value, text);
                if (hr < 0)
                    log_printf_utf8("Error: '%ls.bin': %s: %s: Decode error. (0x%08x)", folder_name(),
                                    table.name, key.c_str(), unsigned(hr));
                std::int32_t index = std::get<std::int32_t>(parsed);
                if (index < 0) {
                    log_printf_utf8("Error: '%ls.bin': %s: %s: The key was a negative number.", folder_name(),
                                    table.name, key.c_str());
                    continue;
                }
                if (index > kMaxTableIndex) {
                    log_printf_utf8("Error: '%ls.bin': %s: %s: The key was too large.", folder_name(),
                                    table.name, key.c_str());
                    continue;
                }
                // The table reaches up to the highest key: keys 0 and 5 make six entries, of which
                // 1 to 4 keep the draft's state 2. Two spellings of one number, such as "7" and "
                // 7", share an entry and the later one wins.
                if (drafts.size() < size_t(index) + 1)
                    drafts.resize(size_t(index) + 1);
                drafts[size_t(index)] = {std::move(text), state_of(hr)};
            }
            count = std::uint32_t(drafts.size());
            entries.reset(new TextEntry[count]);
            for (std::uint32_t i = 0; i < count; ++i) {
                entries[i].text = std::move(drafts[i].text);
                entries[i].state.store(drafts[i].state);
            }
        } else {
            set_unavailable();
            return;
        }
        scoped_critical_section guard(*table.lock);
        // Another thread may have finished first; its entries stay, because lookups may already
        // have returned pointers into them.
        if (table.state.load() != 0)
            return;
        table.entries = std::move(entries);
        table.source = std::move(source);
        // Count goes up after entries and source are in place, since lookups test it without the
        // lock before touching them.
        table.count.store(count);
        table.state.store(1);
    } catch (...) {
        set_unavailable();
    }
}

// Returns the text, or null with failed false when the entry has none. failed is set for an index
// out of range, which before loading means every index, and for a decoding failure, where the
// result points to an empty string.
const wchar_t* FindLocalizedText(IndexedTextTable& table, std::uint32_t index, bool& failed)
{
    try {
        if (index >= table.count.load()) {
            failed = true;
            return nullptr;
        }
        TextEntry& entry = table.entries[index];
        if (entry.state.load() == 0) {
            std::wstring text;
            // Decoding runs outside the lock, so two threads may decode the same entry; the second
            // check under the lock keeps the first result. Map-form entries never get here, as
            // their states are already non-zero.
            long hr = DecodeTextElement(table.source[index], text);
            if (hr < 0)
                log_printf_utf8("Error: '%ls.bin': %s: %u: Decode error. (0x%08x)", folder_name(), table.name,
                                index, unsigned(hr));
            scoped_critical_section guard(*table.lock);
            if (entry.state.load() == 0) {
                // Text before state: a reader that sees a non-zero state uses the text without the
                // lock.
                entry.text = std::move(text);
                entry.state.store(state_of(hr));
            }
        }
        std::int8_t state = entry.state.load();
        failed = state <= 0;
        if (state == 2)
            return nullptr;
        return entry.text.c_str();
    } catch (...) {
        failed = true;
        return nullptr;
    }
}

void ResetIndexedTextTable(IndexedTextTable& table)
{
    scoped_critical_section guard(*table.lock);
    table.state.store(0);
    table.count.store(0);
    table.entries.reset();
    table.source = nullptr;
}

void LoadKeyedTextTable(KeyedTextTable& table)
{
    auto set_unavailable = [&] {
        scoped_critical_section guard(*table.lock);
        std::int32_t expected = 0;
        table.state.compare_exchange_strong(expected, -1);
    };
    try {
        const nlohmann::json* document = GetLocalizationDocument();
        const nlohmann::json* member = document ? json_member(*document, table.name) : nullptr;
        if (!member || !member->is_object()) {
            set_unavailable();
            return;
        }
        std::unordered_map<std::string, KeyedTextTable::Source, KeyHasher> entries;
        for (const auto& [key, value] : member->items()) {
            std::string trimmed(trim_blanks(key));
            auto found = entries.find(trimmed);
            // Keys are compared after trimming, so "_Vk13" and "_Vk13 " clash; the first one met
            // is kept and the other logged.
            if (found != entries.end()) {
                log_printf_utf8("Error: '%ls.bin': %s: %s: key_t is duplicated. (before:%s)", folder_name(),
                                table.name, key.c_str(), found->second.written.c_str());
                continue;
            }
            entries.emplace(std::move(trimmed), KeyedTextTable::Source{key, value});
        }
        scoped_critical_section guard(*table.lock);
        if (table.state.load() != 0)
            return;
        // Lookups made before loading have cached their keys as having no text; those answers
        // would hide the new entries.
        table.cache.clear();
        table.entries = std::move(entries);
        table.state.store(1);
    } catch (...) {
        set_unavailable();
    }
}

// Looks in the cache first, then in the entries, and caches the outcome even for an unknown key,
// which gives null with failed false. The key isn't trimmed here, so one with outer blanks finds
// nothing.
const wchar_t* FindKeyedText(KeyedTextTable& table, std::string_view key, bool& failed)
{
    try {
        std::string owned(key);
        TextEntry* entry = nullptr;
        const KeyedTextTable::Source* source = nullptr;
        {
            scoped_critical_section guard(*table.lock);
            auto cached = table.cache.find(owned);
            if (cached != table.cache.end())
                entry = cached->second.get();
            else {
                auto found = table.entries.find(owned);
                // This pointer is used after the lock is released; it relies on installed entries
                // staying unchanged until a reset.
                if (found != table.entries.end())
                    source = &found->second;
            }
        }
        if (!entry) {
            auto decoded = std::make_unique<TextEntry>();
            if (source) {
                std::wstring text;
                long hr = DecodeTextElement(source->value, text);
                if (hr < 0)
                    log_printf_utf8("Error: '%ls.bin': %s: %s: Decode error. (0x%08x)", folder_name(), table.name,
                                    source->written.empty() ? "???" : source->written.c_str(), unsigned(hr));
                decoded->text = std::move(text);
                decoded->state.store(state_of(hr));
            } else {
                decoded->state.store(2);
            }
            scoped_critical_section guard(*table.lock);
            // If another thread cached the key meanwhile, emplace keeps that entry and this copy
            // is dropped, so both callers get the same pointer.
            auto inserted = table.cache.emplace(std::move(owned), std::move(decoded));
            entry = inserted.first->second.get();
        }
        std::int8_t state = entry->state.load();
        failed = state < 1;
        if (state == 2)
            return nullptr;
        return entry->text.c_str();
    } catch (...) {
        failed = true;
        return nullptr;
    }
}

void ResetKeyedTextTable(KeyedTextTable& table)
{
    scoped_critical_section guard(*table.lock);
    table.state.store(0);
    table.cache.clear();
    table.entries.clear();
}

// The first pair wins when a key repeats, and pairs with a null key are left out.
void BuildBuiltinKeyedTexts(BuiltinKeyedTexts& list)
{
    try {
        std::unordered_map<std::string_view, const wchar_t*, KeyHasher> map;
        for (std::uint32_t i = 0; i < list.count; ++i) {
            if (list.pairs[i].key)
                map.emplace(list.pairs[i].key, list.pairs[i].text);
        }
        scoped_critical_section guard(*list.lock);
        if (list.state.load() != 1) {
            list.map = std::move(map);
            // From state 1 on the map isn't changed again, which lets lookups read it without the
            // lock.
            list.state.store(1);
        }
    } catch (...) {
        scoped_critical_section guard(*list.lock);
        std::int32_t expected = 0;
        list.state.compare_exchange_strong(expected, -1);
    }
}

const wchar_t* FindBuiltinKeyedText(BuiltinKeyedTexts& list, std::string_view key, bool& failed)
{
    if (list.state.load() == 0)
        BuildBuiltinKeyedTexts(list);
    if (list.state.load() == 1) {
        auto found = list.map.find(key);
        if (found != list.map.end()) {
            failed = false;
            return found->second;
        }
    }
    // Unlike in FindKeyedText, an unknown key counts as failed here.
    failed = true;
    return nullptr;
}
