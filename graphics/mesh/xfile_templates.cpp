// Template texts and GUIDs of the X files the game reads.
#include "graphics/mesh/xfile_templates.h"

#include <cstring>

// The usual templates of retained-mode meshes, frames, animation and skinning, as exporters
// write them into files that declare their templates.
const char kStandardXTemplates[] =
    "xof 0303txt 0032\n"
    "template Header { <3D82AB43-62DA-11cf-AB39-0020AF71E433> WORD major; WORD minor; DWORD flags; }\n"
    "template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }\n"
    "template Coords2d { <F6F23F44-7686-11cf-8F52-0040333594A3> FLOAT u; FLOAT v; }\n"
    "template Matrix4x4 { <F6F23F45-7686-11cf-8F52-0040333594A3> array FLOAT matrix[16]; }\n"
    "template ColorRGBA { <35FF44E0-6C7C-11cf-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; FLOAT alpha; }\n"
    "template ColorRGB { <D3E16E81-7835-11cf-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; }\n"
    "template IndexedColor { <1630B820-7842-11cf-8F52-0040333594A3> DWORD index; ColorRGBA indexColor; }\n"
    "template Boolean { <4885AE61-78E8-11cf-8F52-0040333594A3> WORD truefalse; }\n"
    "template Boolean2d { <4885AE63-78E8-11cf-8F52-0040333594A3> Boolean u; Boolean v; }\n"
    "template MaterialWrap { <4885AE60-78E8-11cf-8F52-0040333594A3> Boolean u; Boolean v; }\n"
    "template TextureFilename { <A42790E1-7810-11cf-8F52-0040333594A3> STRING filename; }\n"
    "template Material { <3D82AB4D-62DA-11cf-AB39-0020AF71E433> ColorRGBA faceColor; FLOAT power; "
    "ColorRGB specularColor; ColorRGB emissiveColor; [...] }\n"
    "template MeshFace { <3D82AB5F-62DA-11cf-AB39-0020AF71E433> DWORD nFaceVertexIndices; "
    "array DWORD faceVertexIndices[nFaceVertexIndices]; }\n"
    "template MeshFaceWraps { <4885AE62-78E8-11cf-8F52-0040333594A3> DWORD nFaceWrapValues; "
    "array Boolean2d faceWrapValues[nFaceWrapValues]; }\n"
    "template MeshTextureCoords { <F6F23F40-7686-11cf-8F52-0040333594A3> DWORD nTextureCoords; "
    "array Coords2d textureCoords[nTextureCoords]; }\n"
    "template MeshMaterialList { <F6F23F42-7686-11cf-8F52-0040333594A3> DWORD nMaterials; DWORD nFaceIndexes; "
    "array DWORD faceIndexes[nFaceIndexes]; [Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>] }\n"
    "template MeshNormals { <F6F23F43-7686-11cf-8F52-0040333594A3> DWORD nNormals; array Vector normals[nNormals]; "
    "DWORD nFaceNormals; array MeshFace faceNormals[nFaceNormals]; }\n"
    "template MeshVertexColors { <1630B821-7842-11cf-8F52-0040333594A3> DWORD nVertexColors; "
    "array IndexedColor vertexColors[nVertexColors]; }\n"
    "template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices]; "
    "DWORD nFaces; array MeshFace faces[nFaces]; [...] }\n"
    "template FrameTransformMatrix { <F6F23F41-7686-11cf-8F52-0040333594A3> Matrix4x4 frameMatrix; }\n"
    "template Frame { <3D82AB46-62DA-11cf-AB39-0020AF71E433> [...] }\n"
    "template FloatKeys { <10DD46A9-775B-11cf-8F52-0040333594A3> DWORD nValues; array FLOAT values[nValues]; }\n"
    "template TimedFloatKeys { <F406B180-7B3B-11cf-8F52-0040333594A3> DWORD time; FloatKeys tfkeys; }\n"
    "template AnimationKey { <10DD46A8-775B-11cf-8F52-0040333594A3> DWORD keyType; DWORD nKeys; "
    "array TimedFloatKeys keys[nKeys]; }\n"
    "template AnimationOptions { <E2BF56C0-840F-11cf-8F52-0040333594A3> DWORD openclosed; DWORD positionquality; }\n"
    "template Animation { <3D82AB4F-62DA-11cf-AB39-0020AF71E433> [...] }\n"
    "template AnimationSet { <3D82AB50-62DA-11cf-AB39-0020AF71E433> [Animation <3D82AB4F-62DA-11cf-AB39-0020AF71E433>] }\n"
    "template InlineData { <3A23EEA0-94B1-11d0-AB39-0020AF71E433> [BINARY] }\n"
    "template Url { <3A23EEA1-94B1-11d0-AB39-0020AF71E433> DWORD nUrls; array STRING urls[nUrls]; }\n"
    "template ProgressiveMesh { <8A63C360-997D-11d0-941C-0080C80CFA7B> "
    "[Url <3A23EEA1-94B1-11d0-AB39-0020AF71E433>, InlineData <3A23EEA0-94B1-11d0-AB39-0020AF71E433>] }\n"
    "template Guid { <A42790E0-7810-11cf-8F52-0040333594A3> DWORD data1; WORD data2; WORD data3; array UCHAR data4[8]; }\n"
    "template StringProperty { <7F0F21E0-BFE1-11d1-82C0-00A0C9697271> STRING key; STRING value; }\n"
    "template PropertyBag { <7F0F21E1-BFE1-11d1-82C0-00A0C9697271> [StringProperty <7F0F21E0-BFE1-11d1-82C0-00A0C9697271>] }\n"
    "template ExternalVisual { <98116AA0-BDBA-11d1-82C0-00A0C9697271> Guid guidExternalVisual; [...] }\n"
    "template RightHanded { <7F5D5EA0-D53A-11d1-82C0-00A0C9697271> DWORD bRightHanded; }\n"
    "template XSkinMeshHeader { <3CF169CE-FF7C-44ab-93C0-F78F62D172E2> WORD nMaxSkinWeightsPerVertex; "
    "WORD nMaxSkinWeightsPerFace; WORD nBones; }\n"
    "template VertexDuplicationIndices { <B8D65549-D7C9-4995-89CF-53A9A8B031E3> DWORD nIndices; "
    "DWORD nOriginalVertices; array DWORD indices[nIndices]; }\n"
    "template SkinWeights { <6F0D123B-BAD2-4167-A0D0-80224F25FABB> STRING transformNodeName; DWORD nWeights; "
    "array DWORD vertexIndices[nWeights]; array FLOAT weights[nWeights]; Matrix4x4 matrixOffset; }\n"
    "template AnimTicksPerSecond { <9E415A43-7BA6-4a73-8743-B73D47E88476> DWORD AnimTicksPerSecond; }\n"
    "template FVFData { <B6E70A0E-8EF9-4e83-94AD-ECC8B0C04897> DWORD dwFVF; DWORD nDWords; array DWORD data[nDWords]; }\n"
    "template VertexElement { <F752461C-1E23-48f6-B9F8-8350850F336F> DWORD Type; DWORD Method; DWORD Usage; "
    "DWORD UsageIndex; }\n"
    "template DeclData { <BF22E553-292C-4781-9FEA-62BD554BDD93> DWORD nElements; array VertexElement Elements[nElements]; "
    "DWORD nDWords; array DWORD data[nDWords]; }\n";
