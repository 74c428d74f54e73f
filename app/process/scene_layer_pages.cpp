// Difference pictures and timed page animations of picture layers: a patch draws a picture into a
// layer's texture, preloaded pages wait in the texture's page list until an animation (or the
// script) applies one, and an animation is a named list of page, wait and random-start steps
// written as a short text ("s50p0-2w1000-3000a[blink,nod]").
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "app/dialogs/settings_values.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "menus/system_menus.h"
#include "script_scene/objects/script_objects.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// Draws difference pictures into layer textures, at once through PatchLayer or later from
// preloaded pages, and turns animation text into steps. PreloadAnimePage returns the number under
// which ApplyAnimePage later finds the picture, so pages must be loaded before an animation names
// them. Both drawing paths first ask difference_allowed, which under the user's limit refuses
// positions from 512 on in either direction, and both hold a DifferenceMarker while they draw. A
// layer with a staging texture is changed there, and copy_pending then marks the copy as due.
bool difference_allowed(int32_t x, int32_t y)
{
    return !GetOtherSettings().limit_difference_cg || (x < 512 && y < 512);
}

// While a picture is drawn into a texture the marker file exists: when the program stops there
// (a driver that cannot take it) the next start finds the marker.
class DifferenceMarker {
public:
    DifferenceMarker()
    {
        const wchar_t* name = CreateWriteFileName(WriteFolderTable, kWriteUser, L"LimitDifferenceCGCheck.dat");
        if (name)
            path_ = name;
        // Without a path there is no marker, and the eviction below is left out as well.
        if (path_.empty())
            return;
        // Write-through matters here: the marker has to reach the disk before the drawing that
        // might stop the program.
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const int32_t one = 1;
            DWORD written = 0;
            WriteFile(file, &one, sizeof one, &written, nullptr);
            CloseHandle(file);
        }
        if (IDirect3DDevice9Ex* device = D3D_GetDevice())
            device->EvictManagedResources();
    }
    ~DifferenceMarker()
    {
        Sleep(0);
        if (!path_.empty())
            DeleteFileW(path_.c_str());
    }
    // A copy would delete the marker in its destructor while the original is still drawing.
    DifferenceMarker(const DifferenceMarker&) = delete;
    DifferenceMarker& operator=(const DifferenceMarker&) = delete;

private:
    std::wstring path_;
};

// The texture a layer's differences go into: its staging copy when it has one, else its own.
// A texture of its own is taken out of the path cache first, so a later load of the same picture
// gets it unpatched.
D3DTexture* difference_target(CLayer* layer)
{
    if (layer->staging)
        return layer->staging;
    if (layer->texture)
        layer->texture->Uncache();
    return layer->texture;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digit run at i (with a decimal point when fraction is set); empty when none.
std::string digit_run(const std::string& text, size_t& i, bool fraction)
{
    const size_t start = i;
    // Several points are accepted in a run; atof then reads up to the second, so "1.2.3" counts as
    // 1.2.
    while (i < text.size() && (is_digit(text[i]) || (fraction && text[i] == '.')))
        ++i;
    return text.substr(start, i - start);
}

AnimationStep page_step(int32_t page, double duration)
{
    AnimationStep step;
    step.type = 0;
    step.page = page;
    step.duration = duration;
    return step;
}

} // namespace

