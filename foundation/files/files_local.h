// What the file layer borrows from its neighbours (log, program facts, code pages, work buffers,
// the current language), behind one small private seam. Every file of foundation/files talks to
// the rest of the program through these functions, so the layer builds and tests on its own.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace files_local {

// One line of the game log, formatted from a wide printf format with the run-time library's own
// rules (%ls for wide texts, %hs for narrow). Written only while the log is enabled.
void log_line(const wchar_t* format, ...);
bool log_enabled();

// Tests watch the file layer's log lines through this observer; null removes it.
void set_log_observer(std::function<void(const std::wstring&)> observer);

// The program folder with a trailing backslash. Tests and tools may point the file layer at
// another data folder; an empty text returns to the program's own folder.
const std::wstring& program_folder();
void set_program_folder_override(const std::wstring& folder);

// The current language's folder ("lang_" + tag). Tests may pretend another language; an empty
// text returns to the program's current language.
std::wstring current_language_folder();
void set_language_folder_override(const std::wstring& folder);

// Texts of failure codes for log lines.
std::wstring hresult_text(HRESULT code);
HRESULT errno_to_hresult(int error);

// Code-page conversions. A failed conversion gives false and leaves the output empty.
bool to_wide(UINT code_page, const char* text, int length, std::wstring& out);
bool from_wide(UINT code_page, const wchar_t* text, int length, std::string& out);

// A temporary wide text buffer that stays valid for a few steps of the game loop.
struct WorkBufferW {
    wchar_t* text;
    size_t capacity; // in characters
};
WorkBufferW work_buffer_w(size_t characters);

// Folds "." and ".." components of a backslash path (any length; the root is never left).
std::wstring canonicalize_path(const std::wstring& path);
// Lower-cases with the run-time library's wide lower-casing, as archive keys are made.
std::wstring lower_key(const wchar_t* text, size_t length);

} // namespace files_local