// The header declares the array without a bound, so sizeof works only here, where the initializer
// fixes the length; other files need this constant. One is subtracted for the terminating zero,
// because RegisterTemplates is given the length of the text alone. Including the header also
// matters for linkage: its extern declarations make these const objects visible outside this file.
const size_t kStandardXTemplatesSize = sizeof(kStandardXTemplates) - 1;

// Describes a 32-bit count followed by that many strings, the order in which DecodeMaterialNames
// reads them. The text carries its own X-file header line because it is registered in a separate
// call after the standard set. That call measures it with lstrlenA, so it must stay a single
// zero-terminated string without embedded zeros.
const char kMeshMaterialNameTemplate[] = "xof 0303txt 0032\n"
                                         "template MeshMaterialName {\n"
                                         " <DC475F64-B932-4f21-95D2-9254B8D0157D>\n"
                                         " DWORD nMaterials;\n"
                                         " array STRING names[nMaterials];\n"
                                         "}";
// The lines, with their newlines, are 17, 28, 40, 19 and 33 characters long and the closing brace
// adds one, which makes 138. Changing even a space in the text breaks the build here.
static_assert(sizeof(kMeshMaterialNameTemplate) - 1 == 138, "the material-name template text is fixed");

// Must equal the GUID in the Mesh template above: the first three groups become numbers and the
// last sixteen hex digits become eight bytes in written order. Hex case makes no difference. An
// object of this type opens a new name record in the user-data pass.
const GUID TID_XMesh = {0x3D82AB44, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
// The pass reads only the object's name and does not descend into it, so colours and texture file
// names inside a material are ignored there.
const GUID TID_XMaterial = {0x3D82AB4D, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
// Frames contribute no data of their own to the pass; they are recognised so that meshes nested
// below them are reached.
const GUID TID_XFrame = {0x3D82AB46, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
// Also only a container to the pass. Without this type, the materials listed inside a mesh would
// be skipped together with their list.
const GUID TID_XMeshMaterialList = {0xF6F23F42, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
// The same value as in kMeshMaterialNameTemplate; if either is changed alone, the pass no longer
// recognises the objects that this template describes. The pass accepts the type only below a
// mesh.
const GUID TID_XMeshMaterialName = {0xDC475F64, 0xB932, 0x4F21, {0x95, 0xD2, 0x92, 0x54, 0xB8, 0xD0, 0x15, 0x7D}};
// Neither template text above declares this type, and ReadXFileUserData registers only those two,
// so the X file has to bring the template itself. The pass accepts the object only at the top
// level of the file.
const GUID TID_XBaseTransform = {0xDC2BED6E, 0x02A4, 0x41C5, {0x98, 0xE9, 0xA3, 0x82, 0x69, 0xDE, 0x04, 0x59}};
// Likewise declared by neither text and accepted only at the top level. Several such objects may
// occur in one file, and each adds its own entry to the result.
const GUID TID_XAnimationEvents = {0x46787183, 0xA277, 0x4CCB, {0xB4, 0xFB, 0xFA, 0x4E, 0xCA, 0x56, 0x76, 0xF6}};
