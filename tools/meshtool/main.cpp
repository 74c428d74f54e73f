// meshtool: text X files from JSON, for the field's scenery pieces.
//
//   meshtool build IN.json OUT_FOLDER   writes every mesh of the file into the folder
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
//   a mesh may have "animations": [{"name": "STAND", "frame": "Body", "keys": [[tick, [x, y, z],
//             turn_degrees], ...]}] at 30 ticks a second: the frame's position and turn about y.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

struct vertex_t {
    float x, y, z, nx, ny, nz, u, v;
};

struct mesh_t {
    std::vector<vertex_t> vertices;
    std::vector<unsigned> faces; // three a face
    std::vector<unsigned> face_materials;
};

float number(const json& v, const std::string& where)
{
    if (!v.is_number())
        throw std::runtime_error(where + " must be a number");
    return v.get<float>();
}

std::vector<float> numbers(const json& v, size_t count, const std::string& where)
{
    if (!v.is_array() || v.size() != count)
        throw std::runtime_error(where + " must be " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const json& n : v)
        out.push_back(number(n, where));
    return out;
}

// One quad (a, b, c, d counter-clockwise seen from the front, left-handed) with a normal.
void quad(mesh_t& m, const float a[3], const float b[3], const float c[3], const float d[3], const float n[3],
          float su, float sv, unsigned material)
{
    const unsigned base = unsigned(m.vertices.size());
    m.vertices.push_back({a[0], a[1], a[2], n[0], n[1], n[2], 0, sv});
    m.vertices.push_back({b[0], b[1], b[2], n[0], n[1], n[2], su, sv});
    m.vertices.push_back({c[0], c[1], c[2], n[0], n[1], n[2], su, 0});
    m.vertices.push_back({d[0], d[1], d[2], n[0], n[1], n[2], 0, 0});
    for (unsigned i : {0u, 3u, 2u, 0u, 2u, 1u})
        m.faces.push_back(base + i);
    m.face_materials.push_back(material);
    m.face_materials.push_back(material);
}

void add_box(mesh_t& m, const json& box, unsigned materials)
{
    const auto lo = numbers(box.at("min"), 3, "box min"), hi = numbers(box.at("max"), 3, "box max");
    const unsigned material = box.value("material", 0u);
    if (material >= materials)
        throw std::runtime_error("box material out of range");
    const float x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
    const float r = box.value("repeat", 1.0f);
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const float nz0[3] = {0, 0, -1}, nz1[3] = {0, 0, 1}, nx0[3] = {-1, 0, 0}, nx1[3] = {1, 0, 0}, ny1[3] = {0, 1, 0},
                ny0[3] = {0, -1, 0};
    quad(m, p[0], p[1], p[2], p[3], nz0, r, r, material);
    quad(m, p[5], p[4], p[7], p[6], nz1, r, r, material);
    quad(m, p[4], p[0], p[3], p[7], nx0, r, r, material);
    quad(m, p[1], p[5], p[6], p[2], nx1, r, r, material);
    quad(m, p[3], p[2], p[6], p[7], ny1, r, r, material);
    quad(m, p[4], p[5], p[1], p[0], ny0, r, r, material);
}

void add_plane(mesh_t& m, const json& plane, unsigned materials)
{
    const auto lo = numbers(plane.at("min"), 2, "plane min"), hi = numbers(plane.at("max"), 2, "plane max");
    const float y = plane.value("y", 0.0f), r = plane.value("repeat", 1.0f);
    const unsigned material = plane.value("material", 0u);
    if (material >= materials)
        throw std::runtime_error("plane material out of range");
    const float a[3] = {lo[0], y, lo[1]}, b[3] = {hi[0], y, lo[1]}, c[3] = {hi[0], y, hi[1]}, d[3] = {lo[0], y, hi[1]};
    const float up[3] = {0, 1, 0};
    quad(m, a, b, c, d, up, r, r, material);
}

