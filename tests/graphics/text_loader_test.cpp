// The extension-text reader: tokens, quotes, comments, line numbers and error lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/field/text_loader.h"

namespace {

// Collects every token of a text and every logged line.
class RecordingLoader : public CTextLoader {
public:
    RecordingLoader() : CTextLoader("CTestLoader") {}

    // A null message is stored as an empty string, so the vector's size still counts that call.
    void Log(const wchar_t* message) override { lines.push_back(message != nullptr ? message : L""); }

    bool OnParse(char* token) override
    {
        // Recorded before the loop, because the reader calls the handler with null when the text
        // holds no token at all.
        first_was_null = token == nullptr;
        for (char* t = token; t != nullptr; t = NextToken()) {
            tokens.push_back(t);
            // The comparison comes after the push, so fail_at counts from 1: with fail_at = 2 the
            // second token is recorded and then reported. The default 0 never matches, since the
            // size is at least 1 here.
            if (fail_at == tokens.size()) {
                Print("bad value %s", t);
                return false;
            }
        }
        // Reached once NextToken has returned null, so the reported line is where the reader stood
        // at the end of the text, not that of a token.
        if (fail_at_end) {
            Print("missing %s", "null");
            return false;
        }
        return true;
    }

    std::vector<std::string> tokens;
    std::vector<std::wstring> lines;
    bool first_was_null = false;
    std::size_t fail_at = 0;
    bool fail_at_end = false;
};

std::vector<std::string> tokens_of(const std::string& text)
{
    RecordingLoader loader;
    EXPECT_TRUE(loader.Parse(text.data(), text.size()));
    return loader.tokens;
}

using Tokens = std::vector<std::string>;

} // namespace

TEST(TextLoader, CutsTokens)
{
    struct Case { std::string text; Tokens expected; };
    // Less obvious rows: a closing quote ends a token without a separator ("abc"def gives two),
    // and a lone "" gives an empty token. Slashes inside a word stay part of it, as in a//b.
    // Quotes do not protect leading slashes: the quoted comment drops the rest of its line, q
    // included, and leaves r.
    const Case cases[] = {
        {"a,,b", {"a", "b"}},
        {"  ,a b\t\r\n", {"a", "b"}},
        {",,\t\n", {}},
        {"\"a b\"", {"a b"}},
        {"x \"\" y", {"x", "", "y"}},
        {"\"abc\"def", {"abc", "def"}},
        {"\"a,\nb\" c", {"a,\nb", "c"}},
        {"\"open", {"open"}},
        {"a//b c", {"a//b", "c"}},
        {"a //comment here\nb", {"a", "b"}},
        {"a\r\n// only a comment", {"a"}},
        {"// x\r// y\r\nz", {"z"}},
        {"\"// quoted comment\" q\nr", {"r"}},
        {"@fog 1.5 -2", {"@fog", "1.5", "-2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens_of(c.text), c.expected) << c.text;
}

TEST(TextLoader, EmptyTextCallsTheHandlerWithNull)
{
    RecordingLoader loader;
    EXPECT_TRUE(loader.Parse("", 0));
    // The handler runs even for a text of no characters, and Parse returns true because the
    // handler did.
    EXPECT_TRUE(loader.first_was_null);
    RecordingLoader only_comment;
    const std::string text = "// nothing";
    EXPECT_TRUE(only_comment.Parse(text.data(), text.size()));
    EXPECT_TRUE(only_comment.first_was_null);
}

TEST(TextLoader, TokenTests)
{
    RecordingLoader l;
    // The expected answers rest on how a token starts: a bare sign passes, 1.5 counts as an
    // integer, while .5 is just a number.
    EXPECT_TRUE(l.IsInteger("-"));
    EXPECT_TRUE(l.IsInteger("+"));
    EXPECT_TRUE(l.IsInteger("1.5"));
    EXPECT_FALSE(l.IsInteger(".5"));
    EXPECT_TRUE(l.IsNumber("."));
    EXPECT_TRUE(l.IsNumber(".5"));
    EXPECT_FALSE(l.IsNumber("a1"));
    EXPECT_TRUE(l.IsKeyword("@"));
    EXPECT_FALSE(l.IsKeyword("a@"));
    EXPECT_TRUE(l.IsComment("//"));
    EXPECT_FALSE(l.IsComment("/x"));
}

TEST(TextLoader, PushedBackTokenComesOnce)
{
    class PushBack : public CTextLoader {
    public:
        PushBack() : CTextLoader("P") {}
        bool OnParse(char* token) override
        {
            seen.push_back(token);
            // Setting the flag makes the next NextToken return the current token again and clear
            // the flag. The call after it moves on, so the text "a b" is seen as a, a, b.
            pushedBack_ = 1;
            seen.push_back(NextToken());
            seen.push_back(NextToken());
            // The handler's result, and with it Parse's, is true only if the flag was cleared
            // along the way.
            return pushedBack_ == 0;
        }
        std::vector<std::string> seen;
    };
    PushBack loader;
    EXPECT_TRUE(loader.Parse("a b", 3));
    EXPECT_EQ(loader.seen, (Tokens{"a", "a", "b"}));
}

TEST(TextLoader, LineNumbersCountEveryKindOfBreak)
{
    struct Case { std::string text; std::size_t fail_at; bool at_end; int line; };
    const Case cases[] = {
        {"a\nb\nc", 3, false, 3},
        {"a\r\nb\r\nc", 3, false, 3},
        {"a\rb\rc", 2, false, 2},
        {"a\n\r\n\rb", 2, false, 4},
        {"a\nb\nlast", 0, true, 3},
        {"a\nb\n", 0, true, 3},
    };
    for (const Case& c : cases) {
        RecordingLoader loader;
        loader.fail_at = c.fail_at;
        loader.fail_at_end = c.at_end;
        EXPECT_FALSE(loader.Parse(c.text.data(), c.text.size()));
        ASSERT_EQ(loader.lines.size(), 1u) << c.text;
        const std::wstring prefix = L"CTestLoader: error: file(*): line(" + std::to_wstring(c.line) + L"): ";
        // Searching backwards from position 0 can match only there, so this checks that the line
        // starts with the prefix.
        EXPECT_EQ(loader.lines[0].rfind(prefix, 0), 0u) << c.text;
    }
}

TEST(TextLoader, ErrorLineNamesFileAndMessage)
{
    RecordingLoader loader;
    loader.fail_at = 2;
    const std::string text = "@fog\nxyz";
    EXPECT_FALSE(loader.Parse(text.data(), text.size()));
    ASSERT_EQ(loader.lines.size(), 1u);
    // The text came from memory and not from a file, so the name is shown as an asterisk.
    EXPECT_EQ(loader.lines[0], L"CTestLoader: error: file(*): line(2): bad value xyz");
}

TEST(TextLoader, MissingFileIsQuietlyFalse)
{
    RecordingLoader loader;
    EXPECT_FALSE(loader.LoadFile(L"Z:\\no\\such\\file.txt"));
    EXPECT_TRUE(loader.lines.empty());
    EXPECT_EQ(loader.path(), L"*");
}
