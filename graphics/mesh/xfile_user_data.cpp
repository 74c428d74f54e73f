// The user-data pass over an X file and the decoders of the game's data objects.
#include "graphics/mesh/xfile_user_data.h"

#include <windows.h>
#include <d3dx9.h>
#include <d3dx9xof.h>

#include <cstring>
#include <mutex>

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/com_ref.h"
#include "graphics/mesh/xfile_templates.h"

namespace {

// Walks an X file image and gathers mesh material names, a base transform and animation events
// into one XFileUserData. ReadXFileUserData registers the templates and gives each top-level
// object to Pass::visit, which recurses through frames, meshes and material lists and passes the
// game's own objects, locked, to the decoders. The decoders need the string layout that a single
// probe of the library found. Failures take two routes: a malformed object sets Pass::error and
// ends the walk, while D3DX errors travel as return values. Names go to the record opened last, so
// the visiting order matters.
constexpr long kNoMoreObjects = static_cast<long>(0x88760393); // D3DXFERR_NOMOREOBJECTS
// Frames nest; a file that nests deeper than this is not a model of the game.
constexpr int kMaxDepth = 64;

void log_failure(const char* tag, long hr)
{
    debug_printf("%s: %s", tag, GetHResultText(hr));
}

// Assembles the value byte by byte, lowest first, because a number after inline text can start at
// any address: 07 00 00 00 gives 7.
uint32_t read_u32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads one STRING member at *offset; advances past it. False when it does not lie inside the
// data (inline) or the text it points at is longer than max_string (pointer).
bool read_string(const unsigned char* data, size_t size, size_t* offset, XFileStringLayout layout, size_t max_string,
                 std::string* out)
{
    // Guards the subtraction below against wrapping. Callers stop at the first false, since the
    // offset may already have moved by then.
    if (*offset > size)
        return false;
    const size_t left = size - *offset;
    if (layout == XFileStringLayout::inline_text) {
        const void* end = std::memchr(data + *offset, 0, left);
        if (end == nullptr)
            return false;
        // For the bytes "ab" and a zero the length is 2 and the offset advances by 3, past the
        // terminator.
        const size_t length = static_cast<const unsigned char*>(end) - (data + *offset);
        out->assign(reinterpret_cast<const char*>(data + *offset), length);
        *offset += length + 1;
        return true;
    }
    if (layout != XFileStringLayout::pointer || left < sizeof(const char*))
        return false;
    const char* text = nullptr;
    std::memcpy(&text, data + *offset, sizeof text);
    *offset += sizeof text;
    if (text == nullptr) {
        out->clear();
        return true;
    }
    // Looks at one character more than allowed, so a result above max_string means too long
    // without scanning further.
    const size_t length = strnlen(text, max_string + 1);
    if (length > max_string)
        return false;
    out->assign(text, length);
    return true;
}

std::string object_name(ID3DXFileData* object, size_t limit)
{
    SIZE_T length = 0;
    // The reported length includes the terminator, so 1 or less means unnamed. A name longer than
    // the limit is likewise returned as empty.
    if (FAILED(object->GetName(nullptr, &length)) || length <= 1 || length > limit + 1)
        return {};
    std::string name(length, '\0');
    if (FAILED(object->GetName(name.data(), &length)))
        return {};
    name.resize(strnlen(name.c_str(), name.size()));
    return name;
}

// State of one walk. file_size doubles as the limit for names and pointed-to strings; only the
// first failure and its tag are kept.
struct Pass {
    XFileUserData* out;
    size_t file_size;
    XFileStringLayout layout;
    long error = S_OK;
    const char* error_tag = nullptr;

    void fail(const char* tag)
    {
        if (error == S_OK) {
            error = E_FAIL;
            error_tag = tag;
        }
    }

    // Calls f(data, size) with the object's locked data.
    template <class F>
    bool with_data(ID3DXFileData* object, F&& f)
    {
        SIZE_T size = 0;
        const void* data = nullptr;
        if (FAILED(object->Lock(&size, &data)))
            return false;
        // The bytes are valid only until Unlock, so f must copy whatever it wants to keep.
        const bool ok = data != nullptr && f(data, static_cast<size_t>(size));
        object->Unlock();
        return ok;
    }

    long visit_children(ID3DXFileData* object, int depth, bool in_mesh)
    {
        SIZE_T count = 0;
        long hr = object->GetChildren(&count);
        for (SIZE_T i = 0; SUCCEEDED(hr) && i < count && error == S_OK; ++i) {
            ComRef<ID3DXFileData> child;
            hr = object->GetChild(i, child.put());
            if (SUCCEEDED(hr))
                hr = visit(child.get(), depth + 1, in_mesh, false);
        }
        // Running out of objects is a normal end, not an error for the parent.
        return hr == kNoMoreObjects ? S_OK : hr;
    }

