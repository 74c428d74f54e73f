// Pictures of the toolkit's window tests: a scratch folder of PNG files that the resource hooks
// load from by file name, whatever folder the toolkit asks for.
#pragma once

#include <windows.h>

#include <string>

#include "graphics/texture.h"
#include "ui/legacy/menu_resources.h"

namespace ui_window_test {

inline std::wstring& picture_folder()
{
    static std::wstring folder;
    return folder;
}

inline ui::texture_ref load_from_folder(const wchar_t* path)
{
    std::wstring name(path);
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name = name.substr(slash + 1);
    // The bitmap folder falls back to ".jpg" for a picture missing there; these are all PNG.
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.resize(dot);
    name += L".png";
    std::wstring file = picture_folder() + L"\\" + name;
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    D3DTexture* t = nullptr;
    if (FAILED(D3D_LoadTexture(&t, file.c_str(), D3DLOAD_ALWAYS_NEW, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)))
        return nullptr;
    return ui::adopt_texture(t);
}

inline bool exists_in_folder(const wchar_t* path) { return bool(load_from_folder(path)); }

} // namespace ui_window_test