// Appends to the list it is given. "s50p0-2w1000-3000a[blink,nod]" adds five steps: pages 0, 1 and
// 2 of 0.05 seconds each, a wait from 1 to 3 seconds, and a random start with two names. Times are
// written in milliseconds and stored in seconds.
void AppendAnimationSteps(std::vector<AnimationStep>& steps, const std::string& text)
{
    // Holds until an 's' changes it, and a change affects only the pages that follow.
    double page_duration = 0.1;
    double wait_min = 0, wait_max = 0;
    // Tells whether a comma or a minus continues a page list. 's', 'w' and a bracketed 'a' end the
    // list; unknown characters are skipped without ending it.
    bool in_pages = false;
    size_t i = 0;
    while (i < text.size()) {
        // The cast is needed because tolower is undefined for negative char values.
        const char c = char(std::tolower(static_cast<unsigned char>(text[i])));
        ++i;
        if (c == 's') {
            in_pages = false;
            const std::string digits = digit_run(text, i, true);
            if (!digits.empty())
                page_duration = std::atof(digits.c_str()) / 1000.0;
        } else if (c == 'p' || (c == ',' && in_pages)) {
            in_pages = true;
            const std::string digits = digit_run(text, i, false);
            if (!digits.empty())
                steps.push_back(page_step(std::atoi(digits.c_str()), page_duration));
        } else if (c == '-' && in_pages) {
            const std::string digits = digit_run(text, i, false);
            if (digits.empty() || steps.empty() || steps.back().type != 0)
                continue;
            // The first page of the range is already in the list, so counting starts next to it
            // and may run downwards: "p3-1" gives 3, 2, 1, and "p3-3" adds nothing more.
            const int32_t last = steps.back().page;
            const int32_t to = std::atoi(digits.c_str());
            if (to > last)
                for (int32_t p = last + 1; p <= to; ++p)
                    steps.push_back(page_step(p, page_duration));
            else
                for (int32_t p = last - 1; p >= to; --p)
                    steps.push_back(page_step(p, page_duration));
        } else if (c == 'w') {
            in_pages = false;
            // A 'w' without a number repeats the last wait of this text, or 0 when there was none.
            const std::string low = digit_run(text, i, true);
            if (!low.empty()) {
                wait_min = wait_max = std::atof(low.c_str()) / 1000.0;
                // The minus is taken only when a digit follows it; without an upper bound both
                // limits are equal.
                if (i + 1 < text.size() && text[i] == '-' && is_digit(text[i + 1])) {
                    ++i;
                    wait_max = std::atof(digit_run(text, i, true).c_str()) / 1000.0;
                }
            }
            AnimationStep step;
            step.type = 1;
            step.wait_min = wait_min;
            step.wait_max = wait_max;
            // The middle of the range: 1 and 3 seconds give 2.
            step.duration = (wait_min + wait_max) / 2;
            steps.push_back(step);
        } else if (c == 'a' && i < text.size() && text[i] == '[') {
            in_pages = false;
            const size_t close = text.find(']', i);
            const std::string list = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            // A missing bracket makes the rest of the text the name list.
            i = close == std::string::npos ? text.size() : close + 1;
            // Names of directly following random starts are gathered in one step, so
            // "a[blink]a[nod]" equals "a[blink,nod]". This also holds across two calls for the
            // same list.
            if (steps.empty() || steps.back().type != 2 || steps.back().names.empty()) {
                AnimationStep step;
                step.type = 2;
                step.duration = 0.1;
                steps.push_back(step);
            }
            size_t from = 0;
            while (from <= list.size()) {
                const size_t comma = list.find(',', from);
                const std::string name = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                // Empty names are dropped: "blink,,nod" gives two names.
                if (!name.empty())
                    steps.back().names.push_back(name);
                if (comma == std::string::npos)
                    break;
                from = comma + 1;
            }
        }
    }
}

void PatchLayer(const std::wstring& file, const std::wstring& layer_name, int32_t x, int32_t y)
{
    // The flag is set even when the layer is missing or the position is refused.
    SetMeFlag(file.c_str(), true);
    const std::wstring source = LayerPictureSource(file);
    CLayer* layer = FindLayer(layer_name);
    if (!difference_allowed(x, y) || !layer)
        return;
    // Created after the refusals, so the marker exists only around a real attempt; it lives until
    // the function returns and covers the load below.
    DifferenceMarker marker;
    D3DTexture* target = difference_target(layer);
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadBitmap, source.c_str());
    if (!target || !path)
        return;
    const HRESULT hr = target->LoadImageAt(path, x, y);
    if (FAILED(hr))
        debug_wprintf(L"_patch: %ls into %ls failed", source.c_str(), layer_name.c_str());
    else if (target == layer->staging)
        layer->copy_pending = 1;
}

int32_t PreloadAnimePage(const std::wstring& file, const std::wstring& layer_name)
{
    CLayer* layer = FindLayer(layer_name);
    if (!layer)
        return -1;
    D3DTexture* target = layer->staging ? layer->staging : layer->texture;
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadBitmap, LayerPictureSource(file).c_str());
    if (!target || !path || FAILED(target->AddImage(path, 0, 0)))
        return -1;
    // With two pages already waiting the new one is number 2. The order of loading thus fixes the
    // page numbers an animation text uses.
    return int32_t(target->images.size()) - 1;
}

void ApplyAnimePage(CLayer* layer, int32_t page)
{
    if (!layer)
        return;
    DifferenceMarker marker;
    // Must choose the same texture as PreloadAnimePage, since the page number counts in that
    // texture's list.
    D3DTexture* target = layer->staging ? layer->staging : layer->texture;
    if (!target || page < 0 || size_t(page) >= target->images.size())
        return;
    const D3DTextureImage& image = target->images[size_t(page)];
    if (!difference_allowed(image.rect.left, image.rect.top))
        return;
    // Left until the page is known to be usable, so a refused page does not take the texture out
    // of the cache.
    if (target != layer->staging)
        target->Uncache();
    HRESULT hr;
    {
        // The lock covers the upload alone and ends with this block.
        GraphicsLockGuard lock;
        hr = target->Load(image.image.data(), image.size, &image.rect);
    }
    if (SUCCEEDED(hr) && target == layer->staging)
        layer->copy_pending = 1;
}

void SetLayerAnimation(const std::string& animation, const std::string& steps, const std::wstring& layer_name)
{
    if (CLayer* layer = FindLayer(layer_name))
        AppendAnimationSteps(layer->animations[animation], steps);
}

void PlayLayerAnimation(const std::wstring& layer_name, const std::string& animation)
{
    if (CLayer* layer = FindLayer(layer_name))
        StartLayerAnimation(layer, animation);
}
