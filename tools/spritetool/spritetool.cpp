// spritetool: writes a sprite animation file and the pictures of its textures.
//   spritetool SPRITE.json OUT_FOLDER
// The JSON names the file ("file", written as OUT_FOLDER\<file>.spr), its signature, its
// textures (each a PNG drawn from filled boxes: "width", "height", "boxes" of x, y, w, h and an
// "#AARRGGBB" colour), its parts ([texture, frame, x, y, width, height, offset x, offset y]) and
// its animations (name -> command text such as "p1" or "s40 p1-3").
#include "graphics/sprite/sprite_writer.h"

#include <nlohmann/json.hpp>
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The first call only measures, the second fills. The length is passed explicitly, so no
// terminator is counted and the result has exactly n units; empty input gives an empty string.
std::wstring widen(const std::string& s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), w.data(), n);
    return w;
}

// Nine characters are required so that alpha cannot be left out. "#80FF0000" gives 0x80FF0000,
// half-transparent red, which lies in memory as blue, green, red, alpha, the order write_png
// declares to the encoder.
uint32_t parse_colour(const std::string& text)
{
    if (text.size() != 9 || text[0] != '#')
        throw std::runtime_error("a colour is written #AARRGGBB: " + text);
    return uint32_t(std::stoul(text.substr(1), nullptr, 16));
}

// Expects width * height pixels, top row first and without row padding, and COM already
// initialised on this thread. Any failing step returns false, and whatever was created by then is
// still released.
bool write_png(const std::wstring& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return false;
    bool ok = false;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // Each step needs the one before it, and && stops at the first failure. Interfaces not reached
    // stay null, which the releases below test for.
    if (SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(UINT(width), UINT(height)))) {
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        // The frame must be committed before the encoder, since the encoder's commit finishes the
        // file. WritePixels takes a non-const pointer, hence the cast on pixels that are only
        // input.
        ok = SUCCEEDED(frame->SetPixelFormat(&format)) &&
             SUCCEEDED(frame->WritePixels(UINT(height), UINT(width * 4), UINT(pixels.size() * 4),
                                          reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.data())))) &&
             SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    if (frame)
        frame->Release();
    if (encoder)
        encoder->Release();
    if (stream)
        stream->Release();
    factory->Release();
    return ok;
}

// Textures are drawn and written one by one while the JSON is read, and the .spr comes last. An
// error in a later section therefore leaves PNGs already written in the folder. A missing required
// key throws and is reported by wmain.
int run(const std::wstring& json_path, const std::wstring& folder)
{
    std::ifstream in(json_path.c_str());
    if (!in) {
        std::fprintf(stderr, "spritetool: cannot read %ls\n", json_path.c_str());
        return 1;
    }
    const nlohmann::json j = nlohmann::json::parse(in);
    SpriteSource source;
    source.signature = j.value("signature", std::string("SPA2"));
    for (const auto& t : j.at("textures")) {
        const std::string name = t.at("name").get<std::string>();
        // The same name goes into the sprite file and serves as the PNG's file name. No extension
        // is added, so the JSON has to include it.
        source.textures.emplace_back(name, t.value("blend", 0));
        const int width = t.at("width").get<int>(), height = t.at("height").get<int>();
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
            throw std::runtime_error("texture size out of range: " + name);
        // Zero is fully transparent, so areas no box covers stay see-through.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
        for (const auto& box : t.value("boxes", nlohmann::json::array())) {
            const int x = box.at("x").get<int>(), y = box.at("y").get<int>();
            const int w = box.at("w").get<int>(), h = box.at("h").get<int>();
            const uint32_t colour = parse_colour(box.at("colour").get<std::string>());
            // Boxes are clipped to the texture: on a 16-pixel width, x = -2 with w = 5 fills
            // columns 0 to 2. A later box replaces the pixels of an earlier one, alpha included,
            // with no blending.
            for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
                for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx)
                    pixels[size_t(yy) * size_t(width) + size_t(xx)] = colour;
        }
        if (!write_png(folder + L"\\" + widen(name), width, height, pixels)) {
            std::fprintf(stderr, "spritetool: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    for (const auto& p : j.at("parts")) {
        if (!p.is_array() || p.size() != 8)
            throw std::runtime_error("a part is [texture, frame, x, y, width, height, offset x, offset y]");
        SpriteSourcePart part;
        part.texture = p[0].get<uint16_t>();
        part.frame = p[1].get<uint16_t>();
        part.x = p[2].get<int16_t>();
        part.y = p[3].get<int16_t>();
        part.width = p[4].get<int16_t>();
        part.height = p[5].get<int16_t>();
        part.offset_x = p[6].get<int16_t>();
        part.offset_y = p[7].get<int16_t>();
        source.parts.push_back(part);
    }
    // nlohmann::json keeps object keys sorted, so animations are added in name order and not in
    // the order of the JSON text. Textures and parts are arrays and keep their order, which
    // matters because a part names its texture by number.
    for (const auto& [name, text] : j.at("animations").items())
        source.animations.emplace_back(name, text.get<std::string>());
    for (const auto& list : j.value("points", nlohmann::json::array()))
        source.point_lists.push_back(list.get<std::vector<int32_t>>());
    const std::vector<uint8_t> bytes = BuildSpriteFile(source);
    const std::wstring out = folder + L"\\" + widen(j.at("file").get<std::string>()) + L".spr";
    std::ofstream file(out.c_str(), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Writing to a stream that did not open leaves it failed, so this one test also covers the
    // open.
    if (!file) {
        std::fprintf(stderr, "spritetool: cannot write %ls\n", out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: spritetool SPRITE.json OUT_FOLDER\n");
        return 2;
    }
    // write_png creates its imaging objects through COM, so this has to come before run.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Stays 1 when run throws, so a malformed JSON file exits like an unreadable one; 2 is kept
    // for wrong usage.
    int result = 1;
    try {
        result = run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "spritetool: %ls: %s\n", argv[1], e.what());
    }
    CoUninitialize();
    return result;
}
