// The ground shadows of battle units: an actor made from a unit's actor record casts the shadow its
// "btActor" record sizes, into the shared shadow batch that its layer draws, also when the batch is
// still held by the bodies of another layer.
#include "actor_test_support.h"

#include "battle/system/actor_records.h"
#include "battle_view/system/view_link.h"
#include "engine/core/round_shadow.h"
#include "puppet/parts.h"
#include "puppet/puppet.h"

using namespace actor_test;

namespace {

bool draws(tovel::core::has_3d_t& layer, const std::shared_ptr<tovel::core::ROUND_SHADOW::shadow_t>& batch)
{
    std::size_t seen = 0;
    for (const auto& entry : layer.implementation().round_shadows)
        if (entry.lock() == batch)
            ++seen;
    return seen == 1;
}

} // namespace

class UnitShadows : public ActorTest {
protected:
    std::vector<actorinf_t> default_records() override
    {
        auto r = ActorTest::default_records();
        r[1].shadow_size = 1.5f; // the sprite casts a shadow
        r[1].shadow_param = 1.0f;
        return r;
    }
    // The actor of a unit record on cell (x, 3) with record 2 (a sprite with a shadow) or 6 (none).
    std::shared_ptr<actor_t> unit_actor(std::int32_t serial, std::int32_t model, std::int32_t x)
    {
        tovel::battle::actor_record_t r;
        r.serial = serial;
        r.unit_marker = 1;
        r.model_id = model;
        r.actor_kind = 7;
        r.x = x;
        r.y = 3;
        return view_->add_actor(tovel::battle::make_actor_init(r));
    }
};

TEST_F(UnitShadows, AUnitCastsTheShadowItsRecordSizes)
{
    auto shadowed = unit_actor(10, 2, 2);
    auto plain = unit_actor(11, 6, 4);
    ASSERT_TRUE(shadowed && plain);
    EXPECT_DOUBLE_EQ(shadowed->shadow_value, 100.0);
    EXPECT_EQ(shadowed->footer_order, 1);
    EXPECT_FALSE((*plain->puppet())->shadow) << "a size of 0 casts none";
    const auto& shadow = (*shadowed->puppet())->shadow;
    ASSERT_TRUE(shadow);
    EXPECT_FLOAT_EQ(shadow->percent, 100.0f);
    EXPECT_TRUE(draws(layer_, shadow->batch));
    // Refreshed, the body writes its disc into the batch the layer draws.
    (*shadowed->puppet())->refresh(1.0 / 60.0);
    EXPECT_GT(shadow->darkness, 0.0f);
    EXPECT_GT((shadow->colour >> 24), 8u);
    EXPECT_EQ(shadow->batch->vertices.size(), 4u);
}

TEST_F(UnitShadows, ANewLayerDrawsTheBatchTheOldBodiesStillHold)
{
    auto first = unit_actor(10, 2, 2);
    ASSERT_TRUE(first && (*first->puppet())->shadow);
    const auto batch = (*first->puppet())->shadow->batch;
    // The next battle's layer while the first battle's body still lives.
    tovel::core::has_3d_t next;
    auto body = std::make_shared<tovel::puppet::puppet_t>(&next, 'S', L"UNIT\\CH007", 1.0f,
                                                          std::make_unique<puppet_test::recording_body_t>(), true,
                                                          true);
    const float offset[3] = {0, 0, 0};
    (*body)->set_shadow(1.0f, offset, 100.0f, 1.0f);
    ASSERT_TRUE((*body)->shadow);
    EXPECT_EQ((*body)->shadow->batch, batch) << "one batch while it lives";
    EXPECT_TRUE(draws(next, batch)) << "the asking layer draws it";
    // Asked again, the layer keeps one entry.
    (*body)->set_shadow(1.0f, offset, 100.0f, 1.0f);
    EXPECT_TRUE(draws(next, batch));
    EXPECT_TRUE(draws(layer_, batch));
}