    long visit(ID3DXFileData* object, int depth, bool in_mesh, bool top_level)
    {
        // Top-level objects have depth 0, so depth 64 is still accepted and 65 fails. S_OK is
        // returned because the failure is carried in error, which stops the loops.
        if (depth > kMaxDepth) {
            fail("AllocateHierarchy::LoadMaterialNames");
            return S_OK;
        }
        GUID type{};
        long hr = object->GetType(&type);
        if (FAILED(hr))
            return hr;
        if (IsEqualGUID(type, TID_XMesh)) {
            MeshNameRecord record;
            record.name = object_name(object, file_size);
            // Pushed before the children are visited, so that their materials land in this record.
            out->meshes.push_back(std::move(record));
            return visit_children(object, depth, true);
        }
        if (IsEqualGUID(type, TID_XMaterial)) {
            std::string name = object_name(object, file_size);
            auto& last = out->meshes.back();
            last.materials.push_back(std::move(name));
            const auto& first = out->meshes.front();
            // An unnamed material of a mesh borrows the name of the top-level material of its index.
            const size_t index = last.materials.size() - 1;
            // If the first record holds "wood" and "iron", an unnamed second material of a later
            // mesh becomes "iron". The first record itself never borrows.
            if (last.materials.back().empty() && &first != &last && first.materials.size() >= last.materials.size())
                last.materials.back() = first.materials[index];
            return S_OK;
        }
        if (IsEqualGUID(type, TID_XFrame) || IsEqualGUID(type, TID_XMeshMaterialList))
            return visit_children(object, depth, in_mesh);
        if (in_mesh && IsEqualGUID(type, TID_XMeshMaterialName)) {
            auto& last = out->meshes.back();
            std::vector<std::string> names;
            if (!with_data(object, [&](const void* d, size_t n) {
                    return DecodeMaterialNames(d, n, layout, file_size, &names);
                })) {
                fail("D3DObjLoadUserData::LoadMeshChildData");
                return S_OK;
            }
            // Set even when the decoded list is empty; a second such object in the same mesh
            // replaces the first one's names.
            last.has_user_names = true;
            last.user_names = std::move(names);
            return S_OK;
        }
        if (top_level && IsEqualGUID(type, TID_XBaseTransform)) {
            if (!with_data(object, [&](const void* d, size_t n) { return DecodeBaseTransform(d, n, out->base_transform); }))
                fail("D3DObjLoadUserData::LoadTopLevelData");
            else
                out->has_base_transform = true;
            return S_OK;
        }
        if (top_level && IsEqualGUID(type, TID_XAnimationEvents)) {
            XAnimationEvents events;
            if (!with_data(object, [&](const void* d, size_t n) {
                    return DecodeAnimationEvents(d, n, layout, file_size, &events);
                }))
                fail("D3DObjLoadUserData::LoadTopLevelData");
            else
                out->events.push_back(std::move(events));
            return S_OK;
        }
        // Other types are skipped together with their children, and so are the game's objects
        // found where they are not accepted.
        return S_OK;
    }
};

// Parses a tiny file holding the string "ab" and the number 7, then examines the locked bytes.
// Inline text takes 2 + 1 + 4 = 7 bytes; a pointer takes its own size plus 4, so 8 or 12. The
// sizes cannot be confused, and any other result is unknown.
XFileStringLayout probe_layout()
{
    static const char probe[] = "xof 0303txt 0032\n"
                                "template LayoutProbe { <7C1E9A40-3B52-4D7E-A1C6-0F5E2B9D8A13> STRING text; DWORD value; }\n"
                                "LayoutProbe { \"ab\"; 7; }\n";
    ComRef<ID3DXFile> file;
    if (FAILED(D3DXFileCreate(file.put())))
        return XFileStringLayout::unknown;
    D3DXF_FILELOADMEMORY memory{probe, sizeof probe - 1};
    ComRef<ID3DXFileEnumObject> objects;
    if (FAILED(file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, objects.put())))
        return XFileStringLayout::unknown;
    ComRef<ID3DXFileData> object;
    if (FAILED(objects->GetChild(0, object.put())))
        return XFileStringLayout::unknown;
    SIZE_T size = 0;
    const void* data = nullptr;
    if (FAILED(object->Lock(&size, &data)) || data == nullptr)
        return XFileStringLayout::unknown;
    auto* bytes = static_cast<const unsigned char*>(data);
    XFileStringLayout layout = XFileStringLayout::unknown;
    if (size == 7 && std::memcmp(bytes, "ab\0", 3) == 0 && read_u32(bytes + 3) == 7) {
        layout = XFileStringLayout::inline_text;
    } else if (size == sizeof(const char*) + 4 && read_u32(bytes + sizeof(const char*)) == 7) {
        const char* text = nullptr;
        std::memcpy(&text, bytes, sizeof text);
        // Comparing three characters includes the terminator, so only exactly "ab" matches.
        if (text != nullptr && std::strncmp(text, "ab", 3) == 0)
            layout = XFileStringLayout::pointer;
    }
    object->Unlock();
    return layout;
}

} // namespace

