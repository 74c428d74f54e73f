// floortool view: the floor of a btRoom row drawn with the game's own 3D layer, the way a battle
// shows it. Arrows turn and tilt the camera, Page Up / Page Down move it nearer and farther;
// Escape or closing the window ends. With --shot the first frame is written to a PNG file and the
// tool ends.
#include "tools/floortool/view.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "battle/floor/floor.h"
#include "battle/floor/scenery_field.h"
#include "engine/core/field_work.h"
#include "engine/core/has_3d.h"
#include "engine/graphic/file_texture.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_switches.h"
#include "graphics/font.h"
#include "tools/common/back_buffer.h"
#include "tools/common/view_device.h"
#include "tools/common/write_png.h"

namespace floortool {

namespace {

// Draws one built floor with the game's 3D layer on a Direct3D 9 device, either live in a window
// or once into a picture. view() first points the data paths at the given folder, then opens the
// device, loads the field into the layer and adds a debug overlay and a shadow quad. Each pass of
// its loop then drains the window messages, moves the camera, refreshes the quad, advances the
// layer and draws. Picture mode takes the same path with a time step of 0 and leaves after one
// pass. The layer and its textures live in an inner block, so they are gone before the device is
// released.
constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

} // namespace

// Failures of the folder, the device or the picture throw std::runtime_error; an incomplete field
// is merely reported on stderr, so the return value is 0 even then.
int view(tovel::stratum::implement_t& floor, const xorshift128_t& seed, const std::wstring& data_folder,
         const view_options_t& options)
{
    const std::string& field = options.field;
    const std::wstring& shot = options.shot;
    if (!SetCurrentDirectoryW(data_folder.c_str()))
        throw std::runtime_error("cannot open the data folder");
    // The game reads its data beside its program; the tool reads the demo data folder instead.
    files_local::set_program_folder_override(data_folder + L"\\");
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    HWND window = nullptr;
    // Null means success; otherwise the returned text becomes the exception's message.
    const char* failed = tools::open_view_device(window, L"floortool_view", L"floortool view", kWidth, kHeight,
                                                 shot.empty(), [&](D3DPRESENT_PARAMETERS& pp) {
                                                     // D24X8 keeps 24 bits of depth but has no stencil
                                                     // bits, so the layer then has to draw without a
                                                     // stencil buffer.
                                                     if (!options.stencil)
                                                         pp.AutoDepthStencilFormat = D3DFMT_D24X8;
                                                     field_options().ShaderEnable = options.shaders ? 1 : 0;
                                                 });
    if (failed)
        throw std::runtime_error(failed);
    GdiplusInitialize();
    int result = 0;
    {
        // Declared first in the block, so it is destroyed last, after the overlay and the shadow
        // that are attached to it.
        tovel::core::has_3d_t layer;
        auto& l = layer.implementation();
        l.width = int(kWidth);
        l.height = int(kHeight);
        const bool loaded = l.set_field([&](auto& scene, CFieldMap& map, std::vector<CModel*>& models) {
            tovel::core::field_work_t work(scene, map, models);
            tovel::stratum::field_scenery_loader_t loader(work);
            return floor.load_floor_env(loader, seed, 0, field.c_str());
        });
        if (!loaded)
            std::fprintf(stderr, "floortool: the field \"%s\" is incomplete (missing pieces or environment)\n",
                         field.c_str());
        std::fprintf(stderr, "floortool: %u models; camera (%g, %g, %g) yaw %g pitch %g distance %g\n",
                     unsigned(l.models.size()), l.scene.env.camera.x, l.scene.env.camera.y, l.scene.env.camera.z,
                     l.scene.env.camera.yaw, l.scene.env.camera.pitch, l.scene.env.camera.distance);
        // The camera lines of the debug overlay, and a round shadow under the camera target.
        tovel::draw::container_t draw_nodes;
        // The overlay keeps a pointer to draw_nodes, which therefore has to be declared before it
        // and outlive it. Its area is the whole picture in pixels, 1280 by 720.
        tovel::debugdraw::debug_t overlay(&draw_nodes, tovel::debugdraw::text_draw_t::area_t{0, 0, float(kWidth),
                                                                                              float(kHeight)});
        overlay.add_supplier(std::static_pointer_cast<tovel::debugdraw::supplier_t>(layer.shared()));
        auto shadow_picture = std::make_shared<tovel::graphic::file_texture_t>(
            CreateFileName(ReadFolderTable, kReadBitmap, L"battle\\shadow"), 1);
        shadow_picture->load();
        auto shadow = std::make_shared<tovel::core::ROUND_SHADOW::shadow_t>(shadow_picture->texture);
        // The layer's list and this function share one shadow object, so the vertices written in
        // the loop are the ones the layer draws.
        l.round_shadows.push_back(shadow);
        LARGE_INTEGER frequency{}, last{};
        QueryPerformanceFrequency(&frequency);
        // Taken after loading, so the first step does not include the load time.
        QueryPerformanceCounter(&last);
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        // Escape sets this same flag, but the pass in progress still draws its frame before the
        // loop ends.
        while (!tools::view_window_closed()) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_KEYDOWN) {
                    // Key steps count from the target camera, not the one on screen, so repeated
                    // presses add up while the view is still gliding.
                    float yaw = l.scene.target_camera->yaw, pitch = l.scene.target_camera->pitch;
                    float distance = l.scene.target_camera->distance;
                    switch (msg.wParam) {
                    case VK_LEFT: yaw -= 0.1f; break;
                    case VK_RIGHT: yaw += 0.1f; break;
                    // Tilt stays within -1.5 to 1.5: from 1.48 one step up gives 1.5, not 1.53.
                    case VK_UP: pitch = std::min(1.5f, pitch + 0.05f); break;
                    case VK_DOWN: pitch = std::max(-1.5f, pitch - 0.05f); break;
                    // Distance changes by a factor, with a lower bound of 5: 5.4 * 0.9 = 4.86
                    // becomes 5. There is no upper bound.
                    case VK_PRIOR: distance = std::max(5.0f, distance * 0.9f); break;
                    case VK_NEXT: distance *= 1.1f; break;
                    case VK_ESCAPE: tools::view_window_closed() = true; break;
                    default: break;
                    }
                    const float glide[3] = {4.0f, 4.0f, 4.0f};
                    l.move_camera(yaw, pitch, distance, glide);
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            LARGE_INTEGER now{};
            QueryPerformanceCounter(&now);
            // A fixed step of 0 keeps the picture independent of how fast the machine runs.
            const double dt = shot.empty() ? double(now.QuadPart - last.QuadPart) / double(frequency.QuadPart) : 0.0;
            last = now;
            const auto& target = *l.scene.target_camera;
            const float sx = options.shadow_at ? options.shadow[0] : target.x;
            const float sz = options.shadow_at ? options.shadow[1] : target.z;
            // A flat square 8 units wide, raised 0.05 to keep it from fighting with ground at the
            // target's height. A shadow at (10, -2) spans x 6 to 14 and z -6 to 2.
            shadow->vertices = {{sx - 4, target.y + 0.05f, sz - 4, 0xC0FFFFFF, 0, 0},
                                {sx + 4, target.y + 0.05f, sz - 4, 0xC0FFFFFF, 1, 0},
                                {sx - 4, target.y + 0.05f, sz + 4, 0xC0FFFFFF, 0, 1},
                                {sx + 4, target.y + 0.05f, sz + 4, 0xC0FFFFFF, 1, 1}};
            // Both triangles share the edge between corners 1 and 2 and wind the same way, so
            // culling treats them alike.
            shadow->indices = {0, 2, 1, 1, 2, 3};
            tovel::core::frame_record_t record;
            record.time = record.advance_time = dt;
            l.advance(record);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            device->BeginScene();
            layer.draw([] {}, [&](tovel::core::has_3d_t::LAYER which) {
                if (which == tovel::core::has_3d_t::LAYER_OVERLAY) {
                    auto context = tovel::draw::make_context();
                    overlay.implementation->text_page->draw(context);
                }
            });
            device->EndScene();
            // The back buffer is read before any Present, after which its contents may no longer
            // be defined.
            if (!shot.empty()) {
                const auto pixels = tools::read_back_buffer(device, kWidth, kHeight);
                if (pixels.empty() || !tools::write_png(shot, kWidth, kHeight, pixels))
                    throw std::runtime_error("cannot write the picture");
                break;
            }
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
    // The device goes before the window it presents into.
    D3D_ReleaseApplication();
    DestroyWindow(window);
    return result;
}

} // namespace floortool
