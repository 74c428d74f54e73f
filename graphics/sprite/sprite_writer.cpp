// Writing sprite animation files.
#include "graphics/sprite/sprite_writer.h"

#include <cstring>

namespace {

// Builds a sprite file image in one growing byte buffer. BuildSpriteFile appends the counts,
// textures, point lists, parts, transforms and animation records through the little-endian writers
// of Out, with the animation texts last. Values known only later, such as text offsets and the
// version 5 section table, are first written as zeros and then patched in place. The start of a
// section that the table names therefore has to be noted before its first byte is appended.
class Out {
public:
    std::vector<uint8_t> bytes;
    void u16(uint32_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    // Fixed-width text: longer text is cut at size and shorter text is padded with zeros, so a
    // name that fills the field has no terminator.
    void field(const std::string& text, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    // Overwrites four bytes already appended; the buffer does not grow here, so at + 4 must not
    // pass its end.
    void put_u32(std::size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    void put_u16(std::size_t at, uint32_t v)
    {
        bytes[at] = static_cast<uint8_t>(v);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    }
};

} // namespace

std::vector<uint8_t> BuildSpriteFile(const SpriteSource& source)
{
    Out out;
    out.field(source.signature, 4);
    // A signature that is not four bytes long is laid out as version 2, as is one whose last
    // character is not 3, 4 or 5.
    const char v = source.signature.size() == 4 ? source.signature[3] : '2';
    const int version = v == '5' ? 5 : v == '4' ? 4 : v == '3' ? 3 : 2;
    out.u16(static_cast<uint32_t>(source.textures.size()));
    out.u16(static_cast<uint32_t>(source.parts.size()));
    out.u16(static_cast<uint32_t>(source.point_lists.size()));
    out.u16(static_cast<uint32_t>(source.animations.size()));
    // The first section starts at byte 12 (signature plus four 2-byte counts), or at byte 36 when
    // the table follows.
    const std::size_t table = out.bytes.size();
    if (version == 5)
        out.field("", 24);

    const std::size_t textures_at = out.bytes.size();
    for (const auto& texture : source.textures) {
        out.field(texture.first, 252);
        out.u32(static_cast<uint32_t>(texture.second));
    }
    const std::size_t lists_at = out.bytes.size();
    if (version >= 3) {
        for (const auto& list : source.point_lists) {
            if (version == 3) {
                // A version 3 list carries no count, so it must fill exactly two values: a list
                // holding only 5 is written as 5 and the filler.
                for (std::size_t k = 0; k < 2; ++k)
                    out.u32(static_cast<uint32_t>(k < list.size() ? list[k] : 0x7FFF7FFF));
            } else {
                out.u32(static_cast<uint32_t>(list.size()));
                for (int32_t value : list)
                    out.u32(static_cast<uint32_t>(value));
            }
        }
    }
    const std::size_t parts_at = out.bytes.size();
    for (const SpriteSourcePart& p : source.parts) {
        out.u16(p.texture);
        out.u16(p.frame);
        out.u16(static_cast<uint16_t>(p.x));
        out.u16(static_cast<uint16_t>(p.y));
        out.u16(static_cast<uint16_t>(p.width));
        out.u16(static_cast<uint16_t>(p.height));
        out.u16(static_cast<uint16_t>(p.offset_x));
        out.u16(static_cast<uint16_t>(p.offset_y));
    }
    // Stays 0 in the table when there are no transforms; a real section cannot start at 0, where
    // the signature is.
    std::size_t transforms_at = 0;
    if (version == 5 && !source.transforms.empty()) {
        transforms_at = out.bytes.size();
        out.u32(static_cast<uint32_t>(source.transforms.size()));
        for (const SpriteSourceTransform& t : source.transforms) {
            out.u16(t.frame);
            out.u16(t.position);
            for (float r : t.rotation)
                out.f32(r);
            for (float s : t.scale)
                out.f32(s);
        }
    }
    const std::size_t animations_at = out.bytes.size();
    for (const auto& animation : source.animations) {
        out.field(animation.first, 32);
        out.u16(0);
        out.u16(static_cast<uint32_t>(animation.second.size()));
    }
    for (std::size_t i = 0; i < source.animations.size(); ++i) {
        // A record is 36 bytes: 32 for the name, 2 for the offset and 2 for the length. The offset
        // counts from the start of the file; for record 1 it is patched at animations_at + 68.
        out.put_u16(animations_at + i * 36 + 32, static_cast<uint32_t>(out.bytes.size()));
        out.field(source.animations[i].second, source.animations[i].second.size());
    }
    if (version == 5) {
        out.put_u32(table + 4, static_cast<uint32_t>(textures_at));
        out.put_u32(table + 8, static_cast<uint32_t>(lists_at));
        out.put_u32(table + 12, static_cast<uint32_t>(parts_at));
        out.put_u32(table + 16, static_cast<uint32_t>(transforms_at));
        out.put_u32(table + 20, static_cast<uint32_t>(animations_at));
    }
    return out.bytes;
}
