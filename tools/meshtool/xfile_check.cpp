// meshtool check: an X file read back through the game's own readers.
#include "tools/meshtool/xfile_check.h"

#include <windows.h>

#include <cstdio>
#include <map>

#include "graphics/mesh/anim_controller.h"
#include "graphics/mesh/xfile_user_data.h"

namespace meshtool {

namespace {

// The pattern must hold exactly one conversion for a double; format(" %g", 0.5) gives " 0.5".
// Longer results are cut at 63 characters.
std::string format(const char* pattern, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Values other than 0 and 1 all read as "back and forth".
const char* playback_name(unsigned playback)
{
    return playback == 0 ? "loop" : playback == 1 ? "once" : "back and forth";
}

} // namespace

// Reads the same bytes twice, first for the user data and then for the animation controller. On
// failure the reason is appended to the lines gathered so far, so the text may hold both.
bool describe_xfile(const std::string& bytes, std::string* out)
{
    std::string& text = *out;
    text.clear();
    XFileUserData data;
    const long read = ReadXFileUserData(bytes.data(), bytes.size(), &data);
    // S_FALSE is a success code that FAILED would let through, hence the comparison with S_OK.
    if (read != S_OK) {
        text += read == S_FALSE ? "the file cannot be read whole\n" : "the game data in the file is malformed\n";
        return false;
    }
    for (const MeshNameRecord& mesh : data.meshes) {
        if (mesh.name.empty() && mesh.materials.empty())
            continue;
        text += "mesh \"" + mesh.name + "\":";
        for (const std::string& name : mesh.has_user_names ? mesh.user_names : mesh.materials)
            text += " \"" + name + "\"";
        text += "\n";
    }
    if (data.has_base_transform) {
        text += "base transform";
        for (float v : data.base_transform)
            text += format(" %g", v);
        text += "\n";
    }
    // The pointers lead into data.events, which must stay unchanged while the map is used. If two
    // lists name one animation, emplace keeps the first.
    std::map<std::string, const XAnimationEvents*> events;
    for (const XAnimationEvents& list : data.events)
        events.emplace(list.animation, &list);
    HRESULT hr = S_OK;
    auto controller = LoadMeshAnimController(bytes.data(), bytes.size(), &hr, L"meshtool check");
    if (FAILED(hr)) {
        text += "the animation data is malformed\n";
        return false;
    }
    // A null controller with a success code counts as a file without animation sets.
    const unsigned sets = controller ? controller->GetNumAnimationSets() : 0;
    for (unsigned i = 0; i < sets; ++i) {
        MeshAnimSet* set = controller->GetAnimationSet(i);
        const std::string name = set->GetName() ? set->GetName() : "";
        text += "animation " + name + format(": %g ticks a second", set->GetSourceTicksPerSecond()) +
                format(", period %g s, frames", set->GetPeriod());
        for (unsigned a = 0; a < set->GetNumAnimations(); ++a)
            text += std::string(" ") + set->GetAnimationName(a);
        text += "\n";
        const auto found = events.find(name);
        if (found == events.end())
            continue;
        text += std::string("  events, ") + playback_name(found->second->playback) + ":";
        for (const XAnimationEvent& e : found->second->events) {
            char buffer[64];
            if (e.kind == 0)
                std::snprintf(buffer, sizeof buffer, " %u sound se%03u", e.time, e.value);
            else
                std::snprintf(buffer, sizeof buffer, " %u kind %u value %u", e.time, e.kind, e.value);
            text += buffer;
        }
        text += "\n";
        // Matched lists are removed, so what remains after the loop names no set in the file.
        // Those leftovers are printed, but the result is still true.
        events.erase(found);
    }
    for (const auto& left : events)
        text += "events for no animation: " + left.first + "\n";
    return true;
}

} // namespace meshtool
