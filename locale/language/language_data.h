// Reading the language files: whole files into memory and the CBOR language documents into JSON
// values. Nothing here throws to its caller; every failure becomes an English error text that the
// caller appends to its error list or writes to the log.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The file's exact bytes, or the error text when it could not be read.
struct ReadResult {
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string error;
};

// The parsed document, or the error text.
struct DocumentResult {
    std::optional<nlohmann::json> value;
    std::string error;
};

ReadResult ReadWholeFile(const wchar_t* path);
// One CBOR data item filling the whole file; tags and trailing bytes are errors.
DocumentResult LoadLanguageDocument(const wchar_t* path);
// The same over a document's bytes.
DocumentResult ParseLanguageDocument(const std::vector<std::uint8_t>& bytes);

// The system's English text of an HRESULT or Win32 code; "Error" or "Success" when it has none.
std::string GetSystemMessageText(long code);

// The failures that the language loading turns into texts.
struct Failure {
    enum class Kind { hresult, win32, errno_value, message, exception, other };
    Kind kind = Kind::other;
    long code = 0;
    const char* message = nullptr;
    std::exception_ptr exception;

    static Failure from_hresult(long hr) { return {Kind::hresult, hr, nullptr, nullptr}; }
    static Failure from_win32(unsigned long error) { return {Kind::win32, long(error), nullptr, nullptr}; }
    static Failure from_errno(int value) { return {Kind::errno_value, value, nullptr, nullptr}; }
    static Failure from_message(const char* text) { return {Kind::message, 0, text, nullptr}; }
    // Inside a catch handler: the exception in flight.
    static Failure current() { return {Kind::exception, 0, nullptr, std::current_exception()}; }
};

// The failure's text; the system text of E_FAIL when the failure has none.
std::string FailureText(const Failure& failure);
