// Conversions whose results live in work buffers: texts a caller uses for a while and never
// frees (see foundation/transcode/work_buffer.h for how long).
#include <windows.h>

#include <strsafe.h>

#include <algorithm>
#include <cstring>

#include "foundation/transcode/trans_code.h"
#include "foundation/transcode/work_buffer.h"

namespace {

// Puts a converted or copied text into a work buffer and hands it back with its length and
// HRESULT. A generous bound from the source length sets the request, but the pool may answer with
// a smaller ring buffer, so the capacity actually received limits what is written. A failure gives
// one of the two static empty texts below instead of the buffer, so a caller that ignores the
// HRESULT still reads a terminated text.
constexpr char kEmptyText[1] = {};
constexpr wchar_t kEmptyWide[1] = {};

int IntCapacity(uint32_t capacity)
{
    // A capacity above the int range would turn negative in the cast, so it is clamped first.
    return int(std::min<uint32_t>(capacity, 0x7FFFFFFF));
}

// 4 x length + 10 units: room for any code page's longest form plus the terminator.
// Saturated, so a huge length asks for more than any pool holds instead of wrapping on i686.
size_t BoundFor(int length)
{
    // Worked out in 64 bits before the clamp: length 3 gives 22, while 0x20000000 gives 0x8000000A
    // and is cut to 0x7FFFFFFF.
    uint64_t units = 4 * uint64_t(length) + 10;
    return units > 0x7FFFFFFF ? size_t(0x7FFFFFFF) : size_t(units);
}

TRANS_CODE::TempText<char> WideToBytes(WorkBuffer<char> buffer, uint32_t codePage,
                                       const wchar_t* text, int length, uint32_t mode)
{
    int capacity = IntCapacity(buffer.capacity);
    TRANS_CODE::Result result =
        TRANS_CODE::WideToMultiByteCore(&mode, buffer.data, capacity, codePage, text, length);
    if (FAILED(result.hr)) {
        // A failed result has length 0, so this empties the buffer at its first byte; a capacity
        // of 0 leaves nothing to write to.
        if (result.length < capacity) buffer.data[result.length] = 0;
        return {kEmptyText, 0, result.hr};
    }
    return {buffer.data, result.length, result.hr};
}

} // namespace

namespace TRANS_CODE {

TempText<char> ToMultiByte(const WideText& source)
{
    if (source.length < 0) return {kEmptyText, 0, E_INVALIDARG};
    return WideToBytes(GetWorkBuffer(BoundFor(source.length)), source.codePage, source.text,
                       source.length, source.mode);
}

TempText<wchar_t> CopyWideToWorkBuffer(const WidePlainText& source)
{
    if (source.length < 0 || (!source.text && source.length > 0))
        return {kEmptyWide, 0, E_INVALIDARG};
    WorkBuffer<wchar_t> buffer = GetWorkBufferW(BoundFor(source.length));
    // Equality fails too, because the terminator needs a unit of its own: a ring buffer of 36864
    // wide units takes at most 36863 characters.
    if (uint32_t(source.length) >= buffer.capacity) {
        if (buffer.capacity > 0) buffer.data[0] = 0;
        return {kEmptyWide, 0, STRSAFE_E_INSUFFICIENT_BUFFER};
    }
    if (source.length > 0)
        std::memcpy(buffer.data, source.text, size_t(source.length) * sizeof(wchar_t));
    buffer.data[source.length] = 0;
    return {buffer.data, source.length, S_OK};
}

} // namespace TRANS_CODE

TRANS_CODE::TempText<char> WideToUtf8Buffer(const TRANS_CODE::WideUtf8Text& source)
{
    if (source.length < 0) return {kEmptyText, 0, E_INVALIDARG};
    return WideToBytes(GetWorkBufferA(BoundFor(source.length)), CP_UTF8, source.text,
                       source.length, source.mode);
}

const wchar_t* ansi_to_wide_temp(const char* text)
{
    if (!text) text = kEmptyText;
    size_t length = std::strlen(text);
    // The layer counts lengths in int, so a longer text is refused before the casts below.
    if (length > 0x7FFFFFFF) return kEmptyWide;
    WorkBuffer<wchar_t> buffer = GetWorkBufferW(BoundFor(int(length)));
    TRANS_CODE::Result result = TRANS_CODE::ToWide({CP_THREAD_ACP, text, int(length), 0},
                                                   buffer.data, IntCapacity(buffer.capacity));
    return FAILED(result.hr) ? kEmptyWide : buffer.data;
}
