// Reading the animation sets of an X file. Both encodings, plain or compressed, become one stream
// of tokens (words, numbers, strings, braces); data objects are read without their templates, as
// a type, a name, the numbers inside them, frame references and child objects, which is all that
// animation data needs. Everything else in the file (meshes, materials, frames) is read past
// without being kept.
#include "graphics/mesh/anim_local.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <deque>
#include <string_view>

#include <zlib.h>

namespace {

enum class TokenKind : uint8_t { Word, Number, String, Open, Close };

// Texts point into the file's bytes, which outlive the parse.
struct Token {
    TokenKind kind;
    double number = 0.0;
    // Stays empty for braces and for numbers of the binary encoding, which is how is_name tells
    // those numbers from a name made of digits.
    std::string_view text;
};

// Four fields of four bytes: "xof ", the version (not looked at), the format and the float size.
constexpr size_t kHeaderSize = 16;
// Deeper nesting than any model uses; it keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0';
}

// '#' and '/' are not delimiters, so a comment is recognised only where a token would start;
// inside a word they are ordinary characters.
bool is_delimiter(char c)
{
    return is_space(c) || c == '{' || c == '}' || c == ';' || c == ',' || c == '"' || c == '<' || c == '>';
}

// A whole word as a number, the "C" way whatever the locale.
bool parse_number(std::string_view word, double* out)
{
    const char* first = word.data();
    const char* last = first + word.size();
    // from_chars does not accept a leading plus sign.
    if (first < last && *first == '+')
        ++first;
    if (first == last)
        return false;
    const char c = *first;
    // Keeps words such as "inf" and "nan", which from_chars would take for numbers, as names.
    // "-inf" gets past this test and is turned down by isfinite below.
    if (!((c >= '0' && c <= '9') || c == '-' || c == '.'))
        return false;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole word has to be consumed: "12" is a number, while "12_arm" stays a word.
    if (ec != std::errc() || end != last || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}


// The binary encoding's token ids.
enum : uint16_t {
    // The ids the lexer acts on. Others up to 60 are stepped over as bare ids without data.
    kTokName = 1, kTokString = 2, kTokInteger = 3, kTokGuid = 5, kTokIntegerList = 6,
    kTokFloatList = 7, kTokOpenBrace = 10, kTokCloseBrace = 11, kTokTemplate = 31,
};

// A bounds-checked little-endian cursor over borrowed bytes. A read that doesn't fit returns false
// and leaves its output alone. Values are put together byte by byte, so the data needs no
// alignment.
class ByteReader {
public:
    ByteReader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}
    bool done() const { return p_ >= end_; }
    const uint8_t* here() const { return p_; }
    void skip_all() { p_ = end_; }
    size_t left() const { return size_t(end_ - p_); }
    bool u16(uint16_t* v)
    {
        if (left() < 2)
            return false;
        *v = uint16_t(p_[0] | p_[1] << 8);
        p_ += 2;
        return true;
    }
    bool u32(uint32_t* v)
    {
        if (left() < 4)
            return false;
        *v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
        p_ += 4;
        return true;
    }
    bool f32(double* v)
    {
        uint32_t bits = 0;
        if (!u32(&bits))
            return false;
        float f;
        std::memcpy(&f, &bits, 4);
        *v = f;
        return true;
    }
    bool f64(double* v)
    {
        // Two 32-bit halves, the low one first. If the second is missing, the first has already
        // been consumed.
        uint32_t lo = 0, hi = 0;
        if (!u32(&lo) || !u32(&hi))
            return false;
        const uint64_t bits = uint64_t(hi) << 32 | lo;
        std::memcpy(v, &bits, 8);
        return true;
    }
    bool bytes(size_t n, const uint8_t** out)
    {
        // Compares against what is left instead of computing p_ + n, which could point past the
        // end for a large n.
        if (left() < n)
            return false;
        *out = p_;
        p_ += n;
        return true;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Compressed X files ("tzip", "bzip"): after the header, the size of the whole file once
// inflated (header included), then blocks of: inflated size (16 bits), stored size (16 bits, the
// "CK" signature included), "CK", one raw deflate stream whose dictionary is what the blocks
// before it inflated to.
constexpr size_t kMszipWindow = 32768;
// Deflate cannot inflate more than about 1032 times; anything claiming more is not a model.
constexpr uint64_t kMaxInflateRatio = 1100;

// `p` points just past the 16-byte header. `out` receives the inflated body without a header, so
// it can be lexed just like the body of a plain file.
bool inflate_mszip(const uint8_t* p, const uint8_t* end, std::vector<char>* out, std::string* error)
{
    ByteReader in(p, end);
    uint32_t total = 0;
    // The size counts the header, so a smaller one would wrap around in the subtraction below.
    if (!in.u32(&total) || total < kHeaderSize) {
        *error = "compressed X file without its size";
        return false;
    }
    const uint64_t expected = total - kHeaderSize;
    // Checked before reserve, so that a tiny file can't demand gigabytes. With 100 bytes left, at
    // most 100 * 1100 + 64 = 110064 bytes may be claimed.
    if (expected > uint64_t(in.left()) * kMaxInflateRatio + 64) {
        *error = "compressed X file claims more than it can hold";
        return false;
    }
    out->clear();
    out->reserve(size_t(expected));
    // A body of 50000 bytes may come as one block of 32768 and one of 17232. Bytes after the block
    // that completes the size are not looked at.
    while (out->size() < expected) {
        uint16_t inflated = 0, stored = 0;
        const uint8_t* block = nullptr;
        // `stored` includes the two signature bytes, hence its minimum. Refusing empty blocks
        // makes every round add output, and refusing blocks larger than the remainder makes the
        // loop end exactly at `expected`.
        if (!in.u16(&inflated) || !in.u16(&stored) || stored < 2 || !in.bytes(stored, &block) ||
            block[0] != 'C' || block[1] != 'K' || inflated == 0 || inflated > expected - out->size()) {
            *error = "compressed X file with a broken block";
            return false;
        }
        z_stream z{};
        // Negative window bits select raw deflate data, without a zlib header or checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            *error = "inflate does not start";
            return false;
        }
        bool ok = true;
        // Each block is a stream of its own but may refer back to earlier output, so the last 32
        // KB at most are handed over first. zlib copies the dictionary, so the resize below can't
        // disturb it.
        if (!out->empty()) {
            const size_t window = std::min(out->size(), kMszipWindow);
            ok = inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(out->data() + out->size() - window),
                                      uInt(window)) == Z_OK;
        }
        const size_t at = out->size();
        out->resize(at + inflated);
        z.next_in = const_cast<Bytef*>(block + 2);
        z.avail_in = uInt(stored - 2);
        z.next_out = reinterpret_cast<Bytef*>(out->data() + at);
        z.avail_out = inflated;
        // The stream has to end within this one call and fill exactly the announced size. If the
        // dictionary was refused, inflate is not called at all.
        ok = ok && inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0;
        // Runs on failure too, which is why errors are gathered in `ok` rather than returned
        // above.
        inflateEnd(&z);
        if (!ok) {
            *error = "compressed X file with a block that does not inflate";
            return false;
        }
    }
    return true;
}

