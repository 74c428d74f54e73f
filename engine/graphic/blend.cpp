// Blend presets, capture, interning and application.
#include "engine/graphic/blend.h"

#include <d3d9.h>

#include "engine/graphic/device_link.h"
#include "engine/graphic/shared_values.h"

namespace tovel::graphic {

namespace {

// One device state and which of the two Direct3D 9 setter families it belongs to. When stage is
// false, id is a render state and stage_index is not read. A state's position in ex_states is also
// its index in raw_blend_ex_t::values, so capture, apply and the preset rows must all keep the
// same order.
struct ex_state_t {
    bool stage;
    DWORD stage_index;
    DWORD id;
};
// Table order of raw_blend_ex_t.
constexpr ex_state_t ex_states[16] = {
    {false, 0, D3DRS_SEPARATEALPHABLENDENABLE}, {false, 0, D3DRS_BLENDOP}, {false, 0, D3DRS_SRCBLEND},
    {false, 0, D3DRS_DESTBLEND}, {false, 0, D3DRS_BLENDOPALPHA}, {false, 0, D3DRS_SRCBLENDALPHA},
    {false, 0, D3DRS_DESTBLENDALPHA}, {false, 0, D3DRS_TEXTUREFACTOR}, {true, 1, D3DTSS_RESULTARG},
    {true, 1, D3DTSS_COLOROP}, {true, 1, D3DTSS_COLORARG1}, {true, 1, D3DTSS_COLORARG2},
    {true, 1, D3DTSS_ALPHAOP}, {true, 1, D3DTSS_ALPHAARG1}, {true, 2, D3DTSS_COLOROP},
    {true, 2, D3DTSS_ALPHAOP},
};
static_assert(sizeof(ex_states) / sizeof(ex_states[0]) == 16, "sixteen blend states");

// Values 0-6 and 9-13 of the raw_blend_ex_t presets; the rest are forced by make_blend_ex_preset.
struct ex_row_t {
    std::uint32_t separate, op, src, dest, op_alpha, src_alpha, dest_alpha;
    std::uint32_t color_op, color_arg1, color_arg2, alpha_op, alpha_arg1;
};
// Rows 0 and 1 are equal. Interning searches from row 1, so a block with these values gets preset
// number 1.
constexpr ex_row_t ex_rows[raw_blend_ex_preset_count] = {
    {0, 1, 5, 6, 1, 2, 1, 1, 2, 1, 1, 2},
    {0, 1, 5, 6, 1, 2, 1, 1, 2, 1, 1, 2},
    {0, 1, 5, 2, 1, 2, 1, 1, 2, 1, 1, 2},
    {1, 3, 5, 2, 3, 1, 7, 1, 2, 1, 1, 2},
    {0, 1, 1, 10, 1, 2, 1, 1, 2, 1, 1, 2},
    {1, 1, 1, 3, 1, 6, 2, 16, 1, 3, 2, 1},
};
static_assert(sizeof(ex_rows) / sizeof(ex_rows[0]) == raw_blend_ex_preset_count, "six ex presets");

// The fourth column is the preset number and must equal the row index, because it is copied into
// the shared block as it stands.
constexpr raw_blend_t blend_rows[raw_blend_preset_count] = {
    {5, 6, 1, 0}, {5, 6, 1, 1}, {5, 2, 1, 2}, {1, 4, 1, 3}, {1, 10, 1, 4}, {1, 3, 1, 5}, {5, 2, 3, 6},
};
static_assert(sizeof(blend_rows) / sizeof(blend_rows[0]) == raw_blend_preset_count, "seven presets");

raw_blend_ex_t block_of(const ex_row_t& r)
{
    raw_blend_ex_t b;
    // The zeros at 7, 8, 14 and 15 only hold the places that make_blend_ex_preset overwrites.
    b.values = {r.separate, r.op, r.src, r.dest, r.op_alpha, r.src_alpha, r.dest_alpha, 0,
                0, r.color_op, r.color_arg1, r.color_arg2, r.alpha_op, r.alpha_arg1, 0, 0};
    return b;
}

struct tables_t {
    blend_holder_t blend[raw_blend_preset_count];
    blend_ex_holder_t ex[raw_blend_ex_preset_count];
    tables_t()
    {
        for (int i = 0; i < raw_blend_preset_count; ++i)
            blend[i] = std::make_shared<raw_blend_t>(blend_rows[i]);
        // make_blend_ex_preset must not read the preset tables: it runs while the static in
        // tables() is still being built, and entering that initialisation again is undefined.
        for (int i = 0; i < raw_blend_ex_preset_count; ++i)
            ex[i] = make_blend_ex_preset(i, block_of(ex_rows[i]));
    }
};

const tables_t& tables()
{
    static const tables_t t;
    return t;
}

bool same_ex(const raw_blend_ex_t& a, const raw_blend_ex_t& b)
{
    // Only the low byte of the separate-alpha flag counts, so 0x101 matches 1. The other fifteen
    // values must agree in all 32 bits.
    if ((a.values[0] & 0xFF) != (b.values[0] & 0xFF))
        return false;
    for (int i = 1; i < 16; ++i) {
        if (a.values[i] != b.values[i])
            return false;
    }
    return true;
}

} // namespace

// The index is not checked and must be 0 to 6. The block is shared by every holder of this preset,
// so writing through one holder changes it for all of them and for later matching.
const blend_holder_t& raw_blend_preset(int index) { return tables().blend[index]; }
const blend_ex_holder_t& raw_blend_ex_preset(int index) { return tables().ex[index]; }

void default_raw_blend(blend_holder_t& holder)
{
    static raw_blend_t block{5, 6, 1, 1};
    // The block has static storage, so the holder must not delete it. It is a separate object from
    // preset 1: the values agree, the pointers do not.
    holder = blend_holder_t(&block, smart_ptr::no_deleter_t{});
}

void default_raw_blend_ex(blend_ex_holder_t& holder)
{
    static raw_blend_ex_t block = [] {
        raw_blend_ex_t b = *raw_blend_ex_preset(1);
        b.preset = 1;
        return b;
    }();
    holder = blend_ex_holder_t(&block, smart_ptr::no_deleter_t{});
}

blend_ex_holder_t make_blend_ex_preset(std::int32_t number, const raw_blend_ex_t& values)
{
    auto block = std::make_shared<raw_blend_ex_t>(values);
    // Since same_ex compares these forced values too, a captured block matches a preset only if
    // the device holds exactly them. A different texture factor alone gives it a block of its own.
    block->values[7] = 0xFFFFFFFF;
    block->values[8] = D3DTA_CURRENT;
    block->values[14] = D3DTOP_DISABLE;
    block->values[15] = D3DTOP_DISABLE;
    block->preset = number;
    return block;
}

void intern_blend_ex(blend_ex_holder_t& holder, const raw_blend_ex_t& block)
{
    for (int i = 1; i < raw_blend_ex_preset_count; ++i) {
        if (same_ex(block, *raw_blend_ex_preset(i))) {
            holder = raw_blend_ex_preset(i);
            return;
        }
    }
    // The copy is complete before holder lets go of its old block, so block may be the very one
    // holder points to.
    auto copy = std::make_shared<raw_blend_ex_t>(block);
    copy->preset = -1;
    holder = std::move(copy);
}

void intern_blend(blend_holder_t& holder, const raw_blend_t& block)
{
    for (int i = 1; i < raw_blend_preset_count; ++i) {
        const raw_blend_t& p = *raw_blend_preset(i);
        // With src 5, dest 2 and op 3, row 2 fails on op (1) and row 6 matches.
        if (p.src == block.src && p.dest == block.dest && p.op == block.op) {
            holder = raw_blend_preset(i);
            return;
        }
    }
    auto copy = std::make_shared<raw_blend_t>(block);
    copy->preset = -1;
    holder = std::move(copy);
}

bool capture_blend_ex(blend_ex_holder_t& holder)
{
    raw_blend_ex_t block;
    if (IDirect3DDevice9* device = current_device()) {
        for (int i = 0; i < 16; ++i) {
            const auto& s = ex_states[i];
            // Results of the reads are not checked; starting from 0 each time keeps the previous
            // state's value out of this entry.
            DWORD v = 0;
            if (s.stage)
                device->GetTextureStageState(s.stage_index, static_cast<D3DTEXTURESTAGESTATETYPE>(s.id), &v);
            else
                device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s.id), &v);
            block.values[i] = v;
        }
    }
    intern_blend_ex(holder, block);
    return true;
}

