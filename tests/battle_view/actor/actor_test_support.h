// Fixture of the field actor tests: a battle core with a 3D layer and a view on a 10 x 10 floor, a
// "btActor" table written from records in a scratch folder, and puppets whose bodies write down
// what they are asked (the puppet maker is replaced). Everything is advanced at a fixed step.
#pragma once

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/auras.h"
#include "battle_view/actor/effect_tables.h"
#include "battle_view/actor/side_services.h"
#include "battle_view/actor/creators.h"
#include "battle_view/actor/fades.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "data/file_loading.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/platform/random.h"
#include "puppet/services.h"
#include "tests/data/data_test_support.h"
#include "tests/puppet/puppet_test_support.h"

namespace actor_test {

using namespace tovel::Interface;

// Builds what the actor tests run on: packed records, the table files made from them, and a view
// whose puppets note what they are asked. A test describes actors as records, the writers put them
// into files in the scratch folder, and the tables are reset after each write so that actors added
// later find the new records. SetUp() builds core, view and facade in that order and TearDown()
// releases them in reverse, since each holds pointers to the one before. Time moves when a test
// calls step(), which hands one frame record to the core.
inline actorinf_t record(std::int32_t id, char kind, std::int32_t number = 1, const char* model = "")
{
    actorinf_t r{};
    r.id = id;
    r.kind = kind;
    r.number = number;
    // At most size - 1 bytes are copied into a zeroed field, so the name stays terminated; a
    // 40-character name keeps its first 31.
    std::strncpy(r.model_name, model, sizeof r.model_name - 1);
    r.scale = 1.0f;
    r.camera_pull = 0.0f;
    // NaN means "no size given", which differs from 0: for such a record the tests expect a width
    // of 5 and a height of 1.
    r.width = std::nanf("");
    r.height = std::nanf("");
    r.hold_distance = 1.0f;
    r.hold_height = 1.0f;
    r.hold_distance_2 = std::nanf("");
    r.hold_height_2 = std::nanf("");
    return r;
}

inline void write_actor_table(const std::wstring& folder, const std::vector<actorinf_t>& records)
{
    data_test::bytes_t bytes;
    for (const auto& r : records)
        data_test::put_record(bytes, r);
    data_test::write_file(folder + L"\\btActor.dat", data_test::fld1(bytes, sizeof(actorinf_t),
                                                                     std::int32_t(records.size())));
}

// The optional floats default to NaN rather than 0, so that a value left out can be told from a
// real 0.
inline singlyinf_t singly(std::int32_t id, std::int32_t effect, float height = std::nanf(""),
                          float scale = std::nanf(""), float height_rate = std::nanf(""),
                          float scale_rate = std::nanf(""), std::uint8_t flags = 0)
{
    singlyinf_t r{};
    r.id = id;
    r.effect = effect;
    r.height = height;
    r.scale = scale;
    r.height_rate = height_rate;
    r.scale_rate = scale_rate;
    r.aura_pull = 0.0f;
    r.flags = flags;
    return r;
}

// T is written as it lies in memory, so it has to be the packed record type itself. `name` comes
// without ".dat". The matching table is not reset here, unlike in rewrite(); the caller does that
// before reading.
template <class T>
inline void write_table(const std::wstring& folder, const wchar_t* name, const std::vector<T>& records)
{
    data_test::bytes_t bytes;
    for (const auto& r : records)
        data_test::put_record(bytes, r);
    data_test::write_file(folder + L"\\" + name + L".dat",
                          data_test::fld1(bytes, sizeof(T), std::int32_t(records.size())));
}

// What the services were asked: sounds and smoke bursts.
struct service_log_t {
    std::vector<std::wstring> sounds;
    std::vector<std::vector<float>> bursts;
};

class ActorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // These states are shared by all tests of the program, so they are cleared before anything
        // is built on them.
        ResetProcessList();
        tovel::host::reset();
        tovel::core::core_registry_reset();
        tovel::reset_change_counters();
        // A fixed seed makes the facing draws repeat; the own facing test resets to the same
        // number to compare them.
        reset_actor_state(0x1234567887654321ull);
        tovel::stratum::set_floor_grid_size(10, 10);
        folder_ = marovel::test::scratch_folder(L"actors");
        tovel::data::set_data_folder(folder_);
        // The records come from a virtual method, called here and not in a constructor, so that a
        // derived fixture's override is reached.
        records_ = default_records();
        write_actor_table(folder_, records_);
        actorinf_table().reset();
        singlyinf_table().reset();
        effectinf_table().reset();
        definitions_ = puppet_test::table_of(R"({"M": {"HERO": {}}, "S": {}})");
        tovel::puppet::prime_definition_cache(definitions_);
        puppet_maker() = [this](tovel::core::has_3d_t* layer3d, char kind, const wide_text_t& name, float scale, int,
                                bool unregistered) {
            auto body = std::make_unique<puppet_test::recording_body_t>();
            // The body gets its motion lengths when it is made, so a test enters a new length
            // before it adds the actor.
            body->lengths = lengths_;
            // The raw pointer is taken before the body is moved into its puppet, which owns it
            // from then on.
            bodies_.push_back(body.get());
            names_.push_back(std::wstring(name.c_str(), std::size_t(name.length())));
            return std::make_shared<tovel::puppet::puppet_t>(layer3d, kind, name, scale, std::move(body), true,
                                                             unregistered);
        };
        auto& services = tovel::puppet::services();
        services.play_sound = [this](const wchar_t* name, float) { log_.sounds.push_back(name); };
        services.smoke_burst = [this](const float p[3], float size) {
            log_.bursts.push_back({p[0], p[1], p[2], size});
        };
        core_ = tovel::pre_shared::make<tovel::core::core_t>(&layer_, nullptr);
        layer_.attach(*core_);
        view_ = std::make_unique<implement_t>(*core_, &layer_);
        facade_ = std::make_unique<interface_t>(view_.get(), core_.get());
    }

    void TearDown() override
    {
        facade_.reset();
        view_.reset();
        core_.reset();
        // The service hooks capture this fixture, so they are dropped before it goes away.
        tovel::puppet::reset_services();
        tovel::puppet::reset_puppet_state();
        reset_actor_state();
        actorinf_table().reset();
        singlyinf_table().reset();
        effectinf_table().reset();
        tovel::data::reset_data_folder();
    }

    // The records every test starts with: 1 a model, 2 a sprite, 3 an object with its own facing,
    // 4 a floating sprite, 5 an effect, 6 the item sprite.
    virtual std::vector<actorinf_t> default_records()
    {
        // Positions count as well as ids: tests change r[0] and r[1] in place, so a new record
        // belongs at the end.
        std::vector<actorinf_t> r;
        r.push_back(record(1, 'M', 0, "hero"));
        r.push_back(record(2, 'S', 7));
        auto own = record(3, 'M', 0, "tree");
        own.folder_sign = -1.0f;
        own.flags = actor_flag_own_facing;
        r.push_back(own);
        auto floating = record(4, 'S', 12);
        floating.flags = actor_flag_floating;
        r.push_back(floating);
        r.push_back(record(5, 'E', 77));
        r.push_back(record(6, 'S', -1));
        return r;
    }

    // Replaces the whole table, so callers change a copy of records_ and pass that, before they
    // add the actors that should use it.
    void rewrite(const std::vector<actorinf_t>& records)
    {
        records_ = records;
        write_actor_table(folder_, records_);
        actorinf_table().reset();
    }

    std::shared_ptr<unit_actor_init_t> init(UNIT_ID unit, std::int32_t info, std::int32_t x = 2, std::int32_t y = 3)
    {
        auto i = std::make_shared<unit_actor_init_t>();
        i->unit = unit;
        i->info_id = info;
        i->cell[0] = x;
        i->cell[1] = y;
        // Index 8 leaves the body's facing as it is; 2, for instance, would turn it by a quarter.
        i->facing_index = 8;
        return i;
    }

    std::shared_ptr<actor_t> add(UNIT_ID unit, std::int32_t info, std::int32_t x = 2, std::int32_t y = 3)
    {
        return view_->add_actor(init(unit, info, x, y));
    }

    // One fixed step of the core's advance pass.
    void step(double dt = 1.0 / 60.0, bool running = true)
    {
        tovel::core::frame_record_t record;
        record.time = dt;
        // A frame that is not running still carries its time in `time`, but offers 0 to advance
        // by.
        record.advance_time = running ? dt : 0.0;
        record.running = running ? 1 : 0;
        record.top = 1;
        core_->advance_nodes().advance_all(record);
    }
    void steps(int n, double dt = 1.0 / 60.0)
    {
        for (int i = 0; i < n; ++i)
            step(dt);
    }
    // Runs a command in the first driver container.
    node_ptr run(node_ptr node)
    {
        view_->drivers[0]->push(node);
        return node;
    }

    // Multiplies the requests still alive, so two of 0.5 give 0.25. Expired ones are skipped, and
    // a puppet without a request list counts as 1.
    static double opacity_of(actor_t& actor)
    {
        double product = 1.0;
        auto* p = actor.puppet()->get();
        if (p->opacity_requests)
            for (const auto& w : *p->opacity_requests)
                if (auto v = w.lock())
                    product *= *v;
        return product;
    }

    tovel::core::has_3d_t layer_;
    std::shared_ptr<tovel::core::core_t> core_;
    std::unique_ptr<implement_t> view_;
    std::unique_ptr<interface_t> facade_;
    std::wstring folder_;
    std::vector<actorinf_t> records_;
    std::shared_ptr<tovel::puppet::shared_t> definitions_;
    std::map<std::string, double> lengths_{{"RUN", 0.5}, {"STAND", 1.0}, {"HUG", 1.0}, {"DAMAGE", 0.4}};
    // Not owned: an entry dangles once its puppet is gone, while the entry itself stays in the
    // list.
    std::vector<puppet_test::recording_body_t*> bodies_;
    std::vector<std::wstring> names_;
    service_log_t log_;
};

} // namespace actor_test