// Walkable ground: shared corner vertices, two faces a cell, the normals averaged at the corners.
void add_grid(mesh_t& m, const json& grid, unsigned materials)
{
    const auto origin = numbers(grid.at("origin"), 2, "grid origin");
    const float cell = grid.value("cell", 1.0f);
    if (!(cell > 0))
        throw std::runtime_error("grid cell must be positive");
    const json& rows = grid.at("cells");
    if (!rows.is_array() || rows.empty())
        throw std::runtime_error("grid cells must be rows of text");
    const size_t width = rows[0].get<std::string>().size();
    std::vector<float> heights(rows.size() + 1, 0.0f);
    if (grid.contains("rowHeights"))
        heights = numbers(grid.at("rowHeights"), rows.size() + 1, "grid rowHeights");
    const unsigned base = unsigned(m.vertices.size());
    for (size_t j = 0; j <= rows.size(); ++j)
        for (size_t i = 0; i <= width; ++i)
            m.vertices.push_back({origin[0] + cell * float(i), heights[j], origin[1] + cell * float(j), 0, 0, 0,
                                  float(i), float(j)});
    auto corner = [&](size_t i, size_t j) { return base + unsigned(j * (width + 1) + i); };
    for (size_t j = 0; j < rows.size(); ++j) {
        const std::string row = rows[j].get<std::string>();
        if (row.size() != width)
            throw std::runtime_error("grid rows must be of one length");
        for (size_t i = 0; i < width; ++i) {
            const char c = row[i];
            if (c == '#' || c == ' ')
                continue;
            const unsigned material = c == '.' ? 0u : (c >= '0' && c <= '9') ? unsigned(c - '0') : materials;
            if (material >= materials)
                throw std::runtime_error(std::string("grid cell '") + c + "' names no material");
            const unsigned a = corner(i, j), b = corner(i + 1, j), cc = corner(i + 1, j + 1), d = corner(i, j + 1);
            for (unsigned v : {a, d, cc, a, cc, b})
                m.faces.push_back(v);
            m.face_materials.push_back(material);
            m.face_materials.push_back(material);
        }
    }
    // Corner normals: the sum of the faces' normals around each corner.
    for (size_t f = 0; f < m.face_materials.size(); ++f) {
        if (m.faces[f * 3] < base)
            continue;
        vertex_t& a = m.vertices[m.faces[f * 3]];
        vertex_t& b = m.vertices[m.faces[f * 3 + 1]];
        vertex_t& c = m.vertices[m.faces[f * 3 + 2]];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        for (vertex_t* v : {&a, &b, &c}) {
            v->nx += nx;
            v->ny += ny;
            v->nz += nz;
        }
    }
    for (size_t v = base; v < m.vertices.size(); ++v) {
        vertex_t& x = m.vertices[v];
        const float length = std::sqrt(x.nx * x.nx + x.ny * x.ny + x.nz * x.nz);
        if (length > 0) {
            x.nx /= length;
            x.ny /= length;
            x.nz /= length;
        } else {
            x.ny = 1;
        }
    }
}

// Animation sets: position and turn keys of one frame each.
void write_animations(std::ostringstream& x, const json& animations)
{
    for (const json& a : animations) {
        const std::string name = a.at("name").get<std::string>();
        const std::string frame = a.at("frame").get<std::string>();
        const json& keys = a.at("keys");
        if (!keys.is_array() || keys.empty())
            throw std::runtime_error("animation " + name + " needs keys");
        x << "AnimationSet " << name << " {\n Animation {\n  { " << frame << " }\n  AnimationKey {\n   0;\n   "
          << keys.size() << ";\n";
        for (size_t k = 0; k < keys.size(); ++k) {
            const json& key = keys[k];
            if (!key.is_array() || key.size() != 3)
                throw std::runtime_error("animation key must be [tick, [x, y, z], turn]");
            const double half = number(key[2], "animation turn") * 3.14159265358979 / 360.0;
            x << "   " << key[0].get<unsigned>() << "; 4; " << std::cos(half) << ", 0.0, " << -std::sin(half)
              << ", 0.0;;" << (k + 1 == keys.size() ? ";\n" : ",\n");
        }
        x << "  }\n  AnimationKey {\n   2;\n   " << keys.size() << ";\n";
        for (size_t k = 0; k < keys.size(); ++k) {
            const auto p = numbers(keys[k][1], 3, "animation position");
            x << "   " << keys[k][0].get<unsigned>() << "; 3; " << p[0] << ", " << p[1] << ", " << p[2] << ";;"
              << (k + 1 == keys.size() ? ";\n" : ",\n");
        }
        x << "  }\n }\n}\n\n";
    }
}

std::string texture_name(const json& material)
{
    std::string texture = material.value("texture", std::string());
    const std::string name = material.value("name", std::string());
    if (name.empty())
        return texture;
    if (name.find_first_of("#\"\\") != std::string::npos)
        throw std::runtime_error("a material name may not hold '#', '\"' or '\\'");
    const size_t dot = texture.rfind('.');
    const std::string stem = texture.empty() ? "" : texture;
    const std::string extension = dot == std::string::npos ? ".png" : texture.substr(dot);
    return stem + "#" + name + extension;
}