bool capture_blend(blend_holder_t& holder)
{
    // Without a device the zeros match no preset, as every row has a non-zero src, so the holder
    // gets a new block numbered -1.
    raw_blend_t block{0, 0, 0, -1};
    if (IDirect3DDevice9* device = current_device()) {
        DWORD v = 0;
        device->GetRenderState(D3DRS_SRCBLEND, &v);
        block.src = static_cast<std::int32_t>(v);
        device->GetRenderState(D3DRS_DESTBLEND, &v);
        block.dest = static_cast<std::int32_t>(v);
        device->GetRenderState(D3DRS_BLENDOP, &v);
        block.op = static_cast<std::int32_t>(v);
    }
    intern_blend(holder, block);
    return true;
}

void apply_blend_ex(const raw_blend_ex_t& block)
{
    IDirect3DDevice9* device = current_device();
    if (!device)
        return;
    // Writing back a captured block restores these sixteen states; stage 0 is not touched.
    for (int i = 0; i < 16; ++i) {
        const auto& s = ex_states[i];
        if (s.stage)
            device->SetTextureStageState(s.stage_index, static_cast<D3DTEXTURESTAGESTATETYPE>(s.id), block.values[i]);
        else
            device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.id), block.values[i]);
    }
}

void apply_blend_preset(int index)
{
    IDirect3DDevice9* device = current_device();
    // The range check has to come before raw_blend_preset, which indexes without one. A rejected
    // index leaves the device as it was.
    if (!device || index < 0 || index >= raw_blend_preset_count)
        return;
    const raw_blend_t& p = *raw_blend_preset(index);
    // Only three states change. If separate alpha blending is on, it stays on with its own
    // factors.
    device->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(p.src));
    device->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(p.dest));
    device->SetRenderState(D3DRS_BLENDOP, static_cast<DWORD>(p.op));
}

} // namespace tovel::graphic
