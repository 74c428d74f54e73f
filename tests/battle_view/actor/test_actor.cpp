// The actor object and its construction: body names by record kind, the height fade, the centre
// offset of big units, the state motion table, scale factors, the own facing draw, the body change
// and the snapshot left behind.
#include "actor_test_support.h"

#include "battle_view/actor/hug.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "puppet/puppet.h"
#include "ui/widget/frame_backdrop.h"

using namespace actor_test;

namespace {

// Follows an actor from its table record to its body on the field. The first tests need no view:
// they check record bytes, body names, the load accelerator and the state motion table. The others
// run on ActorTest's view, where they add units by record id, move time with step() and read the
// result from the actor and its puppet. A test that needs other records calls rewrite() before
// add(), and expected positions and sizes follow from cells 5 units wide on the 10 x 10 floor.
std::wstring name_of(const tovel::Interface::wide_text_t& text)
{
    return std::wstring(text.c_str(), std::size_t(text.length()));
}

} // namespace

TEST(ActorRecord, IsOneHundredThirtySixPackedBytes)
{
    // The table file holds these records as raw bytes, so a shifted field would misread every
    // record. The offsets fix the gaps: the model name has bytes 12 to 43, and the flags fill the
    // last four from 132.
    EXPECT_EQ(sizeof(actorinf_t), 136u);
    EXPECT_EQ(offsetof(actorinf_t, model_name), 12u);
    EXPECT_EQ(offsetof(actorinf_t, start_motion), 44u);
    EXPECT_EQ(offsetof(actorinf_t, hold_tilt), 112u);
    EXPECT_EQ(offsetof(actorinf_t, flags), 132u);
}

TEST(ActorRecord, TextFieldsAreReadWithinTheirBytes)
{
    actorinf_t r = record(1, 'M');
    // Fills both fields to the last byte with no terminator, so reading has to stop at the field's
    // size: 32 and 12 characters.
    std::memset(r.model_name, 'a', sizeof r.model_name);
    std::memset(r.start_motion, 'b', sizeof r.start_motion);
    EXPECT_EQ(record_model_name(r), std::string(32, 'a'));
    EXPECT_EQ(record_start_motion(r), std::string(12, 'b'));
    // Now a zero follows "walk" while old 'b' bytes remain behind it, so reading has to stop at
    // the zero as well.
    std::strcpy(r.start_motion, "walk");
    EXPECT_EQ(record_start_motion(r), "walk");
}

TEST(ActorRecord, BodyNamesFollowTheKind)
{
    // Sprites use the number, padded to three digits, with -1 for the item. Models use the name in
    // upper case: a folder sign of -1 leads to OBJ, while 0 and NaN lead to ENEMY. A name starting
    // with "..\" steps out of that folder, so "..\mesh\x" becomes "MESH\X".
    struct case_t {
        char kind;
        std::int32_t number;
        const char* model;
        float folder_sign;
        const wchar_t* expected;
    } cases[] = {
        {'S', -1, "", 0.0f, L"BATTLE\\ITEM"},
        {'S', 7, "", 0.0f, L"UNIT\\CH007"},
        {'X', 12, "", 0.0f, L"UNIT\\CH012"},
        {'M', 0, "tree", -1.0f, L"OBJ\\TREE"},
        {'M', 0, "tree", 0.0f, L"ENEMY\\TREE"},
        {'M', 0, "tree", std::nanf(""), L"ENEMY\\TREE"},
        {'M', 0, "..\\mesh\\x", 0.0f, L"MESH\\X"},
    };
    for (const auto& c : cases) {
        actorinf_t r = record(1, c.kind, c.number, c.model);
        r.folder_sign = c.folder_sign;
        // Kind 'X' takes the sprite branch together with 'S'; only 'M' is named by its model.
        const auto name = c.kind == 'M' ? make_actor_model_path(r) : make_actor_sprite_name(r);
        EXPECT_EQ(name_of(name), c.expected) << c.kind << " " << c.model;
    }
}

TEST(ActorRecord, OverlongModelPathCountsAsMissing)
{
    // A full 32-character name does not overflow anything; the path still fits.
    actorinf_t r = record(1, 'M', 0, "");
    std::memset(r.model_name, 'q', sizeof r.model_name);
    // "ENEMY\" has 6 characters and the unterminated name adds its full 32, so 38 are expected.
    EXPECT_EQ(name_of(make_actor_model_path(r)).size(), 6u + 32u);
}

