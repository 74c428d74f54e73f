// Decoders of the battle: the floor's map record of a battle backup, and X-file animation that
// the battle bodies play.
#include <string>

#include "battle/floor/floor.h"
#include "battle/floor/rogue_map.h"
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
const Registrar x_animation{{"x_animation", decode_x_animation, seeds_x_animation, nullptr}};

} // namespace

} // namespace fuzz
