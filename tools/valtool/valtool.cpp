// valtool: a modder's tool for the compact value encoding.
//   valtool encode [--pool] IN.json OUT   JSON to the encoding (--pool stores short strings once)
//   valtool print IN                      the debugging print of an encoded file, as UTF-8
// Errors go to stderr with a non-zero exit: 2 for a wrong command line, 1 for bad input.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"
#include "foundation/tlib/value_text.h"

namespace {

using json = nlohmann::ordered_json;

// Measures first, then converts into a buffer of exactly that size. The length is passed in, so no
// terminating null is counted. A failed conversion gives an empty string.
std::string utf8(const std::wstring& text)
{
    // WideCharToMultiByte treats a source length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Hands back the exit code for bad input, so a caller can report and leave in one return
// statement.
int fail(const std::wstring& path, const std::string& why)
{
    std::fprintf(stderr, "valtool: %s: %s\n", utf8(path).c_str(), why.c_str());
    return 1;
}

bool read_file(const std::wstring& path, std::string& out)
{
    // Binary mode matters for print: text mode would change line-end bytes inside an encoded
    // value.
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool write_file(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so the state tested next also covers a failure that shows up
    // only in the last write.
    out.close();
    return bool(out);
}

// Picks the encoding from the value, not from how the JSON spelled it: 3 and 3.0 both become the
// integer 3, 0.5 becomes a float, and 0.1, which a float cannot hold exactly, stays a double.
void write_number(encoder_t& out, const json& v)
{
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        // The unsigned form is kept for values above the int64 maximum, so 9223372036854775807 is
        // packed as int64 and 9223372036854775808 as uint64.
        if (u <= uint64_t(std::numeric_limits<int64_t>::max())) pack_int64_value(out, int64_t(u));
        else pack_uint64_value(out, u);
    } else if (v.is_number_integer()) {
        pack_int64_value(out, v.get<int64_t>());
    } else {
        // As the game's writers do: integral values as integers, then the narrowest float.
        const double d = v.get<double>();
        // The range test must come before the cast, which is undefined for a double outside int64.
        // The lower bound, -2^63, fits and is included; the upper, 2^63, is one too many and is
        // excluded.
        if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            pack_int64_value(out, int64_t(d));
        else if (double(float(d)) == d)
            pack_float(out, float(d));
        else
            pack_double_value(out, d);
    }
}

// Walks the document without recursion, so any nesting depth the parser accepts encodes.
void encode_document(const json& doc, encoder_t& root)
{
    // One container being written: where the walk stands in it and the encoder its elements go to.
    // The frame owns nothing; the handle is the root or an entry of `handles`.
    struct frame_t {
        const json* node;
        json::const_iterator next;
        encoder_t* handle;
    };
    // Frames keep raw pointers to these encoders, so each one is allocated on its own and does not
    // move when the vector grows.
    std::vector<std::unique_ptr<encoder_t>> handles; // handles of the open containers
    std::vector<frame_t> open;
    open.push_back({&doc, doc.begin(), &root});
    while (!open.empty()) {
        frame_t& top = open.back();
        if (top.next == top.node->end()) {
            // A finished nested container is closed through its own handle before that handle is
            // freed. It is the last in `handles`, since containers close in the reverse of the
            // order they open. The root has no entry here and is completed by encoder_finish in
            // the caller.
            if (top.handle != &root) {
                pack_end_array(*top.handle);
                handles.pop_back();
            }
            open.pop_back();
            continue;
        }
        encoder_t& out = *top.handle;
        // An object's key goes out just before its value; array elements have none.
        if (top.node->is_object()) encoder_put_key(out, top.next.key().c_str(), int(top.next.key().size()));
        const json& v = *top.next;
        // Step on before a child is pushed: the push may move the frames, and this one must resume
        // at the following element once the child is done.
        ++top.next;
        switch (v.type()) {
        case json::value_t::null: pack_put_null(out); break;
        case json::value_t::boolean: pack_put_bool(out, v.get<bool>()); break;
        case json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            encoder_put_string(out, s.c_str(), int(s.size()));
            break;
        }
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: write_number(out, v); break;
        case json::value_t::array:
        case json::value_t::object: {
            handles.push_back(std::make_unique<encoder_t>(v.is_array() ? pack_begin_array(out) : pack_begin_object(out)));
            open.push_back({&v, v.begin(), handles.back().get()}); // `top` is not used after this
            break;
        }
        default: pack_put_null(out); break;
        }
    }
}

int encode(const std::wstring& in_path, const std::wstring& out_path, bool with_pool)
{
    std::string text;
    if (!read_file(in_path, text)) return fail(in_path, "cannot read the file");
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return fail(in_path, std::string("not valid JSON: ") + e.what());
    }
    // The encoder root is created as an array or an object, and encode_document walks children, so
    // a lone number or string has no place here.
    if (!doc.is_array() && !doc.is_object()) return fail(in_path, "the top-level value must be an array or an object");
    std::vector<uint8_t> bytes;
    try {
        encoder_t root = doc.is_array() ? encoder_create_array(with_pool) : encoder_create_object(with_pool);
        encode_document(doc, root);
        bytes = encoder_finish(root);
    } catch (const std::exception& e) {
        return fail(in_path, std::string("cannot encode: ") + e.what());
    }
    // The output is opened only after parsing and encoding have succeeded, so bad input leaves an
    // existing OUT file untouched.
    if (!write_file(out_path, bytes)) return fail(out_path, "cannot write the file");
    return 0;
}

int print(const std::wstring& in_path)
{
    std::string bytes;
    if (!read_file(in_path, bytes)) return fail(in_path, "cannot read the file");
    const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* cursor = first;
    // decode_value moves the cursor past what it read; the comparison with the end of the file
    // below relies on that.
    packed_value_t value = decode_value(cursor, first + bytes.size(), false);
    if (value.is_empty()) return fail(in_path, "not an encoded value (no array or object at the top)");
    std::wostringstream text;
    packed_value_to_text(value, text);
    const std::string out = utf8(text.str()) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Flushed before the possible note on stderr, so the two appear in order when both go to one
    // console.
    std::fflush(stdout);
    // Leftover bytes are only reported: the value has been printed and the exit code stays 0.
    if (cursor != first + bytes.size())
        std::fprintf(stderr, "valtool: %s: %u bytes after the value were not read\n", utf8(in_path).c_str(),
                     unsigned(first + bytes.size() - cursor));
    return 0;
}

int usage()
{
    std::fputs("usage: valtool encode [--pool] IN.json OUT\n"
               "       valtool print IN\n",
               stderr);
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    if (args[0] == L"encode") {
        bool pool = false;
        // Dropping the command, and then the option, leaves just the two paths. "--pool" therefore
        // counts only right after "encode"; placed last, it makes three arguments and gives the
        // usage text.
        args.erase(args.begin());
        if (!args.empty() && args[0] == L"--pool") {
            pool = true;
            args.erase(args.begin());
        }
        if (args.size() != 2) return usage();
        return encode(args[0], args[1], pool);
    }
    if (args[0] == L"print") {
        if (args.size() != 2) return usage();
        return print(args[1]);
    }
    return usage();
}
