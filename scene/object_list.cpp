// The scene object list and the object factories.
#include "scene/object_list.h"

#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "scene/camera_obj.h"
#include "scene/model_obj.h"
#include "scene/sprite_obj.h"

namespace brasca {

// The list is built on the first call and the same one is returned from then on. Callers get a
// reference and edit the list itself, so an append or erase made inside a loop over it invalidates
// that loop's iterators.
std::vector<std::shared_ptr<CObject>>& SceneObjects()
{
    static std::vector<std::shared_ptr<CObject>> list;
    return list;
}

// List order decides between duplicates. An object starts with id 0, so looking up 0 finds the
// first object that was given no id.
std::shared_ptr<CObject> FindObjectById(std::int32_t id)
{
    for (const auto& object : SceneObjects())
        if (object && object->id == id)
            return object;
    return nullptr;
}

// Turns a raw address into shared ownership. The pointer is only compared, never dereferenced, and
// a null one gives an empty result.
std::shared_ptr<CObject> FindObjectByPointer(const CObject* pointer)
{
    for (const auto& object : SceneObjects())
        if (object.get() == pointer)
            return object;
    return nullptr;
}

void CopyObjectInfo(CObject& object, const SObjectInfo& info)
{
    object.info = info;
}

std::shared_ptr<CObject> CreateObject(std::int32_t kind, const wchar_t* path)
{
    std::shared_ptr<CObject> object;
    if (kind == OBJECT_KIND_SPRITE)
        object = std::make_shared<CSpriteObj>();
    else if (kind == OBJECT_KIND_MODEL)
        object = std::make_shared<CModelObj>();
    else
        return nullptr;
    SObjectInfo info;
    ResetObjectInfo(info, kind);
    // The record goes in before Load, so a subclass loads with its kind and scale 1 already set.
    CopyObjectInfo(*object, info);
    // On a failed load the local pointer is the one dropped: the object was not yet appended, so
    // the list stays as it was.
    if (!object->Load(path))
        return nullptr;
    if (kind == OBJECT_KIND_MODEL) {
        // The object gives the model its steps itself, not the field clock.
        CFieldMap* map = static_cast<CModelObj&>(*object).model.get();
        if (map && map->model)
            map->model->flags &= std::uint8_t(~MODEL_FOLLOW_FIELD_CLOCK);
    }
    SceneObjects().push_back(object);
    return object;
}

std::shared_ptr<CObject> CreateCamera()
{
    auto camera = std::make_shared<CCameraObj>();
    SObjectInfo info;
    ResetObjectInfo(info, OBJECT_KIND_CAMERA);
    CopyObjectInfo(*camera, info);
    SceneObjects().push_back(camera);
    return camera;
}

} // namespace brasca