// One token at a time from either encoding; lists of the binary encoding come out one number
// per token.
class Lexer {
public:
    // `doubles` matters only to float lists of the binary encoding; text numbers are always parsed
    // as double.
    Lexer(const char* p, const char* end, bool binary, bool doubles)
        : p_(p), end_(end), binary_(binary), doubles_(doubles)
    {
    }

    // False at the end of the input or on an error (error() then says which).
    bool next(Token* t) { return binary_ ? next_binary(t) : next_text(t); }
    const char* error() const { return error_; }

private:
    bool fail(const char* what)
    {
        // Never cleared again, so lexer_ok can ask at any later point whether the input ended
        // through an error.
        error_ = what;
        p_ = end_;
        return false;
    }

    bool next_text(Token* t)
    {
        while (p_ < end_) {
            const char c = *p_;
            // Separators are dropped without checking their order, so "1;2,,3;;" simply yields
            // three numbers. The parser finds its way by counts and braces.
            if (is_space(c) || c == ',' || c == ';') {
                ++p_;
            } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                while (p_ < end_ && *p_ != '\n')
                    ++p_;
            } else if (c == '{' || c == '}') {
                *t = Token{c == '{' ? TokenKind::Open : TokenKind::Close};
                ++p_;
                return true;
            } else if (c == '<') {
                // A GUID produces no token. A reference made of a GUID alone therefore reaches the
                // parser as an empty pair of braces.
                const void* close = std::memchr(p_, '>', size_t(end_ - p_));
                if (close == nullptr)
                    return fail("unterminated GUID");
                p_ = static_cast<const char*>(close) + 1;
            } else if (c == '"') {
                // There are no escape sequences: the next quote ends the string, even on a later
                // line. The token's text excludes both quotes.
                const void* close = std::memchr(p_ + 1, '"', size_t(end_ - p_ - 1));
                if (close == nullptr)
                    return fail("unterminated string");
                const char* q = static_cast<const char*>(close);
                *t = Token{TokenKind::String, 0.0, std::string_view(p_ + 1, size_t(q - p_ - 1))};
                p_ = q + 1;
                return true;
            } else if (c == '>') {
                // Must be caught here: '>' is a delimiter, so the word branch below would return
                // an empty word without ever moving on.
                return fail("stray '>'");
            } else {
                const char* start = p_;
                while (p_ < end_ && !is_delimiter(*p_))
                    ++p_;
                // Numbers keep their text: a name may be made of digits only.
                *t = Token{TokenKind::Word, 0.0, std::string_view(start, size_t(p_ - start))};
                if (parse_number(t->text, &t->number))
                    t->kind = TokenKind::Number;
                return true;
            }
        }
        // Without an error set, this is the regular end of the input.
        return false;
    }

    bool next_binary(Token* t)
    {
        // The reader lives for one token only; the position goes back into p_ afterwards, while
        // the progress through a list is kept in list_left_.
        ByteReader in(reinterpret_cast<const uint8_t*>(p_), reinterpret_cast<const uint8_t*>(end_));
        const bool ok = binary_token(in, t);
        p_ = reinterpret_cast<const char*>(in.here());
        return ok;
    }

    bool binary_token(ByteReader& in, Token* t)
    {
        for (;;) {
            // Continues a list begun by an earlier token. The reads need no check because the
            // whole list was measured against the input when its count was read.
            if (list_left_ > 0) {
                --list_left_;
                double v = 0.0;
                uint32_t n = 0;
                if (!list_floats_) {
                    in.u32(&n);
                    // Integers are unsigned: the bits of -1 come out as 4294967295, which
                    // read_count accepts as a count.
                    v = n;
                } else if (doubles_) {
                    in.f64(&v);
                } else {
                    in.f32(&v);
                }
                if (!std::isfinite(v))
                    return fail("number that is not finite");
                *t = Token{TokenKind::Number, v};
                return true;
            }
            // The input may end only between tokens, with no list pending; a single byte left over
            // is reported as truncated.
            if (in.done())
                return false;
            uint16_t id = 0;
            if (!in.u16(&id))
                return fail("truncated token");
            switch (id) {
            case kTokName:
            case kTokString: {
                // A string token, unlike a name, is followed by a 32-bit separator id, which is
                // read and dropped.
                uint32_t count = 0, terminator = 0;
                const uint8_t* text = nullptr;
                if (!in.u32(&count) || !in.bytes(count, &text) || (id == kTokString && !in.u32(&terminator)))
                    return fail("truncated token");
                *t = Token{id == kTokName ? TokenKind::Word : TokenKind::String, 0.0,
                           std::string_view(reinterpret_cast<const char*>(text), count)};
                return true;
            }
            case kTokInteger: {
                uint32_t v = 0;
                if (!in.u32(&v))
                    return fail("truncated token");
                *t = Token{TokenKind::Number, double(v)};
                return true;
            }
            case kTokGuid: {
                const uint8_t* guid = nullptr;
                if (!in.bytes(16, &guid))
                    return fail("truncated token");
                break;
            }
            case kTokIntegerList:
            case kTokFloatList: {
                uint32_t count = 0;
                if (!in.u32(&count))
                    return fail("truncated token");
                list_floats_ = id == kTokFloatList;
                // The 64-bit setting widens float lists only; integers stay at 4 bytes.
                const size_t width = list_floats_ && doubles_ ? 8 : 4;
                // Dividing avoids the overflow that count * width could cause. With 400 bytes left
                // and a width of 4, a count of 101 is refused.
                if (count > in.left() / width)
                    return fail("list longer than the file");
                // Returns nothing yet; the loop hands out the first number, or goes on to the next
                // token when the list is empty.
                list_left_ = count;
                break;
            }
            case kTokOpenBrace:
            case kTokCloseBrace:
                *t = Token{id == kTokOpenBrace ? TokenKind::Open : TokenKind::Close};
                return true;
            // Turned into the word that text files use, so that the parser has a single test for
            // templates. The literal is static, so the view stays valid.
            case kTokTemplate:
                *t = Token{TokenKind::Word, 0.0, "template"};
                return true;
            default:
                // Zero padding after the last object ends the file.
                if (id == 0 && std::all_of(in.here(), reinterpret_cast<const uint8_t*>(end_),
                                           [](uint8_t b) { return b == 0; })) {
                    // Moves to the end so that another call also finds no input, rather than
                    // taking up the padding again.
                    in.skip_all();
                    return false;
                }
                // Punctuation and the type keywords of template declarations carry nothing more.
                if (id == 0 || id > 60)
                    return fail("unknown binary token");
                break;
            }
        }
    }

    const char* p_;
    const char* end_;
    bool binary_;
    bool doubles_;
    // Numbers of the current list not yet returned; survives from one next() call to the next.
    uint32_t list_left_ = 0;
    bool list_floats_ = false;
    const char* error_ = nullptr;
};