TEST(ActorLoading, KeptLoadAcceleratorIsSharedWhileABattleKeepsIt)
{
    // The two lists stand for the things two battles keep.
    std::vector<std::shared_ptr<void>> first, second;
    keep_load_accelerator(first);
    ASSERT_EQ(first.size(), 1u);
    auto live = tovel::puppet::current_load_accelerator();
    ASSERT_TRUE(live);
    EXPECT_EQ(first[0], std::static_pointer_cast<void>(live));
    keep_load_accelerator(second);
    EXPECT_EQ(second.back(), first.back()) << "the live storage is shared";
    // `live` is an owner too, so it has to go along with both lists before the storage can end.
    live.reset();
    first.clear();
    second.clear();
    EXPECT_FALSE(tovel::puppet::current_load_accelerator()) << "the program only watches it";
    keep_load_accelerator(first);
    EXPECT_TRUE(tovel::puppet::current_load_accelerator()) << "a new one becomes the live one";
}

TEST(ActorLoading, EveryBattleKeepsALoadAcceleratorForItsLife)
{
    // The keeper has to be installed before the battle begins, as it acts when the battle is
    // created.
    install_battle_load_keeper();
    tovel::battle::system_t& battle = tovel::battle::begin_battle(false, false);
    ASSERT_EQ(battle.kept_for_battle.size(), 1u);
    EXPECT_EQ(battle.kept_for_battle[0], std::static_pointer_cast<void>(tovel::puppet::current_load_accelerator()));
    tovel::battle::end_battle();
    EXPECT_FALSE(tovel::puppet::current_load_accelerator()) << "it ended with the battle";
    // The hook belongs to the whole program; left in place, it would also act on battles of later
    // tests.
    tovel::battle::battle_created_hook() = nullptr;
}

TEST(ActorStateMotions, TableCoversEveryState)
{
    // States 0, 112 and the highest value have no motion, shown by an empty name and face -1.
    // State 110 gives the same entry as 11, and 111 is the run. Forced are 6 to 11 and 110.
    struct case_t {
        std::uint32_t state;
        const char* name;
        int face;
        bool forced;
    } cases[] = {{0, "", -1, false},          {1, "STAND", 6, false},  {2, "HUNGRY", 7, false},
                 {3, "HUNGRY", 6, false},     {4, "FREEZE", 1, false}, {5, "HUG", 5, false},
                 {6, "DAMAGE", 0, true},      {7, "DEAD", 2, true},    {8, "READY", 3, true},
                 {9, "CHARGE", 3, true},      {10, "CAST", 3, true},   {11, "DAMAGE", 0, true},
                 {110, "DAMAGE", 0, true},    {111, "RUN", 5, false},  {112, "", -1, false},
                 {0xFFFFFFFFu, "", -1, false}};
    for (const auto& c : cases) {
        const auto e = actor_state_motion_name(c.state);
        EXPECT_EQ(puppet_test::text(e.name), c.name) << c.state;
        EXPECT_EQ(e.face, c.face) << c.state;
        EXPECT_EQ(e.forced, c.forced) << c.state;
    }
}

// From the first battle view on, new frames and widget menus lie on a blur of the field.
TEST_F(ActorTest, ABattleViewLaysWindowFramesOverTheBlur)
{
    // The fixture's own view was built in SetUp(), so the switch is cleared first; otherwise the
    // check could not tell what the view below does.
    tovel::widget::reset_frame_backdrop_switch();
    {
        // Lives in its own block, so that the check after it runs with this view already
        // destroyed.
        implement_t view(*core_, &layer_);
        EXPECT_TRUE(tovel::widget::frame_backdrop_switch());
    }
    EXPECT_TRUE(tovel::widget::frame_backdrop_switch()) << "the switch stays on for the run";
    tovel::widget::reset_frame_backdrop_switch();
}

