// Accessories: models attached to a named part of a model body. The field renderer draws and
// animates them like any scene model while they are shown; they show while a token of a show
// event lives and the puppet is visible, and are lit exactly like their body.
#include <windows.h>
#include <d3dx9.h>

#include <cstring>

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/field/field_model.h"
#include "graphics/mesh/d3d_object.h"
#include "puppet/model_body.h"
#include "puppet/parts.h"
#include "puppet/puppet.h"

namespace tovel::puppet {

// Hangs a model on a body part and decides in set_alpha whether it shows. A show event leaves a
// token and an optional offset; set_alpha places the model, checks that a token still lives, and
// derives alpha and the model's flags from that. Animation plays one named clip and then a
// follow-up, driven by the mesh's event callback. The puppet keeps accessories in a vector indexed
// by slot, where a null entry is an empty slot. Model and mesh hold a bare pointer to the
// accessory, so its destructor must detach it.
struct accessory_t::offset_t {
    D3DXMATRIX translation, rotation, scaling;
};

namespace {

int accessory_draw_hook(CModel*, int active, int, int, std::uint32_t, void*, void* data)
{
    auto* self = static_cast<accessory_t*>(data);
    if (self && self->lights)
        self->lights->apply(active != 0, self->saved_lights);
    return 0;
}

// An event without data is taken as the end of the clip; events that carry data are passed over.
void accessory_animation_event(D3DObject*, const char*, const MeshEventData* data, void* user)
{
    if (!data)
        static_cast<accessory_t*>(user)->on_animation_end();
}

void reset_animation(CModel* model)
{
    if (model && model->mesh && model->mesh->HasAnimation())
        model->mesh->ResetAnimation();
}

void log_animation_failure(HRESULT hr, D3DObject* object, const u8string_t& animation)
{
    const wchar_t* object_name = object && !object->name.empty() ? object->name.c_str() : L"(no name)";
    debug_wprintf(L"%S: %S \"%s:%S\"", "D3DObject::SetAnimation", GetHResultText(hr), object_name,
                  animation.empty() ? "(NULL)" : reinterpret_cast<const char*>(animation.c_str()));
}

} // namespace

accessory_t::accessory_t(std::uint32_t slot_, wstring_t name_, bool flag_, std::unique_ptr<locater_t> locater_,
                         std::shared_ptr<light_disabler_t> lights_)
    : slot(slot_), name(std::move(name_)), flag(flag_), locater(std::move(locater_)), lights(std::move(lights_))
{
    // Without a part to hang on no model is loaded, and place, set_alpha and animate then return
    // early.
    if (!locater)
        return;
    model = load_puppet_model(name, flag, flag ? 0x110 : 0);
    if (model) {
        model->drawHook = &accessory_draw_hook;
        model->drawHookData = this;
    }
}

accessory_t::~accessory_t()
{
    if (model) {
        // The callback goes before the reset, so nothing set off by the reset can call into a
        // dying accessory.
        if (model->mesh)
            model->mesh->SetEventCallback(nullptr, nullptr);
        reset_animation(model);
        // The model may outlive the accessory in a cache: no callback, not drawn.
        model->drawHook = nullptr;
        model->drawHookData = nullptr;
        model->flags &= static_cast<std::uint8_t>(~(MODEL_SHOWN | MODEL_ANIMATED));
        model->Release();
    }
}

void accessory_t::show(const float p[3], const float r[3], const float s[3], const std::shared_ptr<std::int32_t>& token)
{
    // Only the tail is pruned. An expired token under a living one stays until that one goes too,
    // so a list that is not empty after this loop has a living token at its end.
    while (!show_tokens.empty() && show_tokens.back().expired())
        show_tokens.pop_back();
    show_tokens.push_back(token);
    if (p[0] == 0 && p[1] == 0 && p[2] == 0 && r[0] == 0 && r[1] == 0 && r[2] == 0 && s[0] == 1 && s[1] == 1 &&
        s[2] == 1) {
        offset.reset();
        return;
    }
    if (!offset)
        offset = std::make_unique<offset_t>();
    D3DXMatrixTranslation(&offset->translation, p[0], p[1], p[2]);
    D3DXMatrixRotationYawPitchRoll(&offset->rotation, r[0], r[1], r[2]);
    D3DXMatrixScaling(&offset->scaling, s[0], s[1], s[2]);
}

void accessory_t::place()
{
    if (!shown || !model || !locater)
        return;
    const D3DXMATRIX& part = *reinterpret_cast<const D3DXMATRIX*>(locater->matrix());
    D3DXMATRIX world = part;
    // Row vectors meet the matrices from left to right, so the scaling also stretches the
    // translation: p = (1, 0, 0) with s = (2, 2, 2) moves the model 2 units, before the rotation
    // and the part's own matrix apply.
    if (offset)
        world = offset->translation * offset->scaling * offset->rotation * part;
    model->SetWorldMatrix(world);
    model->Advance(0.0, nullptr);
    placed = true;
}

void accessory_t::set_alpha(std::int32_t a)
{
    // Works with shown as the last call left it. On the first call with a live token place does
    // nothing and only MODEL_ANIMATED is set; the next call places the model and adds MODEL_SHOWN,
    // so it isn't drawn before it has its matrix.
    place();
    if (!model)
        return;
    bool live = false;
    if (a > 0) {
        while (!show_tokens.empty() && show_tokens.back().expired())
            show_tokens.pop_back();
        live = !show_tokens.empty();
    }
    if (live) {
        shown = true;
    } else {
        a = 0;
        // Only the change from shown to hidden stops the animation; an accessory that is already
        // hidden is left as it is.
        if (shown) {
            shown = false;
            if (model->mesh)
                model->mesh->SetEventCallback(nullptr, nullptr);
            reset_animation(model);
        }
        placed = false;
    }
    if (static_cast<double>(a) != alpha) {
        alpha = a;
        if (model->mesh)
            model->mesh->ForEachMeshContainer(&SetAlphaCallback, reinterpret_cast<void*>(static_cast<intptr_t>(a)));
    }
    std::uint8_t flags = model->flags & static_cast<std::uint8_t>(~(MODEL_SHOWN | MODEL_ANIMATED));
    if (shown)
        flags |= MODEL_ANIMATED;
    if (shown && placed)
        flags |= MODEL_SHOWN;
    model->flags = flags;
}

void accessory_t::animate(const u8string_t& animation, const u8string_t& next)
{
    if (!model || !model->mesh)
        return;
    D3DObject* object = model->mesh;
    // Detached first, so that resetting the old clip can't be taken for its end and start the old
    // next_animation.
    object->SetEventCallback(nullptr, nullptr);
    reset_animation(model);
    next_animation = next;
    object->SetEventCallback(&accessory_animation_event, this);
    if (animation.empty()) {
        on_animation_end();
        return;
    }
    const int index = object->FindAnimation(reinterpret_cast<const char*>(animation.c_str()));
    const HRESULT hr = index < 0 ? E_FAIL : object->SetAnimation(index, 0.1);
    // A clip that is missing or fails to start hands over to the follow-up at once, as an empty
    // name does above.
    if (FAILED(hr)) {
        log_animation_failure(hr, object, animation);
        on_animation_end();
    }
}

void accessory_t::on_animation_end()
{
    if (!model || !model->mesh)
        return;
    D3DObject* object = model->mesh;
    if (!next_animation.empty()) {
        const int index = object->FindAnimation(reinterpret_cast<const char*>(next_animation.c_str()));
        const HRESULT hr = index < 0 ? E_FAIL : object->SetAnimation(index, 0.1);
        // next_animation and the callback both stay in place, so a later end event starts the
        // follow-up again and it repeats.
        if (SUCCEEDED(hr))
            return;
        log_animation_failure(hr, object, next_animation);
    }
    object->SetEventCallback(nullptr, nullptr);
    reset_animation(model);
}

// ---------------------------------------------------------------------------------------------
// The puppet's accessory slots

void implement_t::set_accessory(std::uint32_t slot, const wstring_t& name, bool flag)
{
    if (name.empty()) {
        remove_accessory(slot);
        return;
    }
    const auto* slots = definition->accessory_locaters.get();
    // The slot picks an entry that is itself an index into locater_names: with entries {0, 3, 1},
    // slot 2 uses name 1. A failure at either step clears the slot rather than leaving the old
    // accessory in it.
    if (!slots || slot >= slots->size() || (*slots)[slot] >= definition->locater_names.size()) {
        remove_accessory(slot);
        return;
    }
    std::unique_ptr<locater_t> part = make_locater(definition->locater_names[(*slots)[slot]]);
    if (!part) {
        remove_accessory(slot);
        return;
    }
    if (!accessories)
        accessories = std::make_unique<std::vector<std::shared_ptr<accessory_t>>>();
    // Only ever grows: slot 3 in a vector of 2 makes it 4 long, with slot 2 null until it is set.
    if (accessories->size() < std::size_t(slot) + 1)
        accessories->resize(std::size_t(slot) + 1);
    (*accessories)[slot] = std::make_shared<accessory_t>(slot, name, flag, std::move(part), body->light_disabler());
}

// Builds a new accessory from the source's settings and a clone of its locater. Tokens, offset and
// running animation aren't carried over, so the copy stays hidden until its own show.
void implement_t::copy_accessory(std::uint32_t slot, const accessory_t& source)
{
    if (!accessories)
        accessories = std::make_unique<std::vector<std::shared_ptr<accessory_t>>>();
    if (accessories->size() < std::size_t(slot) + 1)
        accessories->resize(std::size_t(slot) + 1);
    (*accessories)[slot] = std::make_shared<accessory_t>(source.slot, source.name, source.flag,
                                                         source.locater ? source.locater->clone() : nullptr,
                                                         source.lights);
}

void implement_t::remove_accessory(std::uint32_t slot)
{
    // The entry is nulled and not erased, which would shift the slots behind it.
    if (accessories && slot < accessories->size())
        (*accessories)[slot].reset();
}

void implement_t::keep_accessories_alive(keep_alive_t& out) const
{
    if (!accessories)
        return;
    for (const auto& a : *accessories) {
        if (!a || !a->model)
            continue;
        // Pairs with the Release in the deleter: the model can outlast its accessory until out
        // lets it go.
        a->model->AddRef();
        out.push_back(std::shared_ptr<void>(a->model, [](void* m) { static_cast<CModel*>(m)->Release(); }));
    }
}

void implement_t::show_accessory(std::uint32_t slot, const float p[3], const float r[3], const float s[3],
                                 const std::shared_ptr<std::int32_t>& token)
{
    if (accessories && slot < accessories->size() && (*accessories)[slot])
        (*accessories)[slot]->show(p, r, s, token);
}

void implement_t::animate_accessory(std::uint32_t slot, const u8string_t& animation, const u8string_t& next)
{
    if (accessories && slot < accessories->size() && (*accessories)[slot])
        (*accessories)[slot]->animate(animation, next);
}

} // namespace tovel::puppet
