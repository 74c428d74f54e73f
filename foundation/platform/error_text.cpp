/*
 * Turns an HRESULT into readable text through a chain of fallbacks: the system's message table,
 * then a table of symbolic names, then a generic text with the number. System messages and numbers
 * are written into a work buffer, while names and plain words are string literals that never
 * expire. Without a buffer the steps that need one are skipped, and the caller still gets a
 * non-null string.
 */
#include "foundation/platform/error_text.h"

#include "foundation/transcode/work_buffer.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <d3dx9xof.h>

#include <cstdio>
#include <cstring>

namespace {

struct NamedCode {
    HRESULT code;
    const char* name;
};

// The # operator takes its argument before macro expansion, so the stored name is the constant's
// spelling and not its number.
#define NAMED(code) {static_cast<HRESULT>(code), #code}
// Searched from the top, so if two constants share a value the earlier entry gives the name.
const NamedCode kNamedCodes[] = {
    NAMED(S_OK),
    NAMED(D3DOK_NOAUTOGEN),
    NAMED(S_NOT_RESIDENT),
    NAMED(S_RESIDENT_IN_SHARED_MEMORY),
    NAMED(S_PRESENT_MODE_CHANGED),
    NAMED(S_PRESENT_OCCLUDED),
    NAMED(E_NOTIMPL),
    NAMED(E_NOINTERFACE),
    NAMED(E_FAIL),
    NAMED(E_OUTOFMEMORY),
    NAMED(E_INVALIDARG),
    NAMED(D3DERR_OUTOFVIDEOMEMORY),
    NAMED(D3DERR_WASSTILLDRAWING),
    NAMED(D3DXFERR_BADOBJECT),
    NAMED(D3DXFERR_BADVALUE),
    NAMED(D3DXFERR_BADTYPE),
    NAMED(D3DXFERR_NOTFOUND),
    NAMED(D3DXFERR_NOTDONEYET),
    NAMED(D3DXFERR_FILENOTFOUND),
    NAMED(D3DXFERR_RESOURCENOTFOUND),
    NAMED(D3DXFERR_BADRESOURCE),
    NAMED(D3DXFERR_BADFILETYPE),
    NAMED(D3DXFERR_BADFILEVERSION),
    NAMED(D3DXFERR_BADFILEFLOATSIZE),
    NAMED(D3DXFERR_BADFILE),
    NAMED(D3DXFERR_PARSEERROR),
    NAMED(D3DXFERR_BADARRAYSIZE),
    NAMED(D3DXFERR_BADDATAREFERENCE),
    NAMED(D3DXFERR_NOMOREOBJECTS),
    NAMED(D3DXFERR_NOMOREDATA),
    NAMED(D3DXFERR_BADCACHEFILE),
    NAMED(D3DERR_WRONGTEXTUREFORMAT),
    NAMED(D3DERR_UNSUPPORTEDCOLOROPERATION),
    NAMED(D3DERR_UNSUPPORTEDCOLORARG),
    NAMED(D3DERR_UNSUPPORTEDALPHAOPERATION),
    NAMED(D3DERR_UNSUPPORTEDALPHAARG),
    NAMED(D3DERR_TOOMANYOPERATIONS),
    NAMED(D3DERR_CONFLICTINGTEXTUREFILTER),
    NAMED(D3DERR_UNSUPPORTEDFACTORVALUE),
    NAMED(D3DERR_CONFLICTINGRENDERSTATE),
    NAMED(D3DERR_UNSUPPORTEDTEXTUREFILTER),
    NAMED(D3DERR_CONFLICTINGTEXTUREPALETTE),
    NAMED(D3DERR_DRIVERINTERNALERROR),
    NAMED(D3DERR_NOTFOUND),
    NAMED(D3DERR_MOREDATA),
    NAMED(D3DERR_DEVICELOST),
    NAMED(D3DERR_DEVICENOTRESET),
    NAMED(D3DERR_NOTAVAILABLE),
    NAMED(D3DERR_INVALIDDEVICE),
    NAMED(D3DERR_INVALIDCALL),
    NAMED(D3DERR_DRIVERINVALIDCALL),
    NAMED(D3DERR_DEVICEREMOVED),
    NAMED(D3DERR_DEVICEHUNG),
    NAMED(D3DERR_UNSUPPORTEDOVERLAY),
    NAMED(D3DERR_UNSUPPORTEDOVERLAYFORMAT),
    NAMED(D3DERR_CANNOTPROTECTCONTENT),
    NAMED(D3DERR_UNSUPPORTEDCRYPTO),
    NAMED(D3DERR_PRESENT_STATISTICS_DISJOINT),
    NAMED(D3DXERR_CANNOTMODIFYINDEXBUFFER),
    NAMED(D3DXERR_INVALIDMESH),
    NAMED(D3DXERR_CANNOTATTRSORT),
    NAMED(D3DXERR_SKINNINGNOTSUPPORTED),
    NAMED(D3DXERR_TOOMANYINFLUENCES),
    NAMED(D3DXERR_INVALIDDATA),
    NAMED(D3DXERR_LOADEDMESHASNODATA),
    NAMED(D3DXERR_DUPLICATENAMEDFRAGMENT),
    NAMED(D3DXERR_CANNOTREMOVELASTITEM),
};
#undef NAMED
// Adding or removing an entry means changing this count too.
static_assert(sizeof kNamedCodes / sizeof kNamedCodes[0] == 67);

} // namespace

const char* GetHResultText(long code)
{
    constexpr DWORD kSize = 1024;
    char* buffer = GetWorkBuffer(kSize).data;
    // The system may hold messages with placeholders such as %1. No arguments are passed, so the
    // ignore-inserts flag is required. 1033 asks for US English whatever the user's language is.
    if (buffer && FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                 nullptr, static_cast<DWORD>(code), 1033, buffer, kSize, nullptr) > 0) {
        // The width mask turns line breaks into spaces; drop the trailing one.
        std::size_t n = std::strlen(buffer);
        while (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '\r' || buffer[n - 1] == '\n')) buffer[--n] = '\0';
        // A message made only of blanks is trimmed to nothing and falls through to the names.
        if (n > 0) return buffer;
    }
    for (const NamedCode& entry : kNamedCodes) {
        if (entry.code == code) return entry.name;
    }
    if (code > 0) return "Success";
    // Only negative codes get this far: zero matched S_OK in the table and positive codes returned
    // above. The unsigned cast prints the bit pattern, so -2147467259 would read 0x80004005.
    if (buffer) {
        int n = std::snprintf(buffer, kSize, "Error (0x%08lx)", static_cast<unsigned long>(code));
        if (n > 0 && static_cast<DWORD>(n) < kSize) return buffer;
    }
    return code < 0 ? "Error" : "Success";
}
