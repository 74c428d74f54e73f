// The battles of "trial" on a real device, in the script's order: the escape's next hall is made
// while the first battle's resources are still kept (the backup the game's view maker collects),
// so the demo knight of the first battle has its model kept loaded but its body gone. On the
// demo floor dressed with the demo field, the second battle's picture shows nothing where the
// first battle's knight stood, and shows its own knight with the round shadow beneath it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/actor_info.h"
#include "battle/floor/floor.h"
#include "battle/floor/grid_types.h"
#include "battle/floor/scenery_field.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle/system/actor_records.h"
#include "battle_view/system/main_object.h"
#include "battle_view/system/view_link.h"
#include "battle/system/system.h"
#include "battle/system/system_view.h"
#include "battle/unit/unit_host.h"
#include "data/file_loading.h"
#include "engine/core/adv_host.h"
#include "engine/core/core.h"
#include "engine/core/field_work.h"
#include "engine/core/has_3d.h"
#include "engine/core/registry.h"
#include "engine/core/rendered_camera.h"
#include "engine/graphic/shared_values.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "foundation/memory/pre_shared.h"
#include "puppet/puppet.h"
#include "tests/battle_view/actor/order_rows.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

namespace tovel::battle {
void install_view_maker();
}

using namespace tovel::Interface;

namespace {

constexpr std::int32_t knight = 2; // btActor 2: the demo knight, a shadow of size 3
const xorshift128_t floor_seed{1, 2, 3, 4};

// One battle's scene as the game's view maker makes it: a 3D layer over the demo field, the
// battle core and the view with its facade.
struct battle_scene_t {
    explicit battle_scene_t(tovel::stratum::implement_t* floor)
    {
        auto& field = layer.implementation();
        field.width = int(graphics_test::kWidth);
        field.height = int(graphics_test::kHeight);
        field.set_field([floor](auto& scene, CFieldMap& map, std::vector<CModel*>& models) {
            tovel::core::field_work_t work(scene, map, models);
            tovel::stratum::field_scenery_loader_t loader(work);
            return floor->load_floor_env(loader, floor_seed, 0, "demo\\field");
        });
        // The field's shadow pass, as the battle's floor loader sets it.
        field.shadow_pass = (floor->field_info.flags & 1) != 0 ? 5 : 1;
        // The camera over the floor's first room, nearer than the field's own.
        tovel::graphic::cow_camera(field.scene.target_camera);
        field.scene.target_camera->x += 70.0f;
        field.scene.target_camera->distance = 40.0f;
        field.scene.env.camera.x = field.scene.target_camera->x;
        field.scene.env.camera.z = field.scene.target_camera->z;
        field.scene.env.camera.distance = 40.0f;
        core = tovel::pre_shared::make<tovel::core::core_t>(&layer, nullptr);
        layer.attach(*core);
        view = std::make_unique<implement_t>(*core, &layer);
        facade = std::make_unique<interface_t>(view.get(), core.get());
        view->scene_host = &adv;
    }
    ~battle_scene_t()
    {
        facade.reset();
        view.reset();
        core.reset();
    }
    // The knight of a unit, standing `side` world units right of the field's camera target.
    std::shared_ptr<actor_t> add_knight(std::int32_t serial, float side)
    {
        tovel::battle::actor_record_t r;
        r.serial = serial;
        r.unit_marker = 1;
        r.model_id = knight;
        r.actor_kind = 7;
        auto actor = view->add_actor(tovel::battle::make_actor_init(r));
        if (actor)
            actor->set_position(ground(side));
        return actor;
    }
    vec3 ground(float side)
    {
        const auto& target = *layer.implementation().scene.target_camera;
        return {target.x + side, target.y, target.z};
    }

