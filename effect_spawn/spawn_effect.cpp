// Dispatch by effect id, the entry points and the default.
#include "effect_spawn/spawn_effect.h"

#include "effect_spawn/spawn_cases.h"
#include "effect/visual2/smoke_test.h"
#include "foundation/log/debug_log.h"

#include <cstring>
#include <set>

namespace effect_spawn {

// Turns an effect id into a call of its recipe. The entry points fill a request and pass it to
// SpawnEffectById, which looks the id up in a table built on first use and falls back to this
// smoke when the id is out of range or its entry is empty. Fallbacks and default ids go through
// one shared set of logged ids, which lasts until it is reset.
CEffect* SpawnDefaultSmoke(const EffectSpawnRequest& request)
{
    SpawnSmokeTest(request.position, request.scale);
    return nullptr;
}

} // namespace effect_spawn

using namespace effect_spawn;

namespace {

// Ids whose table entries are the default itself.
constexpr int kDefaultIds[] = {110, 112, 113};

const SpawnCaseTable& case_table()
{
    // The lambda runs once, at the first lookup, and the table is constant afterwards. The order
    // matters: a later family overwrites an earlier one's entry for the same id, and the default
    // ids go in last so that no family can replace them.
    static const SpawnCaseTable table = [] {
        SpawnCaseTable t;
        AddGeneralHitCases(t);
        AddProjectileAndHealCases(t);
        AddSpellCases(t);
        AddSkillHitCases(t);
        AddTrapAndColourCases(t);
        AddFurtherHitCases(t);
        AddPopupAndMarkerCases(t);
        AddStatusAndStrikeCases(t);
        AddPillarCases(t);
        AddBattleHitCases(t);
        AddInPlaceAndCutInCases(t);
        AddHeldAndBombCases(t);
        AddFinalVisualCases(t);
        AddHitPartCases(t);
        AddOneClassCases(t);
        AddBuilderRowCases(t);
        for (int id : kDefaultIds)
            t.Set(id, SpawnDefaultSmoke);
        return t;
    }();
    return table;
}

std::set<std::int32_t>& logged_ids()
{
    static std::set<std::int32_t> ids;
    return ids;
}

void log_once(std::int32_t id, const char* why)
{
    // insert reports true for a new id only, so repeats stay quiet until ResetEffectSpawnLog.
    if (logged_ids().insert(id).second)
        debug_printf("SpawnEffectById: effect %d %s; showing the test smoke\n", static_cast<int>(id), why);
}

// One unsigned comparison covers both ends: id 0 becomes 4294967295 and fails, 737 becomes 736 and
// passes.
bool in_table(std::int32_t id) { return static_cast<std::uint32_t>(id - 1) < static_cast<std::uint32_t>(kEffectIdCount); }

} // namespace

CEffect* SpawnEffectById(const EffectSpawnRequest& request)
{
    const std::int32_t id = request.id;
    if (!in_table(id)) {
        log_once(id, "is outside 1..737");
        return SpawnDefaultSmoke(request);
    }
    const SpawnCase recipe = case_table().cases[id - 1];
    if (!recipe) {
        log_once(id, "has no recipe yet");
        return SpawnDefaultSmoke(request);
    }
    if (recipe == SpawnDefaultSmoke)
        log_once(id, "is a default id");
    return recipe(request);
}

EffectSpawnRequest ScaledSpawnRequest(std::int32_t id, const float* position, float scale, const float* target)
{
    EffectSpawnRequest request;
    request.id = id;
    std::memcpy(request.position, position, sizeof request.position);
    // Without a target the request keeps its initial one.
    if (target)
        std::memcpy(request.target, target, sizeof request.target);
    request.scale = scale;
    return request;
}

CEffect* SpawnEffectByIdScaled(std::int32_t id, const float* position, float scale, const float* target)
{
    return SpawnEffectById(ScaledSpawnRequest(id, position, scale, target));
}

CEffect* SpawnEffectByIdUnscaled(std::int32_t id, const float* position)
{
    return SpawnEffectByIdScaled(id, position, 1.0f, nullptr);
}

bool IsEffectIdWired(std::int32_t id) { return in_table(id) && case_table().cases[id - 1] != nullptr; }

void ResetEffectSpawnLog() { logged_ids().clear(); }
