// Conversion writers: the destination of a conversion that owns its storage (a std::basic_string,
// an owning array, a shared string). The conversion asks the writer for a buffer, converts
// straight into it and then commits the length it wrote, or aborts.
//
// Bound mode requests 4 x source length + 10 units at once (one conversion, the writer shortens
// with commit); measure mode converts once without a buffer and requests the measured length + 2.
//
// The Write* operations never throw: a failed conversion, or an exception from the writer (for
// example a string that cannot grow), aborts the writer and returns {0, negative HRESULT}, so a
// failure never leaves a half-written destination. On success the writer holds exactly the text.
#pragma once
#include <cstddef>
#include <string>

#include "foundation/transcode/trans_code.h"

namespace TRANS_CODE {

template <class T>
struct WriterBuffer {
    T* buffer;
    int capacity;  // in units of T
};

template <class T>
class Writer {
public:
    virtual ~Writer() = default;
    // A buffer of at least n units, owned by the writer.
    virtual WriterBuffer<T> allocate(size_t n) = 0;
    // The conversion wrote `length` units; keep exactly those.
    virtual void commit(int length) = 0;
    // The conversion failed; drop what is held.
    virtual void abort() = 0;
};

// Writes into a caller's std::basic_string.
template <class T>
class StringWriter final : public Writer<T> {
public:
    explicit StringWriter(std::basic_string<T>& target) : target_(target) {}
    WriterBuffer<T> allocate(size_t n) override
    {
        target_.clear();
        target_.resize(n);
        return {target_.data(), int(n > 0x7FFFFFFF ? 0x7FFFFFFF : n)};
    }
    void commit(int length) override { target_.resize(size_t(length)); }
    void abort() override { target_.clear(); }

private:
    std::basic_string<T>& target_;
};

// Lets a UTF-8 writer receive the bytes of a narrow conversion.
class Writer8 final : public Writer<char> {
public:
    explicit Writer8(Writer<char8_t>& inner) : inner_(inner) {}
    WriterBuffer<char> allocate(size_t n) override
    {
        WriterBuffer<char8_t> got = inner_.allocate(n);
        return {reinterpret_cast<char*>(got.buffer), got.capacity};
    }
    void commit(int length) override { inner_.commit(length); }
    void abort() override { inner_.abort(); }

private:
    Writer<char8_t>& inner_;
};

Result WriteMultiByte(const MultiByteText& source, Writer<wchar_t>& writer, bool bound);
Result WriteUtf8(const Utf8Text& source, Writer<wchar_t>& writer, bool bound);
Result WriteFromWide(const WideText& source, Writer<char>& writer, bool bound);
// Always bound: requests 4 x length + 10 bytes.
Result WriteUtf8FromWide(const WideUtf8Text& source, Writer<char8_t>& writer);
// Copies without conversion.
Result WriteWide(const WidePlainText& source, Writer<wchar_t>& writer, bool bound);
// Between two code pages; equal code pages copy.
Result WriteRecoded(const RecodeText& source, Writer<char>& writer);

} // namespace TRANS_CODE
