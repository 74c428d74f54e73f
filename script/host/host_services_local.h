// What the script engine uses of the foundation services (the debug log, the script folder, whole
// file reads), in one place so the engine's own code does not depend on their spelling.
#pragma once

#include <string>
#include <vector>

namespace script_host {

// Formatted line through the program's debug log (only while its flag is on).
void debug_line(const std::wstring& text);
// Raw text to the debugger and the log file, with a line end when asked; no flag test.
void debug_raw(const std::wstring& text, bool line_end);
bool debug_enabled();

// The full path of `name` in the script folder (".scb" added to a name without extension).
std::wstring script_folder_path(const std::wstring& name);
// The current language's variant of a data path, else the path itself.
std::wstring resolve_localized(const std::wstring& path);
// The whole file (language variant first); false when it cannot be read.
bool read_whole_file(const std::wstring& path, std::vector<char>& bytes);

// UTF-8 <-> UTF-16; an invalid text converts to empty and sets ok to false.
std::wstring utf8_to_wide(const char* text, size_t length, bool* ok = nullptr);
std::wstring utf8_to_wide(const std::string& text, bool* ok = nullptr);
std::string wide_to_utf8(const std::wstring& text);

} // namespace script_host