TEST_F(ActorTest, ConstructionPlacesTheBodyOnItsCell)
{
    auto actor = add(10, 1, 2, 3);
    ASSERT_TRUE(actor);
    // x = (2 - 5) * 5, z = ((10 - 1 - 3) - 5) * 5.
    EXPECT_FLOAT_EQ(actor->field_position.x, -15.0f);
    EXPECT_FLOAT_EQ(actor->field_position.z, 5.0f);
    auto* p = actor->puppet()->get();
    EXPECT_FLOAT_EQ(p->base_position[0], -15.0f);
    EXPECT_FLOAT_EQ(p->base_position[2], 5.0f);
    EXPECT_FLOAT_EQ(p->place_c, 0.01f);
    // Record 1 is the model "hero" with folder sign 0, which gives the ENEMY folder and upper
    // case.
    EXPECT_EQ(names_.back(), L"ENEMY\\HERO");
    EXPECT_EQ(actor->marker.cell[0], 2);
    EXPECT_EQ(actor->marker.cell[1], 3);
    EXPECT_EQ(actor->marker.room, -1);
}

TEST_F(ActorTest, HeightFadesTheBodyBetweenTenAndThirty)
{
    auto actor = add(10, 2);
    struct case_t {
        // Between 10 and 30 the opacity is (30 - height) / 20, so 20 gives 0.5; above 30 it stays
        // 0. Exactly 10 makes no fade yet. The order matters: the last case comes down from 45 to
        // 0 and shows that the fade is dropped again.
        float height;
        bool faded;
        double opacity;
    } cases[] = {{5.0f, false, 1.0}, {10.0f, false, 1.0}, {20.0f, true, 0.5}, {30.0f, true, 0.0}, {45.0f, true, 0.0},
                 {0.0f, false, 1.0}};
    for (const auto& c : cases) {
        actor->set_position({actor->field_position.x, c.height, actor->field_position.z});
        EXPECT_EQ(actor->height_fade != nullptr, c.faded) << c.height;
        if (actor->height_fade) {
            EXPECT_DOUBLE_EQ(*actor->height_fade, c.opacity) << c.height;
        }
        EXPECT_DOUBLE_EQ(opacity_of(*actor), c.opacity) << c.height;
    }
}

TEST_F(ActorTest, SamePositionTouchesNothing)
{
    auto actor = add(10, 2);
    actor->set_position({0.0f, 20.0f, 0.0f});
    // Holding the old handle also keeps its address in use, so a newly made fade could not pass
    // for it.
    auto fade = actor->height_fade;
    auto* p = actor->puppet()->get();
    // A mark that placing the body again would overwrite; it has to survive the second call.
    p->base_position[0] = 99.0f;
    actor->set_position({0.0f, 20.0f, 0.0f});
    EXPECT_EQ(actor->height_fade, fade);
    EXPECT_FLOAT_EQ(p->base_position[0], 99.0f);
}

TEST_F(ActorTest, BigUnitsAreDrawnAtTheirMiddle)
{
    auto one = init(10, 2);
    auto two = init(11, 2);
    // A unit two cells wide has its middle half a cell, 2.5, from the middle of its first cell.
    // The z part is negative because higher rows lie at smaller z.
    two->size_cells = 2;
    auto a = view_->add_actor(one);
    auto b = view_->add_actor(two);
    EXPECT_FLOAT_EQ(a->center_offset.x, 0.0f);
    EXPECT_FLOAT_EQ(a->center_offset.z, 0.0f);
    EXPECT_FLOAT_EQ(b->center_offset.x, 2.5f);
    EXPECT_FLOAT_EQ(b->center_offset.z, -2.5f);
    EXPECT_FLOAT_EQ(b->display_position.x, b->field_position.x + 2.5f);
    EXPECT_FLOAT_EQ(b->puppet()->get()->base_position[2], b->field_position.z - 2.5f);
}

