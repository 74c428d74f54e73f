/*
 * Keeps one definition table behind a static weak_ptr and gives it out as a shared_ptr, loading
 * the data file when no live table exists. Lookups go by kind, then by name; one creates a missing
 * record and the other returns null. Names are compared as they are, so callers fold them with
 * upper_ascii first.
 */
#include "puppet/definition.h"

#include <cstring>

#include "data/file_loading.h"

namespace tovel::puppet {

double anime_part_t::seconds() const
{
    // The bits are copied unchanged: 1.0 is held as 0x3FF0000000000000, and set_repeat(3) would
    // turn that into 0x3FF0000000000003.
    double value;
    std::memcpy(&value, &slot, sizeof value);
    return value;
}

void anime_part_t::set_seconds(double value) { std::memcpy(&slot, &value, sizeof value); }

namespace {

std::weak_ptr<shared_t>& cached_table()
{
    static std::weak_ptr<shared_t> table;
    return table;
}

template <class T>
basic_string_t<T> upper_copy(const basic_string_t<T>& text)
{
    const T* s = text.c_str();
    const int n = text.length();
    int first = 0;
    while (first < n && !(s[first] >= 'a' && s[first] <= 'z'))
        ++first;
    // Text without a-z is returned before a new buffer is made.
    if (first == n)
        return text;
    basic_string_t<T> out = basic_string_t<T>::uninitialized(n);
    T* d = out.mutable_data();
    for (int i = 0; i < n; ++i)
        d[i] = (s[i] >= 'a' && s[i] <= 'z') ? static_cast<T>(s[i] - 'a' + 'A') : s[i];
    return out;
}

} // namespace

u8string_t upper_ascii(const u8string_t& text) { return upper_copy(text); }
wstring_t upper_ascii(const wstring_t& text) { return upper_copy(text); }

std::shared_ptr<shared_t> get_shared_definitions()
{
    std::weak_ptr<shared_t>& cache = cached_table();
    if (auto live = cache.lock())
        return live;
    auto table = std::make_shared<shared_t>();
    parse_puppet_definitions(*table);
    // The returned pointer is the only owner at first; if the caller drops it, the table dies and
    // the next call loads again.
    cache = table;
    return table;
}

void parse_puppet_definitions(shared_t& table)
{
    const std::wstring path = data::data_table_path(L"btPuppet");
    if (path.empty())
        return;
    std::size_t size = 0;
    void* block = data::load_localized_file(path.c_str(), size);
    if (!block)
        return;
    read_puppet_definitions(table, static_cast<const std::uint8_t*>(block), size);
    // The block goes away here, so nothing in the table may point into it.
    data::free_loaded_file(block);
}

puppet_def_t& definition_for(shared_t& table, char kind, const wstring_t& name)
{
    return table.kinds[kind][name];
}

puppet_def_t* find_definition(shared_t& table, char kind, const wstring_t& name)
{
    auto k = table.kinds.find(kind);
    if (k == table.kinds.end())
        return nullptr;
    auto d = k->second.find(name);
    return d == k->second.end() ? nullptr : &d->second;
}

void reset_definition_cache() { cached_table().reset(); }

void prime_definition_cache(const std::shared_ptr<shared_t>& table) { cached_table() = table; }

} // namespace tovel::puppet
