// The image table "btImage" and the character-code table "btChCode": widgets name pictures by
// number, and these read-only FLD tables of the data folder turn a number into a file, a source
// rectangle and an anchor, and an image font into glyphs with advances and kerning pairs.
//
// Both tables load on first use and sort their records stably by key (records that share a key
// keep their file order). Glyph and kerning tables are built once per image font and kept for
// the run; they hold copies, so they survive a reset of the game data. Glyph codes 0-4095 are
// accepted; other codes are rejected with one log line each. Tables load under their own lock;
// everything else runs on the game thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/fld.h"

struct D3DFont_UserIcon;

namespace tovel::widget {

#pragma pack(push, 1)
// One picture: its file and the source rectangle inside it, anchored relative to the widget's
// position. NaN anchors centre the picture; NaN right or bottom stand for the file's size.
struct imageinf_t {
    std::int32_t id;
    std::int32_t icon;       // the icon number item names show for this image
    float anchor_x, anchor_y;
    float left, top, right, bottom;
    char file[32];           // thread code page; not always zero-terminated

    struct fld_less {
        static std::int32_t key(const imageinf_t& r) { return r.id; }
    };
};

// A glyph entry of an image font (code -1 marks a kerning entry in the same 20 bytes).
struct glyph_entry_t {
    std::int32_t code = -1;
    std::int32_t image_id = 0;
    float bearing = 0.0f;  // taken off at the outer ends of an aligned text
    float advance = 0.0f;  // from this glyph's origin to the next one's
    float width = 0.0f;    // visible width, used for the last glyph
};

struct kerning_entry_t {
    std::int32_t marker; // -1
    std::uint16_t first, second;
    float adjustment;
    std::uint8_t unused[8];
};

struct charcodeinf_t {
    std::int32_t font_id;
    std::uint8_t entries[6][20];

    struct fld_less {
        static std::int32_t key(const charcodeinf_t& r) { return r.font_id; }
    };
    bool is_kerning(int i) const;
    glyph_entry_t glyph(int i) const;
    kerning_entry_t kerning(int i) const;
};
#pragma pack(pop)
static_assert(sizeof(imageinf_t) == 64, "btImage record");
static_assert(sizeof(glyph_entry_t) == 20, "glyph entry");
static_assert(sizeof(kerning_entry_t) == 20, "kerning entry");
static_assert(sizeof(charcodeinf_t) == 124, "btChCode record");

using image_table_t = fld_t<imageinf_t, imageinf_t::fld_less>;
using charcode_table_t = fld_t<charcodeinf_t, charcodeinf_t::fld_less>;
image_table_t& image_table();
charcode_table_t& charcode_table();

// The first record (in file order) of that id, or null.
const imageinf_t* find_image(std::int32_t id);

// Glyph codes an image font may use.
constexpr std::int32_t max_glyph_code = 4095;

// Glyphs indexed by code (undefined codes hold the default entry, code -1), and kerning
// adjustments by first and second code.
using glyph_table_t = std::vector<glyph_entry_t>;
using kerning_table_t = std::map<std::int32_t, std::map<std::int32_t, float>>;

// The builds over a run of records of one font; every rejected entry is described in rejected
// (when given) and logged.
glyph_table_t build_glyph_table(const charcodeinf_t* first, const charcodeinf_t* last,
                                std::vector<std::string>* rejected = nullptr);
kerning_table_t build_kerning_table(const charcodeinf_t* first, const charcodeinf_t* last);

// The kept tables of an image font (empty when the font has none).
const glyph_table_t& glyph_table(std::int32_t font_id);
const kerning_table_t& kerning_table(std::int32_t font_id);
// Forgets the kept glyph and kerning tables (tests that change the table file).
void reset_image_font_caches();

// The file name of a record, read within its 32 bytes.
std::string image_file_name(const imageinf_t& record);
// The full path of a record's picture: "..\sprite\" names the sprite folder, any other name the
// bitmap folder.
std::wstring image_file_path(const imageinf_t& record);

// The division count of a record used as an icon sheet, or 0 when it cannot be one (narrower
// than a pixel, or a width that is not a number); the reason goes to why.
std::int32_t icon_division(const imageinf_t& record, std::string* why = nullptr);
// An icon sheet from an image record (cells of the picture's width and height over the
// division count); empty for an unknown id or a record that cannot be a sheet (logged once per id).
std::shared_ptr<D3DFont_UserIcon> create_image_texture(std::int32_t id);

// Hands item names the icon number of an image key (the image record's second field).
void install_item_icon_lookup();

} // namespace tovel::widget
