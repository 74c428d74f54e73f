#include "tools/battlesim/play.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle_view/actor/actor.h"
#include "battle/floor/floor.h"
#include "battle/floor/scenery_field.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle/system/actor_records.h"
#include "battle/system/landing.h"
#include "battle_view/system/object_points.h"
#include "battle_view/system/view_link.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "effect_engine/effect_host_link.h"
#include "engine/core/core.h"
#include "engine/core/field_work.h"
#include "engine/core/has_3d.h"
#include "engine/core/rendered_camera.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "ui/menu2/widgets.h"
#include "tools/battlesim/commands.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/drive.h"
#include "tools/battlesim/present.h"
#include "tools/battlesim/probe.h"
#include "tools/battlesim/run.h"
#include "tools/common/back_buffer.h"
#include "tools/common/picture_compare.h"
#include "tools/common/view_device.h"
#include "tools/common/write_png.h"

namespace battlesim {

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

// Whole numbers from `low` to `high` separated by `separator`; false for anything else.
bool parse_numbers(const std::wstring& text, wchar_t separator, std::vector<int32_t>& out, long low, long high)
{
    size_t at = 0;
    while (at <= text.size()) {
        const size_t next = std::min(text.find(separator, at), text.size());
        const std::wstring item = text.substr(at, next - at);
        wchar_t* end = nullptr;
        const long v = std::wcstol(item.c_str(), &end, 10);
        if (item.empty() || !end || *end || v < low || v > high)
            return false;
        out.push_back(int32_t(v));
        at = next + 1;
    }
    return true;
}

// The demo folder the data folder lies in (its pictures and field pieces are found from there).
std::wstring demo_folder_of(std::wstring data)
{
    while (!data.empty() && (data.back() == L'\\' || data.back() == L'/'))
        data.pop_back();
    const size_t slash = data.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : data.substr(0, slash);
}

// The window and its device, released in turn.
struct device_t {
    HWND window = nullptr;
    bool ok = false;
    bool hosted = false;
    device_t()
    {
        if (tools::open_view_device(window, L"battlesim_play", L"battlesim play", kWidth, kHeight, false))
            return;
        // The battle's effects advance, draw and end through the game's own host table.
        InstallEffectHost();
        hosted = true;
        ok = GdiplusInitialize();
    }
    ~device_t()
    {
        if (hosted)
            RemoveEffectHost();
        if (ok)
            GdiplusShutdown();
        D3D_ReleaseApplication();
        if (window)
            DestroyWindow(window);
    }
};

// The scenario's "play" settings: {"field": false} draws no field (the HUD alone over black);
// "actors" gives units by label the btActor record of their body (for units whose own records
// name none).
struct settings_t {
    bool field = true;
    std::map<std::string, int32_t> actors;
};

settings_t read_settings(const std::string& json_text)
{
    settings_t out;
    const nlohmann::json root = nlohmann::json::parse(json_text);
    if (!root.contains("play"))
        return out;
    const nlohmann::json& p = root["play"];
    if (!p.is_object())
        throw scenario_error("play: an object is expected");
    if (p.contains("field") && !p["field"].is_boolean())
        throw scenario_error("play.field: true or false is expected");
    out.field = p.value("field", true);
    if (p.contains("actors")) {
        if (!p["actors"].is_object())
            throw scenario_error("play.actors: an object of unit labels is expected");
        for (const auto& [label, id] : p["actors"].items())
            out.actors[label] = int32_t(id_of(id, "play.actors." + label));
    }
    return out;
}

std::map<uint32_t, int32_t> bodies_by_serial(const scenario_t& s, const std::map<std::string, int32_t>& actors,
                                             tovel::battle::system_t& battle)
{
    std::map<uint32_t, int32_t> bodies;
    for (const auto& [label, unit] : units_by_label(s, battle))
        if (unit && actors.count(label))
            bodies[uint32_t(unit->serial)] = actors.at(label);
    return bodies;
}

// Where the floor objects' cells are on the last drawn frame, for read-back checks at them:
// "frame N object SERIAL KIND cell=(X,Y) shown=0|1 screen=(X,Y)" (the cell's ground point in back-buffer
// pixels, behind the eye when Z is outside 0-1).
void print_object_points(tovel::battle::system_t& battle, tovel::Interface::implement_t* view, int32_t frame,
                         std::ostream& out)
{
    for (const tovel::battle::object_point_t& p : tovel::battle::floor_object_points(battle, view))
        out << "frame " << frame << " object 0x" << std::hex << std::uppercase << uint32_t(p.serial) << std::dec
            << std::nouppercase << " " << p.kind << " cell=(" << p.x << "," << p.z << ") shown=" << (p.shown ? 1 : 0)
            << " screen=(" << p.screen_x << "," << p.screen_y << ")\n";
}

// The view goes with the presenter: the battle's hooks into it go first.
void disconnect_view()
{
    if (tovel::battle::system_t* battle = tovel::battle::running_system())
        tovel::battle::disconnect_view(*battle);
}

// Every unit and floor object of the running battle gets its actor, as a battle sets up its view
// (the objects through the battle's own actor-creation command; none with `bare_floor`); the
// camera follows the player. Then the battle is connected to the view as a running battle is, and
// the scenario's "lua" chunks run with the battle's script functions (commands.h, their log going
// to `out`): what they place gets its actor through the battle's placement hooks, and their camera
// looks play on the view.
void stand_actors(presenter_t& presenter, const scenario_t& s, const settings_t& settings, bool bare_floor,
                  std::ostream& out)
{
    tovel::Interface::interface_t& facade = presenter.facade();
    tovel::battle::system_t* battle = tovel::battle::running_system();
    if (!battle)
        return;
    tovel::stratum::implement_t* floor = probed_floor();
    if (floor)
        facade.view->floor = floor;
    if (floor && settings.field) {
        auto& layer = presenter.layer().implementation();
        layer.width = int(kWidth);
        layer.height = int(kHeight);
        const xorshift128_t seed = s.floor_seed;
        layer.set_field([floor, seed](auto& scene, CFieldMap& map, std::vector<CModel*>& models) {
            tovel::core::field_work_t work(scene, map, models);
            tovel::stratum::field_scenery_loader_t loader(work);
            return floor->load_floor_env(loader, seed, 0, "demo\\field");
        });
    }
    std::map<uint32_t, int32_t> bodies = bodies_by_serial(s, settings.actors, *battle);
    for (const auto& [serial, unit] : battle->units) {
        if (!unit)
            continue;
        if (!bodies.count(serial)) {
            facade.get_unit_sequences()->push(tovel::battle::make_unit_actor_command(facade, *unit, 0));
            continue;
        }
        tovel::battle::actor_record_t record = tovel::battle::make_unit_actor_record(*unit);
        record.model_id = bodies[serial];
        facade.get_unit_sequences()->push(facade.add_actor(tovel::battle::make_actor_init(record)));
    }
    size_t objects = 0;
    const auto placed = tovel::battle::floor_objects(*battle);
    for (const auto& object : placed) {
        if (bare_floor)
            continue;
        facade.get_unit_sequences()->push(tovel::battle::make_object_actor_command(facade, *object, 0));
        ++objects;
    }
    if (auto player = battle->get_player()) {
        facade.get_shared_state()->push(facade.set_camera_subject(player->serial));
        facade.get_shared_state()->push(facade.look_at_unit(player->serial));
    }
    if (!s.lua.empty()) {
        tovel::battle::connect_view(*battle, facade);
        if (bare_floor)
            battle->placement_hooks.object_added = nullptr;
        run_lua_chunks(s, out);
        if (!bare_floor)
            objects = tovel::battle::floor_objects(*battle).size();
    }
    presenter.play({}, out);
    out << "play actors=" << facade.view->actors.size() << " field=" << (floor && settings.field ? "yes" : "no");
    if (objects > 0 || bare_floor)
        out << " objects=" << objects << (bare_floor ? " bare" : "");
    out << "\n";
}

} // namespace

