// puppettool show: one puppet played on the demo floor in the game's 3D layer, with its round
// shadow. The floor is btRoom row 5 with the seed 1,2,3,4 dressed with the demo field, the camera
// the field's own (its target moved by --look); the puppet stands at the camera target (moved by
// --at) and plays its motion at
// 60 steps a second. With --shot the frame after --frames steps is written to a PNG file.
#include "show.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include "battle/floor/floor.h"
#include "battle/floor/scenery_field.h"
#include "data/file_loading.h"
#include "engine/core/field_work.h"
#include "engine/core/has_3d.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_switches.h"
#include "graphics/font.h"
#include "foundation/strings/string_cast.h"
#include "puppet/face_build.h"
#include "puppet/puppet.h"
#include "tools/common/back_buffer.h"
#include "tools/common/view_device.h"
#include "tools/common/write_png.h"

namespace puppettool {

namespace {

// The window, the layer and the picture read back all use this one size; they have to agree.
constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

} // namespace

// Sets up the folders, the floor and the device in that order, then steps and draws the puppet
// until the window closes or the picture is written. Setup failures detected here are thrown as
// runtime_error, which the command line turns into exit code 1.
int show(const show_options_t& options)
{
    using namespace tovel::puppet;
    const std::wstring& demo = options.demo_folder;
    tovel::data::set_data_folder(demo + L"\\data");
    // Declared outside the inner block, so the floor outlives the layer that is dressed from it.
    tovel::stratum::holder_t floor_holder;
    std::int32_t size[2] = {0, 0};
    if (!floor_holder.request({1, 2, 3, 4}, nullptr, nullptr, 0, 5, size))
        throw std::runtime_error("the demo floor cannot be built (btRoom row 5)");
    // This changes the directory of the whole process: relative paths used later, a relative
    // --shot path included, count from the demo folder.
    if (!SetCurrentDirectoryW(demo.c_str()))
        throw std::runtime_error("cannot open the demo folder");
    files_local::set_program_folder_override(demo + L"\\");
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    HWND window = nullptr;
    // A null result means success; otherwise it is the text of the error. The last argument is
    // true only for an interactive run.
    if (const char* failed = tools::open_view_device(window, L"puppettool_show", L"puppettool show", kWidth, kHeight,
                                                     options.shot.empty()))
        throw std::runtime_error(failed);
    GdiplusInitialize();
    {
        // The layer and the puppet live in this inner block so that they are destroyed before the
        // device is released and the window destroyed below.
        tovel::core::has_3d_t layer;
        auto& l = layer.implementation();
        l.width = int(kWidth);
        l.height = int(kHeight);
        l.set_field([&](auto& scene, CFieldMap& map, std::vector<CModel*>& models) {
            tovel::core::field_work_t work(scene, map, models);
            tovel::stratum::field_scenery_loader_t loader(work);
            return floor_holder.floor()->load_floor_env(loader, {1, 2, 3, 4}, 0, "demo\\field");
        });
        // Zero keeps the field's own distance. The value goes into both the target camera and the
        // environment's camera, so the two do not disagree; cow_camera comes before the write, as
        // it does for --look.
        if (options.distance > 0.0f) {
            tovel::graphic::cow_camera(l.scene.target_camera);
            l.scene.target_camera->distance = options.distance;
            l.scene.env.camera.distance = options.distance;
        }
        if (options.look[0] != 0.0f || options.look[1] != 0.0f) {
            tovel::graphic::cow_camera(l.scene.target_camera);
            l.scene.target_camera->x += options.look[0];
            l.scene.target_camera->z += options.look[1];
            // Copies the finished sums instead of adding the offset again, so both cameras end up
            // with the same target.
            l.scene.env.camera.x = l.scene.target_camera->x;
            l.scene.env.camera.z = l.scene.target_camera->z;
        }
        // Bound after the camera edits, so --look carries the puppet along: a target at x 10 with
        // "--look 2,0" and "--at 1,0" puts the puppet at x 13.
        const auto& target = *l.scene.target_camera;
        puppet_t puppet(&layer, options.kind, upper_ascii(make_shared_wstring(options.name)), options.scale, 0, false);
        implement_t& p = *puppet.raw;
        // Declared here and not inside the if below, so the handle from push_face is held through
        // the whole loop.
        std::shared_ptr<face_id> face_request;
        p.base_position[0] = target.x + options.at[0];
        p.base_position[1] = target.y + options.at[1];
        p.base_position[2] = target.z + options.at[2];
        p.body->facing = options.facing;
        p.body->set_fog_fade(true);
        if (const puppet_def_t* def = p.definition; def && def->faces) {
            // The face pictures sit in the model's folder; the fallbacks are the actors' own.
            std::wstring folder = options.name;
            // The folder is the part of the name before the last backslash: "A\B\C" gives "A\B",
            // and a name without one gives an empty folder.
            const std::size_t slash = folder.find_last_of(L'\\');
            folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
            auto fallbacks = std::make_shared<face_t::fallback_table_t>();
            (*fallbacks)[2] = {0};
            (*fallbacks)[4] = {3};
            p.face = make_face(make_shared_wstring(folder), def->faces.get(), p.body->body_model(), fallbacks);
            // make_face may yield nothing, and a face of -1 means none was asked for; both cases
            // leave face_request empty.
            if (p.face && options.face >= 0)
                face_request = p.face->push_face(options.face);
        }
        const float no_offset[3] = {0, 0, 0};
        p.set_shadow(options.shadow, no_offset, 100.0f, 1.0f);
        // The index is the slot number, so empty names are skipped and not closed up.
        for (std::uint32_t slot = 0; slot < options.accessories.size(); ++slot)
            if (!options.accessories[slot].empty())
                p.set_accessory(slot, make_shared_wstring(options.accessories[slot]), false);
        // Held outside the loop for the same reason as face_request: the handle stays alive while
        // the motion plays.
        std::shared_ptr<passive_t> passive;
        if (!options.motion.empty())
            passive = p.play_passive(upper_ascii(::to_u8string(options.motion)), 100, true, false, -1, false);
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        int frame = 0;
        while (!tools::view_window_closed()) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // Escape sets the flag that the loop tests at its top, so the frame in progress is
                // still finished.
                if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
                    tools::view_window_closed() = true;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // A fixed step, so a shot shows the same moment on every run.
            tovel::core::frame_record_t record;
            record.time = record.advance_time = 1.0 / 60.0;
            record.running = 1;
            l.advance(record);
            // frame counts completed steps, so this happens in the second pass; the first is drawn
            // with the original facing.
            if (frame == 1 && options.turn_to != options.facing)
                p.body->facing = options.turn_to; // the model turns towards it over the next frames
            p.advance(record);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
            device->BeginScene();
            layer.draw([] {}, [](tovel::core::has_3d_t::LAYER) {});
            device->EndScene();
            // Counted after drawing, so the number equals the steps taken: "--frames 30" takes its
            // picture after 30 steps, half a second of play.
            ++frame;
            if (frame == 1 || frame == options.frames)
                std::fprintf(stderr, "puppettool: frame %d: %s, alpha %u, at (%g, %g, %g), depth %g, motion %s\n", frame,
                             p.body->playing ? "playing" : "still", p.alpha, p.position[0], p.position[1],
                             p.position[2], p.key, p.player ? "yes" : "none");
            if (!options.shot.empty() && frame >= options.frames) {
                // The back buffer is read right after drawing. A run with --shot never calls
                // Present.
                const auto pixels = tools::read_back_buffer(device, kWidth, kHeight);
                if (pixels.empty() || !tools::write_png(options.shot, kWidth, kHeight, pixels))
                    throw std::runtime_error("cannot write the picture");
                break;
            }
            if (options.shot.empty())
                device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
    D3D_ReleaseApplication();
    DestroyWindow(window);
    return 0;
}

} // namespace puppettool
