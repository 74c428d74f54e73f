// The game's extras inside an X file, read in a pass over the file before its hierarchy is
// loaded: the material names of each mesh (from the Material objects and from the game's own
// MeshMaterialName objects), the model's base transform and the animation-events lists.
//
// The pass enumerates the file with ID3DXFile. How a D3DX build hands out STRING members of
// locked data differs (inline text, or a pointer to text it keeps), so the decoders take the
// layout the running library uses (XFileStringLayout). Every count and string read from a data
// object is checked against the bytes the object holds; a string the library hands out by
// pointer may be no longer than the file itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The material names of one mesh, in file order. The first record of a pass has an empty name
// and collects the materials that stand outside any mesh.
struct MeshNameRecord {
    std::string name;
    std::vector<std::string> materials;
    // Names of the mesh's MeshMaterialName object (only when it had one): they win over the
    // names of the Material objects.
    bool has_user_names = false;
    std::vector<std::string> user_names;
};

// One event of an animation set as the file stores it: the time in the set's source ticks,
// the kind (0 = a sound "se%03d" of that number; other kinds go to the object's event callback)
// and its value.
struct XAnimationEvent {
    uint32_t time = 0;
    uint32_t kind = 0;
    uint32_t value = 0;
};

struct XAnimationEvents {
    std::string animation;  // the animation set's name
    uint32_t playback = 0;  // D3DXPLAYBACK_TYPE: 0 loop, 1 once, 2 ping-pong
    std::vector<XAnimationEvent> events;
};

struct XFileUserData {
    std::vector<MeshNameRecord> meshes;
    bool has_base_transform = false;
    // Scale x, y, z; rotation x, y, z in degrees; translation x, y, z.
    float base_transform[9] = {};
    std::vector<XAnimationEvents> events;
};

enum class XFileStringLayout { inline_text, pointer, unknown };

// How the loaded D3DX library lays out STRING members of locked data (probed once).
XFileStringLayout ProbeXFileStringLayout();

// Decoders of one locked data object. max_string is the longest string a pointer may lead to.
// MeshMaterialName: a 32-bit count, then up to that many names, read while the data lasts.
// False (nothing stored) with 3 bytes or fewer.
bool DecodeMaterialNames(const void* data, size_t size, XFileStringLayout layout, size_t max_string,
                         std::vector<std::string>* names);
// Animation events: the set's name, the playback type, the count and the events. False when
// anything lies outside the data or the playback type is unknown.
bool DecodeAnimationEvents(const void* data, size_t size, XFileStringLayout layout, size_t max_string,
                           XAnimationEvents* out);
// Base transform: nine 32-bit floats. False when fewer bytes are there.
bool DecodeBaseTransform(const void* data, size_t size, float out[9]);

// The pass over a whole file image. Fails (after logging "%s: %s" with the tag
// "AllocateHierarchy::LoadMaterialNames" or "D3DObjLoadUserData::...") when a data object of
// the game's templates is malformed; a file D3DX cannot enumerate is logged and gives S_FALSE
// with whatever was collected.
long ReadXFileUserData(const void* data, size_t size, XFileUserData* out);
