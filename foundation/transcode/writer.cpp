// Conversions into writers: size the request (bound or measured), convert straight into the
// writer's buffer, commit, and abort the writer on any failure.
#include "foundation/transcode/writer.h"

#include <windows.h>

#include <strsafe.h>

#include <cstring>
#include <exception>

#include "foundation/platform/error_mapping.h"
#include "foundation/transcode/transcode_local.h"

namespace TRANS_CODE {
namespace {

// Runs a conversion as a transaction on a writer: choose a request size, allocate, check the
// buffer, convert, then commit the exact length. Guarded wraps that sequence for the public
// operations; it turns exceptions into an HRESULT and is the one place that calls abort, so the
// inner functions simply return their failures. Recoding uses the byte core when MLANG is present
// or the code pages match, and otherwise passes through the thread's wide scratch.
size_t BoundRequest(int length)
{
    return 4 * size_t(uint32_t(length)) + 10;
}

template <class T>
bool Mismatched(const WriterBuffer<T>& b)
{
    // A null buffer must come with capacity 0 and a real one with a positive capacity. The pair of
    // null and 0 passes, and the conversion then only measures.
    return b.capacity < 0 || (b.buffer == nullptr) != (b.capacity == 0);
}

// `convert`(buffer, capacity) is the conversion of the whole source by the MLANG-first rule; with
// no buffer it measures.
template <class T, class Convert>
Result ConvertToWriter(int length, Writer<T>& writer, bool bound, Convert convert)
{
    if (length < 0) return {0, E_INVALIDARG};
    // An empty source skips the measuring call; 2 is what a measured length of 0 would request as
    // well.
    size_t request = 2;
    if (bound) {
        request = BoundRequest(length);
    } else if (length > 0) {
        Result measured = convert(nullptr, 0);
        if (FAILED(measured.hr)) return measured;
        // The measured length excludes the terminator, and a text that fills the whole capacity is
        // rejected. A result of 5 units therefore requests 7, which leaves room to spare.
        request = size_t(measured.length) + 2;
    }
    WriterBuffer<T> b = writer.allocate(request);
    if (Mismatched(b)) return {0, E_INVALIDARG};
    int written = 0;
    if (length == 0) {
        if (b.buffer) b.buffer[0] = 0;
    } else {
        Result converted = convert(b.buffer, b.capacity);
        if (FAILED(converted.hr)) return converted;
        written = converted.length;
    }
    writer.commit(written);
    return {written, S_OK};
}

Result WideToWriter(uint32_t codePage, uint32_t mode, const wchar_t* text, int length,
                    Writer<char>& writer, bool bound)
{
    return ConvertToWriter(length, writer, bound, [&](char* buffer, int capacity) {
        return WideToMultiByteCore(&mode, buffer, capacity, codePage, text, length);
    });
}

Result RecodeToWriter(const RecodeText& source, Writer<char>& writer)
{
    if (source.length < 0) return {0, E_INVALIDARG};
    uint32_t target = ResolveCodePage(source.targetCodePage);
    uint32_t from = ResolveCodePage(source.sourceCodePage);
    uint32_t mode = source.mode;
    const MLANG* mlang = GetMLang();
    if (mlang || target == from) {
        // Equal code pages copy byte for byte, so 100 source bytes request 110 here instead of the
        // 410 of a real conversion.
        size_t request = target == from ? size_t(source.length) + 10 : BoundRequest(source.length);
        WriterBuffer<char> b = writer.allocate(request);
        if (Mismatched(b)) return {0, E_INVALIDARG};
        Result r = MultiByteToMultiByteCore(mlang, &mode, b.buffer, b.capacity, target,
                                            source.text, source.length, from);
        if (FAILED(r.hr)) return r;
        writer.commit(r.length);
        return {r.length, S_OK};
    }
    // Without MLANG: decode into the thread's wide scratch, then encode into the writer.
    std::wstring& scratch = GetWideScratch();
    // Commit shrinks the scratch to the decoded length, which is why its size can serve as the
    // source length of the second step.
    StringWriter<wchar_t> wide(scratch);
    Result decoded = WriteMultiByte({from, source.text, source.length, mode}, wide, false);
    if (FAILED(decoded.hr)) return decoded;
    // The encoding step starts with mode 0, since the state word passed in belongs to the source
    // encoding.
    return WideToWriter(target, 0, scratch.data(), int(scratch.size()), writer, true);
}

// The rule of every public writer operation: any failure or exception aborts the writer.
template <class T, class Core>
Result Guarded(Writer<T>& writer, Core core)
{
    Result r;
    try {
        r = core();
    } catch (const std::exception&) {
        r = {0, ExceptionToHResult()};
    } catch (...) {
        r = {0, E_FAIL};
    }
    if (SUCCEEDED(r.hr)) return r;
    try {
        writer.abort();
    } catch (...) {
        // Nothing more can be undone; the failure is reported either way.
    }
    // The length is forced to 0 whatever the core returned, which keeps the layer's rule for
    // failures.
    return {0, r.hr};
}

} // namespace

Result WriteMultiByte(const MultiByteText& source, Writer<wchar_t>& writer, bool bound)
{
    return Guarded(writer, [&] {
        return ConvertToWriter(source.length, writer, bound, [&](wchar_t* buffer, int capacity) {
            return ToWide(source, buffer, capacity);
        });
    });
}

Result WriteUtf8(const Utf8Text& source, Writer<wchar_t>& writer, bool bound)
{
    return Guarded(writer, [&] {
        return ConvertToWriter(source.length, writer, bound, [&](wchar_t* buffer, int capacity) {
            return Utf8ToWide(source, buffer, capacity);
        });
    });
}

Result WriteFromWide(const WideText& source, Writer<char>& writer, bool bound)
{
    return Guarded(writer, [&] {
        return WideToWriter(source.codePage, source.mode, source.text, source.length, writer, bound);
    });
}

Result WriteUtf8FromWide(const WideUtf8Text& source, Writer<char8_t>& writer)
{
    // The adapter lives only for this call. Guarded works on it, and its abort is forwarded to the
    // caller's writer.
    Writer8 bytes(writer);
    return Guarded(bytes, [&] {
        return WideToWriter(CP_UTF8, source.mode, source.text, source.length, bytes, true);
    });
}

Result WriteWide(const WidePlainText& source, Writer<wchar_t>& writer, bool bound)
{
    return Guarded(writer, [&]() -> Result {
        int length = source.length;
        if (length < 0 || (!source.text && length > 0)) return {0, E_INVALIDARG};
        WriterBuffer<wchar_t> b =
            writer.allocate(bound ? BoundRequest(length) : size_t(length) + 2);
        if (Mismatched(b)) return {0, E_INVALIDARG};
        if (length == 0) {
            if (b.buffer) b.buffer[0] = 0;
        } else if (b.buffer) {
            // A capacity of 6 holds at most 5 characters, because the terminator takes the last
            // unit.
            if (length >= b.capacity) return {0, STRSAFE_E_INSUFFICIENT_BUFFER};
            std::memcpy(b.buffer, source.text, size_t(length) * sizeof(wchar_t));
            b.buffer[length] = 0;
        }
        // When the writer gave no buffer, nothing was copied and the commit just tells it the
        // length.
        writer.commit(length);
        return {length, S_OK};
    });
}

Result WriteRecoded(const RecodeText& source, Writer<char>& writer)
{
    return Guarded(writer, [&] { return RecodeToWriter(source, writer); });
}

} // namespace TRANS_CODE