// A data object without its template: numbers in order, frame references and children. Only the
// objects animation needs are kept; the rest are read past.
struct Node {
    std::string type;
    std::string name;
    // Flat, without separators: a key object written "0; 1; 0; 4; 1, 0, 0, 0;;" becomes 0, 1, 0,
    // 4, 1, 0, 0, 0, and read_key rebuilds the structure from the counts.
    std::vector<double> numbers;
    std::vector<std::string> references;
    std::vector<Node> children;
};

// Decides which child objects get a Node. An empty parent stands for the top level. An
// AnimationSet nested in some other object is read past, and a Frame inside an Animation is kept
// for its name, without its own children.
bool wanted(std::string_view parent, std::string_view child)
{
    if (parent.empty())
        return child == "AnimationSet" || child == "AnimTicksPerSecond";
    if (parent == "AnimationSet")
        return child == "Animation";
    if (parent == "Animation")
        return child == "AnimationKey" || child == "AnimationOptions" || child == "Frame";
    return false;
}

// Types not listed here lose their numbers, so reading a new kind of object needs an entry both
// here and in `wanted`.
bool keeps_numbers(std::string_view type)
{
    return type == "AnimationKey" || type == "AnimationOptions" || type == "AnimTicksPerSecond";
}

class Parser {
public:
    explicit Parser(Lexer& lexer) : lex_(lexer) {}