std::string write_mesh(const json& spec)
{
    const json& materials = spec.at("materials");
    if (!materials.is_array() || materials.empty())
        throw std::runtime_error("a mesh needs at least one material");
    std::ostringstream x;
    x.setf(std::ios::fixed);
    x.precision(6);
    x << "xof 0303txt 0032\n\n// Written by meshtool.\n\n";
    if (spec.contains("animations"))
        x << "template AnimTicksPerSecond {\n <9E415A43-7BA6-4a73-8743-B73D47E88476>\n DWORD AnimTicksPerSecond;\n}\n\n"
          << "AnimTicksPerSecond {\n 30;\n}\n\n";
    for (const json& frame : spec.at("frames")) {
        mesh_t m;
        for (const json& box : frame.value("boxes", json::array()))
            add_box(m, box, unsigned(materials.size()));
        for (const json& plane : frame.value("planes", json::array()))
            add_plane(m, plane, unsigned(materials.size()));
        if (frame.contains("grid"))
            add_grid(m, frame.at("grid"), unsigned(materials.size()));
        if (m.faces.empty())
            throw std::runtime_error("a frame needs a box, a plane or a grid");
        const std::string name = frame.value("name", std::string("Frame"));
        // A frame may sit away from the mesh origin: its boxes are then relative to that point,
        // and the frame (a body part that puppets follow) is found there.
        const auto at = numbers(frame.value("offset", json::array({0, 0, 0})), 3, "frame offset");
        x << "Frame " << name << " {\n FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,"
          << at[0] << "," << at[1] << "," << at[2] << ",1.0;;\n }\n Mesh " << name << "Mesh {\n  "
          << m.vertices.size() << ";\n";
        for (size_t i = 0; i < m.vertices.size(); ++i)
            x << "  " << m.vertices[i].x << ";" << m.vertices[i].y << ";" << m.vertices[i].z << ";"
              << (i + 1 == m.vertices.size() ? ";\n" : ",\n");
        const size_t faces = m.faces.size() / 3;
        x << "  " << faces << ";\n";
        for (size_t f = 0; f < faces; ++f)
            x << "  3;" << m.faces[f * 3] << "," << m.faces[f * 3 + 1] << "," << m.faces[f * 3 + 2] << ";"
              << (f + 1 == faces ? ";\n" : ",\n");
        x << "  MeshNormals {\n   " << m.vertices.size() << ";\n";
        for (size_t i = 0; i < m.vertices.size(); ++i)
            x << "   " << m.vertices[i].nx << ";" << m.vertices[i].ny << ";" << m.vertices[i].nz << ";"
              << (i + 1 == m.vertices.size() ? ";\n" : ",\n");
        x << "   " << faces << ";\n";
        for (size_t f = 0; f < faces; ++f)
            x << "   3;" << m.faces[f * 3] << "," << m.faces[f * 3 + 1] << "," << m.faces[f * 3 + 2] << ";"
              << (f + 1 == faces ? ";\n" : ",\n");
        x << "  }\n  MeshTextureCoords {\n   " << m.vertices.size() << ";\n";
        for (size_t i = 0; i < m.vertices.size(); ++i)
            x << "   " << m.vertices[i].u << ";" << m.vertices[i].v << ";"
              << (i + 1 == m.vertices.size() ? ";\n" : ",\n");
        x << "  }\n  MeshMaterialList {\n   " << materials.size() << ";\n   " << faces << ";\n";
        for (size_t f = 0; f < faces; ++f)
            x << "   " << m.face_materials[f] << (f + 1 == faces ? ";\n" : ",\n");
        for (const json& material : materials) {
            const auto c = numbers(material.value("colour", json::array({1, 1, 1, 1})), 4, "material colour");
            x << "   Material {\n    " << c[0] << ";" << c[1] << ";" << c[2] << ";" << c[3] << ";;\n    0.0;\n"
              << "    0.0;0.0;0.0;;\n    0.0;0.0;0.0;;\n";
            const std::string texture = texture_name(material);
            if (!texture.empty())
                x << "    TextureFilename {\n     \"" << texture << "\";\n    }\n";
            x << "   }\n";
        }
        x << "  }\n }\n}\n\n";
    }
    if (spec.contains("animations"))
        write_animations(x, spec.at("animations"));
    return x.str();
}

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
        const std::string text = write_mesh(mesh);
        std::ofstream out(std::filesystem::path(out_folder) / name, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            throw std::runtime_error("cannot write " + name);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    try {
        if (argc == 4 && std::wstring(argv[1]) == L"build")
            return build(argv[2], argv[3]);
        std::fputs("usage: meshtool build IN.json OUT_FOLDER\n", stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshtool: %s\n", e.what());
        return 1;
    }
}
