// pictool: draws one picture from a JSON description and writes it as PNG.
//   pictool IN.json OUT.png
//
// IN.json: {"width": W, "height": H, "background": ARGB, "shapes": [shape, ...]}. Shapes are drawn
// in order with antialiasing; colours are 0xAARRGGBB, as numbers or texts in C notation. A box is
// [x, y, width, height] in pixels.
//   {"rect": box, "colour": c}                                   filled rectangle
//   {"gradient": box, "from": c, "to": c, "vertical": true}      two-colour gradient
//   {"round": box, "radius": r, "fill": c, "edge": c, "width": w} rounded frame (either part optional)
//   {"slice": box, "border": b, "edge": c, "fill": c, "inner": c} nine-slice frame: an edge band of b
//                                                                 pixels, an inner line, a filled centre
//   {"arrow": box, "direction": "up"|"down"|"left"|"right", "colour": c}   a triangle filling the box
//   {"text": "...", "at": [x, y], "size": px, "colour": c, "face": "Arial", "bold": false}
//                                                                 (a missing face: Arial, else sans-serif)
//   {"glow": box, "centre": c, "edge": c}                       radial glow over the ellipse of the box
//   {"ring": box, "colour": c, "width": w}                        ellipse outline
//   {"cross": box, "colour": c, "width": w}                       a plus through the box's centre
//   {"streak": box, "colour": c}                                  a streak along the box, fading to its ends
//   {"noise": box, "seed": n, "colour": c}                        seeded speckles: c with random alpha a pixel
//   {"cells": [columns, rows], "colour": c, "text": c, "size": px} a numbered cell sheet over the picture
//                                                                 (cell 0 top left, row by row)
// Pixels keep their alpha: a shape drawn with "copy": true replaces what lies below it instead of
// blending over it (for cutting transparent holes).
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/common/write_png.h"

namespace {

using nlohmann::json;

std::uint32_t colour_of(const json& v)
{
    if (v.is_number_unsigned() || v.is_number_integer())
        return std::uint32_t(v.get<long long>());
    if (v.is_string())
        return std::uint32_t(std::stoull(v.get<std::string>(), nullptr, 0));
    throw std::runtime_error("a colour is a number or a text such as \"0xFF204080\"");
}

Gdiplus::Color gdi_colour(std::uint32_t c)
{
    return Gdiplus::Color(BYTE(c >> 24), BYTE(c >> 16), BYTE(c >> 8), BYTE(c));
}

Gdiplus::RectF box_of(const json& v)
{
    if (!v.is_array() || v.size() != 4)
        throw std::runtime_error("a box is [x, y, width, height]");
    return Gdiplus::RectF(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>());
}

std::wstring widen(const std::string& s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), w.data(), n);
    return w;
}

void rounded_path(Gdiplus::GraphicsPath& path, const Gdiplus::RectF& r, float radius)
{
    float d = radius * 2;
    if (d <= 0 || d > r.Width || d > r.Height) {
        path.AddRectangle(r);
        return;
    }
    path.AddArc(r.X, r.Y, d, d, 180, 90);
    path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
    path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
    path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
    path.CloseFigure();
}