    // Reads every object in the file, filling `out` with the wanted ones in file order. On failure
    // the last node may be incomplete, so `out` is usable only after true.
    bool top_level(std::vector<Node>* out, std::string* error)
    {
        while (const Token* t = peek(0)) {
            // Templates come first because their bodies hold member declarations, which don't
            // follow the syntax of data objects.
            if (t->kind == TokenKind::Word && t->text == "template") {
                if (!skip_template(error))
                    return false;
                continue;
            }
            if (t->kind == TokenKind::Word && wanted({}, t->text)) {
                out->emplace_back();
                if (!object(&out->back(), 0, error))
                    return false;
            } else if (!object(nullptr, 0, error)) {
                return false;
            }
        }
        // peek returns null both at the end of the input and after a lexer error; this tells the
        // two apart.
        return lexer_ok(error);
    }

private:
    static bool is_name(const Token& t)
    {
        // Accepts a text number because a frame may be named "01". A binary number has no text and
        // can't be a name.
        return t.kind == TokenKind::Word || (t.kind == TokenKind::Number && !t.text.empty());
    }

    // The token k places ahead, or null at the end of the input.
    const Token* peek(size_t k)
    {
        // Appending to a deque leaves its existing elements in place, so a pointer from peek(1)
        // survives a following peek(2). Popping a token ends the life of pointers to it.
        while (ahead_.size() <= k) {
            Token t;
            if (!lex_.next(&t))
                return nullptr;
            ahead_.push_back(t);
        }
        return &ahead_[k];
    }

