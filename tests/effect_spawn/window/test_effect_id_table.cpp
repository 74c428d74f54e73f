// Every effect id of the spawner against its row of tests/effect_spawn/fixtures/effect_ids.txt:
// whether it hands back its lasting effect, the effect classes it makes itself and the sounds it
// plays itself (at once, or waiting for their delay).
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_sound.h"
#include "effect_spawn/spawn_effect.h"
#include "tests/support/test_paths.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

struct sound_t {
    std::wstring name;
    double delay = 0.0;
};

struct row_t {
    int id = 0;
    bool returns = false;
    std::vector<std::string> classes;
    std::vector<sound_t> sounds;
};

std::vector<row_t> read_rows()
{
    std::vector<row_t> rows;
    std::istringstream lines(
        marovel::test::read_file_bytes(marovel::test::source_path(L"tests/effect_spawn/fixtures/effect_ids.txt")));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        row_t row;
        const size_t bar = line.find('|');
        std::istringstream head(line.substr(0, bar));
        std::string returns;
        head >> row.id >> returns;
        row.returns = returns == "R";
        for (std::string c; head >> c;)
            row.classes.push_back(c);
        std::istringstream tail(bar == std::string::npos ? std::string() : line.substr(bar + 1));
        for (std::string s; tail >> s;) {
            sound_t sound;
            const size_t at = s.find('@');
            const std::string name = s.substr(0, at);
            sound.name.assign(name.begin(), name.end());
            if (at != std::string::npos)
                sound.delay = std::stod(s.substr(at + 1));
            row.sounds.push_back(sound);
        }
        rows.push_back(row);
    }
    return rows;
}

// The type names of every live effect and billboard, and of the effect handed back (which may come
// back unregistered, its caller's to register).
std::vector<std::string> live_type_names(const CEffect* back)
{
    std::vector<std::string> names;
    for (CEffect* e : effect_test::all_effects_of<CEffect>())
        names.push_back(typeid(*e).name());
    for (CBillboard* b : effect_test::live_billboard_list_all())
        names.push_back(typeid(*b).name());
    if (back)
        names.push_back(typeid(*back).name());
    return names;
}

bool made(const std::vector<std::string>& names, const std::string& name)
{
    // A type name holds each part of a class's name behind its length.
    const std::string key = std::to_string(name.size()) + name;
    for (const auto& n : names)
        if (n.find(key) != std::string::npos)
            return true;
    return false;
}

bool played(const sound_t& sound)
{
    if (sound.delay <= 0.0)
        return g_effectSoundBlocks.count(sound.name) != 0;
    for (const CSoundEffect* s : effect_test::all_effects_of<CSoundEffect>())
        if (s->m_name == sound.name && std::fabs(-s->m_elapsed - sound.delay) < 1e-6)
            return true;
    return false;
}

// Where the game hands back otherwise than a row says (docs/names.md gives why): a still cut-in
// never ends by itself, so its caller is handed it to take it off; these builders make no lasting
// effect of their own, so there is nothing to hand back.
const std::set<int> kStillCutIns = {410, 562, 563, 612, 678};
const std::set<int> kBuildersWithoutALastingEffect = {134, 136, 138, 139, 145, 154, 155, 156};

bool hands_back(const row_t& row)
{
    if (kStillCutIns.count(row.id))
        return true;
    if (kBuildersWithoutALastingEffect.count(row.id))
        return false;
    return row.returns;
}

using EffectIdTable = effect_test::EffectTest;

TEST_F(EffectIdTable, EveryIdMakesItsClassesAndSoundsAndReturnsAsItsRowSays)
{
    const std::vector<row_t> rows = read_rows();
    ASSERT_EQ(rows.size(), 737u);
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.id);
        ResetEffectEngine();
        xorshift128_state = {1, 2, 3, 4};
        EffectSpawnRequest r;
        r.id = row.id;
        r.scale = 1.0f;
        r.target[0] = 10.0f;
        const CEffect* back = SpawnEffectById(r);
        EXPECT_EQ(back != nullptr, hands_back(row));
        const std::vector<std::string> names = live_type_names(back);
        for (const std::string& c : row.classes)
            EXPECT_TRUE(made(names, c)) << c;
        for (const sound_t& s : row.sounds)
            EXPECT_TRUE(played(s)) << std::string(s.name.begin(), s.name.end()) << " at " << s.delay;
    }
}

} // namespace
