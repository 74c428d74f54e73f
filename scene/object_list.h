// The scene object list: one program-wide list of shared pointers in the order the effect test
// scene updates its objects and the field object draws them; lookups by id and by address; the
// factories that build, load and append sprite, model and camera objects. Objects stay alive
// while listed (and while anyone else holds them); the effect test scene erases objects marked
// for removal at the end of its frame and clears the list when it ends. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "scene/object.h"

namespace brasca {

std::vector<std::shared_ptr<CObject>>& SceneObjects();

// The first listed object with that id, or none.
std::shared_ptr<CObject> FindObjectById(std::int32_t id);
std::shared_ptr<CObject> FindObjectByPointer(const CObject* object);
// A sprite (kind 2, a sprite name) or a model (kind 3, an X-file path) made, loaded and appended;
// none for other kinds or a failed load (nothing is appended).
std::shared_ptr<CObject> CreateObject(std::int32_t kind, const wchar_t* path);
// A new camera object, appended.
std::shared_ptr<CObject> CreateCamera();
// Copies every field of the record into the object's own.
void CopyObjectInfo(CObject& object, const SObjectInfo& info);

} // namespace brasca