    void pop(size_t n = 1)
    {
        // The n tokens must have been peeked before, since nothing here fetches them.
        ahead_.erase(ahead_.begin(), ahead_.begin() + ptrdiff_t(n));
    }

    bool lexer_ok(std::string* error)
    {
        if (lex_.error() == nullptr)
            return true;
        *error = lex_.error();
        return false;
    }

    bool fail(std::string* error, const char* what)
    {
        // A lexer error takes precedence: it is the cause, and the parser's complaint merely
        // follows from the input having stopped.
        if (!lexer_ok(error))
            return false;
        *error = what;
        return false;
    }

    bool skip_template(std::string* error)
    {
        pop();
        // Only braces count. The template's name and members are dropped until the brace that
        // closes the first one; a closing brace before any opening one makes the depth -1 and
        // fails.
        int depth = 0;
        while (const Token* t = peek(0)) {
            // Copied because pop destroys the token that t points to.
            const TokenKind kind = t->kind;
            pop();
            if (kind == TokenKind::Open)
                ++depth;
            else if (kind == TokenKind::Close && --depth <= 0)
                return depth == 0 ? true : fail(error, "stray '}' in a template");
        }
        return fail(error, "unterminated template");
    }

    // At a word: "Type [name] { ... }". A null node reads past the object.
    bool object(Node* node, int depth, std::string* error)
    {
        // Each nested object is one more recursive call. Top-level objects have depth 0, so depth
        // 64 still passes and 65 fails.
        if (depth > kMaxDepth)
            return fail(error, "objects nested too deeply");
        const Token* t = peek(0);
        if (t == nullptr || t->kind != TokenKind::Word)
            return fail(error, "expected a data object");
        // The view refers to the lexed bytes, not to the token, so it outlives the pop below.
        const std::string_view type = t->text;
        const bool numbers = node != nullptr && keeps_numbers(type);
        if (node)
            node->type = type;
        pop();
        // The name is optional, so the second token decides. In "Frame Bone01 {" it is the brace,
        // and Bone01 is the name. In "Animation { { Bone01 }" it is a brace as well, but the first
        // token is one too and can't be a name, so the object is unnamed.
        const Token* after = peek(1);
        if (after != nullptr && after->kind == TokenKind::Open && is_name(*peek(0))) {
            if (node)
                node->name = peek(0)->text;
            pop();
        }
        t = peek(0);
        if (t == nullptr || t->kind != TokenKind::Open)
            return fail(error, "expected '{' after a data object's type");
        pop();
        while ((t = peek(0)) != nullptr) {
            switch (t->kind) {
            case TokenKind::Close:
                pop();
                return true;
            case TokenKind::Number:
                if (numbers)
                    node->numbers.push_back(t->number);
                pop();
                break;
            case TokenKind::String:
                pop();
                break;
            case TokenKind::Open: {
                // "{ name }": a reference to an object named elsewhere (a frame, here).
                const Token* name = peek(1);
                // Both tokens after the brace are peeked before anything is popped, so that the
                // reference is taken or refused as a whole.
                const Token* close = peek(2);
                if (name != nullptr && close != nullptr && is_name(*name) && close->kind == TokenKind::Close) {
                    if (node)
                        node->references.emplace_back(name->text);
                    pop(3);
                } else if (name != nullptr && name->kind == TokenKind::Close) {
                    pop(2);  // a reference by GUID only
                } else {
                    return fail(error, "malformed reference");
                }
                break;
            }
            case TokenKind::Word:
                // While the child is being parsed, no sibling is added to this vector, so the
                // pointer to its last element stays valid. Below a null node everything is null,
                // so a skipped object takes its whole subtree with it.
                if (node != nullptr && wanted(node->type, t->text)) {
                    node->children.emplace_back();
                    if (!object(&node->children.back(), depth + 1, error))
                        return false;
                } else if (!object(nullptr, depth + 1, error)) {
                    return false;
                }
                break;
            }
        }
        // Reached when the tokens run out before the closing brace.
        return fail(error, "unterminated data object");
    }

    Lexer& lex_;
    std::deque<Token> ahead_;
};


// Takes the next number as a 32-bit count and moves `at` past it. All numbers arrive as doubles,
// so 4.0 passes while -1 and 4.5 fail. The range test comes before the cast, which would be
// undefined for values that don't fit.
bool read_count(const std::vector<double>& v, size_t* at, uint32_t* out)
{
    if (*at >= v.size())
        return false;
    const double d = v[(*at)++];
    if (d < 0.0 || d > 4294967295.0 || d != std::floor(d))
        return false;
    *out = uint32_t(d);
    return true;
}