std::map<uint32_t, int32_t> play_bodies(const scenario_t& s, const std::string& json_text,
                                        tovel::battle::system_t& battle)
{
    return bodies_by_serial(s, read_settings(json_text).actors, battle);
}

bool parse_frame_list(const std::wstring& text, std::map<int32_t, play_frame_t>& out)
{
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(L',', at), text.size());
        std::vector<int32_t> n;
        if (!parse_numbers(text.substr(at, comma - at), L':', n, 0, 1000000) || (n.size() != 1 && n.size() != 5))
            return false;
        play_frame_t frame;
        if (n.size() == 5) {
            if (n[3] == 0 || n[4] == 0 || int64_t(n[1]) + n[3] > int64_t(kWidth) || int64_t(n[2]) + n[4] > int64_t(kHeight))
                return false;
            for (int i = 0; i < 4; ++i)
                frame.crop[i] = n[size_t(i) + 1];
        }
        out[n[0]] = frame;
        at = comma + 1;
    }
    return true;
}

int print_pixel_ranges(const std::wstring& picture, const std::vector<std::wstring>& regions)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    tools::picture_t p;
    if (!tools::read_picture(picture, p)) {
        std::fputs("battlesim: the picture cannot be read\n", stderr);
        return 2;
    }
    for (const std::wstring& region : regions) {
        std::vector<int32_t> r;
        if (!parse_numbers(region, L':', r, 0, 16384) || r.size() != 4 || r[2] == 0 || r[3] == 0 ||
            uint32_t(r[0] + r[2]) > p.width || uint32_t(r[1] + r[3]) > p.height) {
            std::fputs("battlesim: a region X:Y:W:H inside the picture is expected\n", stderr);
            return 2;
        }
        uint32_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
        for (int32_t y = r[1]; y < r[1] + r[3]; ++y)
            for (int32_t x = r[0]; x < r[0] + r[2]; ++x) {
                const uint32_t c = p.pixels[size_t(y) * p.width + size_t(x)];
                for (int k = 0; k < 3; ++k) {
                    const uint32_t v = (c >> (16 - 8 * k)) & 0xFF;
                    low[k] = std::min(low[k], v);
                    high[k] = std::max(high[k], v);
                }
            }
        std::printf("%d:%d:%d:%d min=0x%02X%02X%02X max=0x%02X%02X%02X\n", r[0], r[1], r[2], r[3], low[0], low[1],
                    low[2], high[0], high[1], high[2]);
    }
    return 0;
}

