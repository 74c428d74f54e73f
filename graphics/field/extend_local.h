// What the two extension-text readers (the material text and the field's environment text)
// share: value conversions and the reader of one statement's values.
#pragma once

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "graphics/field/text_loader.h"

namespace field_extend {

// An optional sign and the leading digits; stops at the first other character ("1.5" reads 1, a
// lone sign 0). Values beyond the int range saturate.
inline int ReadInt(const char* token)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(token, &end, 10);
    if (end == token)
        return 0;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The leading decimal number (a lone "." or sign reads 0).
inline float ReadFloat(const char* token)
{
    char* end = nullptr;
    const double value = std::strtod(token, &end);
    if (end == token)
        return 0.0f;
    return static_cast<float>(value);
}

// An optional value: read, absent (the end of the text, or a keyword, which is left for the
// statement loop) or bad (a token of the wrong kind).
enum class Got { value, absent, bad };

// Reads a statement's values from the loader's tokens, one at a time. It keeps the last token it
// read: a statement's error line names it. Lives only while the loader parses.
class Values {
public:
    explicit Values(CTextLoader& loader) : loader_(loader) {}

    // The next token, whatever it is (null at the end).
    const char* Next() { return last_ = loader_.NextToken(); }
    const char* last() const { return last_; }
    int LastInt() const { return ReadInt(last_); }
    float LastFloat() const { return ReadFloat(last_); }
    bool LastIsKeyword() const { return loader_.IsKeyword(last_); }
    bool LastIsNumber() const { return loader_.IsNumber(last_); }
    void PushBack() { loader_.PushBack(); }

    // A required integer or number: false at the end of the text or on a token of another kind.
    bool Required(bool integer)
    {
        Next();
        return last_ != nullptr && (integer ? loader_.IsInteger(last_) : loader_.IsNumber(last_));
    }
    // A required name: any token that is not a keyword.
    bool Name()
    {
        Next();
        return last_ != nullptr && !loader_.IsKeyword(last_);
    }
    Got Optional(bool integer)
    {
        Next();
        if (last_ == nullptr)
            return Got::absent;
        if (loader_.IsKeyword(last_)) {
            loader_.PushBack();
            return Got::absent;
        }
        return (integer ? loader_.IsInteger(last_) : loader_.IsNumber(last_)) ? Got::value : Got::bad;
    }

private:
    CTextLoader& loader_;
    const char* last_ = nullptr;
};

// The text in the program's code page as UTF-16 (empty for null).
std::wstring WideOfAnsi(const char* text);
// One error line of the loader with the message, its "%s" replaced by the token (or "null").
void FailLine(CTextLoader& loader, const wchar_t* message, const char* token);
// Whether two keywords are the same, ignoring case as the keyword table does.
bool SameKeyword(const char* a, const char* b);

// A keyword table's row: the keyword, its reader of the values into Target, and the error line
// when they are wrong (null for a statement that cannot fail).
template <typename Target>
struct Statement {
    const char* keyword;
    bool (*read)(Values& in, Target& target);
    const wchar_t* error;
};

template <typename Target, std::size_t N>
const Statement<Target>* FindStatement(const Statement<Target> (&table)[N], const char* token)
{
    for (const Statement<Target>& statement : table)
        if (SameKeyword(token, statement.keyword))
            return &statement;
    return nullptr;
}

// Reads one statement's values; on a wrong value logs the statement's error line naming the last
// token read and is false.
template <typename Target>
bool ReadStatement(CTextLoader& loader, const Statement<Target>& statement, Values& in, Target& target)
{
    if (statement.read(in, target))
        return true;
    FailLine(loader, statement.error, in.last());
    return false;
}

} // namespace field_extend