// AnimationKey: keyType; nKeys; then per key: time; nValues; values...
bool read_key(const Node& key, MeshAnimChannel* channel, double* last_tick, std::string* error)
{
    const std::vector<double>& v = key.numbers;
    size_t at = 0;
    uint32_t type = 0, count = 0;
    if (!read_count(v, &at, &type) || !read_count(v, &at, &count)) {
        *error = "AnimationKey without its type and count";
        return false;
    }
    // How many values each key of this type must carry: 4 for a rotation, 3 for a scale or
    // translation, 16 for a matrix.
    uint32_t width;
    switch (type) {
    case 0: width = 4; break;
    case 1:
    case 2: width = 3; break;
    case 3:
    case 4: width = 16; break;
    default:
        *error = "AnimationKey of an unknown type";
        return false;
    }
    // Every key takes its time, its value count and its values. For rotations that is 6 numbers,
    // so 20 remaining numbers hold at most 3 keys. A huge count is refused before the loop starts.
    if (count > (v.size() - at) / (2 + width)) {
        *error = "AnimationKey lists more keys than it holds";
        return false;
    }
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t time = 0, values = 0;
        if (!read_count(v, &at, &time) || !read_count(v, &at, &values) || values != width ||
            v.size() - at < width) {
            *error = "AnimationKey with a key of the wrong size";
            return false;
        }
        const double* x = v.data() + at;
        at += width;
        const double ticks = time;
        *last_tick = std::max(*last_tick, ticks);
        if (type == 0) {
            // Stored w, x, y, z.
            D3DXQUATERNION q(static_cast<float>(x[1]), static_cast<float>(x[2]), static_cast<float>(x[3]),
                             static_cast<float>(x[0]));
            // Interpolation between rotations expects unit quaternions, and the file's values may
            // be rounded.
            D3DXQuaternionNormalize(&q, &q);
            channel->rotation.push_back({ticks, q});
        } else if (type == 1) {
            channel->scale.push_back({ticks, D3DXVECTOR3(float(x[0]), float(x[1]), float(x[2]))});
        } else if (type == 2) {
            channel->translation.push_back({ticks, D3DXVECTOR3(float(x[0]), float(x[1]), float(x[2]))});
        } else {
            // A matrix key is split into scale, rotation and translation, so that it can be
            // sampled like separately keyed parts. Elements are stored row by row: number 5 goes
            // to m[1][1].
            D3DXMATRIX m;
            for (int e = 0; e < 16; ++e)
                m.m[e / 4][e % 4] = float(x[e]);
            D3DXVECTOR3 s, t;
            D3DXQUATERNION q;
            if (FAILED(D3DXMatrixDecompose(&s, &q, &t, &m))) {
                // A degenerate matrix (a zero scale) still places the frame.
                s = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
                q = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
                // Translation sits in the fourth row, as D3DX matrices transform row vectors.
                t = D3DXVECTOR3(m._41, m._42, m._43);
            }
            // One matrix key adds a key to each of the three lists, all at the same tick.
            channel->scale.push_back({ticks, s});
            channel->rotation.push_back({ticks, q});
            channel->translation.push_back({ticks, t});
        }
    }
    // Numbers after the keys are left alone, as long as every key was whole.
    return true;
}

// Stable, so keys sharing a time stay in file order; `bracket` then uses the last of them from
// that time on.
template <class Key>
void sort_keys(std::vector<Key>* keys)
{
    std::stable_sort(keys->begin(), keys->end(),
                     [](const Key& a, const Key& b) { return a.ticks < b.ticks; });
}