    tovel::core::has_3d_t layer;
    std::shared_ptr<tovel::core::core_t> core;
    std::unique_ptr<implement_t> view;
    std::unique_ptr<interface_t> facade;
    tovel::core::has_adv_t adv;
};

class BattleAfterBackup : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        const std::wstring demo = marovel::test::build_path(L"demo");
        files_local::set_program_folder_override(demo + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        tovel::data::set_data_folder(demo + L"\\data");
        ResetProcessList();
        tovel::host::reset();
        tovel::core::core_registry_reset();
        reset_actor_state(0x1234567887654321ull);
        tovel::battle::reset_main_input_state();
        actorinf_table().reset();
        std::int32_t size[2] = {0, 0};
        ASSERT_TRUE(floor_.request(floor_seed, nullptr, nullptr, 0, 5, size)) << "the demo floor (btRoom row 5)";
        tovel::stratum::set_floor_grid_size(size[0], size[1]);
        saved_maker_ = tovel::battle::view_maker();
        tovel::battle::install_view_maker();
    }
    void TearDown() override
    {
        tovel::battle::view_maker() = saved_maker_;
        floor_.reset();
        reset_actor_state();
        tovel::data::reset_data_folder();
        DeviceTest::TearDown();
    }
    // A few frames of the scene's core, then its picture.
    std::vector<uint32_t> picture(battle_scene_t& scene)
    {
        std::vector<uint32_t> shot;
        for (int frame = 0; frame < 3; ++frame) {
            order_table::play_frame(*scene.core, &scene.adv);
            device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
            device()->BeginScene();
            scene.layer.draw([] {}, [](tovel::core::has_3d_t::LAYER) {});
            device()->EndScene();
            shot = read_back();
        }
        return shot;
    }
    // Where a ground point shows in the last picture.
    static POINT on_screen(const vec3& p)
    {
        const auto s = tovel::graphic::project_point(tovel::graphic::rendered_camera(), p.x, p.y, p.z);
        return {LONG(std::lround(s.x)), LONG(std::lround(s.y))};
    }
    // Pixels of a box around a point that differ from the bare field's by more than 12 in a
    // channel; with `darker`, only those darker in every channel.
    static int changed(const std::vector<uint32_t>& shot, const std::vector<uint32_t>& bare, POINT at, int half,
                       bool darker)
    {
        int n = 0;
        for (int y = int(at.y) - half; y <= int(at.y) + half; ++y)
            for (int x = int(at.x) - half; x <= int(at.x) + half; ++x) {
                if (x < 0 || y < 0 || x >= int(graphics_test::kWidth) || y >= int(graphics_test::kHeight))
                    continue;
                const uint32_t a = shot[size_t(y) * graphics_test::kWidth + size_t(x)];
                const uint32_t b = bare[size_t(y) * graphics_test::kWidth + size_t(x)];
                int lower = 0, apart = 0;
                for (int c = 0; c < 24; c += 8) {
                    const int d = int((b >> c) & 0xFF) - int((a >> c) & 0xFF);
                    lower += d > 12;
                    apart += d > 12 || d < -12;
                }
                n += darker ? lower == 3 : apart > 0;
            }
        return n;
    }

    tovel::stratum::holder_t floor_;
    tovel::battle::view_maker_t saved_maker_;
};

TEST_F(BattleAfterBackup, TheNextHallDrawsItsOwnShadowsAndNoneOfTheFirstBattlesBodies)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    std::vector<uint32_t> bare;
    {
        battle_scene_t empty(floor_.floor());
        bare = picture(empty);
    }
    ASSERT_FALSE(bare.empty());

    // The first battle: its knight stands left of the camera target, then the game's view maker
    // collects what its bodies loaded as the first battle goes.
    std::vector<std::shared_ptr<const void>> backup;
    vec3 first_place{};
    std::weak_ptr<tovel::puppet::puppet_t> first_body;
    {
        battle_scene_t first(floor_.floor());
        auto actor = first.add_knight(10, -6.0f);
        ASSERT_TRUE(actor && actor->puppet()) << "the demo knight stands with its body";
        ASSERT_TRUE((*actor->puppet())->shadow) << "the knight's record sizes a shadow";
        first_body = actor->body;
        first_place = first.ground(-6.0f);
        actor.reset();
        const std::vector<uint32_t> shot = picture(first);
        EXPECT_GT(changed(shot, bare, on_screen(first_place), 6, false), 20) << "the first battle draws its knight";
        // The battle over this view, as the view maker connects them.
        const auto owner = tovel::battle::make_system(true, false);
        tovel::battle::connect_view(*owner, *first.facade);
        owner->view_implementation = first.view.get();
        tovel::battle::view_maker().collect_resources(*owner, backup);
        owner->view_implementation = nullptr;
        tovel::battle::unit::actor_attacher() = nullptr;
    }
    ASSERT_FALSE(backup.empty()) << "the backup keeps what the knight loaded";
    EXPECT_TRUE(first_body.expired()) << "the backup keeps no body";

    // The next hall, made while the backup is held: its knight stands right of the target.
    battle_scene_t second(floor_.floor());
    auto actor = second.add_knight(20, 6.0f);
    ASSERT_TRUE(actor && actor->puppet());
    const vec3 place = second.ground(6.0f);
    const std::vector<uint32_t> shot = picture(second);
    EXPECT_LE(changed(shot, bare, on_screen(first_place), 6, false), 2)
        << "nothing of the first battle's knight is drawn";
    EXPECT_GT(changed(shot, bare, on_screen(place), 6, false), 20) << "the next hall draws its knight";
    // The disc beneath the knight darkens the floor around its feet, beyond its body.
    int shaded = 0;
    for (int step = 0; step < 8; ++step) {
        const float angle = float(step) * 0.7853982f;
        const vec3 ring{place.x + 1.0f * std::cos(angle), place.y + 0.2f, place.z + 1.0f * std::sin(angle)};
        shaded += changed(shot, bare, on_screen(ring), 0, true);
    }
    EXPECT_GE(shaded, 3) << "the knight's shadow is drawn in the next hall";
}

} // namespace
