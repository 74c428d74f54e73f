// The view's HUD commands reaching the cockpit's panels and overlays when they run, and every
// command creator run once with its HUD object present and once with it absent.
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "hud_test_support.h"

#include "battle/floor/grid_types.h"
#include "battle_view/hud/battle_log.h"
#include "battle_view/hud/caption_panel.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/field_commands.h"
#include "battle_view/hud/radar.h"
#include "battle_view/hud/view_services.h"

namespace {

using namespace hud_test;

// Each test builds a command through `view_` or `facade_`, passes it to `run_all`, and then reads
// the panels through `hud()`. Both accessors dereference without a check, so `hud()` may be used
// only where the HUD object exists and `cockpit()` only while `view_->cockpit` is set.
class CockpitTest : public HudTest {
protected:
    cockpit_t& cockpit() { return *view_->cockpit; }
    hud_t& hud() { return *cockpit().hud; }
    // The first list starts the player at 80 hit points, the value the first test reads before any
    // command has run.
    void set_up_panels() { cockpit().setup_panels(1, 5, {80, 3, 40, 0}, {120, 8, 100, 0}, 4); }
    // Takes the node by value and moves it into `run`, then advances one step, so a command's
    // direct effect can be read as soon as this returns. Effects that need more frames are
    // followed by `steps` in the test itself.
    void run_all(node_ptr node)
    {
        run(std::move(node));
        step();
    }
};

TEST_F(CockpitTest, PanelCommandsReachThePanelsWhenTheyRun)
{
    set_up_panels();
    // Building the command and running it are kept apart, so the line below can show that creation
    // alone leaves the panel at its starting 80.
    auto hp = facade_->set_pc_hp(30, 120, true);
    EXPECT_EQ(hud().pc->hp.target, 80) << "nothing happens before the command runs";
    run_all(hp);
    EXPECT_EQ(hud().pc->hp.target, 30);
    run_all(facade_->set_pc_level(9));
    EXPECT_EQ(hud().pc->level, 9);
    // A level-up raises the maximum: the panel's maximum number and its gauge follow.
    run_all(facade_->set_pc_hp(57, 700, true));
    EXPECT_EQ(hud().pc->maximum, 700);
    EXPECT_EQ(number_of(*hud().pc->maximum_text), 700) << "the panel kept the old maximum";
    EXPECT_EQ(hud().pc->gauge->range().maximum, 700.0);
    // The current value is above the maximum on purpose: 12 of 6 must be limited to 6, while the
    // maximum stays 6.
    run_all(view_->set_mp(12, 6, true));
    EXPECT_EQ(hud().mp->current, 6);
    EXPECT_EQ(hud().mp->maximum, 6);
    run_all(view_->update_dp_values(17, true));
    EXPECT_EQ(hud().dp_value, 17);
}

TEST_F(CockpitTest, ValetsJoinThroughTheFacadeAndLeaveWithTheirUnit)
{
    set_up_panels();
    // The unit and the character are different keys: 40 is what the HUD looks the panel up by, and
    // `value` 2 ends up as the panel's `character_id`.
    valet_spec_t spec;
    spec.value = 2;
    spec.flag = 7;      // level: the companion record's first word
    spec.layout[1] = 1; // row order
    spec.unit = 40;
    spec.hp = 10;
    spec.max_hp = 20;
    run_all(facade_->add_valet_cockpit(spec, {}));
    auto panel = hud().find_valet_by_unit(40);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->character_id, 2);
    EXPECT_EQ(panel->level, 7);
    EXPECT_EQ(panel->order.order, 1);
    run_all(facade_->set_valet_hp(40, 5, 20, true));
    EXPECT_EQ(panel->hp.target, 5);
    run_all(view_->set_valet_level(40, 8));
    EXPECT_EQ(panel->level, 8);
    // The removal is a direct call and not a command, so it needs no `run_all`. The local `panel`
    // pointer keeps the object alive after the HUD has let it go, which is what allows `visible`
    // to be read afterwards.
    view_->remove_valet(40, 1);
    EXPECT_FALSE(hud().find_valet_by_unit(40));
    EXPECT_FALSE(panel->visible);
}

