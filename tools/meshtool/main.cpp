// meshtool: text X files from JSON, for the field's scenery pieces and the puppets' figures.
//
//   meshtool build IN.json OUT_FOLDER   writes every mesh of the file into the folder
//   meshtool check FILE.x                prints what the game's readers take from an X file
//
// IN.json: {"meshes": [{"file": "field_05a.x", "materials": [...], "frames": [...]}]}
//   a material: {"colour": [r, g, b, a], "texture": "stone.png", "name": "Floor"}; the name travels
//   in the texture file name as "T#M.E" ("#Floor.png" without a texture), the way the game reads
//   material names that files give no template for;
//   a frame: {"name": "Piece", "offset": [x, y, z], "boxes": [{"min": [x, y, z], "max": [x, y, z],
//             "material": 0}], "planes": [{"min": [x, z], "max": [x, z], "y": 0, "material": 0,
//             "repeat": 1}]}; the offset (default 0) places the frame, its boxes and planes are
//             relative to it
//   Boxes have their six faces, planes face up; texture coordinates repeat over each face.
//   a frame may also hold a "grid": {"origin": [x, z], "cell": 1, "cells": ["..#R", ...],
//             "rowHeights": [y, ...]}: one row of cells a z step from the origin, one character a
//             cell along x: '#' or ' ' no floor, '.' material 0, a digit that material; the
//             corners of neighbouring cells are one vertex (walkable ground for the collision
//             files "<field>wayB.x"); rowHeights (one a row of corners, default 0) make ramps;
//   a frame may name a "parent" (an earlier frame): it nests inside it and its offset is relative
//             to the parent's place; frames other than the roots may be without geometry (bones,
//             parts that puppets follow)
//   a mesh with "skin": true is a skinned figure: one root frame holding one mesh "Body" made of
//             every frame's boxes placed at their frames, each box bound to its own frame's bone,
//             or shared out by its "weights": {"Frame": w, ...} (the shares are scaled to sum 1)
//   a mesh may have "animations": [{"name": "STAND", "tracks": [{"frame": "Arm", "keys": [...]}],
//             "events": [[tick, kind, value], ...], "playback": 1}] at 30 ticks a second; a key is
//             [tick, [x, y, z], turn] or [tick, turn] (the frame keeps its own place), a turn is
//             degrees about y (one number, the older form, turning the other way round) or
//             [x, y, z] degrees (roll, then pitch, then yaw); {"name", "frame", "keys"} is one
//             track. Events travel with the set: kind 0 plays the sound "se%03d" of the value,
//             other kinds reach the model's event callback; playback 0 loops, 1 plays once,
//             2 goes back and forth (given only with events).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/meshtool/xfile_check.h"
#include "tools/meshtool/xfile_writer.h"

namespace {

using nlohmann::json;

int build(const std::wstring& in, const std::wstring& out_folder)
{
    std::ifstream file{std::filesystem::path(in)};
    if (!file)
        throw std::runtime_error("cannot read the JSON file");
    const json spec = json::parse(file);
    std::filesystem::create_directories(std::filesystem::path(out_folder));
    for (const json& mesh : spec.at("meshes")) {
        const std::string name = mesh.at("file").get<std::string>();
        if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos)
            throw std::runtime_error("a mesh file name must be a plain file name: " + name);
        const std::string text = meshtool::write_mesh(mesh);
        std::ofstream out(std::filesystem::path(out_folder) / name, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            throw std::runtime_error("cannot write " + name);
    }
    return 0;
}

int check(const std::wstring& path)
{
    std::ifstream file{std::filesystem::path(path), std::ios::binary};
    if (!file)
        throw std::runtime_error("cannot read the X file");
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string text;
    const bool ok = meshtool::describe_xfile(bytes, &text);
    std::fputs(text.c_str(), ok ? stdout : stderr);
    return ok ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    try {
        if (argc == 4 && std::wstring(argv[1]) == L"build")
            return build(argv[2], argv[3]);
        if (argc == 3 && std::wstring(argv[1]) == L"check")
            return check(argv[2]);
        std::fputs("usage: meshtool build IN.json OUT_FOLDER\n       meshtool check FILE.x\n", stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshtool: %s\n", e.what());
        return 1;
    }
}