bool read_animation(const Node& node, MeshAnimChannel* channel, double* last_tick, std::string* error)
{
    // Taken before the children are looked at, so a reference wins over a nested frame wherever it
    // stands in the object. Further references are ignored.
    if (!node.references.empty())
        channel->frame = node.references.front();
    for (const Node& child : node.children) {
        if (child.type == "AnimationKey") {
            if (!read_key(child, channel, last_tick, error))
                return false;
        } else if (child.type == "AnimationOptions") {
            uint32_t open = 0;
            size_t at = 0;
            if (!read_count(child.numbers, &at, &open)) {
                *error = "AnimationOptions without its values";
                return false;
            }
            // Only the first number is used, and only the value 1 means open.
            channel->open = open == 1;
        } else if (child.type == "Frame" && channel->frame.empty()) {
            // Some exporters nest the animated frame itself instead of referring to it.
            channel->frame = child.name;
        }
    }
    // Sorted once all children are read, because several AnimationKey objects may add to the same
    // list. The binary search in `bracket` depends on this order.
    sort_keys(&channel->scale);
    sort_keys(&channel->rotation);
    sort_keys(&channel->translation);
    return true;
}

bool read_set(const Node& node, double ticks_per_second, MeshAnimSet::Data* set, std::string* error)
{
    set->name = node.name;
    set->ticks_per_second = ticks_per_second;
    // Shared by all channels of the set: if one ends at tick 4800 and another at 9600, the period
    // is 9600, and the shorter one holds its last key until then.
    double last_tick = 0.0;
    bool all_open = true;
    for (const Node& child : node.children) {
        if (child.type != "Animation")
            continue;
        MeshAnimChannel channel;
        if (!read_animation(child, &channel, &last_tick, error)) {
            *error += " (animation set \"" + node.name + "\")";
            return false;
        }
        all_open = all_open && channel.open;
        set->channels.push_back(std::move(channel));
    }
    set->period_ticks = last_tick;
    // Animations that all say they do not wrap around play once; anything else loops.
    set->playback = !set->channels.empty() && all_open ? D3DXPLAY_ONCE : D3DXPLAY_LOOP;
    return true;
}

} // namespace

bool ReadMeshAnimSets(const void* bytes, size_t size,
                      std::vector<std::shared_ptr<const MeshAnimSet::Data>>* sets,
                      std::string* error)
{
    // Sets read before a failure stay in the list, so callers must go by the return value.
    sets->clear();
    const char* p = static_cast<const char*>(bytes);
    if (p == nullptr || size < kHeaderSize || std::memcmp(p, "xof ", 4) != 0) {
        *error = "not an X file";
        return false;
    }
    // Each field is exactly four characters, which is why the formats compared below include a
    // trailing space.
    const std::string format(p + 8, 4), float_size(p + 12, 4);
    if (float_size != "0032" && float_size != "0064") {
        *error = "X file with an unknown float size";
        return false;
    }
    const bool doubles = float_size == "0064";
    // Tokens point into this buffer, so it has to outlive the lexer and the parser. The nodes copy
    // their texts into strings of their own.
    std::vector<char> inflated;
    const char* body = p + kHeaderSize;
    const char* body_end = p + size;
    if (format == "tzip" || format == "bzip") {
        const uint8_t* u = static_cast<const uint8_t*>(bytes);
        if (!inflate_mszip(u + kHeaderSize, u + size, &inflated, error))
            return false;
        body = inflated.data();
        body_end = inflated.data() + inflated.size();
    } else if (format != "txt " && format != "bin ") {
        *error = "X file of an unknown format";
        return false;
    }
    Lexer lexer(body, body_end, format == "bin " || format == "bzip", doubles);
    std::vector<Node> objects;
    if (!Parser(lexer).top_level(&objects, error))
        return false;

    // Needs a pass of its own: the rate applies to every set, even those that come before it in
    // the file. With several such objects the last one counts.
    double ticks_per_second = kMeshAnimDefaultTicksPerSecond;
    for (const Node& node : objects) {
        if (node.type != "AnimTicksPerSecond")
            continue;
        // Zero has to be refused, since GetPeriod divides by this value.
        if (node.numbers.size() != 1 || !(node.numbers[0] > 0.0)) {
            *error = "AnimTicksPerSecond without a positive value";
            return false;
        }
        ticks_per_second = node.numbers[0];
    }
    for (const Node& node : objects) {
        if (node.type != "AnimationSet")
            continue;
        // Filled while still mutable; once in the list it can be reached only as const, so
        // controller clones can share it.
        auto set = std::make_shared<MeshAnimSet::Data>();
        if (!read_set(node, ticks_per_second, set.get(), error))
            return false;
        sets->push_back(std::move(set));
    }
    return true;
}
