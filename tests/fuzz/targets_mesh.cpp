// Decoders of the model and field texts: the game's extras inside X files (whole files and the
// single data objects), the material text beside a model, the field's environment text, the
// frame metrics "mainFrame.dat" and the developer's variable declarations ".esc".
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/files/file_load.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/xfile_user_data.h"
#include "script/dialogs/variable_list.h"
#include "tests/fuzz/fuzz.h"
#include "ui/legacy/main_frame.h"

namespace fuzz {

namespace {

std::vector<Bytes> x_file_seeds(const SeedPlaces& places)
{
    std::vector<Bytes> out = read_matching(places.root + "/tests/graphics/data", "*.x");
    for (const char* folder : {"/mesh", "/mesh/map/demo", "/mesh/enemy", "/mesh/obj", "/mesh/effect"})
        for (Bytes& b : read_matching(places.data + folder, "*.x"))
            out.push_back(std::move(b));
    return out;
}

// A whole X file read for its material names, base transform and animation events.
int64_t decode_xfile_user_data(const uint8_t* data, size_t size)
{
    XFileUserData out;
    const long result = ReadXFileUserData(data, size, &out);
    if (result < 0)
        return -1;
    size_t names = 0;
    for (const MeshNameRecord& m : out.meshes)
        names += m.materials.size() + m.user_names.size();
    for (const XAnimationEvents& e : out.events)
        if (e.playback > 2)
            fuzz_fail("an animation-events list kept an unknown playback type");
    return int64_t(std::min<size_t>(out.meshes.size() * 1000 + names + out.events.size() * 100000, 10000000));
}

// One data object of the game's templates, laid out with inline strings; the first byte picks
// the template. Nothing read may come from outside the object's bytes.
int64_t decode_xfile_object(const uint8_t* data, size_t size)
{
    if (size == 0)
        return -1;
    const uint8_t kind = data[0] % 3;
    const uint8_t* body = data + 1;
    const size_t body_size = size - 1;
    switch (kind) {
    case 0: {
        std::vector<std::string> names;
        if (!DecodeMaterialNames(body, body_size, XFileStringLayout::inline_text, body_size, &names))
            return -1;
        size_t text = 0;
        for (const std::string& n : names)
            text += n.size();
        if (text > body_size)
            fuzz_fail("material names hold more text than the object");
        return int64_t(std::min<size_t>(names.size(), 1000));
    }
    case 1: {
        XAnimationEvents events;
        if (!DecodeAnimationEvents(body, body_size, XFileStringLayout::inline_text, body_size, &events))
            return -1;
        if (events.playback > 2)
            fuzz_fail("an unknown playback type was accepted");
        if (events.events.size() * 12 > body_size || events.animation.size() > body_size)
            fuzz_fail("the events hold more than the object");
        return 2000 + int64_t(std::min<size_t>(events.events.size(), 1000));
    }
    default: {
        float transform[9];
        if (!DecodeBaseTransform(body, body_size, transform))
            return -1;
        if (body_size < sizeof transform)
            fuzz_fail("a short base transform was accepted");
        return 4000;
    }
    }
}

std::vector<Bytes> seeds_xfile_object(const SeedPlaces&)
{
    std::vector<Bytes> out;
    // A material-name list, an events list and a base transform, each with its kind byte.
    Bytes names{0, 2, 0, 0, 0};
    for (const char* n : {"skin", "face"})
        names.insert(names.end(), n, n + std::strlen(n) + 1);
    out.push_back(names);
    Bytes events{1};
    for (const char* n : {"ATTACK"})
        events.insert(events.end(), n, n + std::strlen(n) + 1);
    const uint32_t fields[] = {1, 2, 0, 0, 5, 30, 1, 7};
    for (uint32_t v : fields)
        for (int i = 0; i < 4; ++i)
            events.push_back(uint8_t(v >> (8 * i)));
    out.push_back(events);
    Bytes transform{2};
    const float t[9] = {1, 1, 1, 0, 90, 0, 0, 0.5f, 0};
    const auto* raw = reinterpret_cast<const uint8_t*>(t);
    transform.insert(transform.end(), raw, raw + sizeof t);
    out.push_back(transform);
    return out;
}

std::vector<Bytes> text_seeds(const SeedPlaces& places, bool environment)
{
    std::vector<Bytes> out;
    for (const std::string& folder : {places.data + "/mesh/map/demo", places.data + "/mesh",
                                      places.data + "/mesh/enemy", places.root + "/tests/graphics/field/data"})
        for (Bytes& b : read_matching(folder, "*.txt")) {
            const std::string head(b.begin(), b.begin() + std::min<size_t>(b.size(), 200));
            const bool is_environment = head.find("@material") == std::string::npos &&
                                        head.find("@texture") == std::string::npos;
            if (is_environment == environment)
                out.push_back(std::move(b));
        }
    return out;
}

// The material text: every entry it keeps can be found again by its kind and name.
int64_t decode_material_text(const uint8_t* data, size_t size)
{
    CXFileExtend reader;
    const bool ok = reader.Parse(data, size);
    for (const SXFileMaterialEntry& e : reader.entries)
        if (e.kind != 0 && !reader.FindEntry(e.kind, e.name.c_str()))
            fuzz_fail("a kept material entry cannot be found by its name");
    if (!ok)
        return -1;
    return int64_t(std::min<size_t>(reader.entries.size(), 1000));
}

std::vector<Bytes> seeds_material_text(const SeedPlaces& places) { return text_seeds(places, false); }

// The environment text: whatever it accepts leaves the camera and perspective finite.
int64_t decode_environment_text(const uint8_t* data, size_t size)
{
    SFieldSetting record;
    if (!ParseFieldSetting(record, data, size))
        return -1;
    const float checked[] = {record.camera.yaw, record.camera.pitch, record.camera.distance,
                             record.perspective.fov, record.perspective.zNear, record.perspective.zFar};
    for (float v : checked)
        if (!std::isfinite(v))
            fuzz_fail("an accepted environment text left a camera value that is not finite");
    return int64_t(record.fogEnable) + 2 * int64_t(record.specularEnable != 0) + 4 * int64_t(record.bgForm & 3);
}

std::vector<Bytes> seeds_environment_text(const SeedPlaces& places) { return text_seeds(places, true); }

// The frame metrics: accepted exactly when the file has sixteen 32-bit values; a refused file
// leaves zeros.
int64_t decode_main_frame(const uint8_t* data, size_t size)
{
    MainFrameMetrics metrics;
    const bool ok = ParseMainFrame(data, size, metrics);
    if (ok != (size == sizeof(MainFrameMetrics)))
        fuzz_fail("the frame metrics were judged by something other than their size");
    if (!ok) {
        const MainFrameMetrics zero{};
        if (std::memcmp(&metrics, &zero, sizeof zero) != 0)
            fuzz_fail("refused frame metrics were not cleared");
        return -1;
    }
    return 1;
}

std::vector<Bytes> seeds_main_frame(const SeedPlaces& places)
{
    std::vector<Bytes> out = read_matching(places.data + "/data", "mainFrame.dat");
    if (out.empty())
        out.push_back(Bytes(sizeof(MainFrameMetrics), 1));
    return out;
}

// The variable declarations: a file in any encoding, decoded and parsed after the heading; every
// row kept has a name.
int64_t decode_variables(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return -1;
    const std::wstring text = DecodeTextBytes(L"fuzz.esc", data, uint32_t(size), 65001, nullptr);
    const std::vector<VariableDeclaration> rows = ParseVariableDeclarations(text, L"Global variable index");
    for (const VariableDeclaration& row : rows)
        if (row.name.empty())
            fuzz_fail("a declaration without a name was kept");
    return rows.empty() ? -1 : int64_t(std::min<size_t>(rows.size(), 1000));
}

std::vector<Bytes> seeds_variables(const SeedPlaces& places)
{
    std::vector<Bytes> out = read_matching(places.data + "/script", "*.esc");
    for (Bytes& b : read_matching(places.root + "/tests/script/data", "*.esc"))
        out.push_back(std::move(b));
    const char text[] = "\xEF\xBB\xBFGlobal variable index\r\nflag_a // the first flag\r\ncount\r\nend\r\n";
    out.emplace_back(text, text + sizeof text - 1);
    return out;
}

const Registrar xfile_user_data{{"xfile_user_data", decode_xfile_user_data, x_file_seeds, nullptr}};
const Registrar xfile_object{{"xfile_object", decode_xfile_object, seeds_xfile_object, nullptr}};
const Registrar material_text{{"material_text", decode_material_text, seeds_material_text, nullptr}};
const Registrar environment_text{{"environment_text", decode_environment_text, seeds_environment_text, nullptr}};
const Registrar main_frame{{"main_frame", decode_main_frame, seeds_main_frame, nullptr}};
const Registrar variables{{"variables", decode_variables, seeds_variables, nullptr}};

} // namespace

} // namespace fuzz