// An unknown result is kept as well. The string reader then refuses every string: material names
// decode to an empty list and animation events fail.
XFileStringLayout ProbeXFileStringLayout()
{
    static std::once_flag once;
    static XFileStringLayout layout = XFileStringLayout::unknown;
    std::call_once(once, [] { layout = probe_layout(); });
    return layout;
}

bool DecodeMaterialNames(const void* data, size_t size, XFileStringLayout layout, size_t max_string,
                         std::vector<std::string>* names)
{
    names->clear();
    if (data == nullptr || size <= 3 || size < 4)
        return false;
    auto* bytes = static_cast<const unsigned char*>(data);
    const uint32_t count = read_u32(bytes);
    size_t offset = 4;
    // The stored count is only an upper limit. A count of 5 over data with two complete names
    // yields those two and still succeeds, and no memory is reserved from the count.
    for (uint32_t i = 0; i < count && offset < size; ++i) {
        std::string name;
        if (!read_string(bytes, size, &offset, layout, max_string, &name))
            break;
        names->push_back(std::move(name));
    }
    return true;
}

bool DecodeAnimationEvents(const void* data, size_t size, XFileStringLayout layout, size_t max_string,
                           XAnimationEvents* out)
{
    if (data == nullptr)
        return false;
    auto* bytes = static_cast<const unsigned char*>(data);
    size_t offset = 0;
    // Filled locally and moved out at the end, so a failure leaves the caller's object untouched.
    XAnimationEvents events;
    if (!read_string(bytes, size, &offset, layout, max_string, &events.animation))
        return false;
    if (size - offset < 8)
        return false;
    events.playback = read_u32(bytes + offset);
    const uint32_t count = read_u32(bytes + offset + 4);
    offset += 8;
    // Dividing avoids the overflow that count * 12 could have: 30 remaining bytes allow two
    // events, so a count of 3 is rejected before anything is allocated.
    if (events.playback > 2 || count > (size - offset) / 12)
        return false;
    events.events.resize(count);
    for (auto& event : events.events) {
        event.time = read_u32(bytes + offset);
        event.kind = read_u32(bytes + offset + 4);
        event.value = read_u32(bytes + offset + 8);
        offset += 12;
    }
    *out = std::move(events);
    return true;
}

bool DecodeBaseTransform(const void* data, size_t size, float out[9])
{
    if (data == nullptr || size < 9 * sizeof(float))
        return false;
    // Takes the first 36 bytes and ignores any beyond them; copying avoids an alignment
    // requirement on the source.
    std::memcpy(out, data, 9 * sizeof(float));
    return true;
}

long ReadXFileUserData(const void* data, size_t size, XFileUserData* out)
{
    *out = XFileUserData{};
    // Guarantees that front() and back() are valid in the pass even when a material comes before
    // any mesh.
    out->meshes.emplace_back();
    Pass pass{out, size, ProbeXFileStringLayout()};

    ComRef<ID3DXFile> file;
    long hr = D3DXFileCreate(file.put());
    if (SUCCEEDED(hr))
        hr = file->RegisterTemplates(kStandardXTemplates, kStandardXTemplatesSize);
    if (SUCCEEDED(hr))
        hr = file->RegisterTemplates(kMeshMaterialNameTemplate, lstrlenA(kMeshMaterialNameTemplate));
    ComRef<ID3DXFileEnumObject> objects;
    if (SUCCEEDED(hr)) {
        D3DXF_FILELOADMEMORY memory{data, size};
        hr = file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, objects.put());
    }
    SIZE_T count = 0;
    if (SUCCEEDED(hr))
        hr = objects->GetChildren(&count);
    for (SIZE_T i = 0; SUCCEEDED(hr) && i < count && pass.error == S_OK; ++i) {
        ComRef<ID3DXFileData> object;
        hr = objects->GetChild(i, object.put());
        if (SUCCEEDED(hr))
            hr = pass.visit(object.get(), 0, false, true);
    }
    // Checked before hr, so a malformed object decides the result. What was collected up to then
    // stays in the output.
    if (pass.error != S_OK) {
        log_failure(pass.error_tag, pass.error);
        return pass.error;
    }
    if (FAILED(hr) && hr != kNoMoreObjects) {
        log_failure("AllocateHierarchy::LoadMaterialNames", hr);
        // S_FALSE counts as success for SUCCEEDED, so a caller that must notice this case has to
        // compare with S_OK.
        return S_FALSE;
    }
    return S_OK;
}