void draw_frame(presenter_t& presenter)
{
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    d->BeginScene();
    presenter.core().draw_frame(nullptr);
    // The toolkit's widgets over the frame, as the game's shell draws them.
    menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
    widgets.Draw();
    widgets.StepDrawGeneration();
    d->EndScene();
}

std::string play_frames(const scenario_t& s, const std::string& json_text, int32_t turns,
                        const std::function<void(presenter_t&)>& ready, const std::function<void(int32_t)>& drawn,
                        std::ostream& out, bool bare_floor)
{
    const settings_t settings = read_settings(json_text);
    // The floor the run builds stays with the probe after the run (until the next probe or the
    // program's end), but its radar pictures live on the device that is open: they go with the
    // run, as a lost device takes them, and never wait for the floor. Left to the floor, they
    // would be let go once more after the device's release has freed them.
    struct floor_pictures_t {
        ~floor_pictures_t()
        {
            if (tovel::stratum::implement_t* floor = probed_floor())
                floor->map().radar_release();
        }
    } floor_pictures;
    presenter_t presenter;
    // Ten seconds of play a list at most: a drawn view that does not settle by then is named in
    // the log ("not idle") and the run goes on.
    presenter.most_frames = 600;
    int32_t frame = -1;
    auto draw = [&] {
        if (!presenter.draws)
            return;
        ++frame;
        draw_frame(presenter);
        if (drawn)
            drawn(frame);
    };
    presenter.before_first = [&] {
        stand_actors(presenter, s, settings, bare_floor, out);
        if (ready)
            ready(presenter);
        draw();
        presenter.after_frame = [&](int) {
            menu2::CWidgets::GetInstance().Advance(1.0 / 60.0);
            draw();
        };
    };
    std::string broken;
    if (nlohmann::json::parse(json_text).contains("frames")) {
        // A scenario of frames plays as the game plays the player's keys: through the battle's
        // main object (drive.h), each frame drawn once the view has advanced.
        if (turns > 0)
            throw scenario_error("frames: a driven battle plays its frames, not turns of a script");
        const drawn_drive_t driven{presenter, [&](int64_t, double seconds) {
                                       menu2::CWidgets::GetInstance().Advance(seconds);
                                       draw();
                                   }};
        broken = drive(s, json_text, out, 0, &driven);
    } else {
        broken = run(s, json_text, out, 0, turns, &presenter);
    }
    presenter.after_frame = nullptr;
    disconnect_view();
    return broken;
}

