// The X-file templates the mesh loader knows: the standard retained-mode and skinning templates
// (their text and type GUIDs, which the Windows headers of this tool chain lack) and the game's
// own user templates (material names, the base transform, the animation events).
#pragma once
#include <windows.h>

#include <cstddef>

// Text of the standard templates ("xof 0303txt 0032", then one template a block), for
// ID3DXFile::RegisterTemplates before enumerating a file that does not declare them itself.
extern const char kStandardXTemplates[];
extern const size_t kStandardXTemplatesSize;

// The game's material-name template, registered by the loader itself.
extern const char kMeshMaterialNameTemplate[];

// Type GUIDs of the data objects the loader looks at.
extern const GUID TID_XMesh;
extern const GUID TID_XMaterial;
extern const GUID TID_XFrame;
extern const GUID TID_XMeshMaterialList;
extern const GUID TID_XMeshMaterialName;
extern const GUID TID_XBaseTransform;
extern const GUID TID_XAnimationEvents;
