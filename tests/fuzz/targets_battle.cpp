// Decoders of the battle: the floor's map record of a battle backup, the checks a saved battle's
// snapshot passes before anything is restored, and X-file animation that the battle bodies play.
#include <string>

#include "battle/floor/floor.h"
#include "battle/floor/rogue_map.h"
#include "battle/system/battle_restore.h"
#include "foundation/tlib/value_encoder.h"
#include "graphics/mesh/anim_controller.h"
#include "tests/fuzz/fuzz.h"

namespace fuzz {

namespace {

using namespace tovel::stratum;

// The floor map: a refused record leaves the floor as it was; an accepted one backs up to a
// record that restores to the same floor.
int64_t decode_floor_map(const uint8_t* data, size_t size)
{
    implement_t floor(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 10, 10); });
    const std::string before = floor.dump_floor();
    if (!floor.restore_map(data, size)) {
        if (floor.dump_floor() != before)
            fuzz_fail("a refused map record changed the floor");
        return -1;
    }
    const Bytes record = floor.backup_map();
    implement_t again(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 10, 10); });
    if (!again.restore_map(record.data(), record.size()))
        fuzz_fail("the backed-up map record is refused");
    if (again.dump_floor() != floor.dump_floor())
        fuzz_fail("the backed-up map record restores another floor");
    return int64_t(floor.width()) * 1000 + floor.height();
}

std::vector<Bytes> seeds_floor_map(const SeedPlaces&)
{
    std::vector<Bytes> out;
    for (uint32_t n : {3u, 7u}) {
        implement_t floor(nullptr, nullptr, [n](ROGUE::CRogueMap& map) {
            xorshift128_t s{n * 2654435761u + 1u, 362436069u ^ n, 521288629u + n, 88675123u};
            CreateRogueMap(map, 5, &s);
        });
        floor.reveal_all();
        out.push_back(floor.backup_map());
    }
    implement_t plain(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 6, 4); });
    out.push_back(plain.backup_map());
    return out;
}

// A saved battle's snapshot: refused bytes leave no root; accepted ones are an object within the
// limits, and the checks before a restore answer for any object.
int64_t decode_battle_snapshot(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    packed_value_t root;
    const std::string why = tovel::battle::decode_snapshot(bytes, root);
    if (!why.empty()) {
        if (!root.is_empty())
            fuzz_fail("a refused snapshot left a root");
        return -1;
    }
    if (!root.is_object())
        fuzz_fail("an accepted snapshot is not an object");
    return tovel::battle::snapshot_fault(root).empty() ? 1 : 2;
}

// Snapshots as a battle stores them: general counters, a unit on a floor of rank 3, a floor object
// and the floor's seeds.
std::vector<Bytes> seeds_battle_snapshot(const SeedPlaces& places)
{
    std::vector<Bytes> out;
    for (int units : {0, 1, 2}) {
        encoder_t root = encoder_create_object(true);
        encoder_put_key(root, "general");
        {
            encoder_t general = pack_begin_array(root);
            for (int32_t v : {0, 0, 0, 0, 4})
                pack_int(general, v);
        }
        encoder_put_key(root, "stratum");
        {
            encoder_t stratum = pack_begin_object(root);
            encoder_put_key(stratum, "type");
            pack_int(stratum, 1);
            encoder_put_key(stratum, "rank");
            pack_int(stratum, 3);
            encoder_put_key(stratum, "name");
            encoder_put_string(stratum, "plain");
        }
        for (const char* key : {"units", "lowers"}) {
            encoder_put_key(root, key);
            encoder_t list = pack_begin_array(root);
            for (int i = 0; i < units; ++i) {
                encoder_t unit = pack_begin_object(list);
                encoder_put_key(unit, "id");
                pack_int(unit, 0x10000001 + i);
                encoder_put_key(unit, "x");
                pack_int(unit, 2 + i);
                encoder_put_key(unit, "hp");
                pack_float(unit, 12.5f);
            }
        }
        const uint8_t seeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
        encoder_put_key(root, "seeds");
        encoder_put_binary(root, seeds, seeds + sizeof seeds);
        out.push_back(encoder_finish(root));
    }
    for (Bytes& b : read_matching(places.data + "/data", "btRange.dat"))
        out.push_back(std::move(b));
    return out;
}

int64_t decode_x_animation(const uint8_t* data, size_t size)
{
    long result = 0;
    std::unique_ptr<MeshAnimController> controller = LoadMeshAnimController(data, size, &result, L"fuzz");
    if (!controller)
        return result == 0 ? 0 : -1;
    return 1;
}

std::vector<Bytes> seeds_x_animation(const SeedPlaces& places)
{
    return read_matching(places.root + "/tests/graphics/data", "*.x");
}

const Registrar floor_map{{"floor_map", decode_floor_map, seeds_floor_map, nullptr}};
const Registrar battle_snapshot{{"battle_snapshot", decode_battle_snapshot, seeds_battle_snapshot, nullptr}};
const Registrar x_animation{{"x_animation", decode_x_animation, seeds_x_animation, nullptr}};

} // namespace

} // namespace fuzz
