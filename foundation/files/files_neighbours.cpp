// The file layer's seam onto its neighbours: the debug log, program facts, error texts, the
// code-page layer, work buffers and the current language.
#include "foundation/files/files_local.h"

#include "foundation/log/debug_log.h"
#include "foundation/platform/current_language.h"
#include "foundation/platform/error_mapping.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/program_facts.h"
#include "foundation/transcode/work_buffer.h"
#include "foundation/transcode/writer.h"

#include <cwchar>

namespace files_local {

void write_log_text(const std::wstring& text)
{
    debug_output_w(text.c_str(), true);
}

bool log_enabled()
{
    // Read again on each call, so switching the log on or off takes effect with the next line.
    return DebugLogEnabled.load() != 0;
}

const std::wstring& system_program_folder()
{
    return GetProgramFolder();
}

std::wstring system_language_folder()
{
    return current_language()->folder;
}

std::wstring hresult_text(HRESULT code)
{
    std::wstring wide;
    const char* text = GetHResultText(code);
    // The message arrives as narrow text and is converted from the ANSI code page; whether that
    // worked is not passed on to the caller.
    to_wide(CP_ACP, text, -1, wide);
    return wide;
}

HRESULT errno_to_hresult(int error)
{
    return ErrnoToHResult(error);
}

bool to_wide(UINT code_page, const char* text, int length, std::wstring& out)
{
    out.clear();
    // Null and empty text count as success with an empty output, and the converter is not called
    // for them.
    if (!text)
        return true;
    if (length < 0)
        length = static_cast<int>(strlen(text));
    if (length == 0)
        return true;
    TRANS_CODE::StringWriter<wchar_t> writer(out);
    // The length leaves out the terminator, so out receives text alone and needs no trimming.
    TRANS_CODE::Result r = TRANS_CODE::WriteMultiByte({code_page, text, length, 0}, writer, false);
    return SUCCEEDED(r.hr);
}

bool from_wide(UINT code_page, const wchar_t* text, int length, std::string& out)
{
    out.clear();
    if (!text)
        return true;
    // A negative length means text up to its terminator, measured here because the converter gets
    // an explicit count.
    if (length < 0)
        length = static_cast<int>(wcslen(text));
    if (length == 0)
        return true;
    TRANS_CODE::StringWriter<char> writer(out);
    TRANS_CODE::Result r = TRANS_CODE::WriteFromWide({code_page, text, length, 0}, writer, false);
    return SUCCEEDED(r.hr);
}

WorkBufferW work_buffer_w(size_t characters)
{
    WorkBuffer<wchar_t> work = GetWorkBufferW(characters);
    // The buffer is lent, not owned: callers must not free it or keep it for long.
    return {work.data, work.capacity};
}

} // namespace files_local
