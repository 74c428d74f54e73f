// langtool: a translator's tool for the language documents.
//   langtool build IN.json OUT.bin   JSON source to the CBOR document the game reads
//   langtool key IN.json OUT.dat     the 16-byte language key file of the document's product key
//   langtool print IN.bin            the document as indented JSON (UTF-8)
// Errors go to stderr with a non-zero exit: 2 for a wrong command line, 1 for bad input.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "locale/language/language_data.h"

namespace {

using json = nlohmann::json;

// Works in two passes: the first call, with no buffer, returns the byte count, and the second
// fills a string of that size. The length is passed explicitly, so no terminating zero is counted.
std::string utf8(const std::wstring& text)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
    // call.
    if (text.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Returns the exit code for bad input, so a caller can report and leave in one statement.
int fail(const std::wstring& path, const std::string& why)
{
    std::fprintf(stderr, "langtool: %s: %s\n", utf8(path).c_str(), why.c_str());
    return 1;
}

bool read_file(const std::wstring& path, std::string& out)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool write_file(const std::wstring& path, const void* data, size_t size)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(static_cast<const char*>(data), std::streamsize(size));
    // Buffered bytes may reach the disk only at close, so the stream is tested after it; a full
    // disk would otherwise pass as success.
    out.close();
    return bool(out);
}

// Shared by build and key, so both refuse the same documents. rc is written only when the result
// is false.
bool read_source(const std::wstring& path, json& document, int& rc)
{
    std::string text;
    if (!read_file(path, text)) {
        rc = fail(path, "cannot be read");
        return false;
    }
    try {
        document = json::parse(text);
    } catch (const std::exception& e) {
        rc = fail(path, std::string("not valid JSON: ") + e.what());
        return false;
    }
    if (!document.is_object()) {
        rc = fail(path, "the document must be a JSON object");
        return false;
    }
    // contains must run first: operator[] on a non-const object would insert a null for a missing
    // key.
    if (!document.contains("settings") || !document["settings"].is_object()) {
        rc = fail(path, "the document has no \"settings\" object");
        return false;
    }
    return true;
}

// The output is opened only after the source has passed its checks, so a bad source leaves an
// existing file untouched.
int build(const std::wstring& in, const std::wstring& out)
{
    json document;
    int rc = 0;
    if (!read_source(in, document, rc))
        return rc;
    std::vector<std::uint8_t> bytes = json::to_cbor(document);
    if (!write_file(out, bytes.data(), bytes.size()))
        return fail(out, "cannot be written");
    return 0;
}

// Writes the GUID as it lies in memory, where the first three fields are little-endian:
// {00112233-4455-6677-8899-AABBCCDDEEFF} becomes 33 22 11 00 55 44 77 66, then 88 99 AA BB CC DD
// EE FF.
int key(const std::wstring& in, const std::wstring& out)
{
    json document;
    int rc = 0;
    if (!read_source(in, document, rc))
        return rc;
    const json* product = document.contains("product") ? &document["product"] : nullptr;
    if (!product || !product->is_object() || !product->contains("key") || !(*product)["key"].is_string())
        return fail(in, "the document has no product key");
    std::string text = (*product)["key"].get<std::string>();
    // Widens char by char, which is exact for ASCII, and a GUID in registry form holds nothing
    // else.
    std::wstring wide(text.begin(), text.end());
    CLSID clsid{};
    if (FAILED(CLSIDFromString(wide.c_str(), &clsid)))
        return fail(in, "the product key is not a GUID in registry form");
    if (!write_file(out, &clsid, sizeof clsid))
        return fail(out, "cannot be written");
    return 0;
}

// Reads through LoadLanguageDocument and passes on its error text when there is no value.
int print(const std::wstring& in)
{
    DocumentResult document = LoadLanguageDocument(in.c_str());
    if (!document.value)
        return fail(in, document.error);
    std::string text = document.value->dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: langtool build IN.json OUT.bin | langtool key IN.json OUT.dat | langtool print IN.bin\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    // The count is tested with the word, so "build" with a single path falls through to the usage
    // text and exit code 2.
    if (args.size() == 3 && args[0] == L"build")
        return build(args[1], args[2]);
    if (args.size() == 3 && args[0] == L"key")
        return key(args[1], args[2]);
    if (args.size() == 2 && args[0] == L"print")
        return print(args[1]);
    return usage();
}
