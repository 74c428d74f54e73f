// The test driver's view of the live effects.
#include "effect_engine/effect_probe.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/vertex_mgr.h"
#include "foundation/log/debug_log.h"

namespace {

bool g_passesShown = true;

struct effect_watch_t {
    bool running = false;
    bool placed_only = false;
    // The effects and billboards live as the watch began, less those that went away since (an
    // address may be taken again by a new one).
    std::unordered_set<const void*> before;
    // An effect, or a billboard that stands for the effect that made it.
    const void* watched = nullptr;
    bool drawn_this_frame = false;
    unsigned frames = 0;
    bool reported = false;
};

effect_watch_t g_watch;

std::string class_name(const std::type_info& type)
{
    const char* mangled = type.name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

// The billboards of a manager by the class of effect that made them, in the order first met.
struct made_by_t {
    const std::type_info* maker;
    unsigned count = 0;
    unsigned shown = 0;  // those in front of the camera, summed into x and y
    double x = 0, y = 0;
};

void log_billboard_makers(const CVertexMgr& manager)
{
    std::vector<made_by_t> makers;
    for (const CBillboard* billboard : manager.m_billboards) {
        if (!billboard || !billboard->m_makerClass)
            continue;
        auto it = makers.begin();
        while (it != makers.end() && *it->maker != *billboard->m_makerClass)
            ++it;
        if (it == makers.end())
            it = makers.insert(makers.end(), made_by_t{billboard->m_makerClass});
        ++it->count;
        EffectScreenPoint screen{};
        if (billboard->m_elapsed >= 0 && EffectDrawContext().Project(billboard->m_current.position, screen)) {
            ++it->shown;
            it->x += screen.x;
            it->y += screen.y;
        }
    }
    for (const made_by_t& m : makers) {
        const std::string name = class_name(*m.maker);
        if (m.shown)
            debug_printf("effect:   %u billboards of %s group %d screen %.0f,%.0f", m.count, name.c_str(),
                         int(manager.m_group), m.x / m.shown, m.y / m.shown);
        else
            debug_printf("effect:   %u billboards of %s group %d screen -", m.count, name.c_str(), int(manager.m_group));
    }
}

// A new effect or billboard drawn: the watch takes the first that counts.
void note_drawn(const void* thing, bool placed)
{
    if (!g_watch.running || g_watch.reported)
        return;
    if (!g_watch.watched && !g_watch.before.count(thing) && (!g_watch.placed_only || placed))
        g_watch.watched = thing;
    if (thing == g_watch.watched)
        g_watch.drawn_this_frame = true;
}

void forget(const void* thing)
{
    if (!g_watch.running)
        return;
    g_watch.before.erase(thing);
    // A watched one that ends early hands the watch to the next one that draws.
    if (thing == g_watch.watched && !g_watch.reported) {
        g_watch.watched = nullptr;
        g_watch.frames = 0;
        g_watch.drawn_this_frame = false;
    }
}

} // namespace

std::uint32_t LogLiveEffects()
{
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        const CEffect* effect = g_effectSlots.entries[i];
        if (!effect)
            continue;
        float world[3];
        EffectScreenPoint screen{};
        const std::string name = class_name(typeid(*effect));
        if (effect->WorldPoint(world) && EffectDrawContext().Project(world, screen))
            debug_printf("effect: %s group %d screen %.0f,%.0f", name.c_str(), int(effect->m_group), double(screen.x),
                         double(screen.y));
        else
            debug_printf("effect: %s group %d screen -", name.c_str(), int(effect->m_group));
        ++written;
        if (const auto* manager = dynamic_cast<const CVertexMgr*>(effect))
            log_billboard_makers(*manager);
    }
    return written;
}

void SetEffectPassesShown(bool shown) { g_passesShown = shown; }
bool EffectPassesShown() { return g_passesShown; }

void WatchNextEffect(bool placed_only)
{
    g_watch = effect_watch_t{};
    g_watch.running = true;
    g_watch.placed_only = placed_only;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (g_effectSlots.entries[i])
            g_watch.before.insert(g_effectSlots.entries[i]);
    for (const CVertexMgr* manager : g_vertexMgrs)
        if (manager)
            for (const CBillboard* billboard : manager->m_billboards)
                if (billboard)
                    g_watch.before.insert(billboard);
}

void StopEffectWatch() { g_watch = effect_watch_t{}; }

bool WatchedEffectDrawnFrames(unsigned frames)
{
    if (!g_watch.running || !g_watch.watched)
        return false;
    if (g_watch.drawn_this_frame)
        ++g_watch.frames;
    g_watch.drawn_this_frame = false;
    if (g_watch.reported || g_watch.frames < frames)
        return false;
    g_watch.reported = true;
    return true;
}

void NoteEffectDrawn(const CEffect* effect)
{
    if (!g_watch.running || g_watch.reported)
        return;
    float point[3];
    note_drawn(effect, g_watch.placed_only && effect->WorldPoint(point));
}

void NoteBillboardDrawn(const CBillboard* billboard)
{
    // Only a billboard whose maker stands at a point stands for it; the others are their
    // manager's, which is noted as itself.
    if (billboard->m_makerPlaced)
        note_drawn(billboard, true);
}

void ForgetWatchedEffect(const CEffect* effect) { forget(effect); }
void ForgetWatchedBillboard(const CBillboard* billboard) { forget(billboard); }
