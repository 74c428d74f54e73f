// Shared state of the mesh objects: the mesh lock and the lists of live objects and containers.
#pragma once
#include <windows.h>

#include <list>
#include <map>
#include <string>

class D3DObject;
struct D3DMesh;

struct MeshRegistry {
    CRITICAL_SECTION lock;
    std::list<D3DObject*> objects;
    std::list<D3DMesh*> containers;
    std::multimap<std::wstring, D3DObject*> by_name;

    MeshRegistry() { InitializeCriticalSection(&lock); }
};

// Never destroyed: objects may be released from static destructors of the game.
MeshRegistry& mesh_registry();

class MeshLock {
public:
    MeshLock() { EnterCriticalSection(&mesh_registry().lock); }
    ~MeshLock() { LeaveCriticalSection(&mesh_registry().lock); }
    MeshLock(const MeshLock&) = delete;
    MeshLock& operator=(const MeshLock&) = delete;
};

// Logs "%s: %s" with the tag and the HRESULT's text.
void log_mesh_failure(const char* tag, HRESULT hr);
// The file-name part of a path (after the last '\\', '/' or ':').
const char* file_name_part(const char* path);
const wchar_t* file_name_part(const wchar_t* path);