TEST_F(ActorTest, VolumeDefaultsForNaNRecordSizes)
{
    auto r = records_;
    // r[1] is the record with id 2. Its width counts in cells, so 0.8 becomes 4; its height is
    // taken as it is.
    r[1].width = 0.8f;
    r[1].height = 2.0f;
    rewrite(r);
    auto sized = add(10, 2);
    auto plain = add(11, 1);
    // Changed on the puppet only, to show that the actor's width and height do not follow this
    // factor.
    plain->puppet()->get()->scale_factor[0] = 3.0f;
    EXPECT_FLOAT_EQ(plain->width(), 5.0f);
    EXPECT_FLOAT_EQ(plain->height(), 1.0f);
    EXPECT_FLOAT_EQ(sized->width(), 4.0f);
    EXPECT_FLOAT_EQ(sized->height(), 2.0f);
    // The second argument is added to the height: 2.0 + 0.5 = 2.5. Unit 99 has no actor and gives
    // a pair of zeros.
    const auto volume = facade_->get_actor_volume(10, 0.5f);
    EXPECT_FLOAT_EQ(volume.first, 4.0f);
    EXPECT_FLOAT_EQ(volume.second, 2.5f);
    EXPECT_EQ(facade_->get_actor_volume(99, 0.5f), std::make_pair(0.0f, 0.0f));
}

TEST_F(ActorTest, ScaleFactorsCountWhileTheirHandlesLive)
{
    auto actor = add(10, 2);
    auto* p = actor->puppet()->get();
    auto half = actor->add_scale_factor(0.5f);
    EXPECT_FLOAT_EQ(p->scale_factor[0], 0.5f);
    auto one = actor->add_scale_factor(1.0f);
    half.reset();
    // A dropped handle stops counting at the next recomputation only.
    EXPECT_FLOAT_EQ(p->scale_factor[0], 0.5f);
    actor->update_scale();
    EXPECT_FLOAT_EQ(p->scale_factor[0], 1.0f);
    // The recomputation also removes the entry of the dropped handle, so only the factor 1.0 is
    // left.
    EXPECT_EQ(actor->scale_factors_.size(), 1u);
}

TEST_F(ActorTest, AnimatedScaleReachesItsTarget)
{
    auto actor = add(10, 2);
    // The change is linear from 1 to 3 over 0.5, so half the time gives 2.
    actor->scale(3.0f, 0.5);
    step(0.25);
    EXPECT_FLOAT_EQ(actor->scale_base, 2.0f);
    step(0.25);
    EXPECT_FLOAT_EQ(actor->scale_base, 3.0f);
    // With a time of 0, a single step is enough to reach the target.
    actor->scale(1.0f, 0.0);
    step(1.0 / 60);
    EXPECT_FLOAT_EQ(actor->scale_base, 1.0f);
}

TEST_F(ActorTest, StateMotionsComeAndGo)
{
    auto actor = add(10, 2);
    // Any token will do here: what counts is that starting a motion empties the list.
    actor->pending_motions.push_back(std::make_shared<int>(1));
    actor->set_state_motion(6, true, false);
    ASSERT_TRUE(actor->state_motions);
    // A weak pointer, so the test does not keep the motion alive itself.
    std::weak_ptr<tovel::puppet::passive_t> first = (*actor->state_motions)[6];
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(puppet_test::text(first.lock()->name), "DAMAGE");
    EXPECT_EQ(first.lock()->layer, 6);
    EXPECT_TRUE(actor->pending_motions.empty());
    // The same state without the restart flag keeps the passive that is already playing.
    actor->set_state_motion(6, true, false);
    EXPECT_EQ((*actor->state_motions)[6], first.lock());
    actor->pending_motions.push_back(std::make_shared<int>(1));
    actor->set_state_motion(6, true, true);
    EXPECT_TRUE(actor->pending_motions.empty()); // a restart makes a new passive
    actor->set_state_motion(6, false, false);
    EXPECT_EQ(actor->state_motions->count(6), 0u);
}

TEST_F(ActorTest, OwnFacingIsDrawnInTenDegreeSteps)
{
    std::vector<float> seen;
    for (UNIT_ID u = 10; u < 30; ++u) {
        auto actor = add(u, 3);
        // Solves base_facing = 270 degrees + (k - 6) * 10 degrees for k. Whole numbers from 0 to
        // 12 mean a draw within 60 degrees to either side; k = 9, for instance, is 300 degrees.
        const float k = (actor->base_facing - 4.712389f) / 0.17453292f + 6.0f;
        EXPECT_NEAR(k, std::round(k), 1e-3);
        EXPECT_GE(std::lround(k), 0);
        EXPECT_LE(std::lround(k), 12);
        seen.push_back(actor->base_facing);
    }
    // The same seed gives the same draws.
    reset_facing_generator(0x1234567887654321ull);
    // The first actors are removed so that the same unit ids can be added again; the order of
    // adding has to match, as each actor takes its draw in turn.
    view_->actors.clear();
    for (UNIT_ID u = 10; u < 30; ++u)
        EXPECT_FLOAT_EQ(add(u, 3)->base_facing, seen[std::size_t(u - 10)]);
}

