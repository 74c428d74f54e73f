// Reading the animation sets of an X file. Both encodings (plain or compressed) become one token stream (words,
// numbers, strings, braces); data objects are read without their templates, as a type, a name,
// the numbers inside them, frame references and child objects, which is all that animation data
// needs. Everything else in the file (meshes, materials, frames) is passed over.
#include "graphics/mesh/anim_local.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace {

enum class TokenKind : uint8_t { Word, Number, String, Open, Close };

struct Token {
    TokenKind kind;
    double number = 0.0;
    std::string text;
};

constexpr size_t kHeaderSize = 16;
// Deeper nesting than any model uses; it keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

bool is_delimiter(char c)
{
    return c == '{' || c == '}' || c == ';' || c == ',' || c == '"' || c == '<' || c == '>' ||
           c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0';
}

bool parse_number(const std::string& word, double* out)
{
    const char c = word[0];
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'))
        return false;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

bool tokenize_text(const char* p, const char* end, std::vector<Token>* tokens, std::string* error)
{
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ',' ||
            c == ';' || c == '\0') {
            ++p;
        } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
            while (p < end && *p != '\n')
                ++p;
        } else if (c == '{' || c == '}') {
            tokens->push_back({c == '{' ? TokenKind::Open : TokenKind::Close});
            ++p;
        } else if (c == '<') {
            const char* close = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
            if (close == nullptr) {
                *error = "unterminated GUID";
                return false;
            }
            p = close + 1;
        } else if (c == '"') {
            const char* close = static_cast<const char*>(std::memchr(p + 1, '"', size_t(end - p - 1)));
            if (close == nullptr) {
                *error = "unterminated string";
                return false;
            }
            tokens->push_back({TokenKind::String, 0.0, std::string(p + 1, close)});
            p = close + 1;
        } else if (c == '>') {
            *error = "stray '>'";
            return false;
        } else {
            const char* start = p;
            while (p < end && !is_delimiter(*p))
                ++p;
            Token token{TokenKind::Word, 0.0, std::string(start, p)};
            // Numbers keep their text: a name may be made of digits only.
            if (parse_number(token.text, &token.number))
                token.kind = TokenKind::Number;
            tokens->push_back(std::move(token));
        }
    }
    return true;
}

// The binary encoding's token ids.
enum : uint16_t {
    kTokName = 1, kTokString = 2, kTokInteger = 3, kTokGuid = 5, kTokIntegerList = 6,
    kTokFloatList = 7, kTokOpenBrace = 10, kTokCloseBrace = 11, kTokTemplate = 31,
};

class ByteReader {
public:
    ByteReader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}
    bool done() const { return p_ >= end_; }
    const uint8_t* here() const { return p_; }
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
        uint32_t lo = 0, hi = 0;
        if (!u32(&lo) || !u32(&hi))
            return false;
        const uint64_t bits = uint64_t(hi) << 32 | lo;
        std::memcpy(v, &bits, 8);
        return true;
    }
    bool bytes(size_t n, const uint8_t** out)
    {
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

bool inflate_mszip(const uint8_t* p, const uint8_t* end, std::vector<char>* out, std::string* error)
{
    ByteReader in(p, end);
    uint32_t total = 0;
    if (!in.u32(&total) || total < kHeaderSize) {
        *error = "compressed X file without its size";
        return false;
    }
    const uint64_t expected = total - kHeaderSize;
    if (expected > uint64_t(in.left()) * kMaxInflateRatio + 64) {
        *error = "compressed X file claims more than it can hold";
        return false;
    }
    out->clear();
    out->reserve(size_t(expected));
    while (out->size() < expected) {
        uint16_t inflated = 0, stored = 0;
        const uint8_t* block = nullptr;
        if (!in.u16(&inflated) || !in.u16(&stored) || stored < 2 || !in.bytes(stored, &block) ||
            block[0] != 'C' || block[1] != 'K' || inflated == 0 || inflated > expected - out->size()) {
            *error = "compressed X file with a broken block";
            return false;
        }
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            *error = "inflate does not start";
            return false;
        }
        bool ok = true;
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
        ok = ok && inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0;
        inflateEnd(&z);
        if (!ok) {
            *error = "compressed X file with a block that does not inflate";
            return false;
        }
    }
    return true;
}

