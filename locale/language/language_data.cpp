/*
 * Reads a file into memory in one go and decodes it as CBOR into a JSON value, reporting failures
 * as text in the result. Inside a read, fail() throws a FailureSignal; the handler at the end of
 * the read has text_of_current_failure() turn it, or a library exception, into words through
 * FailureText. LoadLanguageDocument chains the two steps and passes a read error on without
 * parsing. The functions share no state.
 */
#include "locale/language/language_data.h"

#include <windows.h>

#include <memory>
#include <stdexcept>

#include "foundation/platform/error_mapping.h"

namespace {

// A failure on its way out of a read; caught at the end of the read and turned into text.
struct FailureSignal {
    Failure failure;
};

[[noreturn]] void fail(Failure failure)
{
    throw FailureSignal{std::move(failure)};
}

// Closes the file on each way out of the read, including the throws of fail().
struct HandleCloser {
    HANDLE handle;
    ~HandleCloser()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

// Must run inside a catch handler, because the bare throw needs an exception in flight.
// FailureSignal is caught first: it is not a std::exception, so FailureText could not get its
// words from an exception pointer.
std::string text_of_current_failure()
{
    try {
        throw;
    } catch (const FailureSignal& signal) {
        return FailureText(signal.failure);
    } catch (...) {
        return FailureText(Failure::current());
    }
}

} // namespace

std::string GetSystemMessageText(long code)
{
    char buffer[4096];
    // No inserts are supplied, so they must be ignored; the width mask keeps the system's line
    // breaks out of the text. 1033 asks for US English.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                      FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                  nullptr, DWORD(code), 1033, buffer, sizeof buffer, nullptr);
    if (length == 0)
        return code < 0 ? "Error" : "Success";
    return std::string(buffer, length);
}

std::string FailureText(const Failure& failure)
{
    std::string text;
    switch (failure.kind) {
    case Failure::Kind::exception:
        if (failure.exception) {
            try {
                std::rethrow_exception(failure.exception);
            } catch (const std::exception& e) {
                text = e.what() ? e.what() : "";
            } catch (...) {
            }
        }
        break;
    case Failure::Kind::errno_value:
        // Code 0 means no error, so it gets no text here and ends as the E_FAIL text rather than
        // as a message of success.
        if (failure.code != 0)
            text = GetSystemMessageText(ErrnoToHResult(int(failure.code)));
        break;
    case Failure::Kind::hresult:
        if (failure.code < 0)
            text = GetSystemMessageText(failure.code);
        break;
    case Failure::Kind::win32:
        if (failure.code != 0)
            text = GetSystemMessageText(HRESULT_FROM_WIN32(DWORD(failure.code)));
        break;
    case Failure::Kind::message:
        if (failure.message)
            text = failure.message;
        break;
    case Failure::Kind::other:
        break;
    }
    if (text.empty())
        text = GetSystemMessageText(E_FAIL);
    return text;
}

ReadResult ReadWholeFile(const wchar_t* path)
{
    ReadResult result;
    try {
        if (!path || !*path)
            fail(Failure::from_hresult(E_INVALIDARG));
        HandleCloser file{CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (file.handle == INVALID_HANDLE_VALUE)
            fail(Failure::from_win32(GetLastError()));
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.handle, &size))
            fail(Failure::from_win32(GetLastError()));
        // ReadFile takes a 32-bit count, so a file of 4 GiB or more cannot be read in this one
        // call.
        if (size.HighPart != 0 || size.LowPart == 0xFFFFFFFFu)
            fail(Failure::from_message("File size is too large."));
        std::vector<std::uint8_t> bytes(size.LowPart);
        DWORD read = 0;
        if (!ReadFile(file.handle, bytes.data(), size.LowPart, &read, nullptr))
            fail(Failure::from_win32(GetLastError()));
        if (read != size.LowPart)
            fail(Failure::from_message("The file could not be read to the end."));
        result.bytes = std::move(bytes);
    } catch (...) {
        result.bytes.reset();
        result.error = text_of_current_failure();
    }
    return result;
}

DocumentResult LoadLanguageDocument(const wchar_t* path)
{
    DocumentResult result;
    ReadResult read = ReadWholeFile(path);
    if (!read.bytes) {
        result.error = read.error.empty() ? GetSystemMessageText(E_FAIL) : read.error;
        return result;
    }
    return ParseLanguageDocument(*read.bytes);
}

DocumentResult ParseLanguageDocument(const std::vector<std::uint8_t>& bytes)
{
    DocumentResult result;
    try {
        // The two true arguments ask for strict parsing, where bytes after the first item are an
        // error, and for exceptions, whose text the handler below reports.
        result.value = nlohmann::json::from_cbor(bytes.begin(), bytes.end(), true, true,
                                                 nlohmann::json::cbor_tag_handler_t::error);
    } catch (...) {
        result.value.reset();
        result.error = text_of_current_failure();
    }
    return result;
}