std::string play(const scenario_t& s, const std::string& json_text, const std::wstring& data_folder,
                 const play_options_t& options, std::ostream& out)
{
    const std::wstring demo = demo_folder_of(data_folder);
    SetCurrentDirectoryW(demo.c_str());
    files_local::set_program_folder_override(demo + L"\\");
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    device_t device;
    if (!device.ok)
        return "no device";
    // Pictures are read from their files: the cache keeps decoded pictures without their alpha.
    SetImageCacheEnabled(false);
    CreateDirectoryW(options.out_folder.c_str(), nullptr);

    int32_t drawn = -1;
    std::set<int32_t> written;
    presenter_t* shown = nullptr;
    auto write = [&](int32_t frame) {
        drawn = frame;
        const auto chosen = options.frames.find(frame);
        if (chosen == options.frames.end())
            return;
        std::vector<std::uint32_t> pixels = tools::read_back_buffer(D3D_GetDevice(), kWidth, kHeight);
        const int32_t* c = chosen->second.crop;
        UINT width = kWidth, height = kHeight;
        if (c[2] > 0 && !pixels.empty()) {
            std::vector<std::uint32_t> part(size_t(c[2]) * size_t(c[3]));
            for (int32_t y = 0; y < c[3]; ++y)
                for (int32_t x = 0; x < c[2]; ++x)
                    part[size_t(y) * size_t(c[2]) + size_t(x)] = pixels[size_t(c[1] + y) * kWidth + size_t(c[0] + x)];
            pixels.swap(part);
            width = UINT(c[2]);
            height = UINT(c[3]);
        }
        wchar_t name[32];
        std::swprintf(name, 32, L"\\frame_%04d.png", frame);
        if (!pixels.empty() && tools::write_png(options.out_folder + name, width, height, pixels))
            written.insert(frame);
        if (tovel::battle::system_t* battle = tovel::battle::running_system())
            print_object_points(*battle, shown ? shown->facade().view : nullptr, frame, out);
    };
    const std::string broken = play_frames(
        s, json_text, options.turns, [&](presenter_t& presenter) { shown = &presenter; }, write, out, options.bare_floor);
    if (!broken.empty())
        return broken;
    std::ostringstream missing;
    for (const auto& [f, frame] : options.frames)
        if (!written.count(f))
            missing << " " << f;
    if (!missing.str().empty()) {
        out << "frames not written (" << drawn + 1 << " drawn):" << missing.str() << "\n";
        return "frames not reached";
    }
    return {};
}

} // namespace battlesim