TEST_F(CockpitTest, OverlaysAskTheViewForFootersSubjectAndLight)
{
    // The loss overlay hides the gauge footers through the view while it is shown.
    run_all(facade_->show_loss(true, true));
    // The HUD refers to the overlay weakly, so `lock` succeeds only while something else still
    // owns the running overlay.
    ASSERT_TRUE(hud().loss.lock());
    // This tests that the callback is set, and the next line calls it. It has to be an assertion
    // that stops the test, because calling an empty function would throw.
    ASSERT_TRUE(hud().scope_target->follows_look_target);
    EXPECT_FALSE(hud().scope_target->follows_look_target()) << "no look target";
    const point2_t offset = hud().scope_target->subject_offset();
    EXPECT_EQ(offset, (point2_t{0, 0})) << "no camera subject";
    EXPECT_EQ(hud().dark_field.layer, &layer_.implementation());
    EXPECT_FALSE(view_->dark_light_state().on);
}

// The battle drops its view, then its 3D layer, then its core: a light still on (the boss light)
// must leave the layer alone once the view is gone.
TEST_F(CockpitTest, ALightStillOnLeavesTheLayerAloneOnceTheViewIsGone)
{
    // This reference points into `layer_`, which the test never resets, so the light slots can
    // still be read after the facade, the view and the core are gone.
    auto& env = layer_.implementation().scene.env;
    for (auto& e : env.lightEnable)
        e = 0;
    // The owner lives to the end of the test, so the light cannot go out merely because its owner
    // expired.
    const std::shared_ptr<int> boss = std::make_shared<int>(0);
    light_spec_t spec;
    spec.type = 1;
    spec.diffuse[0] = 1.0f;
    run_all(facade_->light(boss, spec, 0.5, 0.5));
    steps(3);
    int lit = -1;
    // Every slot was zeroed above, so a non-zero one was taken by the boss light. `lit` stays at
    // -1 if no slot was taken, and the assertion below then stops the test before -1 is used as an
    // index.
    for (int i = 0; i < int(std::size(env.lightEnable)); ++i)
        if (env.lightEnable[i])
            lit = i;
    ASSERT_GE(lit, 0) << "the light took a slot";
    facade_.reset();
    view_.reset();
    EXPECT_EQ(env.lightEnable[lit], 0) << "the view's lights go with it";
    // What the freed layer's memory holds now must stay as it is while the core tears down.
    for (auto& e : env.lightEnable)
        e = 0x5A;
    // The slots hold 0x5A by now, a value that is neither off nor 1. A late release that writes 0
    // into its slot while the core goes down would therefore show as a changed slot.
    core_.reset();
    for (int i = 0; i < int(std::size(env.lightEnable)); ++i)
        EXPECT_EQ(env.lightEnable[i], 0x5A) << "slot " << i;
}

