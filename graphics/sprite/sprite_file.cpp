// Sprite file reading and the animation-text compiler.
#include "graphics/sprite/sprite_file.h"

#include <cstring>

namespace {

// ---- the animation-text compiler ----------------------------------------------------------

bool is_separator(char c)
{
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // pass as separators.
    return static_cast<unsigned char>(c) <= 0x20 || c == ',';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_letter(char c)
{
    const char l = lower(c);
    return l >= 'a' && l <= 'z';
}

// Reads the text between p_ and end_, so the text needs no closing NUL. Reading moves p_ forward
// only, and a failed cue_name leaves it where it was.
class TextCursor {
public:
    TextCursor(const char* text, std::size_t length) : p_(text), end_(text + length) {}

    bool at_end() const { return p_ >= end_; }
    char peek() const { return at_end() ? '\0' : *p_; }
    // Has no bounds check of its own: call it only after peek() or at_end() has shown that a
    // character is there.
    void skip() { ++p_; }
    void skip_separators()
    {
        while (!at_end() && is_separator(*p_))
            ++p_;
    }
    // Narrower than skip_separators: a tab or line break is not skipped, so it ends a "p" list,
    // and a number looked for there reads as 0.
    void skip_list_separators()
    {
        while (!at_end() && (*p_ == ',' || *p_ == ' '))
            ++p_;
    }
    // An optional "-", digits, optionally "." and more digits: the digits as one integer
    // divided by 10 to the number of digits after the point. No digits reads as 0.
    double number()
    {
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            skip();
        }
        // Holds at most 18 digits, so it stays below 10^18 and fits int64_t. Casting the finished
        // value back to int64_t, as the compiler does, is in range for the same reason.
        int64_t digits = 0;
        int decimals = 0;
        int count = 0;
        auto take = [&](bool after_point) {
            while (is_digit(peek())) {
                // Past 18 digits further ones only scale; the value is already far out of range.
                if (count < 18) {
                    digits = digits * 10 + (peek() - '0');
                    ++count;
                    if (after_point)
                        ++decimals;
                }
                // Runs for digits over the limit too; if they were not consumed, the loop would
                // never end.
                skip();
            }
        };
        take(false);
        if (peek() == '.') {
            skip();
            take(true);
        }
        // "1.25" arrives here as digits 125 with decimals 2 and is divided by 10 twice.
        double value = static_cast<double>(digits);
        for (int i = 0; i < decimals; ++i)
            value /= 10.0;
        return negative ? -value : value;
    }
    // A name closed by ")" of at most 63 characters; false when not closed or too long.
    bool cue_name(std::string* name)
    {
        const char* close = p_;
        while (close < end_ && *close != ')')
            ++close;
        // Fails before p_ moves and before the name is written. The ")" itself does not count
        // towards the 63.
        if (close >= end_ || close - p_ > 63)
            return false;
        name->assign(p_, close);
        p_ = close + 1;
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

uint16_t to_word(double value)
{
    // The step through int64_t gives negative and large values a defined result: the fraction is
    // cut, then the low 16 bits are kept. -2.7 becomes -2 and then 65534; 70000 becomes 4464.
    return static_cast<uint16_t>(static_cast<int64_t>(value));
}

// Stores the float's bits as two words, low half first, and a reader must join them in that order.
// 1.0f is 0x3F800000, so it gives 0x0000 and then 0x3F80.
void push_float(std::vector<uint16_t>* out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out->push_back(static_cast<uint16_t>(bits & 0xFFFF));
    out->push_back(static_cast<uint16_t>(bits >> 16));
}

} // namespace

// Appends one animation's commands to the shared stream and closes them with an end word. The text
// is a run of commands: "s" sets the display time, "m" a move, "p" a list of frames, sounds and
// marks. "s50 p1,2 s100 p3" gives 3 frames and 50 + 50 + 100 = 200 ms. One malformed command
// discards the whole text, leaving just the end word and zero totals, but calls already made to
// cue are not undone.
void CompileSpriteAnimation(const char* text, std::size_t length, bool spx, const SpriteSoundCue& cue,
                            std::vector<uint16_t>* commands, uint32_t* total_ms, uint32_t* frame_count)
{
    // The stream may already hold earlier animations, so a discarded text is cut back to this
    // point and not to empty.
    const std::size_t start = commands->size();
    // Applies until the first "s" of this text. Each call starts from it again, so a time never
    // carries over from one animation to the next.
    uint32_t display_ms = 20;
    uint32_t total = 0;
    uint32_t frames = 0;
    TextCursor in(text, text != nullptr ? length : 0);
    bool bad = false;

    while (!bad) {
        in.skip_separators();
        if (in.at_end())
            break;
        const char command = lower(in.peek());
        in.skip();
        if (command == 's') {
            in.skip_list_separators();
            // Taken through to_word first, so the totals add up the same 16-bit time that is
            // stored in the stream.
            display_ms = to_word(in.number());
            commands->push_back(kSpriteCmdTime);
            commands->push_back(static_cast<uint16_t>(display_ms));
        } else if (command == 'm') {
            // The operands are raw words that may equal a command word, so anything walking the
            // stream must step over them by count: two words for a plain file, six (three floats)
            // for spx.
            commands->push_back(kSpriteCmdMove);
            const int count = spx ? 3 : 2;
            // A missing number reads as 0, so the operand count stays fixed whatever the text
            // holds.
            for (int i = 0; i < count; ++i) {
                in.skip_list_separators();
                const double v = in.number();
                if (spx)
                    push_float(commands, static_cast<float>(v));
                else
                    commands->push_back(to_word(v));
            }
        } else if (command == 'p') {
            commands->push_back(kSpriteCmdList);
            // The last frame kept in this list, from which a range continues. Starting at 0 makes
            // a list that opens with "-3" yield 1, 2, 3.
            int64_t previous = 0;
            for (;;) {
                in.skip_list_separators();
                const char c = in.peek();
                // peek() also gives NUL at the end of the text, so the end has to be tested by
                // position and not by character.
                if (in.at_end())
                    break;
                if (is_digit(c) || c == '-') {
                    int64_t first;
                    int64_t last;
                    if (c == '-') {
                        in.skip();
                        // The number before the "-" was already emitted as a frame of its own, so
                        // the range starts one later: "4-7" emits 4, then 5 to 7. A range ending
                        // at or below the previous frame adds nothing.
                        first = previous + 1;
                        last = static_cast<int64_t>(in.number());
                    } else {
                        first = last = static_cast<int64_t>(in.number());
                    }
                    for (int64_t f = first; f <= last; ++f) {
                        // Frames of 0xFF00 and above would read as command words.
                        if (f < 0 || f >= kSpriteFrameLimit)
                            continue;
                        commands->push_back(static_cast<uint16_t>(f));
                        // Set for kept frames only, so a skipped frame number does not become the
                        // start of a following range.
                        previous = f;
                        ++frames;
                        total += display_ms;
                    }
                } else if (c == '(') {
                    in.skip();
                    std::string name;
                    if (!in.cue_name(&name)) {
                        // Leaves only the list loop; the flag then stops the outer loop and has
                        // the text discarded.
                        bad = true;
                        break;
                    }
                    // With no cue function, or a negative index from it, the sound is left out
                    // while the rest of the animation still compiles.
                    const int index = cue ? cue(name) : -1;
                    if (index >= 0) {
                        commands->push_back(kSpriteCmdSound);
                        commands->push_back(static_cast<uint16_t>(index));
                    }
                } else if (is_letter(c) && lower(c) != 'm' && lower(c) != 'n' && lower(c) != 'p' &&
                           lower(c) != 's') {
                    // A mark is stored as its place in the alphabet, whatever its case: "a" is 0,
                    // "C" is 2. The letters m, p and s must stay excluded above, because they open
                    // the next command and so end the list.
                    in.skip();
                    commands->push_back(kSpriteCmdMark);
                    commands->push_back(static_cast<uint16_t>(lower(c) - 'a'));
                } else {
                    // The character is left unread, so the outer loop takes it as a separator or
                    // as the next command.
                    break;
                }
            }
            commands->push_back(kSpriteCmdListEnd);
        } else {
            bad = true;
        }
    }
    if (bad) {
        commands->resize(start);
        total = 0;
        frames = 0;
    }
    // Written for empty and discarded texts too, so a reader of the stream finds an end in each
    // block.
    commands->push_back(kSpriteCmdEnd);
    if (total_ms != nullptr)
        *total_ms = total;
    if (frame_count != nullptr)
        *frame_count = frames;
}

namespace {

// ---- the file reader -----------------------------------------------------------------------

class Bytes {
public:
    // Keeps a view and no copy, so the buffer must outlive it. The readers below do no range
    // check; each caller first proves the range with has().
    Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t size() const { return size_; }
    // Subtracts from the size instead of adding offset and count, since that sum could wrap round
    // for large values taken from the file.
    bool has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }
    // Assembled byte by byte, low byte first, so neither the alignment of the data nor the byte
    // order of the machine matters.
    uint16_t u16(std::size_t at) const { return static_cast<uint16_t>(data_[at] | (data_[at + 1] << 8)); }
    int16_t s16(std::size_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u32(std::size_t at) const
    {
        // The bytes are widened before shifting; a top byte of 0x80 or more shifted by 24 as a
        // plain int would reach the sign bit.
        return static_cast<uint32_t>(data_[at]) | (static_cast<uint32_t>(data_[at + 1]) << 8) |
               (static_cast<uint32_t>(data_[at + 2]) << 16) | (static_cast<uint32_t>(data_[at + 3]) << 24);
    }
    float f32(std::size_t at) const
    {
        const uint32_t bits = u32(at);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A NUL-terminated name inside a fixed field; false when the field holds no NUL.
    bool name(std::size_t at, std::size_t field, std::string* out) const
    {
        const char* p = reinterpret_cast<const char*>(data_ + at);
        const void* nul = std::memchr(p, 0, field);
        if (nul == nullptr)
            return false;
        out->assign(p, static_cast<const char*>(nul));
        return true;
    }
    const char* chars(std::size_t at) const { return reinterpret_cast<const char*>(data_ + at); }

private:
    const uint8_t* data_;
    std::size_t size_;
};

// Returns false so that a reader can report and give up in one statement; reason may be null.
bool fail(std::string* reason, const char* text)
{
    if (reason != nullptr)
        *reason = text;
    return false;
}

bool read_signature(const Bytes& in, SpriteFileContents* out)
{
    if (!in.has(0, 4))
        return false;
    const char* s = in.chars(0);
    if (std::memcmp(s, "SPA", 3) == 0) {
        out->spx = false;
        switch (s[3]) {
        case '2': out->version = 2; return true;
        case '3': out->version = 3; return true;
        case '4': out->version = 4; return true;
        case '5': out->version = 5; return true;
        default: return false;
        }
    }
    if (std::memcmp(s, "SPX", 3) == 0) {
        // Both families map onto the same version numbers, "SPX0" counting as version 2, so the
        // section readers test the version alone and spx affects only how moves are compiled.
        out->spx = true;
        switch (s[3]) {
        case '0': out->version = 2; return true;
        case '3': out->version = 3; return true;
        case '4': out->version = 4; return true;
        case '5': out->version = 5; return true;
        default: return false;
        }
    }
    return false;
}

// Where the sections start: version 5 files carry a table of offsets, older ones store the
// sections one after another (the readers then pass on where theirs ended).
struct SectionOffsets {
    // The texture records of older files follow the 12-byte header: the signature and four 16-bit
    // counts.
    std::size_t textures = 12, lists = 0, parts = 0, transforms = 0, animations = 0;
};

bool read_header(const Bytes& in, SpriteFileContents* out, SectionOffsets* at, std::string* reason)
{
    if (!read_signature(in, out))
        return fail(reason, "unknown signature");
    if (!in.has(4, 8))
        return fail(reason, "header cut short");
    // Counts are signed 16-bit values, so 0xFFFF reads as -1 and is refused below, before any
    // count is turned into a size.
    out->texture_count = in.s16(4);
    out->part_count = in.s16(6);
    out->list_count = in.s16(8);
    out->animation_count = in.s16(10);
    if (out->texture_count < 0 || out->texture_count > kSpriteMaxTextures)
        return fail(reason, "bad texture count");
    if (out->part_count < 0 || out->list_count < 0 || out->animation_count < 0)
        return fail(reason, "negative count");
    if (out->version == 5) {
        // The offsets are only fetched here, not tested against the file size; each section reader
        // checks its own start.
        if (!in.has(12, 24))
            return fail(reason, "section table cut short");
        at->textures = in.u32(16);
        at->lists = in.u32(20);
        at->parts = in.u32(24);
        at->transforms = in.u32(28);
        at->animations = in.u32(32);
    }
    return true;
}

// Texture records of 256 bytes: a terminated name in 252 bytes and the blend kind.
bool read_textures(const Bytes& in, std::size_t start, SpriteFileContents* out, std::size_t* end,
                   std::string* reason)
{
    const std::size_t texture_bytes = static_cast<std::size_t>(out->texture_count) * 256;
    // One check covers the whole section, so the reads inside the loop need none.
    if (!in.has(start, texture_bytes))
        return fail(reason, "texture records past the end");
    for (int i = 0; i < out->texture_count; ++i) {
        const std::size_t at = start + static_cast<std::size_t>(i) * 256;
        SpriteTextureRecord record;
        if (!in.name(at, 252, &record.name))
            return fail(reason, "texture name not terminated");
        record.blend = static_cast<int32_t>(in.u32(at + 252));
        out->textures.push_back(record);
    }
    *end = start + texture_bytes;
    return true;
}

// Point lists (version 3 and later): two fixed points each in version 3, counted lists after.
bool read_point_lists(const Bytes& in, std::size_t start, SpriteFileContents* out, std::size_t* end,
                      std::string* reason)
{
    // Sized from the header for any version, so a version 2 file ends up with list_count empty
    // lists, reads no bytes here and hands its start on as the end.
    out->point_lists.assign(static_cast<std::size_t>(out->list_count), {});
    std::size_t at = start;
    if (out->version >= 3) {
        for (auto& list : out->point_lists) {
            if (out->version == 3) {
                if (!in.has(at, 8))
                    return fail(reason, "point lists past the end");
                for (int k = 0; k < 2; ++k) {
                    const uint32_t v = in.u32(at + 4 * static_cast<std::size_t>(k));
                    // This value marks an unused point and ends the list, so a version 3 list
                    // holds zero, one or two points. The record still takes all 8 bytes.
                    if (v == 0x7FFF7FFFu)
                        break;
                    list.push_back(static_cast<int32_t>(v));
                }
                at += 8;
            } else {
                if (!in.has(at, 4))
                    return fail(reason, "point lists past the end");
                const uint32_t n = in.u32(at);
                at += 4;
                // Dividing the bytes left avoids overflow in 4 * n: with 10 bytes left, at most 2
                // points are accepted. The check above ensures that at is not past the end.
                if (n > (in.size() - at) / 4)
                    return fail(reason, "point list longer than the file");
                for (uint32_t k = 0; k < n; ++k)
                    list.push_back(static_cast<int32_t>(in.u32(at + 4 * static_cast<std::size_t>(k))));
                at += 4 * static_cast<std::size_t>(n);
            }
        }
    }
    *end = at;
    return true;
}

// Part records of 16 bytes: texture, frame, rectangle and offset.
bool read_parts(const Bytes& in, std::size_t start, SpriteFileContents* out, std::size_t* end, std::string* reason)
{
    const std::size_t part_bytes = static_cast<std::size_t>(out->part_count) * 16;
    if (!in.has(start, part_bytes))
        return fail(reason, "part records past the end");
    for (int i = 0; i < out->part_count; ++i) {
        const std::size_t at = start + static_cast<std::size_t>(i) * 16;
        SpritePart part;
        part.texture = in.u16(at);
        part.frame = in.u16(at + 2);
        const int32_t x = in.s16(at + 4);
        const int32_t y = in.s16(at + 6);
        part.left = x;
        part.top = y;
        // The file stores width and height, while the part keeps edges: x 10 with width 32 gives
        // right 42. The sums are done in 32 bits, so they cannot overflow.
        part.right = x + in.s16(at + 8);
        part.bottom = y + in.s16(at + 10);
        part.offset_x = in.s16(at + 12);
        part.offset_y = in.s16(at + 14);
        if (part.texture >= out->texture_count)
            return fail(reason, "part names a missing texture");
        out->parts.push_back(part);
    }
    *end = start + part_bytes;
    return true;
}

// Part transforms (version 5): rotation and scale of a part named by frame and position.
bool read_part_transforms(const Bytes& in, std::size_t start, SpriteFileContents* out, std::string* reason)
{
    if (!in.has(start, 4))
        return fail(reason, "part transforms past the end");
    const uint32_t count = in.u32(start);
    // The count takes 4 bytes and each record 28: frame and position (2 bytes each), three
    // rotation floats, three scale floats.
    if (count > (in.size() - start - 4) / 28)
        return fail(reason, "part transforms past the end");
    for (uint32_t k = 0; k < count; ++k) {
        const std::size_t at = start + 4 + static_cast<std::size_t>(k) * 28;
        const uint16_t frame = in.u16(at);
        const uint16_t position = in.u16(at + 2);
        std::size_t first = 0;
        // Finds the frame's first part; position then counts on from it, which relies on the parts
        // of a frame lying next to each other in the file.
        while (first < out->parts.size() && out->parts[first].frame != frame)
            ++first;
        const std::size_t index = first + position;
        // A transform that matches no part is skipped and does not fail the file. With part frames
        // 0, 0, 1, 1, 1, frame 1 position 2 is part 4, while frame 0 position 2 lands on a part of
        // frame 1 and is ignored.
        if (index >= out->parts.size() || out->parts[index].frame != frame)
            continue;
        SpritePart& part = out->parts[index];
        for (int j = 0; j < 3; ++j) {
            part.rotation[j] = in.f32(at + 4 + 4 * static_cast<std::size_t>(j));
            part.scale[j] = in.f32(at + 16 + 4 * static_cast<std::size_t>(j));
        }
    }
    return true;
}

// Animation records of 36 bytes (a terminated name in 32 bytes, the text's offset and length),
// each compiled into a command block: byte length, name padded to an even length, commands.
bool read_animations(const Bytes& in, std::size_t start, const SpriteSoundCue& cue, SpriteFileContents* out,
                     std::string* reason)
{
    const std::size_t animation_bytes = static_cast<std::size_t>(out->animation_count) * 36;
    if (!in.has(start, animation_bytes))
        return fail(reason, "animation records past the end");
    for (int i = 0; i < out->animation_count; ++i) {
        const std::size_t at = start + static_cast<std::size_t>(i) * 36;
        SpriteAnimation animation;
        if (!in.name(at, 32, &animation.name))
            return fail(reason, "animation name not terminated");
        // The text offset counts from the start of the file, not of this section, and has 16 bits,
        // so a text must start within the first 64 KB.
        const std::size_t text_at = in.u16(at + 32);
        const std::size_t text_length = in.u16(at + 34);
        if (!in.has(text_at, text_length))
            return fail(reason, "animation text past the end");

        const std::size_t block_start = out->commands.size();
        // Holds the place of the block's length, which is known only after compiling. It is found
        // again by index, because the vector may move its storage as it grows.
        out->commands.push_back(0);
        std::string padded = animation.name;
        // The NUL is always added and a second one only for an odd size: "run" takes 4 bytes or 2
        // words, "walk" takes 6 bytes or 3 words. The first character of each pair goes in the low
        // byte.
        padded.push_back('\0');
        if (padded.size() % 2 != 0)
            padded.push_back('\0');
        for (std::size_t k = 0; k < padded.size(); k += 2)
            out->commands.push_back(static_cast<uint16_t>(static_cast<uint8_t>(padded[k]) |
                                                          (static_cast<uint8_t>(padded[k + 1]) << 8)));
        // An index in words from the start of the whole stream, pointing past the length and the
        // name to the first command.
        animation.first_command = static_cast<uint32_t>(out->commands.size());
        CompileSpriteAnimation(in.chars(text_at), text_length, out->spx, cue, &out->commands, &animation.total_ms,
                               &animation.frame_count);
        // Counts the length word itself. "run" with the text "p1" is 1 length word, 2 name words
        // and 4 command words, so 14 bytes.
        const std::size_t block_bytes = (out->commands.size() - block_start) * 2;
        // The first test keeps the length within its 16-bit word, the second limits the blocks of
        // all animations together.
        if (block_bytes > 0xFFFF || out->commands.size() * 2 > kSpriteCommandBytes)
            return fail(reason, "animations too long");
        out->commands[block_start] = static_cast<uint16_t>(block_bytes);
        out->animations.push_back(animation);
    }
    out->commands.shrink_to_fit();
    return true;
}

} // namespace

// Reads the sections in file order, since an older file shows where a section starts only by where
// the one before it ended. On failure out may hold the records read so far, so use it only after
// true.
bool ParseSpriteFile(const uint8_t* data, std::size_t size, const SpriteSoundCue& cue, SpriteFileContents* out,
                     std::string* reason)
{
    *out = SpriteFileContents{};
    // Null data counts as an empty file and fails at the signature.
    const Bytes in(data, data != nullptr ? size : 0);
    SectionOffsets at;
    if (!read_header(in, out, &at, reason))
        return false;
    const bool table = out->version == 5;
    std::size_t next = 0;
    if (!read_textures(in, at.textures, out, &next, reason))
        return false;
    if (!read_point_lists(in, table ? at.lists : next, out, &next, reason))
        return false;
    if (!read_parts(in, table ? at.parts : next, out, &next, reason))
        return false;
    // Must come after read_parts, as the transforms are written into parts already read. An offset
    // of 0 means the file has none.
    if (table && at.transforms != 0 && !read_part_transforms(in, at.transforms, out, reason))
        return false;
    return read_animations(in, table ? at.animations : next, cue, out, reason);
}
