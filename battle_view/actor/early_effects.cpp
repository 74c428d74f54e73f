// The battle's effects made as the battle is made.
#include "battle_view/actor/early_effects.h"

#include <algorithm>
#include <cstring>

#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle_view/actor/effect_tables.h"
#include "effect/visual2/smoke_test.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/resources.h"
#include "effect_spawn/spawn_effect.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"
#include "foundation/platform/random.h"

namespace tovel::Interface {

namespace {

// The numbers the HUD's pop-ups spawn: a miss, healing and damage.
constexpr std::int32_t kPopupIds[] = {709, 712, 713};

// Far below the floor: nothing the camera shows.
constexpr float kUnseen[3] = {0.0f, -1000.0f, 0.0f};

long silent_player(const wchar_t*, int) { return 0; }

// Puts the program's random state, the effect sound player and the resource keeper back.
class early_scope_t {
public:
    explicit early_scope_t(EffectResources& keep)
        : random_(xorshift128_state), player_(GetEffectSoundPlayer()), keeper_(GetEffectResourceKeeper()),
          spawn_class_(g_effectMask2Spawn)
    {
        SetEffectSoundPlayer(&silent_player);
        SetEffectResourceKeeper(&keep);
    }
    ~early_scope_t()
    {
        g_effectMask2Spawn = spawn_class_;
        SetEffectResourceKeeper(keeper_);
        SetEffectSoundPlayer(player_);
        xorshift128_state = random_;
    }
    early_scope_t(const early_scope_t&) = delete;
    early_scope_t& operator=(const early_scope_t&) = delete;

private:
    xorshift128_t random_;
    EffectSoundPlayer player_;
    EffectResources* keeper_;
    bool spawn_class_;
};

// The battle's keeper: the effect resources' keeper while it lives.
struct battle_keeper_t {
    EffectResources resources;
    ~battle_keeper_t()
    {
        if (GetEffectResourceKeeper() == &resources)
            SetEffectResourceKeeper(nullptr);
    }
};

} // namespace

std::vector<std::int32_t> battle_effect_ids()
{
    std::vector<std::int32_t> ids;
    auto add = [&ids](std::int32_t id) {
        if (id > 0 && id <= kEffectIdCount && IsEffectIdWired(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    for (const singlyinf_t& record : singlyinf_table())
        add(record.effect);
    for (const effectinf_t& record : effectinf_table())
        add(record.effect);
    for (std::int32_t id : kPopupIds)
        add(id);
    return ids;
}

early_effects_t make_effects_early(const std::vector<std::function<void()>>& makers, EffectResources& keep)
{
    early_effects_t out;
    const double start = GetClockSeconds();
    const std::size_t textures = keep.textures().size();
    const std::size_t objects = keep.objects().size();
    // The effects live before: the early ones are those that were not.
    std::vector<CEffect*> before(g_effectSlots.entries, g_effectSlots.entries + g_effectSlots.count);
    std::sort(before.begin(), before.end());
    {
        early_scope_t scope(keep);
        for (const auto& maker : makers) {
            maker();
            ++out.effects;
        }
        // Their first update without time: what an effect makes then (a number's digits) loads
        // its pictures too. Twice, for what the first made.
        for (int round = 0; round < 2; ++round) {
            for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
                CEffect* effect = g_effectSlots.entries[i];
                if (effect && !(effect->m_flags & EFFECT_KEEP) && !std::binary_search(before.begin(), before.end(), effect))
                    UpdateEffect(effect);
            }
        }
    }
    // Deleting one may end others (children it owns): the table is read anew each time.
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        CEffect* effect = g_effectSlots.entries[i];
        if (effect && !std::binary_search(before.begin(), before.end(), effect))
            delete effect;
    }
    out.textures = keep.textures().size() - textures;
    out.objects = keep.objects().size() - objects;
    out.seconds = GetClockSeconds() - start;
    return out;
}

std::shared_ptr<void> make_battle_effects_early()
{
    auto keeper = std::make_shared<battle_keeper_t>();
    std::vector<std::function<void()>> makers;
    for (std::int32_t id : battle_effect_ids()) {
        makers.push_back([id] {
            g_effectMask2Spawn = true;
            EffectSpawnRequest request = ScaledSpawnRequest(id, kUnseen, 1.0f, nullptr);
            request.param1 = 1.0f;
            if (CEffect* made = SpawnEffectById(request); made && !(made->m_flags & EFFECT_REGISTERED))
                delete made;
        });
    }
    makers.push_back([] {
        g_effectMask2Spawn = true;
        SpawnSmokeCloud(kUnseen, 1.0f);
    });
    makers.push_back([] {
        g_effectMask2Spawn = true;
        SpawnSmokeBurstDefault(kUnseen, 1.0f);
    });
    const early_effects_t made = make_effects_early(makers, keeper->resources);
    debug_printf("battle view: %zu effects made early, %zu textures and %zu models kept for the battle, %.1f ms",
                 made.effects, made.textures, made.objects, made.seconds * 1000.0);
    // From now on every effect resource the battle loads stays with it too.
    SetEffectResourceKeeper(&keeper->resources);
    return keeper;
}

void install_battle_effects_early()
{
    battle::add_battle_created_step(
        [](battle::system_t& battle) { battle.kept_for_battle.push_back(make_battle_effects_early()); });
}

} // namespace tovel::Interface