bool tokenize_binary(const uint8_t* p, const uint8_t* end, bool doubles, std::vector<Token>* tokens,
                     std::string* error)
{
    ByteReader in(p, end);
    while (!in.done()) {
        uint16_t id;
        if (!in.u16(&id)) {
            *error = "truncated token";
            return false;
        }
        bool ok = true;
        switch (id) {
        case kTokName:
        case kTokString: {
            uint32_t count;
            const uint8_t* text = nullptr;
            ok = in.u32(&count) && in.bytes(count, &text);
            uint32_t terminator = 0;
            if (ok && id == kTokString)
                ok = in.u32(&terminator);
            if (ok)
                tokens->push_back({id == kTokName ? TokenKind::Word : TokenKind::String, 0.0,
                                   std::string(reinterpret_cast<const char*>(text), count)});
            break;
        }
        case kTokInteger: {
            uint32_t v;
            ok = in.u32(&v);
            if (ok)
                tokens->push_back({TokenKind::Number, double(v)});
            break;
        }
        case kTokGuid: {
            const uint8_t* guid;
            ok = in.bytes(16, &guid);
            break;
        }
        case kTokIntegerList:
        case kTokFloatList: {
            uint32_t count;
            ok = in.u32(&count);
            const size_t width = id == kTokIntegerList ? 4 : (doubles ? 8 : 4);
            if (ok && count > in.left() / width) {
                *error = "list longer than the file";
                return false;
            }
            for (uint32_t i = 0; ok && i < count; ++i) {
                double v = 0.0;
                if (id == kTokIntegerList) {
                    uint32_t n = 0;
                    ok = in.u32(&n);
                    v = n;
                } else {
                    ok = doubles ? in.f64(&v) : in.f32(&v);
                }
                if (ok && !std::isfinite(v)) {
                    *error = "number that is not finite";
                    return false;
                }
                tokens->push_back({TokenKind::Number, v});
            }
            break;
        }
        case kTokOpenBrace:
            tokens->push_back({TokenKind::Open});
            break;
        case kTokCloseBrace:
            tokens->push_back({TokenKind::Close});
            break;
        case kTokTemplate:
            tokens->push_back({TokenKind::Word, 0.0, "template"});
            break;
        default:
            // Zero padding after the last object ends the file.
            if (id == 0 && std::all_of(in.here(), end, [](uint8_t b) { return b == 0; }))
                return true;
            // Punctuation and the type keywords of template declarations carry nothing more.
            if (id == 0 || id > 60) {
                *error = "unknown binary token";
                return false;
            }
            break;
        }
        if (!ok) {
            *error = "truncated token";
            return false;
        }
    }
    return true;
}

// A data object without its template: numbers in order, frame references and children.
struct Node {
    std::string type;
    std::string name;
    std::vector<double> numbers;
    std::vector<std::string> references;
    std::vector<Node> children;
};

class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens) : t_(tokens) {}

    bool top_level(std::vector<Node>* out, std::string* error)
    {
        while (i_ < t_.size()) {
            if (t_[i_].kind == TokenKind::Word && t_[i_].text == "template") {
                if (!skip_template(error))
                    return false;
                continue;
            }
            Node node;
            if (!object(&node, 0, error))
                return false;
            out->push_back(std::move(node));
        }
        return true;
    }

private:
    static bool is_name(const Token& t)
    {
        return t.kind == TokenKind::Word || (t.kind == TokenKind::Number && !t.text.empty());
    }

    bool fail(std::string* error, const char* what)
    {
        *error = what;
        return false;
    }

    bool skip_template(std::string* error)
    {
        ++i_;
        while (i_ < t_.size() && t_[i_].kind != TokenKind::Open)
            ++i_;
        int depth = 0;
        for (; i_ < t_.size(); ++i_) {
            if (t_[i_].kind == TokenKind::Open)
                ++depth;
            else if (t_[i_].kind == TokenKind::Close && --depth == 0) {
                ++i_;
                return true;
            }
        }
        return fail(error, "unterminated template");
    }

    // At a word: "Type [name] { ... }".
    bool object(Node* node, int depth, std::string* error)
    {
        if (depth > kMaxDepth)
            return fail(error, "objects nested too deeply");
        if (i_ >= t_.size() || t_[i_].kind != TokenKind::Word)
            return fail(error, "expected a data object");
        node->type = t_[i_++].text;
        if (i_ + 1 < t_.size() && t_[i_ + 1].kind == TokenKind::Open) {
            if (t_[i_].kind == TokenKind::Word) {
                node->name = t_[i_++].text;
            } else if (is_name(t_[i_])) {
                node->name = t_[i_++].text;  // digits only ("Frame 01 {")
            }
        }
        if (i_ >= t_.size() || t_[i_].kind != TokenKind::Open)
            return fail(error, "expected '{' after a data object's type");
        ++i_;
        while (i_ < t_.size()) {
            const Token& token = t_[i_];
            switch (token.kind) {
            case TokenKind::Close:
                ++i_;
                return true;
            case TokenKind::Number:
                node->numbers.push_back(token.number);
                ++i_;
                break;
            case TokenKind::String:
                ++i_;
                break;
            case TokenKind::Open:
                // "{ name }": a reference to an object named elsewhere (a frame, here).
                if (i_ + 2 < t_.size() && is_name(t_[i_ + 1]) && t_[i_ + 2].kind == TokenKind::Close) {
                    node->references.push_back(t_[i_ + 1].text);
                    i_ += 3;
                } else if (i_ + 1 < t_.size() && t_[i_ + 1].kind == TokenKind::Close) {
                    i_ += 2;  // a reference by GUID only
                } else {
                    return fail(error, "malformed reference");
                }
                break;
            case TokenKind::Word: {
                Node child;
                if (!object(&child, depth + 1, error))
                    return false;
                node->children.push_back(std::move(child));
                break;
            }
            }
        }
        return fail(error, "unterminated data object");
    }

    const std::vector<Token>& t_;
    size_t i_ = 0;
};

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
            D3DXQuaternionNormalize(&q, &q);
            channel->rotation.push_back({ticks, q});
        } else if (type == 1) {
            channel->scale.push_back({ticks, D3DXVECTOR3(float(x[0]), float(x[1]), float(x[2]))});
        } else if (type == 2) {
            channel->translation.push_back({ticks, D3DXVECTOR3(float(x[0]), float(x[1]), float(x[2]))});
        } else {
            D3DXMATRIX m;
            for (int e = 0; e < 16; ++e)
                m.m[e / 4][e % 4] = float(x[e]);
            D3DXVECTOR3 s, t;
            D3DXQUATERNION q;
            if (FAILED(D3DXMatrixDecompose(&s, &q, &t, &m))) {
                // A degenerate matrix (a zero scale) still places the frame.
                s = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
                q = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
                t = D3DXVECTOR3(m._41, m._42, m._43);
            }
            channel->scale.push_back({ticks, s});
            channel->rotation.push_back({ticks, q});
            channel->translation.push_back({ticks, t});
        }
    }
    // Numbers after the keys are left alone, as long as every key was whole.
    return true;
}

