/*
 * Converts wide text to the thread's ANSI code page through the transcode writer, and decodes a
 * text file after swapping its path for the current-language variant.
 */
#include "locale/language/text_files.h"

#include <cwchar>

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/transcode/writer.h"

std::string WideToAnsiString(const wchar_t* text)
{
    std::string out;
    if (!text || !*text)
        return out;
    TRANS_CODE::StringWriter<char> writer(out);
    TRANS_CODE::WideText source{CP_THREAD_ACP, text, int(wcslen(text)), 0};
    TRANS_CODE::WriteFromWide(source, writer, true);
    return out;
}

std::wstring LoadLocalizedTextFile(const wchar_t* path, unsigned int default_code_page, const std::regex* pattern)
{
    if (!path)
        return {};
    LocalizedPath resolved = ResolveLocalizedName(path, nullptr);
    // When no variant is resolved, the path is read as given.
    return DecodeTextFile(resolved.text ? resolved.text : path, default_code_page, pattern);
}