void draw_shape(Gdiplus::Graphics& g, const json& s)
{
    g.SetCompositingMode(s.value("copy", false) ? Gdiplus::CompositingModeSourceCopy
                                                : Gdiplus::CompositingModeSourceOver);
    if (s.contains("rect")) {
        Gdiplus::SolidBrush brush(gdi_colour(colour_of(s.at("colour"))));
        g.FillRectangle(&brush, box_of(s["rect"]));
    } else if (s.contains("gradient")) {
        Gdiplus::RectF r = box_of(s["gradient"]);
        bool vertical = s.value("vertical", true);
        // The brush rectangle is one pixel larger so the last row does not wrap to the first colour.
        Gdiplus::RectF brush_rect(r.X - 0.5f, r.Y - 0.5f, r.Width + 1, r.Height + 1);
        Gdiplus::LinearGradientBrush brush(brush_rect, gdi_colour(colour_of(s.at("from"))),
                                           gdi_colour(colour_of(s.at("to"))),
                                           vertical ? Gdiplus::LinearGradientModeVertical
                                                    : Gdiplus::LinearGradientModeHorizontal);
        g.FillRectangle(&brush, r);
    } else if (s.contains("round")) {
        Gdiplus::RectF r = box_of(s["round"]);
        Gdiplus::GraphicsPath path;
        rounded_path(path, r, s.value("radius", 0.0f));
        if (s.contains("fill")) {
            Gdiplus::SolidBrush brush(gdi_colour(colour_of(s["fill"])));
            g.FillPath(&brush, &path);
        }
        if (s.contains("edge")) {
            Gdiplus::Pen pen(gdi_colour(colour_of(s["edge"])), s.value("width", 1.0f));
            pen.SetAlignment(Gdiplus::PenAlignmentInset);
            g.DrawPath(&pen, &path);
        }
    } else if (s.contains("slice")) {
        Gdiplus::RectF r = box_of(s["slice"]);
        float b = s.value("border", 4.0f);
        Gdiplus::SolidBrush edge(gdi_colour(colour_of(s.at("edge"))));
        g.FillRectangle(&edge, r);
        Gdiplus::RectF inside(r.X + b, r.Y + b, r.Width - 2 * b, r.Height - 2 * b);
        if (s.contains("inner")) {
            Gdiplus::SolidBrush inner(gdi_colour(colour_of(s["inner"])));
            g.FillRectangle(&inner, Gdiplus::RectF(inside.X - 1, inside.Y - 1, inside.Width + 2, inside.Height + 2));
        }
        if (s.contains("fill")) {
            Gdiplus::SolidBrush fill(gdi_colour(colour_of(s["fill"])));
            g.FillRectangle(&fill, inside);
        }
    } else if (s.contains("arrow")) {
        Gdiplus::RectF r = box_of(s["arrow"]);
        std::string dir = s.value("direction", std::string("down"));
        Gdiplus::PointF p[3];
        float l = r.X, t = r.Y, rr = r.X + r.Width, bb = r.Y + r.Height, cx = r.X + r.Width / 2,
              cy = r.Y + r.Height / 2;
        if (dir == "up") {
            p[0] = {cx, t}; p[1] = {rr, bb}; p[2] = {l, bb};
        } else if (dir == "down") {
            p[0] = {l, t}; p[1] = {rr, t}; p[2] = {cx, bb};
        } else if (dir == "left") {
            p[0] = {l, cy}; p[1] = {rr, t}; p[2] = {rr, bb};
        } else if (dir == "right") {
            p[0] = {l, t}; p[1] = {rr, cy}; p[2] = {l, bb};
        } else {
            throw std::runtime_error("unknown arrow direction \"" + dir + "\"");
        }
        Gdiplus::SolidBrush brush(gdi_colour(colour_of(s.at("colour"))));
        g.FillPolygon(&brush, p, 3);
    } else if (s.contains("glow") || s.contains("streak")) {
        const bool glow = s.contains("glow");
        Gdiplus::RectF r = box_of(glow ? s["glow"] : s["streak"]);
        Gdiplus::GraphicsPath path;
        path.AddEllipse(r);
        Gdiplus::PathGradientBrush brush(&path);
        const std::uint32_t centre = colour_of(glow ? s.at("centre") : s.at("colour"));
        brush.SetCenterColor(gdi_colour(centre));
        Gdiplus::Color edge = gdi_colour(glow ? colour_of(s.value("edge", json(0))) : (centre & 0x00FFFFFFu));
        INT count = 1;
        brush.SetSurroundColors(&edge, &count);
        g.FillPath(&brush, &path);
    } else if (s.contains("ring")) {
        Gdiplus::Pen pen(gdi_colour(colour_of(s.at("colour"))), s.value("width", 1.0f));
        g.DrawEllipse(&pen, box_of(s["ring"]));
    } else if (s.contains("cross")) {
        Gdiplus::RectF r = box_of(s["cross"]);
        Gdiplus::Pen pen(gdi_colour(colour_of(s.at("colour"))), s.value("width", 1.0f));
        const float cx = r.X + r.Width / 2, cy = r.Y + r.Height / 2;
        g.DrawLine(&pen, r.X, cy, r.X + r.Width, cy);
        g.DrawLine(&pen, cx, r.Y, cx, r.Y + r.Height);
    } else if (s.contains("noise")) {
        Gdiplus::RectF r = box_of(s["noise"]);
        // The pattern is a function of the seed alone: the same description gives the same picture.
        std::uint32_t state = s.value("seed", 1u) | 1u;
        const std::uint32_t rgb = colour_of(s.at("colour")) & 0x00FFFFFFu;
        for (int y = 0; y < int(r.Height); ++y) {
            for (int x = 0; x < int(r.Width); ++x) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                Gdiplus::SolidBrush brush(gdi_colour(((state >> 24) << 24) | rgb));
                g.FillRectangle(&brush, Gdiplus::RectF(r.X + float(x), r.Y + float(y), 1, 1));
            }
        }
    } else if (s.contains("cells")) {
        const json& cells = s["cells"];
        if (!cells.is_array() || cells.size() != 2 || cells[0].get<int>() <= 0 || cells[1].get<int>() <= 0)
            throw std::runtime_error("cells is [columns, rows], both above 0");
        const int columns = cells[0].get<int>(), rows = cells[1].get<int>();
        const float width = float(s.value("picture_width", 0)), height = float(s.value("picture_height", 0));
        const float cw = width / float(columns), ch = height / float(rows);
        Gdiplus::SolidBrush fill(gdi_colour(colour_of(s.at("colour"))));
        Gdiplus::SolidBrush ink(gdi_colour(colour_of(s.at("text"))));
        Gdiplus::FontFamily family(L"Arial");
        const Gdiplus::FontFamily* face = family.IsAvailable() ? &family : Gdiplus::FontFamily::GenericSansSerif();
        Gdiplus::Font font(face, s.value("size", ch / 2), Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        Gdiplus::StringFormat centred;
        centred.SetAlignment(Gdiplus::StringAlignmentCenter);
        centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        for (int i = 0; i < columns * rows; ++i) {
            const Gdiplus::RectF cell(float(i % columns) * cw + 1, float(i / columns) * ch + 1, cw - 2, ch - 2);
            g.FillRectangle(&fill, cell);
            const std::wstring number = std::to_wstring(i);
            g.DrawString(number.c_str(), INT(number.size()), &font, cell, &centred, &ink);
        }
    } else if (s.contains("text")) {
        std::wstring text = widen(s["text"].get<std::string>());
        std::wstring face = widen(s.value("face", std::string("Arial")));
        const json& at = s.at("at");
        Gdiplus::FontFamily family(face.c_str());
        Gdiplus::FontFamily fallback(L"Arial");
        // Without the face or Arial (Wine has neither), the system's sans-serif family.
        const Gdiplus::FontFamily* chosen = family.IsAvailable()     ? &family
                                            : fallback.IsAvailable() ? &fallback
                                                                     : Gdiplus::FontFamily::GenericSansSerif();
        Gdiplus::Font font(chosen, s.value("size", 16.0f),
                           s.value("bold", false) ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular,
                           Gdiplus::UnitPixel);
        Gdiplus::SolidBrush brush(gdi_colour(colour_of(s.at("colour"))));
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        g.DrawString(text.c_str(), INT(text.size()), &font, Gdiplus::PointF(at[0].get<float>(), at[1].get<float>()),
                     &brush);
    } else {
        throw std::runtime_error("unknown shape " + s.dump());
    }
}

