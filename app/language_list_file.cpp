/*
 * Writes the program's language tags to a list file and searches the list of another installation
 * for a language. Both sides use the same file number, and the reader finds the other save folder
 * by going from this program's own write folder up to its parent.
 */
#include "app/language_list_file.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwctype>
#include <regex>
#include <sstream>

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/files/safe_save.h"
#include "locale/language/json_access.h"

namespace {

constexpr int kLanguageListNumber = 997;

std::wstring lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(wint_t(c)));
    return text;
}

std::wstring trim(const std::wstring& text)
{
    size_t begin = text.find_first_not_of(L" \t\r");
    if (begin == std::wstring::npos)
        return {};
    size_t end = text.find_last_not_of(L" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Worked out at the first call and then kept, so the language must be settled before that; a later
// change is not seen.
const std::wstring& current_language_name()
{
    static const std::wstring name = lower(Utf8ToWideString(localize_info_instance().tag));
    return name;
}

} // namespace

// Each tag ends with a newline, the last one too; an empty list gives the byte-order mark alone.
std::wstring BuildLanguageListText(const std::vector<INTERNATIONAL::LanguageListEntry>& languages)
{
    std::wstring text(1, wchar_t(0xFEFF));
    for (const INTERNATIONAL::LanguageListEntry& entry : languages)
        text += entry.tag + L"\n";
    return text;
}

bool WriteLanguageListFile()
{
    std::wstring text = BuildLanguageListText(localize_info_instance().languages);
    const wchar_t* path = CreateWriteFileName(WriteFolderTable, kWriteSave, kLanguageListNumber);
    if (!path || !*path)
        return false;
    return SaveFileBuffer(path, text.data(), std::uint32_t(text.size() * sizeof(wchar_t)), true);
}

// Drops the last part of the write folder: "D:\Docs\Maker\Game\" becomes "D:\Docs\Maker\".
std::wstring GetMakerDocumentsFolder()
{
    std::wstring folder = GetWriteBaseFolder(1);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    size_t cut = folder.find_last_of(L'\\');
    folder = cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut);
    return folder + L"\\";
}

// The language must be passed in lower case, because only the lines of the file are lowered before
// comparing. A path that cannot be built, or that names a directory, counts as a missing list.
bool LanguageListLacksLanguage(const std::wstring& maker_folder, const wchar_t* folder_name,
                               const std::wstring& language)
{
    if (!folder_name || !*folder_name)
        return false;
    wchar_t installation[MAX_PATH];
    wchar_t path[MAX_PATH];
    wchar_t file_name[32];
    wsprintfW(file_name, L"save\\save%03d.dat", kLanguageListNumber);
    if (!PathCombineW(installation, maker_folder.c_str(), folder_name) || !PathCombineW(path, installation, file_name))
        return true;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    std::wstring text = DecodeTextFile(path, CP_UTF8, nullptr);
    // The pair is tried before the single \r, so "\r\n" becomes one newline and not two.
    static const std::wregex line_ends(L"((\r\n)|\r)");
    text = std::regex_replace(text, line_ends, L"\n");
    std::wistringstream lines(text);
    std::wstring line;
    while (std::getline(lines, line)) {
        if (lower(trim(line)) == language)
            return false;
    }
    return true;
}

bool LanguageListLacksCurrentLanguage(const wchar_t* folder_name)
{
    return LanguageListLacksLanguage(GetMakerDocumentsFolder(), folder_name, current_language_name());
}
