// The image and character-code tables, the per-font glyph and kerning tables and icon sheets.
#include "ui/widget/image_tables.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

#include "data/item_names.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "graphics/font.h"
#include "graphics/texture.h"

namespace tovel::widget {

namespace {

image_table_t btImage(L"btImage");
charcode_table_t btChCode(L"btChCode");

// Logs a text once for the run.
void log_once(const std::string& text)
{
    static std::set<std::string> logged;
    if (logged.insert(text).second)
        debug_printf("%s", text.c_str());
}

struct font_caches_t {
    std::unordered_map<std::int32_t, glyph_table_t> glyphs;
    std::unordered_map<std::int32_t, kerning_table_t> kerning;
};

font_caches_t& caches()
{
    static font_caches_t c;
    return c;
}

const char sprite_prefix[] = "..\\sprite\\";

} // namespace

image_table_t& image_table() { return btImage; }
charcode_table_t& charcode_table() { return btChCode; }

const imageinf_t* find_image(std::int32_t id) { return btImage.find(id); }

bool charcodeinf_t::is_kerning(int i) const
{
    std::int32_t code;
    std::memcpy(&code, entries[i], sizeof code);
    return code == -1;
}

glyph_entry_t charcodeinf_t::glyph(int i) const
{
    glyph_entry_t g;
    std::memcpy(&g, entries[i], sizeof g);
    return g;
}

kerning_entry_t charcodeinf_t::kerning(int i) const
{
    kerning_entry_t k;
    std::memcpy(&k, entries[i], sizeof k);
    return k;
}

glyph_table_t build_glyph_table(const charcodeinf_t* first, const charcodeinf_t* last, std::vector<std::string>* rejected)
{
    glyph_table_t table;
    for (const charcodeinf_t* r = first; r != last; ++r)
        for (int i = 0; i < 6; ++i) {
            if (r->is_kerning(i))
                continue;
            const glyph_entry_t g = r->glyph(i);
            if (g.code < 0 || g.code > max_glyph_code) {
                const std::string text = "btChCode: font " + std::to_string(r->font_id) + ": glyph code " +
                                         std::to_string(g.code) + " is outside 0-" + std::to_string(max_glyph_code) +
                                         "; entry ignored";
                log_once(text);
                if (rejected)
                    rejected->push_back(text);
                continue;
            }
            if (table.size() <= std::size_t(g.code))
                table.resize(std::size_t(g.code) + 1);
            table[std::size_t(g.code)] = g;
        }
    return table;
}

kerning_table_t build_kerning_table(const charcodeinf_t* first, const charcodeinf_t* last)
{
    kerning_table_t table;
    for (const charcodeinf_t* r = first; r != last; ++r)
        for (int i = 0; i < 6; ++i) {
            if (!r->is_kerning(i))
                continue;
            const kerning_entry_t k = r->kerning(i);
            if (k.first == 0 && k.second == 0)
                continue;
            table[k.first][k.second] = k.adjustment;
        }
    return table;
}

const glyph_table_t& glyph_table(std::int32_t font_id)
{
    auto& kept = caches().glyphs;
    auto it = kept.find(font_id);
    if (it == kept.end()) {
        auto [lo, hi] = btChCode.equal_range(font_id);
        it = kept.emplace(font_id, build_glyph_table(lo, hi)).first;
    }
    return it->second;
}

const kerning_table_t& kerning_table(std::int32_t font_id)
{
    auto& kept = caches().kerning;
    auto it = kept.find(font_id);
    if (it == kept.end()) {
        auto [lo, hi] = btChCode.equal_range(font_id);
        it = kept.emplace(font_id, build_kerning_table(lo, hi)).first;
    }
    return it->second;
}

void reset_image_font_caches()
{
    caches().glyphs.clear();
    caches().kerning.clear();
}

std::string image_file_name(const imageinf_t& record)
{
    return std::string(record.file, strnlen(record.file, sizeof record.file));
}

std::wstring image_file_path(const imageinf_t& record)
{
    std::string name = image_file_name(record);
    int folder = kReadBitmap;
    const std::size_t n = sizeof sprite_prefix - 1;
    if (name.size() >= n && _strnicmp(name.c_str(), sprite_prefix, n) == 0) {
        name.erase(0, n);
        folder = kReadSprite;
    }
    wchar_t wide[514];
    MultiByteToWideBuf(CP_THREAD_ACP, wide, name.c_str());
    wchar_t path[MAX_PATH * 2];
    if (FAILED(CreateFileName(path, sizeof path / sizeof path[0], ReadFolderTable, folder, wide)))
        return {};
    return path;
}

std::int32_t icon_division(const imageinf_t& record, std::string* why)
{
    const float width = record.right - record.left;
    if (!(width >= 1.0f) || width > 65536.0f) {
        if (why)
            *why = "btImage: image " + std::to_string(record.id) + " is narrower than 1 pixel (or not a width) and cannot be an icon sheet";
        return 0;
    }
    return std::int32_t(width);
}

std::shared_ptr<D3DFont_UserIcon> create_image_texture(std::int32_t id)
{
    const imageinf_t* record = find_image(id);
    if (!record)
        return {};
    std::string why;
    const std::int32_t n = icon_division(*record, &why);
    if (n == 0) {
        log_once(why);
        return {};
    }
    const std::wstring path = image_file_path(*record);
    auto sheet = std::make_shared<D3DFont_UserIcon>();
    sheet->Load(path.c_str(), 1);
    // n cells across and down, each a picture width over n (one cell for a failed load).
    int cell = 1;
    if (sheet->texture)
        cell = std::max(1, int(sheet->texture->source_width) / n);
    sheet->cell = cell;
    sheet->columns = sheet->texture ? n : 1;
    sheet->rows = sheet->texture ? n : 1;
    return sheet;
}

void install_item_icon_lookup()
{
    data::set_item_icon_lookup([](std::int32_t key) {
        const imageinf_t* r = find_image(key);
        return r ? r->icon : 0;
    });
}

} // namespace tovel::widget
