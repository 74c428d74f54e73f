// The "btActor" table, the body maker, hidden bodies for preloading and the state motion table.
#include "battle_view/actor/actor_info.h"

#include <windows.h>
#include <shlwapi.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "engine/core/has_3d.h"
#include "foundation/strings/string_cast.h"
#include "puppet/face_build.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

namespace {

// Counts the terminator, so the longest path that fits has 259 characters.
constexpr std::size_t path_capacity = 260;

puppet_maker_t default_maker()
{
    return [](core::has_3d_t* layer3d, char kind, const wide_text_t& name, float scale, int body_option,
              bool unregistered) {
        return std::make_shared<puppet::puppet_t>(layer3d, kind, name, scale, body_option, unregistered);
    };
}

// A field filled to its last byte has no terminator. A model name of 32 letters gives all 32 and
// does not run on into the start motion behind it.
std::string bounded(const char* field, std::size_t size)
{
    const void* end = std::memchr(field, 0, size);
    return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

// Only a to z change, whatever the locale; accented letters stay as they are.
wide_text_t upper(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        if (c >= L'a' && c <= L'z')
            c = wchar_t(c - L'a' + L'A');
    return make_shared_wstring(out);
}

// Face 2 falls back to face 0 and face 4 to face 3.
const std::shared_ptr<const puppet::face_t::fallback_table_t>& face_fallbacks()
{
    // Built on the first call and then shared by every face made here.
    static const auto table = std::make_shared<const puppet::face_t::fallback_table_t>(
        puppet::face_t::fallback_table_t{{2, {0}}, {4, {3}}});
    return table;
}

} // namespace

actorinf_table_t& actorinf_table()
{
    static actorinf_table_t table(L"btActor");
    return table;
}

const actorinf_t* find_actorinf(std::int32_t id) { return actorinf_table().find(id); }

std::string record_model_name(const actorinf_t& record) { return bounded(record.model_name, sizeof record.model_name); }
std::string record_start_motion(const actorinf_t& record)
{
    return bounded(record.start_motion, sizeof record.start_motion);
}

// Returns the stored maker by reference, so assigning to the result replaces it for all later
// make_puppet calls.
puppet_maker_t& puppet_maker()
{
    static puppet_maker_t maker = default_maker();
    return maker;
}

std::shared_ptr<puppet::puppet_t> make_puppet(core::has_3d_t* layer3d, char kind, const wide_text_t& name, float scale,
                                              int body_option, bool unregistered)
{
    // An emptied maker is refilled with the default, since calling an empty std::function throws.
    auto& maker = puppet_maker();
    if (!maker)
        maker = default_maker();
    return maker(layer3d, kind, name, scale, body_option, unregistered);
}

wide_text_t make_actor_model_path(const actorinf_t& record)
{
    const std::string narrow = record_model_name(record);
    const auto wide = string_cast_t<wchar_t, char>::cast(narrow.c_str(), int(narrow.size()));
    // Only a negative value selects OBJ; zero and positive values select ENEMY. Effect records use
    // the same field as their first parameter, but they never reach this function.
    const wchar_t* folder = record.folder_sign < 0.0f ? L"OBJ" : L"ENEMY";
    std::wstring path = std::wstring(folder) + L"\\" + std::wstring(wide.c_str(), std::size_t(wide.length()));
    // Refusing long paths here also guarantees that the input fits what PathCanonicalizeW accepts.
    if (path.size() >= path_capacity)
        return {};
    // The test looks at the name, not the joined path. With folder OBJ, the name ..\PROPS\BOX
    // joins to OBJ\..\PROPS\BOX and ends as PROPS\BOX.
    if (narrow.rfind("..", 0) == 0) {
        wchar_t canonical[path_capacity] = {};
        if (!PathCanonicalizeW(canonical, path.c_str()))
            return {};
        const wchar_t* p = canonical;
        // Resolving the parent step can leave a leading backslash, which would make the path
        // rooted instead of relative.
        while (*p == L'\\')
            ++p;
        path = p;
    }
    return upper(path);
}

wide_text_t make_actor_sprite_name(const actorinf_t& record)
{
    if (record.kind == 'S' && record.number == -1) {
        static const wide_text_t item = make_shared_wstring(L"BATTLE\\ITEM");
        return item;
    }
    wchar_t buffer[path_capacity];
    // The number is padded to at least three digits: 7 gives UNIT\CH007, while 1234 keeps all four
    // digits.
    std::swprintf(buffer, path_capacity, L"UNIT\\CH%03d", record.number);
    return make_shared_wstring(buffer);
}

// The record's kind picks the builder: E an effect, M a model, anything else a sprite. The result
// can hold a null or empty puppet, so callers check both before using it.
actor_body_t make_actor_body(core::has_3d_t* layer3d, const actorinf_t& record, bool prerun, float scale, float opacity,
                             bool turn_option, bool registered)
{
    actor_body_t out;
    // The caller's scale multiplies the record's own: 0.5 on a record scaled 2 builds the puppet
    // at 1.
    const float s = scale * record.scale;
    if (record.kind == 'E') {
        // Effects fill an empty handle in place and bypass make_puppet, so a replaced puppet maker
        // does not affect them.
        auto handle = std::make_shared<puppet::puppet_t>();
        puppet::make_effect_puppet(*handle, layer3d, record.number, prerun, 0, s, record.effect_param1(),
                                   record.effect_param2, registered ? 0 : 1);
        out.puppet = handle;
    } else if (record.kind == 'M') {
        const wide_text_t name = make_actor_model_path(record);
        out.puppet = make_puppet(layer3d, 'M', name, s, turn_option ? 0 : 1, !registered);
        if (out.puppet && *out.puppet) {
            puppet::implement_t& p = *out.puppet->get();
            // The blocker gets a weak reference, so this argument does not keep the body alive.
            if (record.flags & actor_flag_light_blocker)
                p.body->add_light_blocker(std::weak_ptr<void>(out.puppet->body));
            // A face is added only if the puppet has none yet and its definition lists faces;
            // without a body model it is skipped.
            if ((record.flags & actor_flag_faces) && !p.face && p.definition && p.definition->faces) {
                CModel* model = p.body->body_model();
                if (model) {
                    wchar_t folder[path_capacity] = {};
                    const std::wstring full(name.c_str(), std::size_t(name.length()));
                    // The buffer starts zeroed and at most 259 characters are copied, so the text
                    // stays terminated. Removing the last part then turns ENEMY\WOLF into ENEMY.
                    wcsncpy(folder, full.c_str(), path_capacity - 1);
                    PathRemoveFileSpecW(folder);
                    p.face = puppet::make_face(make_shared_wstring(folder), p.definition->faces.get(), model,
                                               face_fallbacks());
                }
            }
        }
    } else {
        const wide_text_t name = make_actor_sprite_name(record);
        out.puppet = make_puppet(layer3d, static_cast<char>(record.kind), name, s, turn_option ? 0 : 1, !registered);
    }
    // Opacity 1 pushes no request and leaves out.opacity null. For other values the caller
    // receives the handle and has to keep it with the puppet.
    if (out.puppet && *out.puppet && opacity != 1.0f)
        out.opacity = out.puppet->get()->push_opacity(opacity);
    return out;
}

void keep_load_accelerator(std::vector<std::shared_ptr<void>>& keep)
{
    // Reusing the live accelerator lets several keepers share one; a new one is made only when
    // none is live.
    auto storage = puppet::current_load_accelerator();
    if (!storage)
        storage = puppet::make_load_accelerator();
    keep.push_back(std::move(storage));
}

void install_battle_load_keeper()
{
    // The assignment replaces whatever hook was set before. The accelerator goes into the battle's
    // own list, which holds it from then on.
    battle::battle_created_hook() = [](battle::system_t& battle) { keep_load_accelerator(battle.kept_for_battle); };
}

std::shared_ptr<puppet_pair_t> load_actor_puppet(core::has_3d_t* layer3d, std::int32_t info_id)
{
    const actorinf_t* record = find_actorinf(info_id);
    if (!record)
        return nullptr;
    // The scale is tiny but not zero. Opacity 0 differs from 1, so a request is pushed and its
    // handle travels in the returned pair.
    actor_body_t body = make_actor_body(layer3d, *record, false, 1.17549435e-38f, 0.0f, false, false);
    if (!body.puppet || !*body.puppet)
        return nullptr;
    puppet::implement_t& p = *body.puppet->get();
    p.base_position[0] = 0.0f;
    // Moved far below the floor before the refresh, so that the refresh already works with the
    // hidden position.
    p.base_position[1] = -1000.0f;
    p.base_position[2] = 0.0f;
    p.refresh(0.0);
    return std::make_shared<puppet_pair_t>(body.puppet, body.opacity);
}

// State is unsigned, so a negative number passed in becomes a huge one and gets the empty entry.
actor_state_motion_t actor_state_motion_name(std::uint32_t state)
{
    // The names are built once and copied into each returned entry.
    static const u8string_t stand("STAND"), hungry("HUNGRY"), freeze("FREEZE"), hug("HUG"), damage("DAMAGE"),
        dead("DEAD"), ready("READY"), charge("CHARGE"), cast("CAST"), run("RUN");
    switch (state) {
    case 1: return {stand, 6, false};
    case 2: return {hungry, 7, false};
    case 3: return {hungry, 6, false};
    case 4: return {freeze, 1, false};
    case 5: return {hug, 5, false};
    case 6: return {damage, 0, true};
    case 7: return {dead, 2, true};
    case 8: return {ready, 3, true};
    case 9: return {charge, 3, true};
    case 10: return {cast, 3, true};
    case 111: return {run, 5, false};
    default: break;
    }
    // State 12, for example, gives the same entry as state 6. State 111 was already answered by
    // the switch, so it never reaches this range.
    if (state >= 11 && state <= 110)
        return {damage, 0, true};
    // Callers recognise a state without a motion by the empty name; face stays -1 and forced
    // false.
    return {};
}

} // namespace tovel::Interface