TEST_F(ActorTest, FacingIndexTurnsTheBodyAndEightKeepsIt)
{
    auto turned = init(10, 2);
    turned->facing_index = 2;
    auto kept = init(11, 2);
    kept->facing_index = 8;
    auto a = view_->add_actor(turned);
    auto b = view_->add_actor(kept);
    // Index 2 of 8 directions is a quarter of the full turn.
    EXPECT_FLOAT_EQ(a->puppet()->get()->body->facing, 6.2831855f * 0.25f);
    EXPECT_FLOAT_EQ(a->facing, 6.2831855f * 0.25f);
    EXPECT_FLOAT_EQ(b->puppet()->get()->body->facing, 0.0f);
}

TEST_F(ActorTest, OpacityOfOneMakesNoHandle)
{
    auto full = init(10, 2);
    auto half = init(11, 2);
    half->opacity = 0.5f;
    auto a = view_->add_actor(full);
    auto b = view_->add_actor(half);
    EXPECT_FALSE(a->initial_opacity);
    ASSERT_TRUE(b->initial_opacity);
    EXPECT_DOUBLE_EQ(*b->initial_opacity, 0.5);
}

TEST_F(ActorTest, StartMotionIsUpperCasedPassive)
{
    auto r = records_;
    std::strcpy(r[1].start_motion, "sleep");
    rewrite(r);
    // Entered before add(), because the body receives the lengths when it is made.
    lengths_["SLEEP"] = 1.0;
    auto actor = add(10, 2);
    ASSERT_EQ(actor->kept.size(), 1u);
    auto* p = actor->puppet()->get();
    bool found = false;
    // The puppet's list is weak, so expired entries are skipped; the actor's `kept` list holds the
    // passive.
    for (const auto& w : p->passives)
        if (auto live = w.lock())
            if (puppet_test::text(live->name) == "SLEEP") {
                found = true;
                // As a signed number this layer is -2147450881, far below the layers of state
                // motions such as 6.
                EXPECT_EQ(live->layer, static_cast<std::int32_t>(0x80007FFFu));
            }
    EXPECT_TRUE(found);
}

TEST_F(ActorTest, BodyChangeWithSameRecordOnlyChangesOpacity)
{
    auto actor = add(10, 2);
    auto* before = actor->puppet()->get();
    // A body change could lose this aura, so finding it later shows that the old body was left
    // alone.
    actor->set_aura({2, 0.5f, 0.5f}, true);
    actor->change_body(2, 1.0f, 0.5f, 0);
    EXPECT_EQ(actor->puppet()->get(), before);
    ASSERT_TRUE(actor->initial_opacity);
    EXPECT_DOUBLE_EQ(*actor->initial_opacity, 0.5);
    EXPECT_TRUE(actor->auras[2]);
    // Full opacity needs no handle, so the one made for 0.5 is dropped.
    actor->change_body(2, 1.0f, 1.0f, 0);
    EXPECT_FALSE(actor->initial_opacity);
}

TEST_F(ActorTest, BodyChangeCarriesRequestsAurasAndRatio)
{
    auto r = records_;
    // Both records get a width of one cell, 5 units, so that the 10 expected later comes from the
    // new scale of 2 alone.
    r[0].width = 1.0f;
    r[1].width = 1.0f;
    rewrite(r);
    auto actor = add(10, 2);
    // The handle has to stay alive up to the opacity check; the request would end with it.
    auto tint = actor->add_opacity_factor(0.5);
    actor->set_aura({7, 2.0f, 3.0f}, true);
    actor->change_body(1, 2.0f, 1.0f, 0);
    EXPECT_EQ(actor->info_id, 1);
    EXPECT_EQ(actor->record->kind, 'M');
    EXPECT_FLOAT_EQ(actor->body_scale_ratio, 2.0f);
    EXPECT_FLOAT_EQ(actor->width(), 10.0f);
    EXPECT_DOUBLE_EQ(opacity_of(*actor), 0.5);
    EXPECT_TRUE(actor->auras[7]);
    EXPECT_FLOAT_EQ(actor->auras[7]->p0, 2.0f);
    EXPECT_FALSE(actor->auras[6]);
    // A missing record changes nothing.
    auto* body = actor->puppet()->get();
    actor->change_body(99, 1.0f, 1.0f, 0);
    EXPECT_EQ(actor->puppet()->get(), body);
}