int run(const wchar_t* in_path, const wchar_t* out_path)
{
    json doc;
    std::ifstream in(in_path);
    if (!in)
        throw std::runtime_error("cannot read the description");
    doc = json::parse(in);
    int width = doc.at("width").get<int>(), height = doc.at("height").get<int>();
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw std::runtime_error("width and height must lie in 1..8192");
    std::vector<std::uint32_t> pixels;
    {
        // Premultiplied drawing would round the colours of translucent pixels; the plain ARGB
        // bitmap keeps them as given.
        Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&bitmap);
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
            g.Clear(gdi_colour(doc.contains("background") ? colour_of(doc["background"]) : 0));
            if (doc.contains("shapes"))
                for (json s : doc["shapes"]) {
                    s["picture_width"] = width;
                    s["picture_height"] = height;
                    draw_shape(g, s);
                }
        }
        Gdiplus::Rect all(0, 0, width, height);
        Gdiplus::BitmapData data{};
        if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
            throw std::runtime_error("cannot read the drawn pixels");
        pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(&pixels[size_t(y) * size_t(width)], static_cast<BYTE*>(data.Scan0) + y * data.Stride,
                        size_t(width) * 4);
        bitmap.UnlockBits(&data);
    }
    if (!tools::write_png(out_path, UINT(width), UINT(height), pixels))
        throw std::runtime_error("cannot write the picture");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pictool IN.json OUT.png\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Gdiplus::GdiplusStartupInput startup;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &startup, nullptr) != Gdiplus::Ok) {
        std::fprintf(stderr, "pictool: GDI+ does not start\n");
        return 1;
    }
    int rc = 1;
    try {
        rc = run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pictool: %ls: %s\n", argv[1], e.what());
    }
    Gdiplus::GdiplusShutdown(token);
    return rc;
}