// The lens commands steer the projection the 3D layer eases towards; a NaN after a value takes
// the field's own lens back once.
TEST_F(CockpitTest, LensCommandsSteerTheProjection)
{
    // Three places matter here: `env_loaded` holds the field's own lens, `target_perspective` is
    // the goal being eased towards, and `env.perspectiveSmoothing` holds the speeds in use. The
    // loaded values differ from every commanded value, so a restored number cannot be mistaken for
    // one left behind.
    auto& scene = layer_.implementation().scene;
    scene.env_loaded.perspective.fov = 0.8f;
    scene.env_loaded.perspective.aspect = 1.5f;
    scene.env_loaded.perspectiveSmoothing[0] = 3.0f;
    // The single speed 7 goes to both smoothing entries, for the field of view and for the aspect.
    run_all(view_->lens_to(0.5f, 1.25f, 7.0f));
    EXPECT_FLOAT_EQ(scene.target_perspective->fov, 0.5f);
    EXPECT_FLOAT_EQ(scene.target_perspective->aspect, 1.25f);
    EXPECT_FLOAT_EQ(scene.env.perspectiveSmoothing[0], 7.0f);
    EXPECT_FLOAT_EQ(scene.env.perspectiveSmoothing[1], 7.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first NaN moves the field of view from 0.5 back to the loaded 0.8 and its speed from 7
    // back to 3. The aspect stays at the commanded 1.25 and not the loaded 1.5.
    run_all(view_->lens_to(nan, nan));
    EXPECT_FLOAT_EQ(scene.target_perspective->fov, 0.8f) << "the field's field of view again";
    EXPECT_FLOAT_EQ(scene.env.perspectiveSmoothing[0], 3.0f) << "at its default speed";
    EXPECT_FLOAT_EQ(scene.target_perspective->aspect, 1.25f) << "the aspect was not asked";
    // The target is changed behind the command's back to a value no command set. If the second NaN
    // restored the lens again, the field of view would jump from 0.1 to 0.8.
    scene.target_perspective->fov = 0.1f;
    run_all(view_->lens_to(nan, nan));
    EXPECT_FLOAT_EQ(scene.target_perspective->fov, 0.1f) << "a second NaN changes nothing";
}

// The look point takes each NaN speed from its own axis's default; a NaN coordinate moves nothing.
TEST_F(CockpitTest, LookAtPointFillsEachMissingSpeedWithItsDefault)
{
    auto& scene = layer_.implementation().scene;
    // The record goes through `cow_camera` before its fields are written. The three values then
    // act as the default speeds of x, y and z, and they differ so that a mixed-up axis would show.
    tovel::graphic::cow_camera(scene.lag_record);
    scene.lag_record->x = 11.0f;
    scene.lag_record->y = 12.0f;
    scene.lag_record->z = 13.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A given speed is used as it is and a NaN is replaced axis by axis: speeds of 2, NaN and 4
    // give 2, 12 and 4, the 12 being the default of y.
    struct case_t {
        vec3 speeds;
        float expected[3];
    } cases[] = {
        {{nan, nan, nan}, {11, 12, 13}},
        {{2, 3, 4}, {2, 3, 4}},
        {{2, nan, 4}, {2, 12, 4}},
    };
    // The order of the rows adds a check. The second row leaves the y speed at 3, so the third
    // row's 12 must come from the default record and not from the speed last used.
    for (const auto& c : cases) {
        run_all(view_->look_at_point(vec3{5, 6, 7}, c.speeds));
        EXPECT_FLOAT_EQ(scene.target_camera->x, 5.0f);
        EXPECT_FLOAT_EQ(scene.target_camera->z, 7.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(scene.env.cameraSmoothing[i], c.expected[i]) << "axis " << i;
    }
    // The x target still holds 5 from the loop. Had the NaN been stored, the comparison below
    // would fail, since NaN equals nothing.
    run_all(view_->look_at_point(vec3{nan, 1, 1}, vec3{1, 1, 1}));
    EXPECT_FLOAT_EQ(scene.target_camera->x, 5.0f) << "a NaN coordinate moves nothing";
}

// The orbit's set form drives each channel on its own; the direct form glides the eye there as
// one, and needs all three values.
TEST_F(CockpitTest, OrbitCommandsSetTheChannelsOrGlideTheEye)
{
    auto& scene = layer_.implementation().scene;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The three angles and distances go to the target camera, and the vector's parts go to the lag
    // record as yaw, pitch and distance speeds, so 2 lands on yaw and 4 on distance.
    run_all(view_->orbit_to(0.5f, 0.25f, 40.0f, vec3{2, 3, 4}));
    EXPECT_FLOAT_EQ(scene.target_camera->yaw, 0.5f);
    EXPECT_FLOAT_EQ(scene.target_camera->pitch, 0.25f);
    EXPECT_FLOAT_EQ(scene.target_camera->distance, 40.0f);
    EXPECT_FLOAT_EQ(scene.lag_record->yaw, 2.0f);
    EXPECT_FLOAT_EQ(scene.lag_record->distance, 4.0f);
    EXPECT_FALSE(scene.pending_move) << "the set form is no glide";

    // This runs before any valid glide, because `pending_move` must still be empty for the check
    // to mean that the NaN pitch was refused.
    run_all(view_->orbit_direct(0.5f, nan, 40.0f, 3.0f));
    EXPECT_FALSE(scene.pending_move) << "a NaN value moves nothing";
    // A single glide value is spread over all the components, so each entry of `glide` reads 3.
    run_all(view_->orbit_direct(1.0f, 0.5f, 30.0f, 3.0f));
    ASSERT_TRUE(scene.pending_move);
    EXPECT_FLOAT_EQ(scene.pending_move->distance, 30.0f);
    for (float g : scene.pending_move->glide)
        EXPECT_FLOAT_EQ(g, 3.0f);

    // Three glide values with one missing: it takes the field's own eye position's component.
    scene.env_loaded.camera.x = 1.0f;
    scene.env_loaded.camera.y = 2.0f;
    scene.env_loaded.camera.z = 3.0f;
    scene.env_loaded.camera.yaw = 0.0f;
    scene.env_loaded.camera.pitch = 0.0f;
    scene.env_loaded.camera.distance = 10.0f;
    // The field's eye is its look point plus this offset, taken at yaw 0, pitch 0 and a distance
    // of -10. The missing y glide must therefore be 2 + o.y, the eye's own height, and not the
    // look point's bare 2.
    const tovel::graphic::vec3_t o = tovel::graphic::orbit_vector(0.0f, 0.0f, -10.0f);
    run_all(view_->orbit_direct(1.0f, 0.5f, 30.0f, vec3{5, nan, 6}));
    ASSERT_TRUE(scene.pending_move);
    // The value 5, where the previous glide had 3, also shows that the new command replaced the
    // earlier move.
    EXPECT_FLOAT_EQ(scene.pending_move->glide[0], 5.0f);
    EXPECT_FLOAT_EQ(scene.pending_move->glide[1], 2.0f + o.y);
    EXPECT_FLOAT_EQ(scene.pending_move->glide[2], 6.0f);
}

// The player's actor shows low satiety (keyed state 3) at or below the configured share.
TEST_F(CockpitTest, LowSatietySwitchesTheActorsStateMotion)
{
    // Entry 27 sets the share to 0.3. It is written before the panels are set up and before the
    // actor is added.
    write_config({}, {{27, 0.3f}});
    set_up_panels();
    // The actor's unit number is 10, the same unit that the satiety commands below name.
    auto actor = add(10, 1);
    // The set of state motions may not exist at all, so the pointer is tested before the lookup. A
    // missing set counts as not low.
    auto low = [&] { return actor->state_motions && actor->state_motions->count(3) != 0; };
    // With a maximum of 100 and a share of 0.3, 30 is exactly on the limit and still counts as
    // low, while 31 does not. As 31 comes after two low rows, it also proves that the motion is
    // taken away again.
    struct case_t {
        std::int32_t p;
        bool low;
    } cases[] = {{50, false}, {30, true}, {0, true}, {31, false}};
    for (const auto& c : cases) {
        run_all(facade_->set_tp(10, c.p, 100, false));
        EXPECT_EQ(low(), c.low) << "satiety " << c.p;
    }
}

// A time stop inverts and freezes every actor, those made later too, while its keeper keeps it.
TEST_F(CockpitTest, TheWorldStaysStoppedWhileItsKeeperKeepsIt)
{
    auto before = add(10, 1);
    std::shared_ptr<void> kept;
    // The callback moves the state out of the command, which makes `kept` the holder. The stop
    // then lasts as long as that pointer and not as long as the command.
    run_all(make_field_state_command(view_.get(), [&](std::shared_ptr<void>& state) { kept = std::move(state); }));
    ASSERT_TRUE(kept);
    auto after = add(11, 1);
    EXPECT_TRUE(before->is_inverted());
    EXPECT_TRUE(after->is_inverted()) << "an actor made during the stop takes it along";
    EXPECT_FALSE(layer_.implementation().invert.expired()) << "the layer's inversion state lives";
    // No step or command follows the release, so the actors must be set moving again by the
    // destruction of the state itself.
    kept.reset();
    EXPECT_FALSE(before->is_inverted()) << "the world moves again when the keeper lets go";
    EXPECT_FALSE(after->is_inverted());
    EXPECT_TRUE(layer_.implementation().invert.expired());
    auto later = add(12, 1);
    EXPECT_FALSE(later->is_inverted());
}

TEST_F(CockpitTest, TheCoreStackCommandsPushUnlessToldNotToAndTheMarkLeavesTheStack)
{
    auto token = std::make_shared<int>(0);
    // A reference into the core's own state, cleared below so that the sizes count only what this
    // test pushes.
    auto& blockers = core_->shared_state().skip_blockers;
    blockers.clear();
    run_all(view_->stack_on_core_unless(true, token));
    EXPECT_TRUE(blockers.empty()) << "a set flag pushes nothing";
    // The flag means "do not push": true left the list empty, and false adds exactly one entry.
    run_all(view_->stack_on_core_unless(false, token));
    ASSERT_EQ(blockers.size(), 1u);
    // The core's stack of skip blockers has no flag of its own: the mark runs and changes nothing.
    run_all(view_->mark_core_stack());
    ASSERT_EQ(blockers.size(), 1u);
    // The core holds the token weakly, so the entry has to be locked before it can be compared,
    // and the test's own `token` keeps it alive.
    EXPECT_EQ(blockers.front().lock(), token);
}

TEST_F(CockpitTest, ResultPopUpsShowTheirImages)
{
    // Each pop-up must add one draw node, and the first must still be there after the second has
    // run, giving exactly two more than before.
    const std::size_t before = core_->draw_nodes().size();
    run_all(view_->pop_result_image(2, 3));
    run_all(view_->pop_result_kind(0x300000u, 2, 3));
    EXPECT_EQ(core_->draw_nodes().size(), before + 2);
}

// Every HUD command of the view, run without its HUD object and then with it.
TEST_F(CockpitTest, EveryCreatorRunsWithAndWithoutItsHudObject)
{
    // Some commands are made by the view and others by the facade, so `make` receives both and
    // each row uses the one it needs.
    struct row_t {
        const char* name;
        std::function<node_ptr(implement_t&, interface_t&)> make;
    };
    // Shared by every row that needs an owner, and alive throughout, so a caption, scope or
    // attachment cannot end early because its owner went away.
    const std::shared_ptr<int> owner = std::make_shared<int>(0);
    // The pop-up image names a unit record; the radar marks through the view's service.
    auto icon = data_test::unit_record(1, 0);
    icon.base_id = 5;
    actor_test::write_table(folder_, L"btUnit", std::vector<tovel::info::unitinf_t>{icon});
    // The reset comes after the table is written, so that data loaded earlier does not hide the
    // new unit record.
    tovel::data::reset_game_data();
    // The floor size is global state. It is saved here and put back at the end, so that later
    // tests find it unchanged.
    const std::uint32_t grid_width = tovel::stratum::floor_grid_width;
    const std::uint32_t grid_height = tovel::stratum::floor_grid_height;
    tovel::stratum::floor_grid_width = 10;
    tovel::stratum::floor_grid_height = 8;
    std::vector<std::pair<std::int32_t, std::int32_t>> marked;
    // The service is global but the lambda refers to the local `marked`, so `reset_view_services`
    // has to run before this test returns.
    view_services().mark_radar_cell = [&](std::int32_t x, std::int32_t y) { marked.emplace_back(x, y); };
    std::size_t advancing = 0;
    const auto count_advancers = [&] { advancing = core_->advance_nodes().size(); };
    // Each name is also the key of the row's check in `made`, so names must be unique. That is why
    // the two caption overloads appear as `show_caption` and `show_caption2`.
    const std::vector<row_t> rows = {
        {"log", [](implement_t&, interface_t& f) { return f.log(1, L"a line"); }},
        {"log_unless", [&](implement_t&, interface_t& f) { return f.log_unless(nullptr, 2, L"held", owner); }},
        {"set_pc_hp", [](implement_t&, interface_t& f) { return f.set_pc_hp(5, 10, false); }},
        {"set_pc_level", [](implement_t&, interface_t& f) { return f.set_pc_level(3); }},
        {"set_tp", [](implement_t&, interface_t& f) { return f.set_tp(1, 50, 100, false); }},
        {"add_valet_cockpit",
         [](implement_t&, interface_t& f) {
             // Later rows reach this companion in two ways: hit points and level by unit 9, but
             // state and the by-character hit points by character 3. The two numbers differ so
             // that a lookup by the wrong key finds nothing.
             valet_spec_t s;
             s.value = 3;
             s.unit = 9;
             return f.add_valet_cockpit(s, {});
         }},
        {"set_valet_hp", [](implement_t&, interface_t& f) { return f.set_valet_hp(9, 1, 2, true); }},
        {"set_valet_hp_by_character",
         [](implement_t&, interface_t& f) { return f.set_valet_hp_by_character(3, 2, 2, true); }},
        {"show_caption", [&](implement_t&, interface_t& f) { return f.show_caption(L"cap", owner, false); }},
        {"show_scope", [&](implement_t&, interface_t& f) { return f.show_scope(1, owner, true); }},
        {"show_loss", [](implement_t&, interface_t& f) { return f.show_loss(true, true); }},
        {"relayout_valets",
         [](implement_t& v, interface_t& f) {
             // The companion's panel is sent off its row; the relocation brings it back.
             if (v.cockpit && v.cockpit->hud)
                 if (auto panel = v.cockpit->hud->find_valet_by_unit(9))
                     panel->move_to({-500.0f, panel->position.y}, true, false);
             return f.relayout_valets(true, true);
         }},
        {"set_mp", [](implement_t& v, interface_t&) { return v.set_mp(2, 4, false); }},
        {"set_pc_face", [](implement_t& v, interface_t&) { return v.set_pc_face(2); }},
        {"set_valet_state", [](implement_t& v, interface_t&) { return v.set_valet_state(3, 6); }},
        {"set_valet_level", [](implement_t& v, interface_t&) { return v.set_valet_level(9, 4); }},
        {"update_dp_values", [](implement_t& v, interface_t&) { return v.update_dp_values(4, true); }},
        {"show_caption2", [&](implement_t& v, interface_t&) { return v.show_caption(L"a", L"b", owner); }},
        {"set_darkness", [](implement_t& v, interface_t&) { return v.set_darkness(1, 0.5f); }},
        {"show_miasma", [](implement_t& v, interface_t&) { return v.show_miasma(2, true); }},
        {"show_alert", [](implement_t& v, interface_t&) { return v.show_alert(true); }},
        {"show_anacoustic", [](implement_t& v, interface_t&) { return v.show_anacoustic(true); }},
        {"clear_radar_switch",
         [](implement_t& v, interface_t&) {
             // Both counters start at 5 so that clearing switch 1 can be seen to zero its own
             // counter and leave counter 2 alone. The guard skips this preparation in the passes
             // without panels.
             if (v.cockpit && v.cockpit->hud && v.cockpit->hud->pc) {
                 v.cockpit->set_radar_mode(2);
                 v.cockpit->radar->ping_counts[1] = 5;
                 v.cockpit->radar->ping_counts[2] = 5;
             }
             return v.clear_radar_switch(1);
         }},
        {"touch_radar",
         [&](implement_t& v, interface_t&) {
             // Cleared while the command is being made, so the check sees only the cells marked by
             // this run and not those of an earlier pass.
             marked.clear();
             return v.touch_radar({0, 13, 99999});
         }},
        {"set_marker_state", [](implement_t& v, interface_t&) { return v.set_marker_state(2); }},
        {"flash_mp",
         [&](implement_t& v, interface_t&) {
             // The number of advancing nodes is taken just before the flash is created, as the
             // baseline its check compares with.
             count_advancers();
             return v.flash_mp(3);
         }},
        {"pop_exclamation", [](implement_t& v, interface_t&) { return v.pop_exclamation(2, 2); }},
        {"pop_image", [](implement_t& v, interface_t&) { return v.pop_image(1, 2, 2, 0, 0); }},
        {"pop_result_image", [](implement_t& v, interface_t&) { return v.pop_result_image(2, 2); }},
        {"pop_result_kind", [](implement_t& v, interface_t&) { return v.pop_result_kind(0x100000u, 2, 2); }},
        {"attach_to_actor",
         [&](implement_t& v, interface_t&) {
             // The actor is added only once the panels exist and only if unit 77 is not there yet.
             // In the other passes the command may name a unit that has no actor.
             if (v.cockpit && v.cockpit->hud && v.cockpit->hud->pc && !find_actor_by_unit(&v, 77))
                 add(77, 1);
             return v.attach_to_actor(77, owner);
         }},
    };
    // What a command leaves on the HUD once its panels are up (the rows run in order: the
    // companion of unit 9, character 3, joins first); `drawn` is the core's draw nodes before it.
    using check_t = std::function<bool(implement_t&, cockpit_t&, std::size_t drawn)>;
    // The serial and the text must match in the same entry, so a line logged under the wrong
    // number does not pass.
    const auto logged = [](cockpit_t& c, std::uint64_t serial, const wchar_t* text) {
        for (const auto& e : c.log->sorted_history())
            if (e.serial == serial && std::wstring(e.text.c_str()) == text)
                return true;
        return false;
    };
    // Returns null when unit 9 has no panel. Checks that dereference the result at once rely on
    // `add_valet_cockpit` having run in an earlier row.
    const auto valet = [](cockpit_t& c) { return c.hud->find_valet_by_unit(9); };
    const auto pops = [this](implement_t&, cockpit_t&, std::size_t drawn) {
        return core_->draw_nodes().size() > drawn;
    };
    const std::map<std::string, check_t> made = {
        {"log", [&](implement_t&, cockpit_t& c, std::size_t) { return logged(c, 1, L"a line"); }},
        {"log_unless", [&](implement_t&, cockpit_t& c, std::size_t) { return logged(c, 2, L"held"); }},
        {"set_pc_hp", [](implement_t&, cockpit_t& c, std::size_t) { return c.hud->pc->hp.target == 5; }},
        {"set_pc_level", [](implement_t&, cockpit_t& c, std::size_t) { return c.hud->pc->level == 3; }},
        {"set_tp", [](implement_t&, cockpit_t& c, std::size_t) { return c.hud->tp->satiety.target == 50; }},
        {"add_valet_cockpit", [&](implement_t&, cockpit_t& c, std::size_t) { return valet(c) != nullptr; }},
        {"set_valet_hp", [&](implement_t&, cockpit_t& c, std::size_t) { return valet(c)->hp.target == 1; }},
        {"set_valet_hp_by_character",
         [&](implement_t&, cockpit_t& c, std::size_t) { return valet(c)->hp.target == 2; }},
        {"show_caption",
         [](implement_t&, cockpit_t& c, std::size_t) {
             // Only the newest entry is looked at, because the queue may hold other captions too.
             const auto& q = c.hud->narrow_caption->queue;
             return !q.empty() && std::wstring(q.back().line0.c_str()) == L"cap";
         }},
        {"show_scope", [](implement_t&, cockpit_t& c, std::size_t) { return !c.hud->scope.expired(); }},
        {"show_loss", [](implement_t&, cockpit_t& c, std::size_t) { return !c.hud->loss.expired(); }},
        {"set_mp",
         [](implement_t&, cockpit_t& c, std::size_t) { return c.hud->mp->current == 2 && c.hud->mp->maximum == 4; }},
        {"set_pc_face", [](implement_t&, cockpit_t& c, std::size_t) { return c.hud->pc->face_id == 2; }},
        {"set_valet_state", [&](implement_t&, cockpit_t& c, std::size_t) { return valet(c)->level == 6; }},
        {"set_valet_level", [&](implement_t&, cockpit_t& c, std::size_t) { return valet(c)->level == 4; }},
        {"update_dp_values", [](implement_t&, cockpit_t& c, std::size_t) { return c.hud->dp_value == 4; }},
        {"show_caption2",
         [](implement_t&, cockpit_t& c, std::size_t) {
             const auto& q = c.hud->wide_caption->queue;
             return !q.empty() && std::wstring(q.back().line1.c_str()) == L"b";
         }},
        {"set_darkness",
         [](implement_t&, cockpit_t& c, std::size_t) {
             // Uses `find` and not the index operator, which would insert a level for a missing
             // key. The exact comparison is sound because 0.5 has an exact float form.
             const auto found = c.hud->dark_levels.find(1);
             return found != c.hud->dark_levels.end() && found->second == 0.5f;
         }},
        {"show_miasma", [](implement_t&, cockpit_t& c, std::size_t) { return !c.hud->miasma.expired(); }},
        {"show_alert", [](implement_t&, cockpit_t& c, std::size_t) { return !c.alert.expired(); }},
        {"show_anacoustic", [](implement_t&, cockpit_t& c, std::size_t) { return !c.anacoustic.expired(); }},
        {"set_marker_state", [](implement_t& v, cockpit_t&, std::size_t) { return v.marker_state == 2; }},
        {"pop_exclamation", pops},
        {"pop_result_image", pops},
        {"pop_result_kind", pops},
        {"pop_image", pops},
        {"relayout_valets",
         [&](implement_t&, cockpit_t& c, std::size_t) {
             // The panel must have left the -500 it was sent to, and the relocater must already be
             // finished and released after the single step that `run_all` takes.
             return valet(c) && valet(c)->position.x != -500.0f && c.hud->relocater.expired();
         }},
        {"clear_radar_switch",
         [](implement_t&, cockpit_t& c, std::size_t) {
             return c.radar && c.radar->ping_counts[1] == 0 && c.radar->ping_counts[2] == 5;
         }},
        {"touch_radar",
         [&](implement_t&, cockpit_t&, std::size_t) {
             // With a floor 10 wide and 8 high, index 0 is cell (0, 0) and index 13 is x = 13 % 10
             // = 3, y = 13 / 10 = 1. The index 99999 lies beyond the 80 cells and must mark
             // nothing.
             return marked == std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {3, 1}};
         }},
        {"flash_mp", [&](implement_t&, cockpit_t&, std::size_t) { return core_->advance_nodes().size() > advancing; }},
        {"attach_to_actor",
         [&](implement_t& v, cockpit_t&, std::size_t) {
             // The actor is looked up afresh, and its attachments must contain the very `owner`
             // object given to the command.
             auto actor = find_actor_by_unit(&v, 77);
             return actor && std::find(actor->attachments.begin(), actor->attachments.end(), owner) !=
                                 actor->attachments.end();
         }},
    };
    // Adding a command to `rows` without a check in `made`, or the other way round, stops the test
    // here.
    ASSERT_EQ(made.size(), rows.size()) << "a command whose outcome nobody checks";
    // The pass without panels has to come first, because `set_up_panels` is never undone within
    // the test.
    for (const bool present : {false, true}) {
        if (present)
            set_up_panels();
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (present ? " present" : " absent"));
            // Counted before the command is made, so nodes added during its creation or its run
            // both count as its outcome.
            const std::size_t drawn = core_->draw_nodes().size();
            auto node = row.make(*view_, *facade_);
            // A creator must return a node even when there is no HUD for it to act on; the missing
            // object is dealt with when the node runs.
            ASSERT_TRUE(node);
            run_all(node);
            const auto check = made.find(row.name);
            if (present && check != made.end()) {
                EXPECT_TRUE(check->second(*view_, cockpit(), drawn)) << row.name << " left nothing on the HUD";
            }
            // The outcome was checked one step after the run. Three more frames let whatever the
            // command left behind advance before the next row starts.
            steps(3);
        }
        if (!present) {
            // `hud` itself may be missing in this pass, so it is tested before `pc` is read.
            EXPECT_TRUE(!cockpit().hud || !cockpit().hud->pc) << "a command made the player's panel";
        }
    }
    // Without a cockpit at all, a command does nothing.
    view_->cockpit.reset();
    // There is nothing left to inspect, so this pass only requires that making and running each
    // command gets through. `cockpit()` must not be called from here on, as it would dereference
    // null.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " without cockpit");
        run_all(row.make(*view_, *facade_));
    }
    reset_view_services();
    tovel::stratum::floor_grid_width = grid_width;
    tovel::stratum::floor_grid_height = grid_height;
}

} // namespace