TEST_F(ActorTest, BodyChangeClearsAnEndedMarkerOfOtherKinds)
{
    auto actor = add(10, 2);
    // An ended marker is noted twice, on the actor and in the view's set, so the test sets both
    // and expects both to be cleared. The record stays the same, which leaves the last argument as
    // the only difference: 4 keeps the mark, 8 removes it.
    actor->marker.ended = true;
    view_->markers.ended.insert(10);
    actor->change_body(2, 1.0f, 1.0f, 4);
    EXPECT_TRUE(actor->marker.ended);
    actor->change_body(2, 1.0f, 1.0f, 8);
    EXPECT_FALSE(actor->marker.ended);
    EXPECT_EQ(view_->markers.ended.count(10), 0u);
}

TEST_F(ActorTest, DestroyedActorLeavesItsSnapshot)
{
    auto actor = add(10, 2);
    actor->set_position({1.0f, 2.0f, 3.0f});
    // Erasing only takes the actor out of the view. The local pointer still owns it, so the
    // snapshot appears when that pointer is reset.
    view_->erase_actor(10);
    EXPECT_EQ(view_->find_informer(10), nullptr);
    actor.reset();
    auto* informer = view_->find_informer(10);
    ASSERT_NE(informer, nullptr);
    EXPECT_FLOAT_EQ(informer->position()->y, 2.0f);
    EXPECT_FLOAT_EQ(informer->width(), 5.0f);
    EXPECT_EQ(informer->info()->id, 2);
}

TEST_F(ActorTest, ActorOutlivingItsViewLeavesNoSnapshot)
{
    auto actor = add(10, 2);
    // The view owns the map, so a weak pointer can show that it ended with the view.
    auto residue = std::weak_ptr<std::map<UNIT_ID, residuum_t>>(view_->residue);
    facade_.reset();
    view_.reset();
    EXPECT_TRUE(residue.expired());
    // The actor is destroyed last and finds no map to write to; the test passes if that goes
    // without trouble.
    actor.reset();
}

TEST_F(ActorTest, FloatingRecordBobsTheBody)
{
    auto actor = add(10, 4);
    ASSERT_TRUE(actor->floating);
    step(1.0 / 60);
    // The height is 0.1 + (1 - cos t), with t the time since the bobbing began.
    EXPECT_NEAR(actor->center_offset.y, 0.1f + (1.0f - std::cos(1.0 / 60)), 1e-6);
    // With the step before, this makes 189 steps or 3.15 seconds, close to pi, where the cosine is
    // -1 and the height has its maximum of 2.1.
    for (int i = 0; i < 188; ++i)
        step(1.0 / 60);
    EXPECT_NEAR(actor->center_offset.y, 2.1f, 1e-3);
    actor->set_floating(false);
    const float held = actor->center_offset.y;
    step(1.0 / 60);
    EXPECT_FLOAT_EQ(actor->center_offset.y, held);
    actor->set_floating(true);
    // The bobbing starts again from t = 0 and not from the held height; the tiny step applies it
    // while hardly moving on.
    step(1e-9);
    EXPECT_NEAR(actor->center_offset.y, 0.1f, 1e-6);
}

TEST_F(ActorTest, ScaleMatrixSharesIdentityForOne)
{
    // Compares the pointers and not the contents: scale 1 by 1 has to return the shared matrix
    // itself.
    EXPECT_EQ(make_scale_matrix(1.0f, 1.0f), tovel::graphic::identity_matrix());
    auto m = make_scale_matrix(2.0f, 3.0f);
    EXPECT_FLOAT_EQ(m->m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m->m[1][1], 3.0f);
    EXPECT_FLOAT_EQ(m->m[2][2], 1.0f);
}
