// Every order class of the presentation alone on a fresh view over the real actors: on a real
// device the demo's knight (btActor 2) stands for unit 10 with the body, motions, faces and effects
// the game makes from the demo data. Each row plays until both sequences are idle within 600
// frames, throws nothing and leaves no token alive.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "battle/act/motion_table.h"
#include "battle_view/act/execute.h"
#include "battle/act/presentation_random.h"
#include "battle_view/actor/actor.h"
#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/effect_tables.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/tokens.h"
#include "battle_view/hud/view.h"
#include "data/file_loading.h"
#include "engine/core/adv_host.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "foundation/memory/pre_shared.h"
#include "tests/battle_view/actor/order_rows.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace tovel::Interface;

namespace {

// Plays each row of order_rows and suborder_rows by itself against the real actor code. For every
// row the view and the shared engine tables are rebuilt, unit 10 is added with the knight's body,
// the row's order is executed through the facade, and frames run until the unit sequences and the
// shared state are both empty. The count of live tokens is taken before the actor exists and
// compared after one further frame, so a row that keeps a token fails under its own name.
constexpr UNIT_ID unit = 10;
constexpr std::int32_t knight = 2;

class OrderClassesOnRealActors : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        tovel::data::set_data_folder(marovel::test::build_path(L"demo") + L"\\data");
        fresh_view();
    }
    void TearDown() override
    {
        drop_view();
        tovel::data::reset_data_folder();
        DeviceTest::TearDown();
    }
    void fresh_view()
    {
        // The process list, the registry and the actor, motion and effect tables outlive a view,
        // so they are reset before anything new is built. The fixed seed makes random choices
        // repeat from run to run.
        ResetProcessList();
        tovel::host::reset();
        tovel::core::core_registry_reset();
        reset_actor_state(0x1234567887654321ull);
        actorinf_table().reset();
        singlyinf_table().reset();
        effectinf_table().reset();
        tovel::stratum::set_floor_grid_size(10, 10);
        tovel::battle::act::reset_motion_table();
        tovel::battle::act::seed_presentation_random(1);
        tovel::battle::act::leader_step_kind() = 0;
        // The core must exist first: the layer is attached to it, and the view and the facade are
        // built from it.
        core_ = tovel::pre_shared::make<tovel::core::core_t>(&layer_, nullptr);
        layer_.attach(*core_);
        view_ = std::make_unique<implement_t>(*core_, &layer_);
        facade_ = std::make_unique<interface_t>(view_.get(), core_.get());
        view_->scene_host = &adv_;
    }
    void drop_view()
    {
        // Taken down in the reverse of the building order, as the facade was given a raw pointer
        // to the view and the view a reference to the core.
        facade_.reset();
        view_.reset();
        core_.reset();
        reset_actor_state();
    }
    void frame() { order_table::play_frame(*core_, &adv_); }
    bool idle() const { return view_->get_unit_sequences()->empty() && view_->get_shared_state()->empty(); }

    tovel::core::has_3d_t layer_;
    std::shared_ptr<tovel::core::core_t> core_;
    std::unique_ptr<implement_t> view_;
    std::unique_ptr<interface_t> facade_;
    tovel::core::has_adv_t adv_;
};

TEST_F(OrderClassesOnRealActors, EveryOrderClassPlaysAloneUntilIdle)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    auto rows = order_table::order_rows();
    for (auto& r : order_table::suborder_rows())
        rows.push_back(std::move(r));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // SetUp has already built a view. It must go first, because fresh_view replaces core_
        // before view_ and would release the old core under the old view.
        drop_view();
        fresh_view();
        const std::int64_t tokens_before = live_tokens();
        auto init = std::make_shared<unit_actor_init_t>();
        init->unit = unit;
        init->info_id = knight;
        init->cell[0] = 2;
        init->cell[1] = 3;
        auto actor = view_->add_actor(init);
        ASSERT_TRUE(actor) << "the demo knight stands";
        ASSERT_TRUE(actor->puppet()) << "with its body";
        // The test's own reference is given up, so that it does not prolong the actor's life while
        // the order plays.
        actor.reset();
        tovel::battle::act::order_list_t list{r.make()};
        EXPECT_NO_THROW(tovel::battle::act::execute_orders(*facade_, list));
        // The list would otherwise hold the order until the end of the row, and with it any token
        // the order owns.
        list.clear();
        int frames = 0;
        while (!idle() && frames < 600) {
            frame();
            ++frames;
        }
        EXPECT_TRUE(idle()) << "not idle within 600 frames";
        frame();
        EXPECT_EQ(live_tokens(), tokens_before) << "a token was kept";
    }
}

} // namespace
