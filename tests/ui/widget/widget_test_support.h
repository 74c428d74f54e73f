// Fixtures of the node-widget tests: a recording device that also keeps the vertices of every
// DrawPrimitiveUP, draw contexts for a plain, a translated and a scaled transform, and image and
// character-code tables written into a scratch data folder.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/file_loading.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/shared_values.h"
#include "tests/data/data_test_support.h"
#include "tests/support/test_paths.h"
#include "tests/ui/recording_device.h"
#include "tests/ui/ui_test_support.h"
#include "ui/widget/image_tables.h"

namespace widget_test {

using tovel::widget::charcodeinf_t;
using tovel::widget::imageinf_t;

// One DrawPrimitiveUP: its primitive type, count, stride and the vertex bytes.
struct draw_call_t {
    D3DPRIMITIVETYPE type;
    UINT count;
    UINT stride;
    std::vector<unsigned char> bytes;
    DWORD fvf;
    IDirect3DBaseTexture9* texture;

    template <class V> V vertex(size_t i) const
    {
        V v;
        std::memcpy(&v, bytes.data() + i * stride, sizeof v);
        return v;
    }
};

class drawing_device_t : public ui_test::recording_device_t {
public:
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override
    {
        const UINT vertices = type == D3DPT_TRIANGLEFAN ? count + 2 : count * 3;
        const auto* p = static_cast<const unsigned char*>(data);
        draws.push_back({type, count, stride, std::vector<unsigned char>(p, p + size_t(vertices) * stride), fvf, texture});
        return D3D_OK;
    }
    std::vector<draw_call_t> draws;
};

struct colour_vertex_t {
    float x, y, z, rhw;
    DWORD colour;
};
struct texture_vertex_t {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};

// A context over the shared identity (pixel-aligned, alpha 1).
inline tovel::draw::context_t plain_context(double alpha = 1.0)
{
    tovel::draw::context_t c;
    c.base = tovel::graphic::identity_matrix();
    c.point_filtering = 1;
    c.scale = alpha;
    return c;
}

// A context that moves by (dx, dy) and scales by s (s = 1: still pixel-aligned).
inline tovel::draw::context_t moved_context(float dx, float dy, float s = 1.0f)
{
    tovel::draw::context_t c = plain_context();
    auto m = std::make_shared<tovel::graphic::matrix_t>();
    *m = tovel::graphic::matrix_t{{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, 1, 0}, {dx, dy, 0, 1}}};
    c.base = m;
    c.point_filtering = s == 1.0f ? 1 : 0;
    return c;
}

inline imageinf_t image(int32_t id, float ax, float ay, float l, float t, float r, float b, const char* file,
                        int32_t icon = 0)
{
    imageinf_t rec{};
    rec.id = id;
    rec.icon = icon;
    rec.anchor_x = ax;
    rec.anchor_y = ay;
    rec.left = l;
    rec.top = t;
    rec.right = r;
    rec.bottom = b;
    std::strncpy(rec.file, file, sizeof rec.file);
    return rec;
}

// A character-code record with up to six entries; a glyph is {code, image, bearing, advance,
// width}, a kerning pair {-1, first, second, adjustment}.
struct entry_t {
    int32_t code;
    int32_t image_or_first;
    float a, b, c;
    int32_t second = 0;
};
inline entry_t glyph(int32_t code, int32_t image_id, float bearing, float advance, float width)
{
    return {code, image_id, bearing, advance, width};
}
inline entry_t kern(uint16_t first, uint16_t second, float adjustment)
{
    return {-1, first, adjustment, 0, 0, second};
}

inline charcodeinf_t charcode(int32_t font, std::initializer_list<entry_t> entries)
{
    charcodeinf_t rec{};
    rec.font_id = font;
    int i = 0;
    for (const entry_t& e : entries) {
        unsigned char* p = rec.entries[i++];
        if (e.code == -1) {
            tovel::widget::kerning_entry_t k{-1, uint16_t(e.image_or_first), uint16_t(e.second), e.a, {}};
            std::memcpy(p, &k, sizeof k);
        } else {
            tovel::widget::glyph_entry_t g{e.code, e.image_or_first, e.a, e.b, e.c};
            std::memcpy(p, &g, sizeof g);
        }
    }
    // Unused entries are empty kerning entries.
    for (; i < 6; ++i) {
        tovel::widget::kerning_entry_t k{-1, 0, 0, 0.0f, {}};
        std::memcpy(rec.entries[i], &k, sizeof k);
    }
    return rec;
}

// Writes the two tables into a scratch data folder and points the table loader at it.
class TableFixture : public ui_test::ToolkitTest {
protected:
    void write_tables(const std::vector<imageinf_t>& images, const std::vector<charcodeinf_t>& codes)
    {
        folder_ = marovel::test::scratch_folder(L"widget_tables");
        data_test::bytes_t a, b;
        for (const auto& r : images)
            data_test::put_record(a, r);
        for (const auto& r : codes)
            data_test::put_record(b, r);
        data_test::write_file(folder_ + L"\\btImage.dat", data_test::fld1(a, sizeof(imageinf_t), int32_t(images.size())));
        data_test::write_file(folder_ + L"\\btChCode.dat",
                              data_test::fld1(b, sizeof(charcodeinf_t), int32_t(codes.size())));
        tovel::data::set_data_folder(folder_);
        tovel::widget::image_table().reset();
        tovel::widget::charcode_table().reset();
        tovel::widget::reset_image_font_caches();
    }
    void TearDown() override
    {
        tovel::data::reset_data_folder();
        tovel::widget::image_table().reset();
        tovel::widget::charcode_table().reset();
        tovel::widget::reset_image_font_caches();
        tovel::graphic::set_current_device(nullptr);
        ui_test::ToolkitTest::TearDown();
    }
    std::wstring folder_;
};

} // namespace widget_test
