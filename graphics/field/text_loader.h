// CTextLoader: the common reader of the extension texts (the material text beside an X file and
// a field's environment text). It owns the text, cuts it into tokens, skips "//" comments, counts
// lines for error messages and hands the token stream to the subclass's OnParse.
//
// Reading is strict but quiet: a bad value stops the parse with one line in the debug log and the
// caller gets false; nothing is shown to the player and nothing is thrown.
//
// Threads: main thread only. The tokenizer keeps its position in one program-wide cursor, so only
// one text is parsed at a time; a handler must not start another reader's Parse from inside its
// own. Tokens point into a working copy that lives only while Parse runs: handlers copy whatever
// they keep before returning.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CTextLoader {
public:
    explicit CTextLoader(const char* name);
    virtual ~CTextLoader();

    CTextLoader(const CTextLoader&) = delete;
    CTextLoader& operator=(const CTextLoader&) = delete;

    // Writes the message and a line end to the debug log while logging is enabled.
    virtual void Log(const wchar_t* message);
    virtual const char* GetDelimiters();
    virtual bool IsComment(const char* token);
    virtual bool IsKeyword(const char* token);
    // Looks at the first character only: a value like "1.5" passes and later reads as 1, a lone
    // sign passes and reads as 0.
    virtual bool IsInteger(const char* token);
    virtual bool IsNumber(const char* token);
    // The subclass's handler, given the first token (null for an empty text).
    virtual bool OnParse(char* token) = 0;
    // Reads (language variant resolved) and parses one file. A missing or empty file is false
    // without a log line.
    virtual bool LoadFile(const wchar_t* path);

    // Parses a text held in memory; a second call replaces the text.
    bool Parse(const void* data, std::size_t size);
    // The next token, or the current one again when it was pushed back; null at the end.
    char* NextToken();
    // The next NextToken gives the current token again (a statement leaves a keyword it read for
    // the statement loop).
    void PushBack() { pushedBack_ = 1; }
    // One error line: "<name>: error: file(<path>): line(<n>): <message>".
    void Error(const wchar_t* message);
    void Print(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

    const std::string& name() const { return name_; }
    const std::wstring& path() const { return path_; }
    // The path named in error lines (a caller that reads the file itself sets it).
    void SetPath(const wchar_t* path) { path_ = path != nullptr ? path : L""; }
    // The line (from 1) holding the byte at offset; the last line for offsets past the text.
    int LineOf(std::size_t offset) const;

protected:
    std::string name_;
    std::wstring path_;
    std::vector<char> text_;
    char* tokenBase_ = nullptr;
    char* token_ = nullptr;
    int pushedBack_ = 0;

private:
    void SkipComments();
};

// The destructive tokenizer: a non-null start restarts the program-wide cursor there; each call
// ends the token with a zero byte and moves past it. Double quotes make one token of what they
// enclose (delimiters included); runs of delimiters never yield empty tokens.
char* GetToken(char* start, const char* delimiters);