template <class Key>
void sort_keys(std::vector<Key>* keys)
{
    std::stable_sort(keys->begin(), keys->end(),
                     [](const Key& a, const Key& b) { return a.ticks < b.ticks; });
}

bool read_animation(const Node& node, MeshAnimChannel* channel, double* last_tick, std::string* error)
{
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
            channel->open = open == 1;
        } else if (child.type == "Frame" && channel->frame.empty()) {
            // Some exporters nest the animated frame itself instead of referring to it.
            channel->frame = child.name;
        }
    }
    sort_keys(&channel->scale);
    sort_keys(&channel->rotation);
    sort_keys(&channel->translation);
    return true;
}

bool read_set(const Node& node, double ticks_per_second, MeshAnimSet::Data* set, std::string* error)
{
    set->name = node.name;
    set->ticks_per_second = ticks_per_second;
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
    sets->clear();
    const char* p = static_cast<const char*>(bytes);
    if (p == nullptr || size < kHeaderSize || std::memcmp(p, "xof ", 4) != 0) {
        *error = "not an X file";
        return false;
    }
    const std::string format(p + 8, 4), float_size(p + 12, 4);
    if (float_size != "0032" && float_size != "0064") {
        *error = "X file with an unknown float size";
        return false;
    }
    std::vector<Token> tokens;
    bool ok;
    if (format == "txt ") {
        ok = tokenize_text(p + kHeaderSize, p + size, &tokens, error);
    } else if (format == "bin ") {
        const uint8_t* u = static_cast<const uint8_t*>(bytes);
        ok = tokenize_binary(u + kHeaderSize, u + size, float_size == "0064", &tokens, error);
    } else if (format == "tzip" || format == "bzip") {
        const uint8_t* u = static_cast<const uint8_t*>(bytes);
        std::vector<char> inflated;
        ok = inflate_mszip(u + kHeaderSize, u + size, &inflated, error);
        if (ok && format == "tzip") {
            ok = tokenize_text(inflated.data(), inflated.data() + inflated.size(), &tokens, error);
        } else if (ok) {
            const uint8_t* b = reinterpret_cast<const uint8_t*>(inflated.data());
            ok = tokenize_binary(b, b + inflated.size(), float_size == "0064", &tokens, error);
        }
    } else {
        *error = "X file of an unknown format";
        return false;
    }
    if (!ok)
        return false;

    std::vector<Node> objects;
    if (!Parser(tokens).top_level(&objects, error))
        return false;
    tokens.clear();

    double ticks_per_second = kMeshAnimDefaultTicksPerSecond;
    for (const Node& node : objects) {
        if (node.type != "AnimTicksPerSecond")
            continue;
        if (node.numbers.size() != 1 || !(node.numbers[0] > 0.0)) {
            *error = "AnimTicksPerSecond without a positive value";
            return false;
        }
        ticks_per_second = node.numbers[0];
    }
    for (const Node& node : objects) {
        if (node.type != "AnimationSet")
            continue;
        auto set = std::make_shared<MeshAnimSet::Data>();
        if (!read_set(node, ticks_per_second, set.get(), error))
            return false;
        sets->push_back(std::move(set));
    }
    return true;
}
